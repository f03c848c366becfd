// Pause, moves, jogs and frames of the DSP protocols, checked by the commands the
// controller emulator received.
#include "DspJobDecoder.h"
#include "DspTestLinks.h"
#include "../../support/emulator/DspEmulatorProcess.h"
#include "CoreGui/laser/Connection_Serial_Sync.h"
#include "CoreGui/laser/JobOptions.h"
#include "laser/dsp/Protocol_Topwisdom.h"
#include "laser/dsp/Protocol_Trocen.h"

#include <gtest/gtest.h>

#include <QUdpSocket>

using dspdecode::Hex;
using dsptest::RuidaOnUdp;
using dsptest::RuidaRegisters;
using dsptest::Udp;
using kxtest::DspEmulatorProcess;

namespace {

// Swaps the 0400=6 entry of RuidaRegisters for the given status. The match is on that exact text,
// so if the entry is written differently there, the status passed here has no effect.
QStringList RuidaWithStatus(int status, quint32 hardware = 0x6500)
{
    QStringList args = RuidaRegisters(hardware);
    args.replaceInStrings(QStringLiteral("0400=6"), QStringLiteral("0400=%1").arg(status));
    return args;
}

// What was sent other than register reads, from the given command on.
QList<QByteArray> Sent(const DspEmulatorProcess &emulator, int from = 0)
{
    QList<QByteArray> out;
    // The start index counts the emulator's full list, register reads included. Callers therefore
    // take it from Commands().size(), not from the size of an earlier filtered list.
    const QList<QByteArray> all = emulator.Commands();
    for (int i = from; i < all.size(); ++i)
        if (!all[i].startsWith(Hex("DA00")))
            out.append(all[i]);
    return out;
}

// The last of them, empty when nothing was sent.
QByteArray LastSent(const DspEmulatorProcess &emulator, int from)
{
    const QList<QByteArray> sent = Sent(emulator, from);
    return sent.isEmpty() ? QByteArray() : sent.last();
}

// Five 7-bit groups, the first with 4 bits.
QByteArray G5(qint32 v)
{
    // Going through quint32 makes the shift bring in zeros, so a negative value keeps its 32-bit
    // pattern: -1500 becomes 0F 7F 7F 74 24, and 10000 becomes 00 00 00 4E 10. Number5 in the
    // decoder is the inverse.
    QByteArray b;
    for (int shift : {28, 21, 14, 7, 0})
        b.append(char((quint32(v) >> shift) & (shift == 28 ? 0x0F : 0x7F)));
    return b;
}

// Two 7-bit groups, the high one first: 8192 becomes 40 00 and the full value 16383 becomes 7F 7F.
// Anything above 14 bits is cut off.
QByteArray G2(int v)
{
    return QByteArray(1, char((v >> 7) & 0x7F)) + char(v & 0x7F);
}

} // namespace

// Each status gets its own emulator, and the three requests run in the same order, so the list of
// sent commands also fixes their order. With status 1 Resume must be refused even straight after
// an accepted Pause, and with status 3 Stop must still go through after Resume.
TEST(RuidaMotion, PauseResumeAndStopOnlyInTheirStates)
{
    struct Case
    {
        int status;
        bool pause, resume, stop;
        QList<QByteArray> sent;
    };
    const Case cases[] = {
        {0, false, false, false, {}},
        {1, true, false, true, {Hex("D802"), Hex("D801")}},
        {3, false, true, true, {Hex("D803"), Hex("D801")}},
    };
    for (const Case &c : cases) {
        DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
                                    RuidaWithStatus(c.status));
        ASSERT_TRUE(emulator.Ready());
        RuidaOnUdp r(emulator.Port());
        ASSERT_TRUE(r.ruida.Connect());
        EXPECT_EQ(r.ruida.IsPaused(), c.status == 3);
        EXPECT_EQ(r.ruida.Pause(), c.pause) << c.status;
        EXPECT_EQ(r.ruida.Resume(), c.resume) << c.status;
        EXPECT_EQ(r.ruida.Stop(), c.stop) << c.status;
        // Counting from the start of the list means that Connect may send nothing but register
        // reads either.
        EXPECT_EQ(Sent(emulator), c.sent) << c.status;
        // A running controller takes no moves.
        EXPECT_EQ(r.ruida.MoveTo(1, 2, 10, 0, true), c.status == 0);
    }
}

TEST(RuidaMotion, MovesJogsAndHome)
{
    DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
                                RuidaWithStatus(0));
    ASSERT_TRUE(emulator.Ready());
    RuidaOnUdp r(emulator.Port());
    ASSERT_TRUE(r.ruida.Connect());
    // The emulator's list keeps growing, so the index is taken again before each step to leave out
    // what earlier steps sent.
    int at = emulator.Commands().size();
    ASSERT_TRUE(r.ruida.MoveTo(10.0f, 20.0f, 100.0f, 50.0f, true));
    // 50 percent of 16383 is 8191.5, which is expected rounded up to 8192.
    const QByteArray power = G2(8192);
    EXPECT_EQ(Sent(emulator, at),
              (QList<QByteArray>{Hex("C902") + G5(100000), Hex("C601") + power,
                                 Hex("C621") + power, Hex("D91000") + G5(10000) + G5(20000)}));
    // Relative XY moves are refused before anything goes out; single axes go relative.
    at = emulator.Commands().size();
    EXPECT_FALSE(r.ruida.MoveTo(1.0f, 1.0f, 10.0f, 0.0f, false));
    // The raw list is compared here rather than Sent, so not even a register read may go out for
    // the refused move.
    EXPECT_EQ(emulator.Commands().size(), at);
    // The byte after the axis selector tells the forms apart: 00 in the absolute moves, 02 in this
    // relative one, with -1.5 mm sent as -1500.
    ASSERT_TRUE(r.ruida.MoveX(-1.5f, 10.0f, 0.0f, false));
    EXPECT_EQ(LastSent(emulator, at), Hex("D90002") + G5(-1500));
    at = emulator.Commands().size();
    ASSERT_TRUE(r.ruida.MoveToXYZ(1.0f, 2.0f, 3.0f, 10.0f, 5.0f, 0.0f, true));
    // The first three commands, XY speed and two powers, are skipped. The XY move and the Z speed
    // of 5 mm/s are expected as one entry of the emulator's list, so the two must arrive together;
    // the Z move follows as its own entry.
    EXPECT_EQ(Sent(emulator, at).mid(3),
              (QList<QByteArray>{Hex("D91000") + G5(1000) + G5(2000) + Hex("C902") + G5(5000),
                                 Hex("D90200") + G5(3000)}));

    // Mirrored X: the positive jog runs the negative code, and its stop matches it.
    r.profile.MirrorX = true;
    at = emulator.Commands().size();
    ASSERT_TRUE(r.ruida.StartContinuousJog('X', 1, 10.0f));
    ASSERT_TRUE(r.ruida.StopContinuousJog('X', 1));
    ASSERT_TRUE(r.ruida.StartContinuousJog('Y', -1, 10.0f));
    ASSERT_TRUE(r.ruida.StopContinuousJog('Y', -1));
    // A start sends its speed first and a stop sends no speed. The stop code is the start code
    // plus 0x10, 20 with 30 and 23 with 33, so a stop that ignored the mirroring would not match
    // its start.
    EXPECT_EQ(Sent(emulator, at),
              (QList<QByteArray>{Hex("C902") + G5(10000), Hex("D9D820"), Hex("D9D830"),
                                 Hex("C902") + G5(10000), Hex("D9D823"), Hex("D9D833")}));
    at = emulator.Commands().size();
    EXPECT_FALSE(r.ruida.StartContinuousJog('B', 1, 10.0f));
    // The unknown axis is refused only after the speed has gone out, so that one command is
    // expected although the call fails.
    EXPECT_EQ(Sent(emulator, at), QList<QByteArray>{Hex("C902") + G5(10000)});

    at = emulator.Commands().size();
    // A speed of zero is refused for both calls before any traffic, reads included.
    EXPECT_FALSE(r.ruida.Home(0.0f));
    EXPECT_FALSE(r.ruida.FocusZ(0.0f));
    EXPECT_EQ(emulator.Commands().size(), at);
    ASSERT_TRUE(r.ruida.Home(50.0f));
    ASSERT_TRUE(r.ruida.FocusZ(1.0f));
    // Home is an ordinary absolute move to zero with the power set to 0, while FocusZ sends a
    // single command and no speed.
    EXPECT_EQ(Sent(emulator, at),
              (QList<QByteArray>{Hex("C902") + G5(50000), Hex("C601") + G2(0), Hex("C621") + G2(0),
                                 Hex("D91000") + G5(0) + G5(0), Hex("D82E")}));
}

TEST(RuidaMotion, FramesFromTheNearestPointAndAskAboutTheBounds)
{
    DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
                                RuidaWithStatus(0));
    ASSERT_TRUE(emulator.Ready());
    RuidaOnUdp r(emulator.Port());
    r.profile.Width = 600.0f;
    r.profile.Height = 400.0f;
    ASSERT_TRUE(r.ruida.Connect());
    // The handler lambda captures nothing, so the counter and the answer have to be static for it
    // to reach them.
    static int asked = 0;
    static bool answer = false;
    SetProtocolMessageBoxHandler([](const QString &title, const QString &text, bool, bool) {
        ++asked;
        EXPECT_EQ(title, QStringLiteral("Out of bounds"));
        EXPECT_EQ(text, QStringLiteral("Running this frame might exceed the bounds of your "
                                       "machine - are you sure?"));
        return answer;
    });
    JobOptions options;
    options.startFrom = 2;
    int at = emulator.Commands().size();
    // The left edge at -0.1 is just outside the bed, which is enough to raise the question. The
    // answer is no, and Frame still returns true: declining counts as handled, not as a failure,
    // and nothing but register reads may have been sent.
    ASSERT_TRUE(r.ruida.Frame(Rect2::FromCorners(Point2(-0.1f, 10.0f), Point2(100.0f, 50.0f)),
                              options, 100.0f, 0.0f, false, false));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Sent(emulator, at).isEmpty());

    // Inside the bed nothing is asked; the head (12.345, -2) is nearest to (10, 10).
    at = emulator.Commands().size();
    ASSERT_TRUE(r.ruida.Frame(Rect2::FromCorners(Point2(10.0f, 10.0f), Point2(100.0f, 50.0f)),
                              options, 100.0f, 0.0f, false, true));
    EXPECT_EQ(asked, 1);
    const QList<QByteArray> sent = Sent(emulator, at);
    // Five setup commands, five outline points counting the closing one, the frame speed, the
    // speed of the way back and the move back to the head. The frame speed sits at index 6, after
    // the move to the first corner, so the corners after it fill 7 to 10.
    ASSERT_EQ(sent.size(), 5 + 5 + 1 + 1 + 1);
    EXPECT_EQ(sent[5], Hex("D91000") + G5(10000) + G5(10000));
    EXPECT_EQ(sent[6], Hex("C902") + G5(100000));
    EXPECT_EQ(sent[10], Hex("D91000") + G5(10000) + G5(10000));
    EXPECT_EQ(sent[11], Hex("C902") + G5(0));
    EXPECT_EQ(sent[12], Hex("D91000") + G5(12345) + G5(-2000));
    // The handler is set through a free function and outlives the test's objects, so it is cleared
    // here to keep later tests from calling this lambda.
    SetProtocolMessageBoxHandler(nullptr);
}

TEST(RuidaMotion, RotaryOfAnRdlc320StaysLocal)
{
    DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
                                RuidaWithStatus(0, 0x3200) + QStringList{QStringLiteral("--reg"),
                                                                         QStringLiteral("0226=6")});
    ASSERT_TRUE(emulator.Ready());
    RuidaOnUdp r(emulator.Port());
    ASSERT_TRUE(r.ruida.Connect());
    ASSERT_EQ(r.ruida.ModelIndex(), 1);
    const int at = emulator.Commands().size();
    // Both start with values other than the expected ones, so a call that returned true without
    // filling them in would be caught.
    bool enabled = true;
    int axis = 0;
    float steps = 0, diameter = 0;
    ASSERT_TRUE(r.ruida.GetRotarySettings(enabled, axis, steps, diameter));
    EXPECT_FALSE(enabled);
    EXPECT_EQ(axis, 1);
    // The settings must come from what is already held locally: the list has not grown, so no
    // register was read for them.
    EXPECT_EQ(emulator.Commands().size(), at);
    // The write keeps the other bits of 0x0226 and closes with the two zero writes.
    ASSERT_TRUE(r.ruida.SetRotarySettings(true, 1, 2000.5f, 80.0f));
    QStringList writes;
    for (const QString &line : emulator.LogLines())
        if (line.startsWith(QLatin1String("WRITE")))
            writes.append(line);
    // Register 0226 held 6, which has bit 0 clear, hence the disabled state above; enabling gives
    // 7. Steps and diameter are written in thousandths, 2000.5 as 2000500 and 80 as 80000. The
    // list compares the order of the writes too.
    EXPECT_EQ(writes, (QStringList{QStringLiteral("WRITE 0226 7"), QStringLiteral("WRITE 021F 2000500"),
                                   QStringLiteral("WRITE 0221 80000"), QStringLiteral("WRITE 0207 0"),
                                   QStringLiteral("WRITE 020B 0")}));
}

TEST(TrocenMotion, BusyControllerMovesNothingAndMovesKeepTheOtherAxis)
{
    // Status 1 is the busy controller, where both moves must fail and send no motion command;
    // status 0 is the idle one, which also runs the checks further down.
    for (int status : {1, 0}) {
        DspEmulatorProcess emulator(QStringLiteral("trocen"), DspKeys::TrocenCandidates[0],
                                    {QStringLiteral("--reg"), QStringLiteral("0400=%1").arg(status),
                                     QStringLiteral("--reg"), QStringLiteral("0421=1000"),
                                     QStringLiteral("--reg"), QStringLiteral("0431=2000"),
                                     QStringLiteral("--reg"), QStringLiteral("0451=1")});
        ASSERT_TRUE(emulator.Ready());
        auto udp = Udp(emulator.Port());
        Protocol_Trocen trocen;
        trocen.SetConnection(udp.get());
        ASSERT_TRUE(trocen.Connect());
        EXPECT_EQ(trocen.MoveX(5.0f, 10.0f, 0.0f, false), status == 0);
        EXPECT_EQ(trocen.MoveY(100.0f, 10.0f, 0.0f, true), status == 0);
        QList<QByteArray> moves;
        for (const QByteArray &c : emulator.Commands())
            if (c.startsWith(Hex("0001D872")))
                moves.append(c);
        if (status == 1) {
            EXPECT_TRUE(moves.isEmpty());
            continue;
        }
        // The relative move adds to the position registers: X is 1000 + 5000 and Y stays at 2000.
        // The absolute move does not keep the other axis; it sends X as 0.
        EXPECT_EQ(moves, (QList<QByteArray>{Hex("0001D872") + G5(6000) + G5(2000),
                                            Hex("0001D872") + G5(0) + G5(100000)}));
        EXPECT_FALSE(trocen.Home(0.0f));
        EXPECT_FALSE(trocen.StartContinuousJog('A', 1, 10.0f));
        ASSERT_TRUE(trocen.StartContinuousJog('Y', 1, 10.0f));
        ASSERT_TRUE(trocen.StopContinuousJog('Y', 1));
        // The jog start reads the status first, and the stop follows without another read, so a
        // stop does not wait for an answer.
        EXPECT_EQ(emulator.Commands().mid(emulator.Commands().size() - 3),
                  (QList<QByteArray>{Hex("0001 D7000400 D7000401"), Hex("0001D849"),
                                     Hex("0001D854")}));
        int mode = -1;
        ASSERT_TRUE(trocen.ReadOriginMode(mode));
        EXPECT_EQ(mode, 2);
    }
    // No controller behind the port: the origin mode stays as it was.
    QUdpSocket silent;
    ASSERT_TRUE(silent.bind(QHostAddress::LocalHost, 0));
    auto udp = Udp(silent.localPort());
    Protocol_Trocen trocen;
    trocen.SetConnection(udp.get());
    int mode = 7;
    EXPECT_TRUE(trocen.ReadOriginMode(mode));
    EXPECT_EQ(mode, 7);
}

TEST(TopwisdomMotion, AbsoluteMoveSendsTheOtherAxisToZero)
{
    DspEmulatorProcess emulator(QStringLiteral("topwisdom"), DspKeys::TopwisdomCandidates[0],
                                {QStringLiteral("--reg"), QStringLiteral("0421=3000"),
                                 QStringLiteral("--reg"), QStringLiteral("0431=4000")});
    ASSERT_TRUE(emulator.Ready());
    Connection_Serial_Sync serial;
    serial.SetPortOrIds(emulator.Target());
    Protocol_Topwisdom tw;
    tw.SetConnection(&serial);
    ASSERT_TRUE(tw.Connect());
    // Masking the first group with 0x7F gives the same bytes as G5, because only four bits are
    // left after the shift by 28.
    auto G5W = [](qint32 v) {
        QByteArray b;
        for (int shift : {28, 21, 14, 7, 0})
            b.append(char((quint32(v) >> shift) & 0x7F));
        return b;
    };
    const QByteArray preamble = Hex("C502") + G5W(50000) + Hex("C0010000 C0020000 C0080000 C0030000");
    EXPECT_TRUE(tw.MoveX(100.0f, 50.0f, 0.0f, true));
    EXPECT_TRUE(tw.MoveY(1.0f, 50.0f, 0.0f, false));
    EXPECT_FALSE(tw.StartContinuousJog('B', 1, 10.0f));
    EXPECT_TRUE(tw.StopContinuousJog('Z', 1));
    EXPECT_TRUE(tw.SetUserOriginHere());
    float x = 0, y = 0; // answered only after the codes before it were taken in
    ASSERT_TRUE(tw.GetPositionXY(x, y));
    // The first entry is dropped and the rest joined into one byte string, so the checks below
    // depend on the order of the bytes and not on how the serial stream was cut into entries.
    const QByteArray all = emulator.Commands().mid(1).join();
    EXPECT_TRUE(all.contains(preamble + Hex("85") + G5W(100000) + G5W(0))) << all.toHex().constData();
    // The relative move needs the present position, so both registers are read before it: X stays
    // at 3000 and Y becomes 4000 + 1000. The absolute move above puts 0 in Y instead.
    EXPECT_TRUE(all.contains(Hex("D4000421 D4000431") + preamble + Hex("85") + G5W(3000) + G5W(5000)));
    EXPECT_TRUE(all.contains(Hex("D162 D112 D4000421")));
}

namespace {

// An absolute XY move of the Ruida, in micrometres.
QByteArray XY(qint32 x, qint32 y)
{
    return Hex("D91000") + G5(x) + G5(y);
}

} // namespace

TEST(RuidaMotion, FramesFromTheHeadAndFromTheUserOrigin)
{
    struct Case
    {
        quint32 hardware;
        int mode;
        float originX, originY;
        bool asks;                 // a point lies outside the bed
        QList<QByteArray> first;   // the move to the nearest corner
        QList<QByteArray> rest;    // round the outline and closed
        QList<QByteArray> back;    // to the head
    };
    auto X = [](qint32 x) { return Hex("D90000") + G5(x); };
    auto Y = [](qint32 y) { return Hex("D90100") + G5(y); };
    // Head (12.345, -2), user origin (-50, -40), outline (10, 10) to (30, 20).
    const Case cases[] = {
        {0x6500, 0, 35.0f, 25.0f, true, {XY(7345, -7000)},
         {XY(-12655, -7000), XY(-12655, -17000), XY(7345, -17000), XY(7345, -7000)},
         {XY(12345, -2000)}},
        {0x6500, 1, 5.0f, 5.0f, true, {XY(-25000, -25000)},
         {XY(-45000, -25000), XY(-45000, -35000), XY(-25000, -35000), XY(-25000, -25000)},
         {XY(12345, -2000)}},
        // The RDC5121 moves one axis at a time, only those that change.
        {0x7000, 2, 5.0f, 5.0f, false, {X(10000), Y(10000)},
         {X(30000), Y(20000), X(10000), Y(10000)}, {X(12345), Y(-2000)}},
    };
    static int asked = 0;
    SetProtocolMessageBoxHandler([](const QString &, const QString &, bool, bool) {
        ++asked;
        return true;
    });
    for (const Case &c : cases) {
        DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
                                    RuidaWithStatus(0, c.hardware)
                                        + QStringList{QStringLiteral("--reg"), QStringLiteral("0424=-50000"),
                                                      QStringLiteral("--reg"), QStringLiteral("0434=-40000"),
                                                      QStringLiteral("--text"), QStringLiteral("057F=1.0")});
        ASSERT_TRUE(emulator.Ready());
        RuidaOnUdp r(emulator.Port());
        r.profile.Width = 600.0f;
        r.profile.Height = 400.0f;
        ASSERT_TRUE(r.ruida.Connect());
        JobOptions options;
        options.startFrom = c.mode;
        options.originX = c.originX;
        options.originY = c.originY;
        asked = 0;
        const int at = emulator.Commands().size();
        ASSERT_TRUE(r.ruida.Frame(Rect2::FromCorners(Point2(10.0f, 10.0f), Point2(30.0f, 20.0f)),
                                  options, 40.0f, 10.0f, false, false));
        // The third case must not ask although its way back ends at Y -2, so only the outline is
        // held against the bed, not the return to the head.
        EXPECT_EQ(asked, c.asks ? 1 : 0) << c.mode; // answered Yes
        // 10 percent of 16383 is 1638.3, rounded to 1638.
        const QByteArray power = G2(1638);
        QList<QByteArray> expected{Hex("C902") + G5(0), Hex("C601") + power, Hex("C602") + power,
                                   Hex("C621") + power, Hex("C622") + power};
        // The move to the first corner and the one back to the head run with the speed set to 0,
        // and the 40 mm/s applies just to the outline between them.
        expected << c.first << Hex("C902") + G5(40000) << c.rest << Hex("C902") + G5(0) << c.back;
        EXPECT_EQ(Sent(emulator, at), expected) << c.mode;
        // The user origin is read only for mode 1.
        bool readOrigin = false;
        // This looks through the raw list because Sent would leave out register reads such as this
        // one.
        for (const QByteArray &cmd : emulator.Commands().mid(at))
            readOrigin = readOrigin || cmd == Hex("DA000424");
        EXPECT_EQ(readOrigin, c.mode == 1);
    }
    SetProtocolMessageBoxHandler(nullptr);
}

// The same calls run on two models. Model 5 has Z on selector 02, while model 17 has it on 03, the
// selector that MoveU uses in the next test, so a change to the axis mapping must keep moves, jogs
// and position readings in step.
TEST(RuidaMotion, KT332NDrivesZThroughTheFourthAxis)
{
    struct Case
    {
        quint32 hardware;
        int model;
        QByteArray zAxis; // D9 selector of a Z move
        QByteArray zJog;  // start codes positive, negative
    };
    const Case cases[] = {{0x6500, 5, Hex("D902"), Hex("D9D824 D9D825 D9D834 D9D835")},
                          {0x7710, 17, Hex("D903"), Hex("D9D826 D9D827 D9D836 D9D837")}};
    for (const Case &c : cases) {
        DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
                                    RuidaWithStatus(0, c.hardware));
        ASSERT_TRUE(emulator.Ready());
        RuidaOnUdp r(emulator.Port());
        ASSERT_TRUE(r.ruida.Connect());
        ASSERT_EQ(r.ruida.ModelIndex(), c.model);
        float x = 0, y = 0, z = 0, u = 0;
        ASSERT_TRUE(r.ruida.GetPosition(x, y, z, u));
        // Model 17 reports the fourth axis value as Z and leaves U at 0; model 5 reports the third
        // as Z and the fourth as U.
        EXPECT_FLOAT_EQ(z, c.model == 17 ? 4.0f : 3.0f);
        EXPECT_FLOAT_EQ(u, c.model == 17 ? 0.0f : 4.0f);

        int at = emulator.Commands().size();
        ASSERT_TRUE(r.ruida.MoveZ(2.5f, 10.0f, 20.0f, true));
        ASSERT_TRUE(r.ruida.MoveZ(-1.0f, 10.0f, 20.0f, false));
        // 20 percent of 16383 is 3276.6, rounded to 3277.
        const QByteArray power = G2(3277);
        const QByteArray speed = Hex("C902") + G5(10000);
        EXPECT_EQ(Sent(emulator, at),
                  (QList<QByteArray>{speed, Hex("C601") + power, Hex("C621") + power,
                                     c.zAxis + Hex("00") + G5(2500), speed, Hex("C601") + power,
                                     Hex("C621") + power, c.zAxis + Hex("02") + G5(-1000)}));
        at = emulator.Commands().size();
        ASSERT_TRUE(r.ruida.MoveToXYZ(1.0f, 2.0f, 3.0f, 10.0f, 5.0f, 0.0f, true));
        EXPECT_EQ(LastSent(emulator, at), c.zAxis + Hex("00") + G5(3000));

        at = emulator.Commands().size();
        // The direction counts by its sign alone: 0 runs the positive code and -2 the negative
        // one. Both starts come before both stops, which is the order of the four codes in zJog.
        ASSERT_TRUE(r.ruida.StartContinuousJog('Z', 0, 5.0f));
        ASSERT_TRUE(r.ruida.StartContinuousJog('Z', -2, 5.0f));
        ASSERT_TRUE(r.ruida.StopContinuousJog('Z', 0));
        ASSERT_TRUE(r.ruida.StopContinuousJog('Z', -2));
        QByteArray jogs;
        // The speed commands sent with the starts are left out, so just the jog codes are
        // compared.
        for (const QByteArray &cmd : Sent(emulator, at))
            if (cmd.startsWith(Hex("D9D8")))
                jogs += cmd;
        EXPECT_EQ(jogs, c.zJog);
    }
}

TEST(RuidaMotion, MoveUGoesOnTheFourthAxis)
{
    DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
                                RuidaWithStatus(0));
    ASSERT_TRUE(emulator.Ready());
    RuidaOnUdp r(emulator.Port());
    ASSERT_TRUE(r.ruida.Connect());
    int at = emulator.Commands().size();
    ASSERT_TRUE(r.ruida.MoveU(90.0f, 30.0f, 0.0f, true));
    // This is -0.4 thousandths and rounds to 0, yet the relative move is still sent, with its
    // speed and powers. The next call gives -12345.6, expected as -12346, so values are rounded to
    // the nearest and not cut off.
    ASSERT_TRUE(r.ruida.MoveU(-0.0004f, 30.0f, 0.0f, false));
    ASSERT_TRUE(r.ruida.MoveU(-12.3456f, 30.0f, 100.0f, false));
    const QByteArray speed = Hex("C902") + G5(30000);
    EXPECT_EQ(Sent(emulator, at),
              (QList<QByteArray>{speed, Hex("C601") + G2(0), Hex("C621") + G2(0),
                                 Hex("D90300") + G5(90000), speed, Hex("C601") + G2(0),
                                 Hex("C621") + G2(0), Hex("D90302") + G5(0), speed,
                                 Hex("C601") + G2(16383), Hex("C621") + G2(16383),
                                 Hex("D90302") + G5(-12346)}));
}

namespace {

// Head (3, 4), user origin (-20, 10), options origin (25, 15), outline (10, 10) to (30, 20):
// the frame's points in micrometres by start-from mode, from the nearest corner (of two
// equally near the earlier), closed.
struct FrameCase
{
    int mode;
    QVector<QPoint> points;
};
// Mode 0 puts x = 30 at 30 - 25 + 3 = 8 and y = 10 at 10 - 15 + 4 = -1. The corners (8, -1) and
// (8, 9) are equally far from the head at (3, 4), so the earlier one starts the frame. The Trocen
// test picks entries by index, so each entry must stay at the position equal to its mode.
const FrameCase kFrameCases[] = {
    {0, {{8000, -1000}, {8000, 9000}, {-12000, 9000}, {-12000, -1000}, {8000, -1000}}},
    {1, {{-15000, 5000}, {-15000, 15000}, {-35000, 15000}, {-35000, 5000}, {-15000, 5000}}},
    {2, {{10000, 10000}, {30000, 10000}, {30000, 20000}, {10000, 20000}, {10000, 10000}}},
};

// Registers 0421 and 0431 hold the head position, 0422 and 0432 the user origin, in micrometres.
// They have to agree with the points in kFrameCases.
QStringList FrameRegisters()
{
    return {QStringLiteral("--reg"), QStringLiteral("0421=3000"), QStringLiteral("--reg"),
            QStringLiteral("0431=4000"), QStringLiteral("--reg"), QStringLiteral("0422=-20000"),
            QStringLiteral("--reg"), QStringLiteral("0432=10000")};
}

JobOptions FrameOptions(int mode)
{
    JobOptions options;
    options.startFrom = mode;
    options.originX = 25.0f;
    options.originY = 15.0f;
    return options;
}

const Rect2 kFrameOutline = Rect2::FromCorners(Point2(10.0f, 10.0f), Point2(30.0f, 20.0f));

} // namespace

TEST(TopwisdomMotion, FramesFromTheHeadTheUserOriginOrAsPlaced)
{
    for (const FrameCase &c : kFrameCases) {
        DspEmulatorProcess emulator(QStringLiteral("topwisdom"), DspKeys::TopwisdomCandidates[0],
                                    FrameRegisters());
        ASSERT_TRUE(emulator.Ready());
        Connection_Serial_Sync serial;
        serial.SetPortOrIds(emulator.Target());
        Protocol_Topwisdom tw;
        tw.SetConnection(&serial);
        ASSERT_TRUE(tw.Connect());
        const int at = emulator.Commands().size();
        ASSERT_TRUE(tw.Frame(kFrameOutline, FrameOptions(c.mode), 40.0f, 50.0f, false, true)) << c.mode;
        // The head position is read in every mode, as the nearest corner and the way back depend
        // on it; the user origin is read in mode 1 alone.
        QByteArray expected = Hex("D4000421 D4000431");
        if (c.mode == 1)
            expected += Hex("D4000422 D4000432");
        // Speed and preamble, no power; then the moves and back to the head.
        expected += Hex("C502") + G5(40000) + Hex("C0010000 C0020000 C0080000 C0030000");
        for (const QPoint &p : c.points)
            expected += Hex("85") + G5(p.x()) + G5(p.y());
        expected += Hex("85") + G5(3000) + G5(4000);
        // The whole byte string is compared, so an extra command anywhere would fail the test, not
        // just a missing one.
        EXPECT_EQ(emulator.Commands().mid(at).join().toHex(' '), expected.toHex(' ')) << c.mode;
    }
}

TEST(TrocenMotion, FramesFromTheHeadTheUserOriginOrTheControllersMode)
{
    struct Case
    {
        int mode;
        int originMode; // register 0x0579
        int as;         // the frame it runs
    };
    // Mode 3 asks the controller: bits 1 and 2 of 0x0579 are 0 absolute, 1 user origin, 2 head.
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 2, 1}, {3, 4, 0}, {3, 0, 2}};
    for (const Case &c : cases) {
        DspEmulatorProcess emulator(QStringLiteral("trocen"), DspKeys::TrocenCandidates[0],
                                    FrameRegisters()
                                        + QStringList{QStringLiteral("--reg"),
                                                      QStringLiteral("0579=%1").arg(c.originMode),
                                                      QStringLiteral("--reg"), QStringLiteral("0451=1")});
        ASSERT_TRUE(emulator.Ready());
        auto udp = Udp(emulator.Port());
        Protocol_Trocen trocen;
        trocen.SetConnection(udp.get());
        ASSERT_TRUE(trocen.Connect());
        const int at = emulator.Commands().size();
        ASSERT_TRUE(trocen.Frame(kFrameOutline, FrameOptions(c.mode), 40.0f, 50.0f, false, true));
        // Moves only, each followed by a status read while the controller is busy.
        QList<QByteArray> moves, expected;
        const QList<QByteArray> sent = emulator.Commands().mid(at);
        for (int i = 0; i < sent.size(); ++i) {
            if (!sent[i].startsWith(Hex("0001D872")))
                continue;
            moves.append(sent[i]);
            // The follow-up read is checked for the five outline points and not for the return
            // move. value() gives an empty array past the end of the list, so a missing read fails
            // the comparison instead of running out of range.
            if (moves.size() <= 5) {
                EXPECT_EQ(sent.value(i + 1), Hex("0001 D7000400 D7000401")) << c.mode << " " << i;
            }
        }
        for (const QPoint &p : kFrameCases[c.as].points)
            expected.append(Hex("0001D872") + G5(p.x()) + G5(p.y()));
        // The sixth move takes the head back to where the registers placed it before the frame.
        expected.append(Hex("0001D872") + G5(3000) + G5(4000));
        EXPECT_EQ(moves, expected) << c.mode << " " << c.originMode;
    }
}
