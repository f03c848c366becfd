// The Vantorex generations: texts, link set-up and the job files of the Vantorex 3,
// against the G-code emulator's console on a pseudo-terminal.
#include "CoreGui/laser/Connection_Serial_Async.h"
#include "CoreGui/laser/Connection_TCP.h"
#include "CoreGui/laser/ProtocolMsgCallback.h"
#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/document/Project.h"
#include "core/shapes/PathShape.h"
#include "jobs/CutPlan.h"
#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/DeviceFileName.h"
#include "laser/vantorex/Protocol_Vantorex.h"
#include "tests/support/ScopedSingletons.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"
#include "tests/support/emulator/ProtocolOnEmulator.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QThread>

namespace {

// Collects the protocol's messages under a mutex, as they may come from another thread than the
// test's. Has wants both the text and the kind to match, so a failure posted with another severity
// is not found.
class Messages : public ProtocolMsgCallback
{
public:
    void PostMessage(const QString &text, int kind) override
    {
        QMutexLocker lock(&mutex);
        list.append({text, kind});
    }
    bool Has(const QString &text, int kind)
    {
        QMutexLocker lock(&mutex);
        return list.contains({text, kind});
    }

private:
    QMutex mutex;
    QVector<QPair<QString, int>> list;
};

// A Vantorex 3 on the emulator's console, with two stored jobs.
struct V3Rig
{
    // extra is appended after the two stored jobs, so a test can add switches such as --refuse.
    // Homing at start-up is off, which keeps those commands out of the console log.
    explicit V3Rig(const QStringList &extra = {})
        : emu(QStringLiteral("smoothie"),
              QStringList{QStringLiteral("--console"), QStringLiteral("1"),
                          QStringLiteral("--file"), QStringLiteral("/jobs/ALPHA.gcode=G0"),
                          QStringLiteral("--file"), QStringLiteral("/jobs/BETA.gcode=G1")}
                  + extra)
    {
        profile.HomeOnStartup = false;
        ConnectOnEmulator(v3, profile, serial, &messages, emu.port());
    }
    // Keeps console commands ("C ") and finished uploads ("FILE ") in the order they happened and
    // leaves out the emulator's other log lines.
    QStringList Console()
    {
        QStringList out;
        for (const QString &l : emu.LogLines())
            if (l.startsWith(QLatin1String("C ")) || l.startsWith(QLatin1String("FILE ")))
                out.append(l);
        return out;
    }
    // The protocol is declared last and so destroyed first, while the link, profile and message
    // sink it points to still exist.
    kxtest::GcodeEmulatorProcess emu;
    Messages messages;
    DeviceProfile profile;
    Connection_Serial_Async serial;
    Protocol_Vantorex3 v3;
};

} // namespace

TEST(Vantorex, GenerationsHaveTheirLinkFactsAndTexts)
{
    // The display unit is a global setting that an earlier test could have changed, so it is fixed
    // before exact texts are compared.
    SetDisplayUnits(0);
    Protocol_Vantorex2 v2;
    Protocol_Vantorex3 v3;
    Protocol_Vantorex1A3 a3;
    DeviceProfile profile;
    v3.SetDeviceProfile(&profile);
    // Loading the settings also writes to the profile: EnableZ is not set by the test, yet it must
    // be there and true afterwards.
    v3.LoadDeviceSettings();
    bool enableZ = false;
    EXPECT_TRUE(profile.GetBool("EnableZ", enableZ) && enableZ);
    EXPECT_EQ(v3.sScale, 100.0f);
    EXPECT_EQ(v2.sScale, 1.0f);
    EXPECT_EQ(v2.targetBufferSize, 248);
    EXPECT_TRUE(v2.compactNumbers);
    EXPECT_TRUE(v2.focusCalibrationPending);
    EXPECT_EQ(a3.targetBufferSize, 127);
    EXPECT_EQ(a3.GetConnectText(), QByteArray("\n"));
    EXPECT_EQ(a3.GetName(), QStringLiteral("Vantorex 1 A3"));
    EXPECT_TRUE(a3.SupportsRotaryAxis(1));
    EXPECT_FALSE(a3.SupportsRotaryAxis(3));
    quint16 port = 0;
    EXPECT_TRUE(v3.GetTCPPort(port));
    EXPECT_EQ(port, 23);
    EXPECT_EQ(v3.GetName(), QStringLiteral("Vantorex 3"));
    EXPECT_EQ(v2.GetPositionQuery(), QByteArray("G21\n?\n"));
    EXPECT_EQ(v2.GetFireOnCommand(12.5f), QByteArray("fire 12.5\n"));
    EXPECT_EQ(v3.GetPauseCommand(), QByteArray("!"));
    // The second generation has no pause text, and an empty array says so.
    EXPECT_EQ(v2.GetPauseCommand(), QByteArray());
    EXPECT_EQ(v2.GetHomeCommand(),
              QByteArray("G21 G90 ; mm, absolute\nG1 Z60 F1250 S0 ; Z to top\nG28.3Z50 ; set Z pos\n"
                         "G28.2XY ; Home XY\nM911 G4P0.1\nM912 G4P0.05\nM911 G4P0.1\nM912\n"));
    // The third generation homes Z with a command of its own, where the second drives Z up and
    // then declares the position. The texts are compared byte for byte, comments and double blanks
    // included.
    EXPECT_EQ(v3.GetHomeCommand(),
              QByteArray("G21 G90 ; mm, absolute\nG28.2Z  ; Home Z\nG28.2XY ; Home XY\n"
                         "M911 G4P0.1\nM912 G4P0.05\nM911 G4P0.1\nM912\n"));
    EXPECT_EQ(v3.GetFinishCommands(2),
              QByteArray("G1 S0\nM5\nM2\nG21\nG0 Z50\n; return to user-defined finish pos\n"
                         "G0 X0 Y300\n; beeeep-beep-beep\nM911 G4P0.5\nM912 G4P0.1\nM911 G4P0.1\n"
                         "M912 G4P0.05\nM911 G4P0.1\nM912\n"));

    Connection_Serial_Async serial;
    v2.SetConnection(&serial);
    // An allowed id packs two 16-bit numbers into one: the first times 65536 is the upper half,
    // the second the lower.
    EXPECT_TRUE(serial.AllowedIds().contains(8137u * 65536u + 33241u));
    EXPECT_TRUE(serial.AllowedIds().contains(7504u * 65536u + 24597u));
    // serial is declared after v2 and so destroyed before it. Taking the link away here keeps v2
    // from holding a pointer to a dead object.
    v2.SetConnection(nullptr);
}

TEST(Vantorex, DeviceFileNamesCannotChangeTheCommand)
{
    // Device file names end up inside console command lines. A line feed or carriage return would
    // end the line and start another command, and slashes or ".." would leave the job folder.
    // Blanks and a single dot are allowed.
    for (const char *bad : {"", "..", "a/b", "../x", "a\nrm x", "a\r", "x\"y", "a\\b"})
        EXPECT_FALSE(IsPlainDeviceFileName(QByteArray(bad))) << bad;
    for (const char *good : {"ALPHA", "job 1", "a.b", "KerfXpert"})
        EXPECT_TRUE(IsPlainDeviceFileName(QByteArray(good))) << good;
}

TEST(Vantorex, ThirdGenerationListsRunsAndDeletesStoredJobs)
{
    V3Rig rig;
    ASSERT_TRUE(rig.v3.IsConnected());
    ControllerFileList files;
    ASSERT_TRUE(rig.v3.ListFiles(files, 0));
    ASSERT_EQ(files.size(), 2);
    // The names come back without the .gcode ending; the commands checked below add the folder and
    // the ending again.
    EXPECT_EQ(files[0].name, QByteArray("ALPHA"));
    EXPECT_EQ(files[1].name, QByteArray("BETA"));
    EXPECT_TRUE(rig.v3.RunFileByName(QStringLiteral("BETA")));
    EXPECT_FALSE(rig.v3.DeleteFileByName(QStringLiteral("../system/config")));
    EXPECT_FALSE(rig.v3.DeleteFileByName(QStringLiteral("A\nrm /jobs/BETA")));
    // The index refers to the list fetched above, so 0 is ALPHA. Index 5 is past its end and must
    // fail.
    EXPECT_TRUE(rig.v3.DeleteFileByIndex(0));
    EXPECT_FALSE(rig.v3.DeleteFileByIndex(5));
    ASSERT_TRUE(rig.v3.ListFiles(files, 0));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].name, QByteArray("BETA"));
    // The log has to be copied before DeleteAllFiles runs, because from then on removing BETA is
    // legitimate and the loop below would fail.
    const QStringList console = rig.Console();
    EXPECT_TRUE(console.contains(QStringLiteral("C M23 /jobs/BETA.gcode")));
    EXPECT_TRUE(console.contains(QStringLiteral("C rm /jobs/ALPHA.gcode")));
    // Neither bad name may have reached the console, not even in part: the first would show
    // "system", the second a separate rm of BETA.
    for (const QString &l : console)
        EXPECT_FALSE(l.contains(QLatin1String("system")) || l.contains(QLatin1String("rm /jobs/BETA")))
            << l.toStdString();
    EXPECT_TRUE(rig.v3.DeleteAllFiles());
    ASSERT_TRUE(rig.v3.ListFiles(files, 0));
    EXPECT_TRUE(files.isEmpty());
}

TEST(Vantorex, ThirdGenerationUploadsUnderAnEightByteName)
{
    V3Rig rig;
    ASSERT_TRUE(rig.v3.IsConnected());
    Project project;
    // The name has 11 bytes and only the first eight are kept. The shortened name is written back
    // to the project, so the project and the device agree on it.
    project.controllerFileName = "LONGNAME123";
    kxtest::ScopedProject scope(&project);
    const QByteArray job = "G21\nG0 X1 Y2\nG1 X3 S50\n";
    EXPECT_EQ(rig.v3.UploadJob(job, 0, 1), 0);
    EXPECT_EQ(project.controllerFileName, QByteArray("LONGNAME"));
    const QStringList console = rig.Console();
    EXPECT_TRUE(console.contains(QStringLiteral("C mkdir /jobs")));
    // The emulator logs the size it received, here 4 + 9 + 10 = 23 bytes, so a cut or padded
    // upload would not match.
    EXPECT_TRUE(console.contains(QStringLiteral("FILE /jobs/LONGNAME.gcode %1").arg(job.size())))
        << console.join(QLatin1Char('\n')).toStdString();
    // The uploaded job is selected with the same M23 line that RunFileByName sends, under the
    // shortened name.
    EXPECT_TRUE(console.contains(QStringLiteral("C M23 /jobs/LONGNAME.gcode")));
}

TEST(Vantorex, RefusedUploadIsReportedAsFailed)
{
    V3Rig rig({QStringLiteral("--refuse"), QStringLiteral("upload")});
    ASSERT_TRUE(rig.v3.IsConnected());
    Project project;
    kxtest::ScopedProject scope(&project);
    // The result 2 stands for a failed upload, where the successful one above returns 0. The
    // message must also carry kind 2.
    EXPECT_EQ(rig.v3.UploadJob("G0 X1\n", 0, 0), 2);
    EXPECT_TRUE(rig.messages.Has(QStringLiteral("KX: Upload failed"), 2));
}

TEST(Vantorex, ThirdGenerationMarksEachShapesPowerMode)
{
    SetDisplayUnits(0);
    DeviceProfile profile;
    Protocol_Vantorex3 v3;
    v3.SetDeviceProfile(&profile);
    v3.LoadDeviceSettings();
    // The shapes in the plan only point to these settings, so they are declared before the plan
    // and outlive it.
    CutSetting dynamic, constant;
    dynamic.name = QStringLiteral("A");
    constant.name = QStringLiteral("B");
    constant.Primary().forceConstantPower = true;
    CutPlan plan;
    // Builds two equal lines that differ only in their layer, so any difference in the output
    // comes from forceConstantPower.
    for (CutSetting *cs : {&dynamic, &constant}) {
        cs->Primary().numPasses = 1;
        auto *line = new PathShape;
        line->AddLine({0, 0}, {10, 0});
        line->cutSetting = cs;
        plan.output.push_back(line);
    }
    JobOptions options;
    options.startFrom = 2;
    QByteArray out;
    ASSERT_TRUE(v3.GenerateCuts(&plan, options, out, false));
    const int first = out.indexOf("M901\n"), second = out.indexOf("M902\n");
    // indexOf gives -1 for a missing text, so a first position above 0 proves that M901 is there.
    // M902 has to follow it, in the order of the shapes.
    EXPECT_GT(first, 0) << out.toStdString();
    EXPECT_GT(second, first) << out.toStdString();
    QByteArray v2Out;
    Protocol_Vantorex2 v2;
    // The same plan on the second generation must contain neither code.
    ASSERT_TRUE(v2.GenerateCuts(&plan, options, v2Out, false));
    EXPECT_FALSE(v2Out.contains("M901") || v2Out.contains("M902"));
}

// A layer with its own blower speed sends it on M08: 0-255 on the second generation, the
// percentage itself on the third; without the override plain M08, with the blower off M09.
TEST(Vantorex, LayerBlowerSpeedGoesOnTheAirAssistCommand)
{
    SetDisplayUnits(0);
    DeviceProfile profile;
    Protocol_Vantorex2 v2;
    Protocol_Vantorex3 v3;
    v2.SetDeviceProfile(&profile);
    v3.SetDeviceProfile(&profile);
    v3.LoadDeviceSettings();
    struct Case
    {
        bool blower, override;
        float percent;
        const char *second, *third;
    } cases[] = {
        {true, true, 40.0f, "M08 S102\n", "M08 S40\n"},
        {true, false, 40.0f, "M08\n", "M08\n"},
        {false, true, 40.0f, "M09\n", "M09\n"},
    };
    // Each case gets its own setting and plan, and both generations work from that same plan.
    for (const Case &c : cases) {
        CutSetting cs;
        cs.name = QStringLiteral("A");
        cs.Primary().numPasses = 1;
        cs.Primary().runBlower = c.blower;
        cs.Primary().blowerSpeedOverride = c.override;
        cs.Primary().blowerSpeedPercent = c.percent;
        CutPlan plan;
        auto *line = new PathShape;
        line->AddLine({0, 0}, {10, 0});
        line->cutSetting = &cs;
        plan.output.push_back(line);
        JobOptions options;
        options.startFrom = 2;
        QByteArray second, third;
        ASSERT_TRUE(v2.GenerateCuts(&plan, options, second, false));
        ASSERT_TRUE(v3.GenerateCuts(&plan, options, third, false));
        // The expected texts include the line end. Without it, a plain "M08" would also be found
        // in "M08 S102" and the case without override would prove nothing.
        EXPECT_TRUE(second.contains(c.second)) << second.toStdString();
        EXPECT_TRUE(third.contains(c.third)) << third.toStdString();
    }
}

TEST(Vantorex, ThirdGenerationOverTcp)
{
    kxtest::GcodeEmulatorProcess emu(
        QStringLiteral("smoothie"),
        {QStringLiteral("--tcp"), QStringLiteral("1"), QStringLiteral("--console"), QStringLiteral("1"),
         QStringLiteral("--file"), QStringLiteral("/jobs/GAMMA.gcode=G0")});
    ASSERT_TRUE(emu.port().startsWith(QLatin1String("tcp:")));
    // In this mode the emulator gives its port as "tcp:" and a number; the prefix was checked just
    // above, so the four characters can be cut off.
    const quint16 port = quint16(emu.port().mid(4).toUInt());
    DeviceProfile profile;
    profile.HomeOnStartup = false;
    // Declared before the protocol, so the link is still there when the protocol is destroyed.
    Connection_TCP tcp;
    tcp.SetAddress(QStringLiteral("127.0.0.1"));
    tcp.SetPorts(0, port);
    Protocol_Vantorex3 v3;
    v3.SetDeviceProfile(&profile);
    v3.SetConnection(&tcp);
    ASSERT_TRUE(v3.Connect());
    QElapsedTimer t;
    t.start();
    // Connect() returning true is not enough: the start-up exchange goes on afterwards, so the
    // test waits until the protocol is connected and no longer busy. The loop also ends after five
    // seconds, which is why the connection is asserted again below.
    while (t.elapsed() < 5000 && !(v3.IsConnected() && !v3.IsBusy()))
        QThread::msleep(5);
    QThread::msleep(300);
    ASSERT_TRUE(v3.IsConnected());
    ControllerFileList files;
    ASSERT_TRUE(v3.ListFiles(files, 0));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].name, QByteArray("GAMMA"));
    EXPECT_TRUE(v3.RunFileByName(QStringLiteral("GAMMA")));
}
