// The status tick, the message queue's routing, the highlighted status text and the
// modeless dialog's close, on the real window.
#include "tests/ui/mainwindow/WindowRig.h"

#include "CoreGui/laser/Protocol_Dummy.h"
#include "core/state/AppState.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"
#include "ui/mainwindow/LaserStatus.h"
#include "ui/mainwindow/DialogHostController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/StatusController.h"
#include "ui/mainwindow/StatusTickController.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <utility>

#include <gtest/gtest.h>

namespace {

// Device stub whose console answer can be flipped while it stays installed, so one test can drive
// both routes of the message queue with the same object.
class ConsoleProtocol : public Protocol_Dummy
{
public:
    bool HasConsole() override { return console; }
    bool IsQuietError(const QString &text) override { return text == "quiet"; }
    bool console = true;
};

using kxtest::ScopedProtocol;

} // namespace

// StateFor is called as a plain function of its arguments, so these rows need no window and no
// installed protocol.
TEST(StatusTick, StripStateFromTheProtocol)
{
    // An elapsed time of -1 means there is no job clock. The first row shows that online 0 wins
    // over a busy device with a running clock. The last shows that a galvo whose clock runs (5 s)
    // is in state 2, not the framing state 3, and that online 2 counts as connected just as 1
    // does.
    const struct
    {
        int online;
        bool busy;
        float elapsed;
        bool galvo;
        bool paused;
        int state;
    } cases[] = {
        {0, true, 10, false, false, 0},  {1, false, -1, false, false, 1},
        {1, true, 12, false, false, 2},  {1, true, -1, false, false, 2},
        // A busy galvo without a job clock traces a frame; a paused job shows paused.
        {1, true, -1, true, false, 3},   {1, true, -1, true, true, 10},  {1, true, 12, false, true, 10},
        {1, false, -1, true, false, 1},  {2, true, 5, true, false, 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LaserStatus::StateFor(c.online, c.busy, c.elapsed, c.galvo, c.paused), c.state)
            << c.online << c.busy << c.elapsed << c.galvo << c.paused;

    // Not busy with a job of ours, the controller's own word decides; a port that is open
    // without an answer is no more "Disconnected" than "Ready".
    using S = Protocol::MachineState;
    // The loop below passes an elapsed time of 12 for each row, so the idle rows also show that a
    // clock value alone does not make a device busy: {1, false, Idle} still gives 1. In the last
    // row busy, online and 12 s would give 2, as in the first table, but Hold turns it into the
    // paused state 10.
    const struct
    {
        int online;
        bool busy;
        S machine;
        int state;
    } reported[] = {
        {0, false, S::NoReplyYet, 4}, {0, false, S::Unknown, 0},   {0, false, S::Alarm, 0},
        {1, false, S::NotAnswering, 5}, {1, false, S::Alarm, 6},   {1, false, S::Hold, 7},
        {1, false, S::Door, 8},       {1, false, S::Sleep, 9},     {1, false, S::Moving, 2},
        {1, false, S::Idle, 1},       {1, false, S::Unknown, 1},   {1, true, S::Hold, 10},
    };
    for (const auto &c : reported)
        EXPECT_EQ(LaserStatus::StateFor(c.online, c.busy, 12, false, false, c.machine), c.state)
            << c.online << c.busy << int(c.machine);
}

TEST(StatusTick, MessagesGoToTheStatusLabelOrTheConsoleByProtocol)
{
    WindowRig rig;
    ConsoleProtocol protocol;
    // Declared after the protocol it points to, so it is destroyed first and the stub outlives its
    // time as the installed protocol.
    ScopedProtocol scope(&protocol);
    QStringList errors;
    rig.window->Host().Status().consoleOutput = [&](const QString &text, bool error) {
        if (error)
            errors << text;
    };
    // Without a console the label is the only outlet. Both messages are drained in one go, so the
    // later one is what stays, with its trailing spaces and newline cut off, and even the error
    // leaves no console line.
    protocol.console = false;
    rig.window->Host().Status().PostMessage("first", 0);
    rig.window->Host().Status().PostMessage("second  \n", 1);
    rig.window->Host().Status().DrainMessages();
    EXPECT_EQ(rig.window->Host().Status().StatusText(), "second");
    EXPECT_TRUE(rig.window->Host().Status().ConsoleLines().isEmpty());

    // With a console the label takes only the message posted with -1, so it still reads "status"
    // after two later ones. The console gets all three in the order they were posted, and only the
    // one posted with 1 arrives flagged as an error.
    protocol.console = true;
    rig.window->Host().Status().PostMessage("status", -1);
    rig.window->Host().Status().PostMessage("plain", 0);
    rig.window->Host().Status().PostMessage("error:9", 1);
    rig.window->Host().Status().DrainMessages();
    EXPECT_EQ(rig.window->Host().Status().StatusText(), "status");
    EXPECT_EQ(rig.window->Host().Status().ConsoleLines(), (QStringList{"status", "plain", "error:9"}));
    EXPECT_EQ(errors, QStringList{"error:9"});
}

TEST(StatusTick, HighlightAndClearRestoreTheNormalBackground)
{
    WindowRig rig;
    // Read from the window before anything is highlighted, so the check after the clear does not
    // depend on the platform's palette.
    const QColor normal = rig.window->Host().Status().StatusBackground();
    rig.window->Host().Status().ClearHighlitMessage();
    rig.window->Host().Status().SetStatusText("Hello", true);
    EXPECT_EQ(rig.window->Host().Status().StatusBackground(), QColor(160, 255, 255));
    // Passing false also colours the label, in green instead of cyan, and the clear below has to
    // undo that colour as well.
    rig.window->Host().Status().SetStatusText("Saved", false);
    EXPECT_EQ(rig.window->Host().Status().StatusBackground(), QColor(192, 255, 192));
    rig.window->Host().Status().ClearHighlitMessage();
    EXPECT_EQ(rig.window->Host().Status().StatusBackground(), normal);
    EXPECT_EQ(rig.window->Host().Status().StatusText(), "");
    EXPECT_FALSE(rig.window->Host().Status().StatusHighlighted());

    // A clear without a highlight leaves the text alone.
    rig.window->Host().Status().PostMessage("kept", 0);
    ConsoleProtocol protocol;
    // Routes the message to the label; with a console a message posted with 0 would never get
    // there and the check for "kept" would fail.
    protocol.console = false;
    ScopedProtocol scope(&protocol);
    rig.window->Host().Status().DrainMessages();
    rig.window->Host().Status().ClearHighlitMessage();
    EXPECT_EQ(rig.window->Host().Status().StatusText(), "kept");
}

namespace {
// Kept at namespace scope so that the close handler can set it without capturing anything. -1
// means the handler has not run, so it is reset before each check.
int gClosedWith = -1;
}

TEST(StatusTick, ModelessCloseRunsItsHandlerOnceAndEnablesTheWindow)
{
    WindowRig rig;
    auto *dialog = new QDialog(rig.window.get());
    QPointer<QDialog> watch(dialog);
    // Holds only the children that are enabled now. One that was disabled from the start would
    // fail the check after closing, and the dialog is left out because it is itself a direct child
    // of the window.
    QList<QWidget *> children;
    for (QWidget *w : rig.window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w != dialog && w->isEnabled())
            children << w;
    gClosedWith = -1;
    rig.window->Host().Dialogs().ShowModelessDialog(dialog, {}, [](int result) { gClosedWith = result; });
    for (QWidget *w : children)
        EXPECT_FALSE(w->isEnabled());
    // The result code travels through to the handler: 7 goes in here and is what gClosedWith must
    // hold.
    dialog->done(7);
    EXPECT_EQ(gClosedWith, 7);
    EXPECT_EQ(rig.window->Host().Dialogs().ModelessDialog(), nullptr);
    for (QWidget *w : children)
        EXPECT_TRUE(w->isEnabled());
    // A deferred delete waits for an event loop, which the test does not run at this point, so the
    // event is delivered by hand. The QPointer then turns null, which shows that the dialog was
    // really destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    // Without a stored dialog nothing happens.
    gClosedWith = -1;
    rig.window->Host().Dialogs().modeless_closed(3);
    EXPECT_EQ(gClosedWith, -1);
}

namespace {

// A galvo stub whose inputs are plain fields, so a test sets a field and calls a tick to see how
// the window reacts.
class InputProtocol : public Protocol_Dummy
{
public:
    bool IsGalvo() override { return true; }
    // Reading a press also clears it, so each press is reported once. Tests use this the other way
    // round too: a flag that is still true proves that nobody asked.
    bool ExternalStartPressed() override { return std::exchange(start, false); }
    bool ExternalFramePressed() override { return std::exchange(frame, false); }
    bool IsPaused() override { return paused; }
    bool DoorOpen() override { return door; }
    bool IsBusy() override { return busy; }
    int GetConnectionState() override { return online; }
    float GetElapsedSeconds() override { return elapsed; }
    float GetRemainingSeconds() override { return remaining; }
    float GetProgress() override { return 0.25f; }
    bool start = false, frame = false, paused = false, door = false, busy = false;
    int online = 1;
    float elapsed = -1, remaining = -1;
};

} // namespace

TEST(StatusTick, StripAndPauseButtonFollowTheDevice)
{
    WindowRig rig;
    Ui_MainWindow &f = rig.window->Form();
    // Ticked before the stub is installed, to see the strip without a connected device.
    rig.window->Host().StatusTicks().StatusTick();
    EXPECT_EQ(f.lsLaserStatus->Text(), "Disconnected");
    InputProtocol protocol;
    ScopedProtocol scope(&protocol);
    protocol.busy = true;
    // 125 s is 2 min 5 s, shown as "2:05"; the 3 s remaining become "(0:03)". The stub's progress
    // of 0.25 puts the bar at 250.
    protocol.elapsed = 125;
    protocol.remaining = 3;
    rig.window->Host().StatusTicks().StatusTick();
    EXPECT_EQ(f.lsLaserStatus->Text(), "Busy : 2:05 (0:03)");
    EXPECT_EQ(f.lsLaserStatus->progressBar->value(), 250);
    // A galvo busy without a job clock traces a frame.
    protocol.elapsed = -1;
    rig.window->Host().StatusTicks().StatusTick();
    EXPECT_EQ(f.lsLaserStatus->Text(), "Framing");

    // The controller pauses on its own with the door open; idle again, the button comes back.
    protocol.paused = true;
    protocol.door = true;
    // It is this tick that notices the pause and relabels the button. The way back is checked
    // through StatusTick below, with the door flag still set, so the label follows the paused and
    // busy states and not the door.
    rig.window->Host().StatusTicks().ExternalInputTick();
    EXPECT_EQ(rig.window->Host().Status().StatusText(), "Door opened - automatically paused.");
    EXPECT_EQ(f.pbPause->text(), "Resume");
    protocol.paused = false;
    protocol.busy = false;
    rig.window->Host().StatusTicks().StatusTick();
    EXPECT_EQ(f.pbPause->text(), "Pause");
    EXPECT_EQ(f.lsLaserStatus->Text(), "Ready");
}

TEST(StatusTick, ExternalPressesNeedSomethingToOutput)
{
    WindowRig rig;
    Ui_MainWindow &f = rig.window->Form();
    InputProtocol protocol;
    ScopedProtocol scope(&protocol);
    // Cut selected with nothing selected: only the warning, and the press is used up.
    f.cbCutSelected->setChecked(true);
    protocol.start = true;
    rig.window->Host().StatusTicks().ExternalInputTick();
    EXPECT_EQ(rig.window->Host().Status().StatusText(), "Start Marking triggered, but nothing selected.");
    EXPECT_TRUE(rig.window->Host().Status().StatusHighlighted());
    EXPECT_FALSE(protocol.start);
    // The highlight goes after a while.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.window->Host().Status().StatusHighlighted(); }, 10000));

    // Every layer a tool layer or off: nothing to output.
    f.cbCutSelected->setChecked(false);
    // The table's entries are pointers, so clearing doOutput here changes the settings that the
    // tick looks at. Both tables, image and non-image, have to be cleared for the "no layers"
    // case.
    for (bool image : {false, true})
        for (CutSetting *c : CutSettingTableCopy(image))
            c->doOutput = false;
    // A frame press takes the same path as a start press and gives the same "Start Marking"
    // wording.
    protocol.frame = true;
    rig.window->Host().StatusTicks().ExternalInputTick();
    EXPECT_EQ(rig.window->Host().Status().StatusText(), "Start Marking triggered, but no layers set to output.");
    // Output is switched on again so that the next part cannot pass merely because there was
    // nothing to output.
    for (bool image : {false, true})
        for (CutSetting *c : CutSettingTableCopy(image))
            c->doOutput = true;

    // While the window runs a job dialog of its own the inputs are not read.
    rig.window->Host().SetModalRunActive(true);
    protocol.start = true;
    rig.window->Host().StatusTicks().ExternalInputTick();
    // Still set, so ExternalStartPressed was not called at all; a single call would have cleared
    // it.
    EXPECT_TRUE(protocol.start);
    rig.window->Host().SetModalRunActive(false);
}
