#include "CoreGui/laser/SerialProbes.h"
#include "PtyPair.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// True while this process holds a file open on the path (a serial port it opened).
bool ProcessHoldsOpen(const QString &path)
{
    QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == path)
            return true;
    return false;
}

// Plays a controller on the master side: every line that arrives gets the reply the
// table gives for it (lines without an entry get nothing).
class ScriptedController
{
public:
    // delayMs: how long each reply takes to come back, as over a slow bridge.
    ScriptedController(PtyPair &pty, std::map<QByteArray, QByteArray> replies, int delayMs = 0)
        : pty(pty), replies(std::move(replies)), delayMs(delayMs), worker([this] { Run(); })
    {
    }
    ~ScriptedController()
    {
        stop = true;
        worker.join();
    }
    QList<QByteArray> Received() const { return received; }

private:
    void Run()
    {
        QByteArray pending;
        while (!stop) {
            pending += pty.ReadMaster(1, 20);
            int end;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QByteArray line = pending.left(end).trimmed();
                pending.remove(0, end + 1);
                received.append(line);
                const auto it = replies.find(line);
                if (it != replies.end()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                    pty.WriteMaster(it->second);
                }
            }
        }
    }
    PtyPair &pty;
    std::map<QByteArray, QByteArray> replies;
    int delayMs;
    std::atomic<bool> stop{false};
    QList<QByteArray> received; // read after the worker has ended
    std::thread worker;
};

} // namespace

// The G-code emulator's GRBL answers: the dialect's type name, the bed from $130/$131, the
// speeds from $110/$111 and the port closed afterwards.
TEST(SerialProbes, FindsEmulatedGrblBoardsWithTheirBed)
{
    struct Case
    {
        QStringList args;
        const char *name;
        int baud;
    };
    const Case cases[] = {
        {{}, "GRBL", 115200},
        {{QStringLiteral("--build-info"), QStringLiteral("[OPT:V,15,1024]")}, "GRBL-LPC", 0},
        {{QStringLiteral("--greeting"), QStringLiteral("GrblHAL 1.1f ['$' or '$HELP' for help]")},
         "GRBL", 115200},
    };
    for (const Case &c : cases) {
        kxtest::GcodeEmulatorProcess emulator(QStringLiteral("grbl"), c.args);
        ASSERT_FALSE(emulator.port().isEmpty());
        QVector<DiscoveredDevice> found;
        ProbeControl control;
        SerialPortProber prober(found, control);
        EXPECT_TRUE(prober.ProbeSerialPort(emulator.port(), ProbeKindUnknown, 3)) << c.name;
        ASSERT_EQ(found.size(), 1) << c.name;
        const DiscoveredDevice &d = found[0];
        EXPECT_EQ(d.Name, QLatin1String(c.name));
        EXPECT_EQ(d.DisplayName, QLatin1String(c.name));
        EXPECT_EQ(d.Port, emulator.port());
        EXPECT_FLOAT_EQ(d.Width, 400.0f);
        EXPECT_FLOAT_EQ(d.Height, 300.0f);
        EXPECT_EQ(d.BaudRate, c.baud);
        EXPECT_EQ(d.SpindleMax, 1000);
        EXPECT_EQ(d.StatusMask, 1);
        EXPECT_EQ(d.LaserMode, 1);
        EXPECT_FALSE(d.HomeOnStartup); // $22=0
        EXPECT_TRUE(d.PerMinuteSpeeds); // $110=6000
        EXPECT_FLOAT_EQ(d.Motion.maxSpeedX, 100.0f);
        EXPECT_FLOAT_EQ(d.Motion.rapidSpeed, 100.0f);
        EXPECT_FLOAT_EQ(d.Motion.maxAccelX, 1000.0f);
        EXPECT_FALSE(ProcessHoldsOpen(emulator.port()));
        // Only queries went out: nothing was executed as a move.
        for (const QString &line : emulator.LogLines())
            EXPECT_FALSE(line.startsWith(QLatin1String("L "))) << line.toStdString();
    }
}

TEST(SerialProbes, SmoothieConfigGivesTheBed)
{
    kxtest::GcodeEmulatorProcess emulator(
        QStringLiteral("smoothie"),
        {QStringLiteral("--console"), QStringLiteral("1"), QStringLiteral("--file"),
         QStringLiteral("sd/config.txt=alpha_max    300   # width\nbeta_max\t200\ngamma_max 50")});
    ASSERT_FALSE(emulator.port().isEmpty());
    QVector<DiscoveredDevice> found;
    ProbeControl control;
    SerialPortProber prober(found, control);
    EXPECT_TRUE(prober.ProbeSerialPort(emulator.port(), ProbeKindSmoothie, 1));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].Name, QLatin1String("Smoothieware"));
    EXPECT_FLOAT_EQ(found[0].Width, 300.0f);
    EXPECT_FLOAT_EQ(found[0].Height, 200.0f);
    EXPECT_EQ(found[0].BaudRate, 0);
    EXPECT_FALSE(ProcessHoldsOpen(emulator.port()));
}

// A port that never answers: no record, and the port is closed again.
TEST(SerialProbes, SilentPortTimesOutAndIsClosed)
{
    PtyPair pty;
    ASSERT_TRUE(pty.IsValid());
    ScriptedController controller(pty, {});
    QVector<DiscoveredDevice> found;
    ProbeControl control;
    SerialPortProber prober(found, control);
    EXPECT_FALSE(prober.ProbeSerialPort(pty.SlaveName(), ProbeKindUnknown, 1));
    EXPECT_TRUE(found.isEmpty());
    EXPECT_FALSE(ProcessHoldsOpen(pty.SlaveName()));
}

// A link whose replies take longer than the pause between lines (a Bluetooth or network
// bridge, a loaded host) still gives its controller.
TEST(SerialProbes, RepliesSlowerThanTheLinePauseAreStillHeard)
{
    PtyPair pty;
    ASSERT_TRUE(pty.IsValid());
    ScriptedController controller(
        pty, {{"", "ok\r\n"},
              {"$i", "[VER:1.1h.20190825:]\r\n[OPT:V,15,128]\r\nok\r\n"},
              {"$$", "$130=400\r\n$131=300\r\nok\r\n"}},
        450);
    QVector<DiscoveredDevice> found;
    ProbeControl control;
    SerialPortProber prober(found, control);
    EXPECT_TRUE(prober.ProbeSerialPort(pty.SlaveName(), ProbeKindUnknown, 1));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].Name, QLatin1String("GRBL"));
    EXPECT_FLOAT_EQ(found[0].Width, 400.0f);
    EXPECT_FLOAT_EQ(found[0].Height, 300.0f);
}

// Replies out of range or not numbers never reach the record: the defaults stand in.
TEST(SerialProbes, HostileSettingsFallBackToDefaults)
{
    PtyPair pty;
    ASSERT_TRUE(pty.IsValid());
    ScriptedController controller(
        pty, {{"", "ok\r\n"},
              {"$i", "[VER:1.1h.20190825:]\r\n[OPT:V,15,128]\r\nok\r\n"},
              {"$$", "$130=nan\r\n$131=1e30\r\n$110=inf\r\n$111=-5\r\n$30=99999999\r\n"
                     "$10=1000000\r\n$120=0\r\n$121=100\r\nok\r\n"}});
    QVector<DiscoveredDevice> found;
    ProbeControl control;
    SerialPortProber prober(found, control);
    EXPECT_TRUE(prober.ProbeSerialPort(pty.SlaveName(), ProbeKindUnknown, 1));
    ASSERT_EQ(found.size(), 1);
    const DiscoveredDevice &d = found[0];
    EXPECT_EQ(d.Name, QLatin1String("GRBL"));
    EXPECT_FLOAT_EQ(d.Width, 10.0f);
    EXPECT_FLOAT_EQ(d.Height, 10.0f);
    EXPECT_TRUE(std::isfinite(d.Motion.maxSpeedX));
    EXPECT_FLOAT_EQ(d.Motion.maxSpeedX, 200.0f);
    EXPECT_FLOAT_EQ(d.Motion.maxSpeedY, 200.0f);
    EXPECT_EQ(d.SpindleMax, 255);
    EXPECT_EQ(d.StatusMask, 0);
    // $120 unusable: the accelerations keep their defaults.
    EXPECT_FLOAT_EQ(d.Motion.maxAccelX, MotionSimParams().maxAccelX);
    EXPECT_FALSE(ProcessHoldsOpen(pty.SlaveName()));
}

// Cancelled while it waits for replies: nothing is added and the port is closed.
TEST(SerialProbes, CancelClosesThePort)
{
    kxtest::GcodeEmulatorProcess emulator(QStringLiteral("grbl"),
                                          {QStringLiteral("--greeting"), QStringLiteral("hello")});
    ASSERT_FALSE(emulator.port().isEmpty());
    QVector<DiscoveredDevice> found;
    bool sawOpen = false;
    ProbeControl control;
    control.cancelled = [&] {
        // Cancel once the probe holds the port.
        sawOpen = sawOpen || ProcessHoldsOpen(emulator.port());
        return sawOpen;
    };
    SerialPortProber prober(found, control);
    EXPECT_FALSE(prober.ProbeSerialPort(emulator.port(), ProbeKindUnknown, 1));
    EXPECT_TRUE(sawOpen);
    EXPECT_TRUE(found.isEmpty());
    EXPECT_FALSE(ProcessHoldsOpen(emulator.port()));
}

TEST(SerialProbes, SettingAndVersionLines)
{
    int key = 0;
    float value = 0;
    EXPECT_TRUE(SerialPortProber::ParseSettingLine("$0=10 (step pulse, usec)", key, value));
    EXPECT_EQ(key, 0);
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_TRUE(SerialPortProber::ParseSettingLine("$110=6000.000", key, value));
    EXPECT_EQ(key, 110);
    EXPECT_FLOAT_EQ(value, 6000.0f);
    EXPECT_FALSE(SerialPortProber::ParseSettingLine("$N0=", key, value));
    EXPECT_FALSE(SerialPortProber::ParseSettingLine("$a=1=2", key, value));
    int major = -1, minor = -1;
    SerialPortProber::VersionDigits("Grbl 1.1h ['$' for help]", 5, 7, major, minor);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 1);
    SerialPortProber::VersionDigits("GrblHAL 1.1f", 8, 10, major, minor);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 1);
    // A banner cut short reads as 0, never past the line.
    SerialPortProber::VersionDigits("Grbl ", 5, 7, major, minor);
    EXPECT_EQ(major, 0);
    EXPECT_EQ(minor, 0);
}
