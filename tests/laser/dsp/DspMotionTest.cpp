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

using dspdecode::Hex;
using dsptest::RuidaOnUdp;
using dsptest::RuidaRegisters;
using dsptest::Udp;
using kxtest::DspEmulatorProcess;

namespace {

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
    const QList<QByteArray> all = emulator.Commands();
    for (int i = from; i < all.size(); ++i)
        if (!all[i].startsWith(Hex("DA00")))
            out.append(all[i]);
    return out;
}

// Five 7-bit groups, the first with 4 bits.
QByteArray G5(qint32 v)
{
    QByteArray b;
    for (int shift : {28, 21, 14, 7, 0})
        b.append(char((quint32(v) >> shift) & (shift == 28 ? 0x0F : 0x7F)));
    return b;
}

QByteArray G2(int v)
{
    return QByteArray(1, char((v >> 7) & 0x7F)) + char(v & 0x7F);
}

} // namespace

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
        RuidaOnUdp r;
        ASSERT_TRUE(r.ruida.Connect());
        EXPECT_EQ(r.ruida.IsPaused(), c.status == 3);
        EXPECT_EQ(r.ruida.Pause(), c.pause) << c.status;
        EXPECT_EQ(r.ruida.Resume(), c.resume) << c.status;
        EXPECT_EQ(r.ruida.Stop(), c.stop) << c.status;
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
    RuidaOnUdp r;
    ASSERT_TRUE(r.ruida.Connect());
    int at = emulator.Commands().size();
    ASSERT_TRUE(r.ruida.MoveTo(10.0f, 20.0f, 100.0f, 50.0f, true));
    const QByteArray power = G2(8192);
    EXPECT_EQ(Sent(emulator, at),
              (QList<QByteArray>{Hex("C902") + G5(100000), Hex("C601") + power,
                                 Hex("C621") + power, Hex("D91000") + G5(10000) + G5(20000)}));
    // Relative XY moves are refused before anything goes out; single axes go relative.
    at = emulator.Commands().size();
    EXPECT_FALSE(r.ruida.MoveTo(1.0f, 1.0f, 10.0f, 0.0f, false));
    EXPECT_EQ(emulator.Commands().size(), at);
    ASSERT_TRUE(r.ruida.MoveX(-1.5f, 10.0f, 0.0f, false));
    EXPECT_EQ(Sent(emulator, at).last(), Hex("D90002") + G5(-1500));
    at = emulator.Commands().size();
    ASSERT_TRUE(r.ruida.MoveToXYZ(1.0f, 2.0f, 3.0f, 10.0f, 5.0f, 0.0f, true));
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
    EXPECT_EQ(Sent(emulator, at),
              (QList<QByteArray>{Hex("C902") + G5(10000), Hex("D9D820"), Hex("D9D830"),
                                 Hex("C902") + G5(10000), Hex("D9D823"), Hex("D9D833")}));
    at = emulator.Commands().size();
    EXPECT_FALSE(r.ruida.StartContinuousJog('B', 1, 10.0f));
    EXPECT_EQ(Sent(emulator, at), QList<QByteArray>{Hex("C902") + G5(10000)});

    at = emulator.Commands().size();
    EXPECT_FALSE(r.ruida.Home(0.0f));
    EXPECT_FALSE(r.ruida.FocusZ(0.0f));
    EXPECT_EQ(emulator.Commands().size(), at);
    ASSERT_TRUE(r.ruida.Home(50.0f));
    ASSERT_TRUE(r.ruida.FocusZ(1.0f));
    EXPECT_EQ(Sent(emulator, at),
              (QList<QByteArray>{Hex("C902") + G5(50000), Hex("C601") + G2(0), Hex("C621") + G2(0),
                                 Hex("D91000") + G5(0) + G5(0), Hex("D82E")}));
}

TEST(RuidaMotion, FramesFromTheNearestPointAndAskAboutTheBounds)
{
    DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
                                RuidaWithStatus(0));
    ASSERT_TRUE(emulator.Ready());
    RuidaOnUdp r;
    r.profile.Width = 600.0f;
    r.profile.Height = 400.0f;
    ASSERT_TRUE(r.ruida.Connect());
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
    ASSERT_EQ(sent.size(), 5 + 5 + 1 + 1 + 1);
    EXPECT_EQ(sent[5], Hex("D91000") + G5(10000) + G5(10000));
    EXPECT_EQ(sent[6], Hex("C902") + G5(100000));
    EXPECT_EQ(sent[10], Hex("D91000") + G5(10000) + G5(10000));
    EXPECT_EQ(sent[11], Hex("C902") + G5(0));
    EXPECT_EQ(sent[12], Hex("D91000") + G5(12345) + G5(-2000));
    SetProtocolMessageBoxHandler(nullptr);
}

TEST(RuidaMotion, RotaryOfAnRdlc320StaysLocal)
{
    DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
                                RuidaWithStatus(0, 0x3200) + QStringList{QStringLiteral("--reg"),
                                                                         QStringLiteral("0226=6")});
    ASSERT_TRUE(emulator.Ready());
    RuidaOnUdp r;
    ASSERT_TRUE(r.ruida.Connect());
    ASSERT_EQ(r.ruida.ModelIndex(), 1);
    const int at = emulator.Commands().size();
    bool enabled = true;
    int axis = 0;
    float steps = 0, diameter = 0;
    ASSERT_TRUE(r.ruida.GetRotarySettings(enabled, axis, steps, diameter));
    EXPECT_FALSE(enabled);
    EXPECT_EQ(axis, 1);
    EXPECT_EQ(emulator.Commands().size(), at);
    // The write keeps the other bits of 0x0226 and closes with the two zero writes.
    ASSERT_TRUE(r.ruida.SetRotarySettings(true, 1, 2000.5f, 80.0f));
    QStringList writes;
    for (const QString &line : emulator.LogLines())
        if (line.startsWith(QLatin1String("WRITE")))
            writes.append(line);
    EXPECT_EQ(writes, (QStringList{QStringLiteral("WRITE 0226 7"), QStringLiteral("WRITE 021F 2000500"),
                                   QStringLiteral("WRITE 0221 80000"), QStringLiteral("WRITE 0207 0"),
                                   QStringLiteral("WRITE 020B 0")}));
}

TEST(TrocenMotion, BusyControllerMovesNothingAndMovesKeepTheOtherAxis)
{
    for (int status : {1, 0}) {
        DspEmulatorProcess emulator(QStringLiteral("trocen"), DspKeys::TrocenCandidates[0],
                                    {QStringLiteral("--reg"), QStringLiteral("0400=%1").arg(status),
                                     QStringLiteral("--reg"), QStringLiteral("0421=1000"),
                                     QStringLiteral("--reg"), QStringLiteral("0431=2000"),
                                     QStringLiteral("--reg"), QStringLiteral("0451=1")});
        ASSERT_TRUE(emulator.Ready());
        auto udp = Udp(2031, 2027);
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
        EXPECT_EQ(moves, (QList<QByteArray>{Hex("0001D872") + G5(6000) + G5(2000),
                                            Hex("0001D872") + G5(0) + G5(100000)}));
        EXPECT_FALSE(trocen.Home(0.0f));
        EXPECT_FALSE(trocen.StartContinuousJog('A', 1, 10.0f));
        ASSERT_TRUE(trocen.StartContinuousJog('Y', 1, 10.0f));
        ASSERT_TRUE(trocen.StopContinuousJog('Y', 1));
        EXPECT_EQ(emulator.Commands().mid(emulator.Commands().size() - 3),
                  (QList<QByteArray>{Hex("0001 D7000400 D7000401"), Hex("0001D849"),
                                     Hex("0001D854")}));
        int mode = -1;
        ASSERT_TRUE(trocen.ReadOriginMode(mode));
        EXPECT_EQ(mode, 2);
    }
    // No controller: the origin mode stays as it was.
    auto udp = Udp(2031, 2027);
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
    auto G5W = [](qint32 v) {
        QByteArray b;
        for (int shift : {28, 21, 14, 7, 0})
            b.append(char((quint32(v) >> shift) & 0x7F));
        return b;
    };
    const QByteArray preamble = Hex("C502") + G5W(50000) + Hex("C0010000 C0020000 C0080000 C0030000");
    tw.MoveX(100.0f, 50.0f, 0.0f, true); // no move reply from the emulator
    tw.MoveY(1.0f, 50.0f, 0.0f, false);
    EXPECT_FALSE(tw.StartContinuousJog('B', 1, 10.0f));
    EXPECT_TRUE(tw.StopContinuousJog('Z', 1));
    EXPECT_TRUE(tw.SetUserOriginHere());
    float x = 0, y = 0; // answered only after the codes before it were taken in
    ASSERT_TRUE(tw.GetPositionXY(x, y));
    const QByteArray all = emulator.Commands().mid(1).join();
    EXPECT_TRUE(all.contains(preamble + Hex("85") + G5W(100000) + G5W(0))) << all.toHex().constData();
    EXPECT_TRUE(all.contains(Hex("D4000421 D4000431") + preamble + Hex("85") + G5W(3000) + G5W(5000)));
    EXPECT_TRUE(all.contains(Hex("D162 D112 D4000421")));
}
