// What a G-code controller says of itself, and what it is handed while it says so: the
// controller emulator on a real pseudo-terminal, answering as each case needs.
#include "CoreGui/laser/Connection_Serial_Async.h"
#include "CoreGui/laser/ProtocolMsgCallback.h"
#include "CoreGui/laser/Protocol_GCode.h"
#include "CoreGui/laser/Protocol_GCode_Thread.h"
#include "core/device/DeviceProfile.h"
#include "tests/support/RecordedMessages.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QThread>

#include <functional>

namespace {

using State = Protocol::MachineState;

using Messages = RecordedMessages;

bool WaitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(5);
    }
    return true;
}

struct Rig
{
    explicit Rig(const QStringList &emulatorArgs) : emu(QStringLiteral("grbl"), emulatorArgs)
    {
        profile.HomeOnStartup = false;
        profile.Settings[QStringLiteral("EnableDTR")] = true; // ptys: no settle wait
        serial.SetPortOrIds(emu.port());
        grbl.SetDeviceProfile(&profile);
        grbl.SetMessageCallback(&messages);
        grbl.SetConnection(&serial);
        grbl.Connect();
    }
    ~Rig() { grbl.SetConnection(nullptr); } // the thread ends before the link goes
    bool WaitForState(State s, int ms = 3000)
    {
        return WaitFor([&] { return grbl.GetMachineState() == s; }, ms);
    }
    // Past the start-up exchange, idle.
    bool WaitReady()
    {
        return WaitFor([&] { return grbl.IsConnected() && messages.Has(QStringLiteral("Target buffer size found")); }, 5000)
               && WaitForState(State::Idle);
    }
    int Executed(const QString &start = QStringLiteral("L G1")) const
    {
        int n = 0;
        for (const QString &l : emu.LogLines())
            n += l.startsWith(start) ? 1 : 0;
        return n;
    }

    kxtest::GcodeEmulatorProcess emu;
    Messages messages;
    DeviceProfile profile;
    Connection_Serial_Async serial;
    Protocol_GRBL grbl;
};

QByteArray Job(int lines)
{
    QByteArray job = "G21 G90\nM4 F6000\n";
    for (int i = 1; i <= lines; ++i)
        job += "G1X" + QByteArray::number(i % 100) + "Y" + QByteArray::number(i / 100) + "S1\n";
    return job + "M5\n";
}

QString RefusalText(State s)
{
    QString text;
    Protocol::JobRefusal(s, nullptr, &text);
    return text;
}

} // namespace

// A wrong baud rate looks like silence or noise: the port opens, no answer comes.
TEST(GCodeMachineState, ControllerThatNeverAnswersIsNotConnectedAndTakesNoJob)
{
    for (const char *mode : {"--silent", "--noise"}) {
        Rig rig({QLatin1String(mode), QStringLiteral("1")});
        ASSERT_TRUE(rig.WaitForState(State::NoReplyYet)) << mode;
        QThread::msleep(600); // several wake-up tries
        EXPECT_EQ(rig.grbl.GetMachineState(), State::NoReplyYet) << mode;
        EXPECT_FALSE(rig.grbl.IsConnected()) << mode;
        EXPECT_EQ(rig.grbl.SendJob(Job(5), false, false), 2) << mode;
        EXPECT_TRUE(rig.messages.Has(RefusalText(State::NoReplyYet))) << mode;
        EXPECT_FALSE(rig.grbl.SendRawCommand("G0 X5\n", false)) << mode;
        EXPECT_EQ(rig.messages.Texts().count(RefusalText(State::NoReplyYet)), 2) << mode; // the console says why too
        QThread::msleep(300);
        EXPECT_EQ(rig.Executed(QStringLiteral("L G1")), 0) << mode;
        EXPECT_EQ(rig.Executed(QStringLiteral("L G0 X5")), 0) << mode;
        EXPECT_EQ(rig.grbl.GetMachineState(), State::NoReplyYet) << mode;
    }
}

// Stop resets GRBL while it moves: it comes back in alarm, which the idle status queries
// show, and no job is handed to it until it is unlocked.
TEST(GCodeMachineState, AlarmAfterStopRefusesJobsUntilUnlocked)
{
    // Slow lines: the controller still has moves to make when the reset comes.
    Rig rig({QStringLiteral("--ms-per-line"), QStringLiteral("50")});
    ASSERT_TRUE(rig.WaitReady());
    ASSERT_EQ(rig.grbl.SendJob(Job(200), false, false), 0);
    ASSERT_TRUE(WaitFor([&] { return rig.Executed() > 3; }, 5000));
    ASSERT_TRUE(rig.grbl.Stop());
    ASSERT_TRUE(WaitFor([&] { return !rig.grbl.IsBusy() && rig.messages.Has(QStringLiteral("Job halted")); }, 5000));
    ASSERT_TRUE(rig.WaitForState(State::Alarm)) << int(rig.grbl.GetMachineState());
    // Still so a while later: the state comes from the controller's reports, not from a guess.
    QThread::msleep(2 * Protocol_GCode_Thread::kStatusPollMs);
    EXPECT_EQ(rig.grbl.GetMachineState(), State::Alarm);
    for (const QString &m : rig.messages.Texts())
        EXPECT_FALSE(m.startsWith(QLatin1Char('<'))) << "the idle queries' reports stay off the console";

    const int before = rig.Executed();
    EXPECT_EQ(rig.grbl.SendJob(Job(5), false, false), 2);
    EXPECT_TRUE(rig.messages.Has(RefusalText(State::Alarm)));
    EXPECT_TRUE(RefusalText(State::Alarm).contains(QLatin1String("$X")));
    QThread::msleep(200);
    EXPECT_EQ(rig.Executed(), before);
    EXPECT_FALSE(rig.messages.Has(QStringLiteral("error:9")));

    ASSERT_TRUE(rig.grbl.UnlockAfterAlarm());
    ASSERT_TRUE(rig.WaitForState(State::Idle));
    ASSERT_EQ(rig.grbl.SendJob(Job(5), false, false), 0);
    EXPECT_TRUE(WaitFor([&] { return rig.Executed() == before + 5 && !rig.grbl.IsBusy(); }, 5000));
}

// Hold, an open door and sleep as the controller reports them; each refuses a job with its
// reason, and the machine command that clears it still goes through.
TEST(GCodeMachineState, ReportedHoldDoorAndSleepRefuseJobs)
{
    const struct
    {
        const char *word;
        State state;
    } cases[] = {{"Hold", State::Hold}, {"Door", State::Door}, {"Sleep", State::Sleep},
                 {"Alarm", State::Alarm}};
    for (const auto &c : cases) {
        Rig rig({QStringLiteral("--state-on"), QStringLiteral("G0 X7:") + QLatin1String(c.word)});
        ASSERT_TRUE(rig.WaitReady()) << c.word;
        ASSERT_TRUE(rig.grbl.SendRawCommand("G0 X7\n", true)) << c.word;
        ASSERT_TRUE(rig.WaitForState(c.state)) << c.word << " " << int(rig.grbl.GetMachineState());
        EXPECT_FALSE(rig.grbl.IsBusy()) << c.word;
        EXPECT_EQ(rig.grbl.SendJob(Job(3), false, false), 2) << c.word;
        EXPECT_TRUE(rig.messages.Has(RefusalText(c.state))) << c.word;
        EXPECT_EQ(rig.Executed(), 0) << c.word;
        // A reset (Stop while idle) clears all of them but the alarm.
        ASSERT_TRUE(rig.grbl.Stop()) << c.word;
        QThread::msleep(100);
        EXPECT_TRUE(rig.WaitForState(c.state == State::Alarm ? State::Alarm : State::Idle)) << c.word;
    }
}

// A controller that stops answering is shown so until it answers again, not as idle.
TEST(GCodeMachineState, FrozenControllerIsNotAnsweringAfterNoReply)
{
    Rig rig({QStringLiteral("--state-on"), QStringLiteral("G0 X1:Freeze")});
    ASSERT_TRUE(rig.WaitReady());
    rig.grbl.SetReplyTimeout(400);
    EXPECT_FALSE(rig.grbl.SendRawCommand("G0 X1\n", true)); // the freeze starts here
    ASSERT_TRUE(WaitFor([&] { return !rig.grbl.IsBusy(); }, 3000));
    EXPECT_TRUE(rig.messages.Has(QStringLiteral("No reply from the controller")));
    EXPECT_EQ(rig.grbl.GetMachineState(), State::NotAnswering);
    // The status queries go on unanswered: it stays so.
    QThread::msleep(Protocol_GCode_Thread::kStatusPollMs * (Protocol_GCode_Thread::kPollsBeforeSilent + 2));
    EXPECT_EQ(rig.grbl.GetMachineState(), State::NotAnswering);
    EXPECT_TRUE(Protocol::JobRefusal(State::NotAnswering, nullptr, nullptr));
}
