// G-code streaming to the controller emulator over a real pseudo-terminal.
#include "CoreGui/laser/Connection_Serial_Async.h"
#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/ProtocolMsgCallback.h"
#include "CoreGui/laser/Protocol_GCode.h"
#include "CoreGui/laser/Protocol_GCode_Thread.h"
#include "core/device/DeviceProfile.h"
#include "tests/support/RecordedMessages.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonObject>
#include <QMutex>
#include <QPointF>
#include <QRegularExpression>
#include <QThread>

#include <cstring>
#include <functional>
#include <memory>

namespace {

using Messages = RecordedMessages;

// Polls until done() holds or ms have passed; answers done().
bool Until(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that holds already returns without a sleep.
    while (!done() && t.elapsed() < ms)
        QThread::msleep(5);
    // Asked once more after the loop, so a condition that became true during the last sleep still
    // counts. done() therefore runs at least twice and must bear repeating.
    return done();
}

// A GRBL protocol connected to the emulator, past its start-up exchange.
struct Rig
{
    // startupMs limits the wait for a controller that will not finish its start-up exchange.
    // Running out of time is not reported here; tests assert Ready() themselves.
    explicit Rig(const QStringList &emulatorArgs = {}, int startupMs = 5000)
        : emu(QStringLiteral("grbl"), emulatorArgs)
    {
        profile.HomeOnStartup = false;
        profile.Settings[QStringLiteral("EnableDTR")] = true; // ptys: no one-second settle
        serial.SetPortOrIds(emu.port());
        grbl.SetDeviceProfile(&profile);
        grbl.SetMessageCallback(&messages);
        grbl.SetConnection(&serial);
        grbl.Connect();
        QElapsedTimer t;
        t.start();
        // Being connected is not enough: the buffer size is found a little later, and a test that
        // began earlier would mix its traffic with the start-up queries.
        while (t.elapsed() < startupMs && !(grbl.IsConnected() && messages.Has(QStringLiteral("Target buffer size found"))))
            QThread::msleep(5);
        QThread::msleep(50);
    }
    bool Ready() { return grbl.IsConnected(); }
    // Executed lines ("L ...") of the emulator's log.
    QStringList Executed()
    {
        QStringList out;
        // The wake line is a bare G0, so any other bare G0 is dropped from the result too. Counts
        // in the tests below rely on this.
        for (const QString &l : emu.LogLines())
            if (l.startsWith(QLatin1String("L ")) && !l.startsWith(QLatin1String("L G0 |"))) // not the wake line
                out.append(l);
        return out;
    }

    // The order matters on destruction, which runs from the last member up: the protocol must go
    // while the link, profile and message recorder it points to still exist.
    kxtest::GcodeEmulatorProcess emu;
    Messages messages;
    DeviceProfile profile;
    Connection_Serial_Async serial;
    Protocol_GRBL grbl; // goes first: stops its thread before the link goes
};

QByteArray NumberedJob(int lines)
{
    QByteArray job = "G21 G90\nM4 F6000\n";
    job.reserve(lines * 24);
    for (int i = 1; i <= lines; ++i) {
        job += "G1X" + QByteArray::number(i % 1000) + "Y" + QByteArray::number(i / 1000) + "S"
            + QByteArray::number(i % 7) + "\n";
        // $G gets a reply but does not show up as an executed line, so these extras leave the
        // lines + 3 count unchanged while still testing the reply counting.
        if (i % 5000 == 0)
            job += "; Layer C00\n$G\n"; // answered like any line: counted too
    }
    return job + "M5\n";
}

} // namespace

TEST(GCodeStream, LargeJobArrivesWholeInOrderWithoutOverflow)
{
    // No time per line, so the run is limited by the link and the stream's own bookkeeping.
    Rig rig({QStringLiteral("--ms-per-line"), QStringLiteral("0")});
    ASSERT_TRUE(rig.Ready());
    const int n = 100000;
    ASSERT_EQ(rig.grbl.SendJob(NumberedJob(n), false, false), 0);
    ASSERT_TRUE(rig.messages.WaitFor(QStringLiteral("Stream completed in"), 60000));
    // The stream says how it ended just before its thread gives the protocol back.
    EXPECT_TRUE(Until([&] { return !rig.grbl.IsBusy(); }));
    const QStringList log = rig.emu.LogLines();
    EXPECT_FALSE(log.contains(QStringLiteral("OVERFLOW")));
    const QStringList executed = rig.Executed();
    // The moves plus G21 G90, M4 F6000 and M5. The exact size rules out lost and repeated lines;
    // the loop below then samples the order.
    ASSERT_EQ(executed.size(), n + 3);
    // Checks about a hundred of the moves. Two header lines come first, so move i sits at index i
    // + 1.
    for (int i = 1; i <= n; i += 997) {
        const QString want = QStringLiteral("L G1X%1Y%2S").arg(i % 1000).arg(i / 1000);
        ASSERT_TRUE(executed.at(i + 1).startsWith(want)) << executed.at(i + 1).toStdString();
    }
    EXPECT_TRUE(executed.last().startsWith(QLatin1String("L M5 |")));
    EXPECT_TRUE(rig.messages.Has(QStringLiteral("Layer C00"), -1));
}

TEST(GCodeStream, LineLongerThanTheControllerTakesIsRefusedBeforeSending)
{
    Rig rig;
    ASSERT_TRUE(rig.Ready());
    // The second line is 6 + 90 + 1 = 97 characters long. The lines around it are short, so it
    // alone is the reason for the refusal.
    const QByteArray job = "G1 X1\nG1 X2 " + QByteArray(90, '0') + "1\nG1 X3\n";
    EXPECT_EQ(rig.grbl.SendJob(job, false, false), 2);
    EXPECT_TRUE(rig.messages.Has(QStringLiteral("Line 2 has 97 characters"), 2));
    // Time for a line sent by mistake to reach the log. Not even the valid first line may run: the
    // job is checked whole before it starts.
    QThread::msleep(100);
    EXPECT_TRUE(rig.Executed().isEmpty());
    EXPECT_FALSE(rig.grbl.IsBusy());
}

TEST(GCodeStream, PauseHoldsResumeContinuesStopLeavesTheLaserOff)
{
    // At 2 ms a line, 5000 lines take about ten seconds, so the pause and the stop both fall well
    // inside the job.
    Rig rig({QStringLiteral("--ms-per-line"), QStringLiteral("2")});
    ASSERT_TRUE(rig.Ready());
    ASSERT_EQ(rig.grbl.SendJob(NumberedJob(5000), false, false), 0);
    QThread::msleep(300);
    ASSERT_TRUE(rig.grbl.Pause());
    // Nothing runs once the controller has the hold.
    ASSERT_TRUE(Until([&] { return rig.emu.LogLines().contains(QStringLiteral("HOLD")); }));
    // Counted only after HOLD is in the log. Pause() returns before the controller has acted, and
    // lines run in between would make the comparison below fail.
    const int held = rig.Executed().size();
    QThread::msleep(300);
    EXPECT_EQ(rig.Executed().size(), held); // the controller holds
    EXPECT_TRUE(rig.grbl.IsPaused());
    rig.grbl.Resume();
    // The count has to grow past the held one: resuming must set the machine moving, not just
    // clear the paused state.
    EXPECT_TRUE(Until([&] { return rig.Executed().size() > held; }));
    EXPECT_TRUE(rig.grbl.HasOverrideControls());
    EXPECT_TRUE(rig.grbl.AdjustSpeedOverride(2));
    EXPECT_TRUE(rig.grbl.AdjustPowerOverride(-1));
    // A step of 5 is refused, while 2 and -1 are accepted above.
    EXPECT_FALSE(rig.grbl.AdjustPowerOverride(5));
    // Both entries are awaited together, since the bytes reach the controller some time after the
    // calls return.
    EXPECT_TRUE(Until([&] {
        const QStringList log = rig.emu.LogLines();
        return log.contains(QStringLiteral("OVERRIDE 145")) && log.contains(QStringLiteral("OVERRIDE 157"));
    })) << rig.emu.LogLines().filter(QStringLiteral("OVERRIDE")).join(' ').toStdString();
    ASSERT_TRUE(rig.grbl.Stop());
    ASSERT_TRUE(rig.messages.WaitFor(QStringLiteral("Job halted"), 5000));
    ASSERT_TRUE(Until([&] { return rig.emu.LogLines().contains(QStringLiteral("RESET laser=off")); }));
    QThread::msleep(300); // nothing burns after the reset
    const QStringList log = rig.emu.LogLines();
    const int reset = log.indexOf(QStringLiteral("RESET laser=off"));
    // Stops the test if the entry is absent: the loop below would otherwise begin at index -1.
    ASSERT_GE(reset, 0);
    for (int i = reset; i < log.size(); ++i)
        EXPECT_FALSE(log.at(i).endsWith(QLatin1String("laser=on"))) << log.at(i).toStdString();
    // The whole job would be 5000 + 3 lines; fewer shows that it was cut short.
    EXPECT_LT(rig.Executed().size(), 5003);
    EXPECT_FALSE(rig.messages.Has(QStringLiteral("Stream completed")));
}

TEST(GCodeStream, ErrorHaltsTheJobNamesTheLineAndTurnsTheLaserOff)
{
    Rig rig({QStringLiteral("--error-at"), QStringLiteral("42:22")});
    ASSERT_TRUE(rig.Ready());
    ASSERT_EQ(rig.grbl.SendJob(NumberedJob(2000), false, false), 0);
    ASSERT_TRUE(rig.messages.WaitFor(QStringLiteral("Job halted"), 5000));
    EXPECT_TRUE(rig.messages.Has(QStringLiteral("error:22"), 2));
    EXPECT_TRUE(rig.messages.Has(QStringLiteral("Feed rate has not yet been set or is undefined."), 1));
    // Only the beginning is compared. Lines are sent ahead of their replies, so the place of an
    // error is told as near a line.
    EXPECT_TRUE(rig.messages.Has(QStringLiteral("On or near line "), 1));
    // The status line says the job ended, so it keeps none of the job's own texts.
    EXPECT_TRUE(rig.messages.WaitFor(QStringLiteral("Job halted after "), 3000));
    EXPECT_TRUE(rig.messages.Has(QStringLiteral("Job halted after "), -1));
    EXPECT_TRUE(Until([&] { return rig.emu.LogLines().contains(QStringLiteral("RESET laser=off")); }));
    EXPECT_TRUE(Until([&] { return !rig.grbl.IsBusy(); }));
}

TEST(GCodeStream, AlarmLockIsReportedAndOnlyAnExplicitCallUnlocks)
{
    Rig rig({QStringLiteral("--alarm-at"), QStringLiteral("10")});
    ASSERT_TRUE(rig.Ready());
    ASSERT_EQ(rig.grbl.SendJob(NumberedJob(500), false, false), 0);
    ASSERT_TRUE(rig.messages.WaitFor(QStringLiteral("Job halted"), 5000));
    ASSERT_TRUE(rig.messages.WaitFor(QStringLiteral("The machine is locked after an alarm"), 3000));
    EXPECT_TRUE(Until([&] { return rig.emu.LogLines().contains(QStringLiteral("RESET laser=off")); })); // halted: beam off
    // The lock is noted as a request for the user. The next line proves that nothing was sent for
    // it, and the call after that is what really unlocks.
    EXPECT_TRUE(rig.grbl.UnlockRequested());
    EXPECT_FALSE(rig.emu.LogLines().contains(QStringLiteral("UNLOCK")));
    EXPECT_TRUE(rig.grbl.UnlockAfterAlarm());
    // Read without polling: UnlockAfterAlarm() is expected to return only after the controller has
    // unlocked.
    EXPECT_TRUE(rig.emu.LogLines().contains(QStringLiteral("UNLOCK")));
}

TEST(GCodeStream, StopRightAfterHandingAJobOverSendsNoLineOfIt)
{
    Rig rig;
    ASSERT_TRUE(rig.Ready());
    ASSERT_EQ(rig.grbl.SendJob(NumberedJob(2000), false, false), 0);
    // Called with no wait after the hand-over, so the streaming thread may not have taken the job
    // yet. The stop must still apply to it and not be lost.
    ASSERT_TRUE(rig.grbl.Stop());
    ASSERT_TRUE(rig.messages.WaitFor(QStringLiteral("Job halted"), 3000));
    EXPECT_TRUE(Until([&] { return rig.emu.LogLines().contains(QStringLiteral("RESET laser=off")); }));
    // A small bound against the 2003 lines of the full job.
    EXPECT_LT(rig.Executed().size(), 30);
}

TEST(GCodeStream, VanishingPeerGivesConnectionLostAndNothingIsResent)
{
    Rig rig({QStringLiteral("--vanish-at"), QStringLiteral("300")});
    ASSERT_TRUE(rig.Ready());
    // A copy taken before the job, to compare with the profile after the link is lost.
    const QJsonObject settings = rig.profile.Settings;
    ASSERT_EQ(rig.grbl.SendJob(NumberedJob(5000), false, false), 0);
    ASSERT_TRUE(rig.messages.WaitFor(QStringLiteral("Connection lost"), 10000));
    EXPECT_EQ(rig.profile.Settings, settings); // nothing of the lost job is stored
    EXPECT_TRUE(rig.emu.LogLines().contains(QStringLiteral("VANISH")));
    EXPECT_LT(rig.Executed().size(), 300);
    // Neither a transfer marked as interrupted nor held output may remain, since either could send
    // the rest of a dead job to a machine that comes back.
    EXPECT_FALSE(rig.serial.TransferInterrupted());
    EXPECT_EQ(rig.serial.HeldOutputSize(), 0);
    EXPECT_FALSE(rig.messages.Has(QStringLiteral("Stream completed")));
    EXPECT_TRUE(rig.messages.WaitFor(QStringLiteral("Job halted after "), 3000));
}

TEST(GCodeStream, SecondHandOffWaitsForTheFirstInsteadOfOverwritingIt)
{
    Rig rig({QStringLiteral("--ms-per-line"), QStringLiteral("1")});
    ASSERT_TRUE(rig.Ready());
    ASSERT_EQ(rig.grbl.SendJob(NumberedJob(50), false, true), 0);
    // Handed over at once, before the thread took the first: it waits for the slot.
    ASSERT_EQ(rig.grbl.SendJob("G1 X999\n", false, true), 0);
    QElapsedTimer t;
    t.start();
    // Both conditions are needed: the thread may look idle for a moment between the two jobs, and
    // the last line may be logged before it has finished.
    while (t.elapsed() < 5000 && (rig.Executed().size() < 54 || rig.grbl.IsBusy()))
        QThread::msleep(10);
    const QStringList executed = rig.Executed();
    // 50 + 3 lines of the first job and the single line of the second.
    ASSERT_EQ(executed.size(), 54);
    // Move 50 is at index 51, after the two header lines; its power word is 50 % 7 = 1. The second
    // job must neither cut into the first nor replace it.
    EXPECT_TRUE(executed.at(51).startsWith(QLatin1String("L G1X50Y0S1")));
    EXPECT_TRUE(executed.last().startsWith(QLatin1String("L G1 X999 |")));
}

TEST(GCodeStream, MovesQueriesAndIdleStopReachTheMachine)
{
    Rig rig;
    ASSERT_TRUE(rig.Ready());
    // Sleeps before the first look. A move just handed over may not have made the protocol busy
    // yet, and testing at once could end the wait before it began.
    auto waitIdle = [&rig] {
        QElapsedTimer t;
        t.start();
        do
            QThread::msleep(20);
        while (t.elapsed() < 3000 && rig.grbl.IsBusy());
    };
    ASSERT_TRUE(rig.grbl.MoveTo(10, 0, 50, 0, false));
    waitIdle();
    QStringList executed = rig.Executed();
    // Set-up lines, the move at index 2 and the closing lines, with M2 as the last. The speed of
    // 50 mm/s becomes 50 * 60 = F3000.
    ASSERT_EQ(executed.size(), 5);
    EXPECT_TRUE(executed.at(0).startsWith(QLatin1String("L G21 G54 |")));
    EXPECT_TRUE(executed.at(2).startsWith(QLatin1String("L G1  X10 Y0 F3000 S0 |")));
    EXPECT_TRUE(executed.at(4).startsWith(QLatin1String("L M2 |")));
    float x = 0, y = 0, z = 0, a = 0;
    ASSERT_TRUE(rig.grbl.GetPosition(x, y, z, a));
    // The move was relative and began at 0, so the position is 10.
    EXPECT_EQ(x, 10.0f);
    // A move at power leaves the beam off when it ends.
    ASSERT_TRUE(rig.grbl.MoveTo(5, 0, 10, 20, true));
    waitIdle();
    executed = rig.Executed();
    // The move had a power of 20, so this checks that the lines after it switch the beam off.
    EXPECT_TRUE(executed.last().endsWith(QLatin1String("laser=off"))) << executed.last().toStdString();
    // Outside the bed the user is asked first; without a yes nothing is stored.
    rig.profile.Width = 300;
    // The bed is set only now, so the moves above ran without these limits.
    rig.profile.Height = 200;
    ASSERT_TRUE(rig.grbl.MoveTo(-1, 5, 0, 0, true));
    waitIdle();
    // X is -1 here, left of the bed. The recorder gives no yes, so the call fails and the profile
    // must stay as it was.
    EXPECT_FALSE(rig.grbl.SetFinishPositionHere());
    EXPECT_FALSE(rig.profile.Settings.contains(QStringLiteral("EnableUserFinish")));
    ASSERT_TRUE(rig.grbl.MoveTo(20, 5, 0, 0, true));
    waitIdle();
    // 20,5 is inside the 300 x 200 bed, so no question stands in the way and the position is
    // stored.
    EXPECT_TRUE(rig.grbl.SetFinishPositionHere());
    EXPECT_EQ(rig.profile.Settings.value(QStringLiteral("UserFinishX")).toDouble(), 20.0);
    // No job is running, yet a stop still has to reach the controller as a reset.
    EXPECT_TRUE(rig.grbl.Stop());
    EXPECT_TRUE(Until([&] { return rig.emu.LogLines().contains(QStringLiteral("RESET laser=off")); }));
}

TEST(GCodeStream, GrblJogIsClampedToTheBed)
{
    Rig rig;
    rig.profile.Width = 300;
    rig.profile.Height = 200;
    rig.profile.Settings[QStringLiteral("EnableGrblJCommand")] = true;
    // The rig has already connected with the old profile, so changed settings take effect only
    // after they are loaded again.
    rig.grbl.LoadDeviceSettings();
    ASSERT_TRUE(rig.Ready());
    // Waits for the move to finish and then asks the controller. The start value of -1 keeps a
    // failed query from passing for a real position of 0.
    auto position = [&rig] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 3000 && rig.grbl.IsBusy())
            QThread::msleep(10);
        float x = -1, y = -1, z = 0, a = 0;
        rig.grbl.GetPosition(x, y, z, a);
        return QPointF(x, y);
    };
    ASSERT_TRUE(rig.grbl.MoveTo(-5, 250, 50, 0, true));
    // Each axis is limited by itself: -5 is raised to 0 and 250 is lowered to 200.
    EXPECT_EQ(position(), QPointF(0, 200));
    ASSERT_TRUE(rig.grbl.MoveTo(290, 0, 50, 0, true));
    EXPECT_EQ(position(), QPointF(290, 0));
    // +20 from 290 on a 300 mm bed is cut to +10, which ends at the edge.
    ASSERT_TRUE(rig.grbl.MoveTo(20, 0, 50, 0, false));
    EXPECT_EQ(position().x(), 300.0);
}

TEST(GCodeStream, LineByLineModeWaitsForEachReply)
{
    Rig rig;
    rig.profile.Settings[QStringLiteral("TransferMode")] = 1;
    rig.grbl.LoadDeviceSettings();
    ASSERT_TRUE(rig.Ready());
    ASSERT_EQ(rig.grbl.SendJob(NumberedJob(300), false, false), 0);
    ASSERT_TRUE(rig.messages.WaitFor(QStringLiteral("Stream completed in"), 10000));
    // The same 300 + 3 lines as with counted characters: the mode changes the pace, not what is
    // sent.
    EXPECT_EQ(rig.Executed().size(), 303);
    EXPECT_FALSE(rig.emu.LogLines().contains(QStringLiteral("OVERFLOW")));
}

TEST(GCodeStream, GreetingNamesTheControllerAndOldVersionsWarnAboutM4)
{
    // The cases lie on both sides of the limit: 1.1f is the first without a warning, so the letter
    // counts as well as the number. 1.2a shows that a low letter does not matter once the number
    // is higher.
    const struct { const char *version; bool warns; } cases[] = {
        {"1.1f", false}, {"0.9j", true}, {"1.1e", true}, {"1.2a", false}};
    for (const auto &c : cases) {
        const QString greeting = QStringLiteral("Grbl %1 ['$' for help]").arg(QLatin1String(c.version));
        // The greeting is read while connecting, so every version needs a fresh emulator and
        // connection.
        Rig rig({QStringLiteral("--greeting"), greeting});
        ASSERT_TRUE(rig.Ready()) << c.version;
        EXPECT_EQ(rig.grbl.ControllerIdentification(), QStringLiteral("Grbl ") + QLatin1String(c.version));
        EXPECT_EQ(rig.messages.Has(QStringLiteral("Your Grbl may not support Variable Power mode (M4)"), 2), c.warns)
            << c.version;
    }
}

TEST(GCodeStream, FrameTracesTheBoundsAndEndsWithTheBeamOff)
{
    Rig rig;
    ASSERT_TRUE(rig.Ready());
    JobOptions options;
    options.startFrom = 2;
    // The rectangle runs from 10,10 to 20,15. It is traced at 10 mm/s, which is F600, with a power
    // of 5 that goes out as S50.
    ASSERT_TRUE(rig.grbl.Frame(Rect2(10, 10, 10, 5), options, 10, 5, true, false));
    QElapsedTimer t;
    t.start();
    // Waits for the lines as well as for idle, since the protocol may not be busy yet on the first
    // pass.
    while (t.elapsed() < 3000 && (rig.grbl.IsBusy() || rig.Executed().size() < 10))
        QThread::msleep(10);
    QStringList lines;
    // Takes the bare G-code out of a log line: the part before " |", without the leading "L ".
    for (const QString &l : rig.Executed())
        lines.append(l.section(QLatin1String(" |"), 0, 0).mid(2));
    const QStringList expected = {"G00 G17 G40 G21 G54", "G90", "G0 X10Y10", "M3",
                                  "G1 X20S50F600", "G1 Y15", "G1 X10", "G1 Y10", "M5", "G90"}; // a lone G0 is left out like the wake line
    // Compares only the leading lines, because more may follow the trace; the check below covers
    // the beam after the very last one.
    EXPECT_EQ(lines.mid(0, expected.size()), expected);
    EXPECT_TRUE(rig.Executed().last().endsWith(QLatin1String("laser=off")));
    // One point has no outline to trace, so the call is refused.
    EXPECT_FALSE(rig.grbl.ShowTightFrame({Point2(1, 1)}, options, 10, 5, false, false));
}

TEST(GCodeStream, MarlinStreamCompletesAfterItsMovesAreDone)
{
    // Set up by hand because Rig is tied to GRBL. The declarations keep the same order as there,
    // so the protocol is destroyed before the link, profile and recorder.
    kxtest::GcodeEmulatorProcess emu(QStringLiteral("marlin"));
    Messages messages;
    DeviceProfile profile;
    profile.Settings[QStringLiteral("EnableDTR")] = true;
    Connection_Serial_Async serial;
    serial.SetPortOrIds(emu.port());
    Protocol_Marlin marlin;
    marlin.SetDeviceProfile(&profile);
    marlin.SetMessageCallback(&messages);
    marlin.SetConnection(&serial);
    ASSERT_TRUE(marlin.Connect());
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000 && !marlin.IsConnected())
        QThread::msleep(10);
    QThread::msleep(300);
    ASSERT_EQ(marlin.SendJob(NumberedJob(1000), false, false), 0);
    ASSERT_TRUE(messages.WaitFor(QStringLiteral("Stream completed in"), 10000));
    int executed = 0;
    // Adds 1 for a line that was executed and is not the wake line.
    for (const QString &l : emu.LogLines())
        executed += l.startsWith(QLatin1String("L ")) && !l.startsWith(QLatin1String("L G0 |"));
    EXPECT_EQ(executed, 1003 + 1); // and the closing M400
    EXPECT_FALSE(emu.LogLines().contains(QStringLiteral("OVERFLOW")));
}

TEST(GCodeStream, SilentControllerTimesOutInsteadOfHanging)
{
    for (const int transferMode : {0, 1}) { // counted characters, then line by line
        // At 100 seconds a line the start-up exchange cannot finish, so its wait is cut to 600 ms
        // instead of the usual five seconds.
        Rig rig({QStringLiteral("--ms-per-line"), QStringLiteral("100000")}, 600);
        rig.grbl.SetReplyTimeout(300); // also ends the start-up query that got no answer
        rig.profile.Settings[QStringLiteral("TransferMode")] = transferMode;
        rig.grbl.LoadDeviceSettings();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000 && !rig.Ready()) // the greeting answered, the rest will not
            QThread::msleep(5);
        ASSERT_TRUE(rig.Ready());
        t.restart();
        // The start-up query has to time out first. Until then the thread is still busy with it,
        // and the job below would not be tested on its own.
        while (t.elapsed() < 3000 && rig.grbl.IsBusy())
            QThread::msleep(10);
        ASSERT_FALSE(rig.grbl.IsBusy());
        // Handing over succeeds because the silence is noticed only while streaming; the failure
        // arrives later as a message.
        ASSERT_EQ(rig.grbl.SendJob(NumberedJob(100), false, false), 0);
        ASSERT_TRUE(rig.messages.WaitFor(QStringLiteral("Job halted"), 3000)) << transferMode;
        EXPECT_TRUE(rig.messages.Has(QStringLiteral("No reply from the controller"), 2));
        float x, y, z, a;
        EXPECT_FALSE(rig.grbl.GetPosition(x, y, z, a)); // a status report but no ok: fails
    }
}

TEST(GCodeStream, CompletionIsReportedOnceTheMachineIsIdleNotAtTheLastOk)
{
    // Lines are acknowledged when they enter an 8-line motion queue, as on GRBL.
    Rig rig({QStringLiteral("--planner"), QStringLiteral("8"), QStringLiteral("--ms-per-line"),
             QStringLiteral("20")});
    // With eight lines queued at 20 ms each, the last ok can come some 160 ms before the machine
    // stops.
    ASSERT_TRUE(rig.Ready());
    ASSERT_EQ(rig.grbl.SendJob(NumberedJob(40), false, false), 0);
    ASSERT_TRUE(rig.messages.WaitFor(QStringLiteral("Stream completed in"), 10000));
    // Counted right after the message and without polling, so a completion told too early would
    // show fewer than 40 + 3 lines.
    EXPECT_EQ(rig.Executed().size(), 43) << "reported before the queued moves were done";
}

TEST(GCodeStream, ControllerTextOnlyAsksTheUserToUnlockOrReset)
{
    const struct { const char *text; bool unlock; const char *notLogged; } cases[] = {
        {"[MSG:Reset to continue]", false, "RESET laser=off"},
        {"[MSG:'$H'|'$X' to unlock]", true, "UNLOCK"},
    };
    for (const auto &c : cases) {
        Rig rig({QStringLiteral("--say-at"), QStringLiteral("6:") + QLatin1String(c.text)});
        ASSERT_TRUE(rig.Ready());
        ASSERT_EQ(rig.grbl.SendJob(NumberedJob(20), false, false), 0);
        ASSERT_TRUE(rig.messages.WaitFor(QStringLiteral("Stream completed in"), 5000)) << c.text;
        // The first text must raise the request to reset and the second the request to unlock;
        // both remain requests.
        EXPECT_TRUE(Until([&] { return c.unlock ? rig.grbl.UnlockRequested() : rig.grbl.ResetRequested(); }))
            << c.text;
        QThread::msleep(200); // and nothing is sent unasked
        EXPECT_FALSE(rig.emu.LogLines().contains(QLatin1String(c.notLogged))) << c.text;
        // All 20 + 3 lines ran, so the text did not halt the job.
        EXPECT_EQ(rig.Executed().size(), 23) << c.text;
    }
}

TEST(GCodeStream, BufferAndClusterSizesAreReadWithinWhatAControllerHas)
{
    // 4294967424 is 2^32 + 128 and 4294967297 is 2^32 + 1: cut to 32 bits they would pass for a
    // believable 128 and 1. They must end at the upper limits of 8192 and 16 instead. A cluster
    // size of 0 or one that is no number falls back to 1.
    const struct { const char *info; int buffer; int cluster; } cases[] = {
        {"[OPT:V,15,256]\n[CLUSTER:4]", 256, 4},
        {"[OPT:V,15,4294967424]\n[CLUSTER:4294967297]", 8192, 16}, // past 32 bits
        {"[OPT:V,15,2147483647]\n[CLUSTER:0]", 8192, 1},
        {"[OPT:VL,35,99999999999999999999999]\n[CLUSTER:x]", 8192, 1},
    };
    for (const auto &c : cases) {
        Rig rig({QStringLiteral("--build-info"), QLatin1String(c.info)});
        ASSERT_TRUE(rig.Ready()) << c.info;
        // The thread's sizes are read directly below, so the test first waits until the thread
        // says that it has them.
        ASSERT_TRUE(rig.messages.WaitFor(QStringLiteral("Cluster size found"), 3000)) << c.info;
        Protocol_GCode_Thread *thread = rig.grbl.StreamingThread();
        ASSERT_TRUE(thread);
        EXPECT_EQ(int(thread->targetBufferSize), c.buffer) << c.info;
        EXPECT_EQ(int(thread->clusterSize), c.cluster) << c.info;
    }
}

TEST(GCodeStream, LastMovesLongerThanTheReplyTimeoutStillComplete)
{
    // GRBL acknowledges M5 (and G4, M8, M9, S-only lines) only once the moves before it are
    // done, and reports completion only when idle: both take longer than the time-out here.
    const struct { const char *syncWords; int transferMode; } cases[] = {
        {"M5,G4", 0}, {"", 0}, {"M5,G4", 1}};
    for (const auto &c : cases) {
        QStringList args{QStringLiteral("--planner"), QStringLiteral("8"),
                         QStringLiteral("--ms-per-line"), QStringLiteral("100")};
        if (*c.syncWords)
            args << QStringLiteral("--sync-words") << QLatin1String(c.syncWords);
        Rig rig(args);
        ASSERT_TRUE(rig.Ready());
        // Eight queued moves at 100 ms take about 800 ms, longer than this limit. The wait has to
        // go on as long as the machine shows that it is moving.
        rig.grbl.SetReplyTimeout(600);
        rig.profile.Settings[QStringLiteral("TransferMode")] = c.transferMode;
        rig.grbl.LoadDeviceSettings();
        QByteArray job = NumberedJob(12);
        // Puts a dwell in the middle of the moves, so a held reply is met during the job and not
        // just at its end.
        job.replace("G1X6Y0", "G4 P0\nG1X6Y0");
        ASSERT_EQ(rig.grbl.SendJob(job, false, false), 0);
        const bool done = rig.messages.WaitFor(QStringLiteral("Stream completed in"), 8000);
        EXPECT_TRUE(done) << c.syncWords << " mode " << c.transferMode;
        EXPECT_FALSE(rig.messages.Has(QStringLiteral("No reply from the controller")));
        EXPECT_FALSE(rig.messages.Has(QStringLiteral("The controller did not report Idle")));
        EXPECT_FALSE(rig.messages.Has(QStringLiteral("Job halted")));
        // Twelve moves, the three fixed lines and the added G4.
        EXPECT_EQ(rig.Executed().size(), 16) << c.syncWords << " mode " << c.transferMode;
        EXPECT_FALSE(rig.messages.Has(QStringLiteral("<Run|"))) << "keep-alive reports stay off the console";
    }
}

TEST(GCodeStream, PauseByteGoesOutAtOnceWhileAReplyIsAwaited)
{
    // Four moves queued, then an M5 that waits for them: no reply comes until the moves are
    // done, and with counted characters the receive buffer fills up behind it.
    for (const int transferMode : {0, 1}) {
        // Four moves at 150 ms keep the M5 without a reply for about 600 ms, which is the window
        // the pause must fall into.
        Rig rig({QStringLiteral("--planner"), QStringLiteral("4"), QStringLiteral("--ms-per-line"),
                 QStringLiteral("150"), QStringLiteral("--sync-words"), QStringLiteral("M5")});
        ASSERT_TRUE(rig.Ready());
        rig.profile.Settings[QStringLiteral("TransferMode")] = transferMode;
        rig.grbl.LoadDeviceSettings();
        QByteArray job = "G21 G90\nM4 F6000\nG1X1S1\nG1X2S1\nG1X3S1\nG1X4S1\nM5\n";
        // 200 more bytes behind the M5, enough to fill the receive buffer when characters are
        // counted.
        for (int i = 0; i < 20; ++i)
            job += "G1X10.000\n";
        ASSERT_EQ(rig.grbl.SendJob(job, false, false), 0);
        QElapsedTimer t;
        t.start();
        // Times the pause from the moment M4 has run, not from the hand-over, whose delay varies.
        while (t.elapsed() < 3000 && !rig.emu.LogLines().filter(QStringLiteral("L M4 F6000")).size())
            QThread::msleep(2);
        QThread::msleep(75); // the M5 waits, and the buffer has filled up behind it again
        ASSERT_TRUE(rig.grbl.Pause());
        t.restart();
        while (t.elapsed() < 3000 && !rig.emu.LogLines().contains(QStringLiteral("HOLD")))
            QThread::msleep(2);
        const QStringList log = rig.emu.LogLines();
        const int hold = log.indexOf(QStringLiteral("HOLD"));
        // Guards the loop below: with -1 it would check nothing and pass.
        ASSERT_GE(hold, 0) << transferMode;
        // An M5 ahead of HOLD would mean that the pause byte had queued behind the awaited reply
        // instead of overtaking it.
        for (int i = 0; i < hold; ++i)
            EXPECT_FALSE(log.at(i).startsWith(QLatin1String("L M5"))) << "the pause waited, mode " << transferMode;
        rig.grbl.Resume();
        ASSERT_TRUE(rig.messages.WaitFor(QStringLiteral("Stream completed"), 10000)) << transferMode;
        // Seven lines and the 20 after them: the pause lost none.
        EXPECT_EQ(rig.Executed().size(), 27) << transferMode;
    }
}

TEST(GCodeStream, HomingLongerThanTheReplyTimeoutIsAwaitedWhileTheHeadMoves)
{
    // Ten homing moves at 100 ms take about a second, well over the reply limit of 600 ms set
    // below.
    Rig rig({QStringLiteral("--planner"), QStringLiteral("4"), QStringLiteral("--ms-per-line"),
             QStringLiteral("100"), QStringLiteral("--home-moves"), QStringLiteral("10")});
    ASSERT_TRUE(rig.Ready());
    rig.grbl.SetReplyTimeout(600);
    ASSERT_TRUE(rig.grbl.Home(0));
    QElapsedTimer t;
    t.start();
    // Waits briefly for homing to begin; otherwise the next loop could find the protocol idle
    // before it started.
    while (t.elapsed() < 200 && !rig.grbl.IsBusy())
        QThread::msleep(2);
    while (t.elapsed() < 5000 && rig.grbl.IsBusy())
        QThread::msleep(5);
    EXPECT_FALSE(rig.grbl.IsBusy());
    EXPECT_FALSE(rig.messages.Has(QStringLiteral("No reply from the controller")));
    EXPECT_TRUE(rig.emu.LogLines().filter(QStringLiteral("L G0X0 |")).size() == 1) << "homing was not done";
}

TEST(GCodeStream, FinalMoveWaitStaysAliveOnMarlinAndSmoothie)
{
    // M400 is answered once the queued moves are done. Meanwhile Marlin says "busy" and
    // Smoothie answers status queries with the head moving.
    const struct { const char *dialect; const char *extra; } cases[] = {
        {"marlin", "--busy-every"}, {"smoothie", nullptr}};
    for (const auto &c : cases) {
        // M400 is held until the queue is empty, about 800 ms for eight moves, against a reply
        // limit of 600 ms.
        QStringList args{QStringLiteral("--planner"), QStringLiteral("8"), QStringLiteral("--ms-per-line"),
                         QStringLiteral("100"), QStringLiteral("--sync-words"), QStringLiteral("M400"),
                         QStringLiteral("--rx"), QStringLiteral("256")};
        // Marlin gets its busy messages every 100 ms. Smoothie has no such option here and must be
        // kept alive by its status replies.
        if (c.extra)
            args << QLatin1String(c.extra) << QStringLiteral("100");
        kxtest::GcodeEmulatorProcess emu(QLatin1String(c.dialect), args);
        Messages messages;
        DeviceProfile profile;
        profile.HomeOnStartup = false;
        profile.Settings[QStringLiteral("EnableDTR")] = true;
        Connection_Serial_Async serial;
        serial.SetPortOrIds(emu.port());
        std::unique_ptr<Protocol_GCode> p;
        if (std::strcmp(c.dialect, "marlin") == 0)
            p = std::make_unique<Protocol_Marlin>();
        else
            p = std::make_unique<Protocol_Smoothie>();
        p->SetDeviceProfile(&profile);
        p->SetMessageCallback(&messages);
        p->SetConnection(&serial);
        serial.Close(); // Smoothie's own set-up looks for its USB ids: here it is the terminal
        serial.SetPortOrIds(emu.port());
        serial.Open();
        ASSERT_TRUE(p->Connect());
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000 && !p->IsConnected())
            QThread::msleep(10);
        QThread::msleep(300);
        // Shortened only after the connection stands, so the start-up exchange keeps the normal
        // limit.
        p->SetReplyTimeout(600);
        ASSERT_EQ(p->SendJob(NumberedJob(12), false, false), 0) << c.dialect;
        EXPECT_TRUE(messages.WaitFor(QStringLiteral("Stream completed in"), 8000)) << c.dialect;
        EXPECT_FALSE(messages.Has(QStringLiteral("The controller did not report Idle"))) << c.dialect;
        // Exactly one: the closing wait must not be sent again while its answer is outstanding.
        EXPECT_EQ(emu.LogLines().filter(QStringLiteral("L M400 |")).size(), 1) << c.dialect;
        p.reset(); // its thread goes before the link
    }
}

// Status queries go out through the whole job at the idle interval, whatever the controller's
// buffer holds and while the job is paused, in both transfer modes.
TEST(GCodeStream, StatusIsPolledThroughTheWholeJobPauseIncluded)
{
    for (const int transferMode : {0, 1}) {
        // 250 moves at 10 ms give about two and a half seconds of motion, long enough for a series
        // of queries on both sides of the pause.
        Rig rig({QStringLiteral("--planner"), QStringLiteral("15"), QStringLiteral("--ms-per-line"),
                 QStringLiteral("10"), QStringLiteral("--log-status"), QStringLiteral("1")});
        ASSERT_TRUE(rig.Ready());
        rig.profile.Settings[QStringLiteral("TransferMode")] = transferMode;
        rig.grbl.LoadDeviceSettings();
        const int queriesBefore = rig.emu.LogLines("STATUS ").size();
        ASSERT_EQ(rig.grbl.SendJob(NumberedJob(250), false, false), 0);
        // Pauses after 100 executed lines, so the held second lies inside the job.
        ASSERT_TRUE(Until([&] { return rig.Executed().size() > 100; })) << transferMode;
        ASSERT_TRUE(rig.grbl.Pause());
        ASSERT_TRUE(Until([&] { return rig.emu.LogLines().contains(QStringLiteral("HOLD")); }));
        QThread::msleep(1000);
        rig.grbl.Resume();
        ASSERT_TRUE(rig.messages.WaitFor(QStringLiteral("Stream completed"), 20000)) << transferMode;
        const QStringList log = rig.emu.LogLines();
        // The interval from the job's first line to its M5 is cut out of the log, which leaves out
        // the queries made before and after the job.
        const int first = log.indexOf(QRegularExpression(QStringLiteral("^L G21 G90.*")));
        const int last = log.lastIndexOf(QRegularExpression(QStringLiteral("^L M5 .*")));
        ASSERT_GE(first, 0);
        ASSERT_GT(last, first);
        QList<qint64> times;
        int held = 0;
        for (int i = first; i <= last; ++i) {
            if (!log.at(i).startsWith(QLatin1String("STATUS ")))
                continue;
            // A STATUS entry holds the time as its second word and the machine state as its third.
            const QStringList words = log.at(i).split(QLatin1Char(' '));
            times << words.value(1).toLongLong();
            held += words.value(2).startsWith(QLatin1String("Hold")) ? 1 : 0;
        }
        EXPECT_GT(rig.emu.LogLines("STATUS ").size(), queriesBefore);
        // Several a second from the first line to the last, the held second included.
        ASSERT_GE(times.size(), 8) << transferMode;
        // The longest gap between two neighbouring queries. An average would hide a single long
        // silence, such as one during the pause.
        qint64 widest = 0;
        for (int i = 1; i < times.size(); ++i)
            widest = qMax(widest, times[i] - times[i - 1]);
        // Four intervals leave room for a loaded test machine and are still far shorter than the
        // held second would need to go unnoticed.
        EXPECT_LE(widest, 4 * Protocol_GCode_Thread::kStatusPollMs) << transferMode;
        EXPECT_GE(held, 2) << "the held machine is asked too, mode " << transferMode;
        EXPECT_FALSE(rig.messages.Has(QStringLiteral("<Run|")));
    }
}

// A soft-limit alarm in a job: the job's halt resets the controller itself, so the console
// never asks for a reset by hand; the lock is told once, a later reset in alarm included.
TEST(GCodeStream, JobAlarmTellsOnceWhatToDo)
{
    Rig rig({QStringLiteral("--alarm-at"), QStringLiteral("10"), QStringLiteral("--alarm-code"),
             QStringLiteral("2")});
    ASSERT_TRUE(rig.Ready());
    ASSERT_EQ(rig.grbl.SendJob(NumberedJob(500), false, false), 0);
    ASSERT_TRUE(rig.messages.WaitFor(QStringLiteral("Job halted"), 5000));
    ASSERT_TRUE(rig.messages.WaitFor(QStringLiteral("The machine is locked after an alarm"), 3000));
    ASSERT_TRUE(Until([&] { return rig.emu.LogLines().contains(QStringLiteral("RESET laser=off")); }));
    EXPECT_TRUE(rig.messages.Has(QStringLiteral("G-code motion target exceeds machine travel. Machine position "
                                                "safely retained. Alarm may be unlocked."), 1))
        << rig.messages.Texts().join('\n').toStdString();
    // The texts are collected only after the job is over and a short rest, so a late request for a
    // reset would still be among them.
    ASSERT_TRUE(Until([&] { return !rig.grbl.IsBusy(); }));
    QThread::msleep(300);
    const QStringList inJob = rig.messages.Texts();
    EXPECT_TRUE(inJob.filter(QStringLiteral("reset it from the machine controls")).isEmpty());
    EXPECT_TRUE(inJob.filter(QStringLiteral("Right-click the 'Devices' button")).isEmpty()) << inJob.join('\n').toStdString();
    // Another reset while locked: the controller says it again, the user hears it once.
    ASSERT_TRUE(rig.grbl.SendRawCommand(QByteArray("\x18"), false));
    // The halt made the first reset and the raw byte the second, so two entries prove that the
    // controller really got it.
    ASSERT_TRUE(Until([&] { return rig.emu.LogLines("RESET").size() >= 2; }));
    QThread::msleep(500);
    const QStringList texts = rig.messages.Texts();
    // The count covers the whole run, the job's alarm and the second reset together.
    EXPECT_EQ(texts.filter(QStringLiteral("The machine is locked after an alarm")).size(), 1) << texts.join('\n').toStdString();
    // What remains for the user is the unlock: the reset was already done, so it must not be
    // requested as well.
    EXPECT_FALSE(rig.grbl.ResetRequested());
    EXPECT_TRUE(rig.grbl.UnlockRequested());
}
