// xTool: link facts, job text and the machine's replies, against the G-code emulator.
#include "CoreGui/laser/Connection_Serial_Async.h"
#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/ProtocolMsgCallback.h"
#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/shapes/PathShape.h"
#include "jobs/CutPlan.h"
#include "laser/xtool/Protocol_XTool.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <memory>

namespace {

// The fixed values show up again in the job text: 10 mm/s times 60 gives F600, and 50% of an S
// scale of 1000 gives S500. With the blower off, the air assist line reads M15 S0.
CutSetting Layer(const char *name, int passes)
{
    CutSetting layer;
    layer.name = QString::fromLatin1(name);
    layer.Primary().type = CutType_Cut;
    layer.Primary().speed = 10.0f;
    layer.Primary().maxPower = 50.0f;
    layer.Primary().numPasses = passes;
    layer.Primary().runBlower = false;
    return layer;
}

// A failed GenerateCuts marks the test as failed but does not stop it, so callers still get
// whatever text was written. The tests pass mode 2 for absolute coordinates (G90) and 0 for
// relative ones (G91).
QByteArray Job(Protocol_XTool &xtool, std::vector<PathShape *> shapes, int mode)
{
    CutPlan plan;
    for (PathShape *s : shapes)
        plan.output.push_back(s);
    JobOptions options;
    options.startFrom = mode;
    QByteArray out;
    EXPECT_TRUE(xtool.GenerateCuts(&plan, options, out, false));
    return out;
}

// Polls until the condition holds or ms pass.
template <typename F>
bool WaitUntil(F condition, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (condition())
            return true;
        QThread::msleep(5);
    }
    // One last check after the deadline, so a condition that came true during the final sleep
    // still counts.
    return condition();
}

// An xTool protocol connected to the emulator in the xTool dialect.
struct XToolRig
{
    // Connect comes last because it needs the port, the profile and the connection in place. Tests
    // must still wait for IsConnected() before they use the link.
    explicit XToolRig(const QStringList &extra)
        : emu(QStringLiteral("grbl"), extra)
    {
        profile.HomeOnStartup = false;
        serial.SetPortOrIds(emu.port());
        xtool.SetDeviceProfile(&profile);
        xtool.SetConnection(&serial);
        xtool.Connect();
    }
    QStringList Executed()
    {
        QStringList out;
        // Of a log line such as "L M17 S1|..." this keeps "M17 S1": the part before the first bar,
        // without the two-character prefix. Only the ends are trimmed, so double spaces inside a
        // command survive.
        for (const QString &l : emu.LogLines())
            if (l.startsWith(QLatin1String("L ")))
                out.append(l.section(QLatin1Char('|'), 0, 0).mid(2).trimmed());
        return out;
    }
    // Members are destroyed in reverse order, so xtool goes first, while the serial connection and
    // the profile it was given pointers to still exist, and the emulator goes last.
    kxtest::GcodeEmulatorProcess emu;
    DeviceProfile profile;
    Connection_Serial_Async serial;
    Protocol_XTool xtool;
};

} // namespace

TEST(XTool, LinkFactsAndCommandTexts)
{
    Protocol_XTool xtool;
    DeviceProfile profile;
    profile.Settings[QStringLiteral("S_Scale")] = 255.0;
    xtool.SetDeviceProfile(&profile);
    xtool.LoadDeviceSettings();
    EXPECT_EQ(xtool.baudRate, 230400);
    EXPECT_FALSE(xtool.enableDTR);
    EXPECT_EQ(xtool.targetBufferSize, 128);
    EXPECT_EQ(xtool.sScale, 1000.0f); // the profile's S scale does not apply
    EXPECT_EQ(xtool.GetName(), QStringLiteral("xTool"));
    EXPECT_TRUE(xtool.IsXToolDevice());
    EXPECT_FALSE(xtool.SupportsZJog());
    EXPECT_FALSE(xtool.SupportsMaterialHeight());
    EXPECT_FALSE(xtool.SupportsContinuousFrame());
    EXPECT_EQ(xtool.GetAbortCommand(), QByteArray("M108\n"));
    EXPECT_EQ(xtool.GetLaserCommand(false, true), QByteArray("M5\nM9 S0 N0\n"));
    EXPECT_EQ(xtool.GetLaserCommand(true, true), QByteArray("M4\n"));
    EXPECT_EQ(xtool.GetLaserCommand(true, false), QByteArray("M3\n"));
    // The same call gave M4 above. With this flag set it has to give M3, so the flag outranks the
    // second argument.
    xtool.layerForcesConstantPower = true;
    EXPECT_EQ(xtool.GetLaserCommand(true, true), QByteArray("M3\n"));
    EXPECT_EQ(xtool.GetAirAssistCommand(true), QByteArray("M15 S4\n"));
    EXPECT_EQ(xtool.GetAirAssistCommand(false), QByteArray("M15 S0\n"));
    // The offset is a relative move, hence G91 before it; G90 brings absolute mode back before
    // M368 is sent.
    EXPECT_EQ(xtool.GetFocusCommand(), QByteArray("G91\nG21\nG0 X-21.5 Y12.5\nG90\nM368\n"));
    EXPECT_EQ(xtool.GetHomeCommand(), QByteArray("M28\n")); // no device name yet
    EXPECT_EQ(xtool.GetJobFileType(), QStringLiteral("GCode"));
}

TEST(XTool, SquareJobIsWrittenLineForLine)
{
    // Display units are shared by the whole process, and the expected text names mm/sec, so the
    // test sets them itself rather than rely on what an earlier test left.
    SetDisplayUnits(0);
    // The first line of the job carries this version, so it has to be fixed for an exact
    // comparison.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.6.03"));
    DeviceProfile profile;
    profile.Settings[QStringLiteral("EnableUserFinish")] = true;
    profile.Settings[QStringLiteral("UserFinishX")] = 0.0;
    profile.Settings[QStringLiteral("UserFinishY")] = 5.0;
    Protocol_XTool xtool;
    xtool.SetDeviceProfile(&profile);
    xtool.LoadDeviceSettings();
    CutSetting layer = Layer("C00", 1);
    // Each line starts where the one before ended and the last closes the square, so a single G0
    // to X10Y10 is enough and the four sides follow without travel moves.
    auto *square = new PathShape;
    square->AddLine({10, 10}, {20, 10});
    square->AddLine({20, 10}, {20, 20});
    square->AddLine({20, 20}, {10, 20});
    square->AddLine({10, 20}, {10, 10});
    square->cutSetting = &layer;
    // Values are written only when they change: the first side carries S500 and F600, and the
    // later ones name just the axis that moves, as in "G1 Y20". The whole text is compared, so a
    // reordered or additional line fails too.
    const char *expected =
        "; KerfXpert 1.6.03\n"
        "; xTool device profile, absolute coords\n"
        "; Bounds: X10 Y10 to X20 Y20\n"
        "M9 S0 N0\nM101\nM17 S1\nM106 S0\nM3 S0\nG0 F3000\nG21\n"
        "M28\nG90\n"
        "; Cut @ 10 mm/sec, 50% power\n"
        "M15 S0\n"
        "G0 X10Y10\n"
        "; Layer C00\n"
        "G1 X20S500F600\n"
        "G1 Y20\n"
        "G1 X10\n"
        "G1 Y10\n"
        "M15 S0\n"
        "G1 S0\nM5\nM9 S0 N0\n"
        "G90\n"
        "; return to user-defined finish pos\n"
        "G0 X0 Y5\n"
        "M18\n";
    EXPECT_EQ(Job(xtool, {square}, 2).toStdString(), std::string(expected));
}

TEST(XTool, OddPassesOfAnOpenPathRunBackwardsAndTheHeadReturns)
{
    SetDisplayUnits(0);
    DeviceProfile profile;
    Protocol_XTool xtool;
    xtool.SetDeviceProfile(&profile);
    xtool.LoadDeviceSettings();
    // Two passes over an open path: the first ends at 10,10, and the second starts there and
    // retraces the lines in reverse.
    CutSetting layer = Layer("L", 2);
    auto *open = new PathShape;
    open->AddLine({0, 0}, {10, 0});
    open->AddLine({10, 0}, {10, 10});
    open->cutSetting = &layer;
    const QByteArray out = Job(xtool, {open}, 0);
    EXPECT_TRUE(out.contains("G0 F3000\nG21\nG91\n")) << out.toStdString();
    // indexOf gives -1 when the line is absent, and the ASSERT then ends the test before that
    // value reaches mid().
    const int second = out.indexOf("; Layer L Pass 2 of 2\n");
    ASSERT_GT(second, 0) << out.toStdString();
    // In relative coordinates the way back from 10,10 is first Y-10, then X-10.
    EXPECT_TRUE(out.mid(second).startsWith("; Layer L Pass 2 of 2\nG1 Y-10\nG1 X-10\n"))
        << out.toStdString();
    // The second pass ends at 0,0, where the first began, so both values of the return move are 0.
    EXPECT_TRUE(out.contains("; return to starting pos\nG0 X0Y0\nM18\n")) << out.toStdString();
    // This profile sets no user finish position, unlike the one in the square job.
    EXPECT_FALSE(out.contains("finish pos"));
}

TEST(XTool, StatusReportsSetThePosition)
{
    Protocol_XTool xtool;
    Protocol_GCode_Thread_XTool parser(&xtool);
    struct Case { const char *line; float x, y, z; };
    // The rows share one protocol object and depend on their order, since a value that is not
    // reported keeps what an earlier row set. The Z of 9 in the last row, for example, comes from
    // the row before it. Lower-case field names must be accepted as well.
    const Case cases[] = {
        {"<Idle|MPos:1.000,2.000,0.000|FS:0,0>", 1, 2, 0},
        {"<wpos:5,6>", 5, 6, 0},
        {"<Idle|MPos:7>", 5, 6, 0},             // a single number changes nothing
        {"<Run|WPos:3,x,9>", 3, 6, 9},          // a value that does not read stays
        {"<Idle|FS:0,0|mpos:4,4|wpos:8,8>", 4, 4, 9}, // only the first position field
    };
    for (const Case &c : cases) {
        parser.ParseStatus(QByteArray(c.line));
        EXPECT_EQ(xtool.reportedX, c.x) << c.line;
        EXPECT_EQ(xtool.reportedY, c.y) << c.line;
        EXPECT_EQ(xtool.reportedZ, c.z) << c.line;
    }
}

TEST(XTool, ConnectsInItsDialectAndHomesByModelName)
{
    XToolRig rig({QStringLiteral("--xtool-name"), QStringLiteral("xTool D1 S1"),
                  QStringLiteral("--greeting"), QStringLiteral("[xTool]")});
    ASSERT_TRUE(WaitUntil([&] { return rig.xtool.IsConnected(); }));
    // The home command shows when the model name has arrived: it is M28 without a name and M111 S3
    // for this model.
    ASSERT_TRUE(WaitUntil([&] { return rig.xtool.GetHomeCommand() == "M111 S3\n"; }));
    // Waiting for idle lets the start-up commands finish before the log is read.
    ASSERT_TRUE(WaitUntil([&] { return !rig.xtool.IsBusy(); }));
    const QStringList executed = rig.Executed();
    ASSERT_GE(executed.size(), 3);
    // Only M116 has a fixed place; the other two may come anywhere in the start-up log.
    EXPECT_EQ(executed.at(0), QStringLiteral("M116"));
    EXPECT_TRUE(executed.contains(QStringLiteral("M2002")));
    EXPECT_TRUE(executed.contains(QStringLiteral("M100")));

    ASSERT_TRUE(rig.xtool.MoveTo(12.5f, 4.0f, 0.0f, 0.0f, true));
    // M18 ends the sequence checked below, so the log is read again only after it has turned up.
    ASSERT_TRUE(WaitUntil([&] { return rig.Executed().contains(QStringLiteral("M18")); }));
    const QStringList moved = rig.Executed();
    // Searching for the first line of the move keeps the start-up commands out of the comparison.
    const int at = moved.indexOf(QStringLiteral("M17 S1"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(moved.mid(at, 7), (QStringList{"M17 S1", "M106 S1", "G21", "G90", "G0  X12.5 Y4",
                                             "G90", "M18"}));
    float x = 0, y = 0, z = 0, a = 0;
    ASSERT_TRUE(WaitUntil([&] { return !rig.xtool.IsBusy(); }));
    ASSERT_TRUE(rig.xtool.GetPosition(x, y, z, a));
    EXPECT_FLOAT_EQ(x, 12.5f);
    EXPECT_FLOAT_EQ(y, 4.0f);
}

TEST(XTool, DeviceWorkingOnItsOwnCountsAsBusy)
{
    XToolRig rig({QStringLiteral("--xtool-name"), QStringLiteral("F1"),
                  QStringLiteral("--xtool-state"), QStringLiteral("WORKING_ONLINE")});
    ASSERT_TRUE(WaitUntil([&] { return rig.xtool.IsConnected(); }));
    // The streaming thread may not exist yet, so the pointer is tested before its flag is read.
    ASSERT_TRUE(WaitUntil([&] {
        return rig.xtool.StreamingThread() && rig.xtool.StreamingThread()->deviceRunning;
    }));
    EXPECT_TRUE(rig.xtool.IsBusy());
    // This model homes with M28, the same command as when no name is known.
    EXPECT_EQ(rig.xtool.GetHomeCommand(), QByteArray("M28\n"));
    EXPECT_FALSE(rig.xtool.Home(0.0f)); // busy: nothing is sent
    // Unlike homing, pausing is accepted while the device is busy.
    EXPECT_TRUE(rig.xtool.Pause());
}
