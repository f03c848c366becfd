// The window's galvo tools on a JCZ device whose board is emulated: live framing from the
// Frame button and F1, the job it starts, the repeat marking refusal under rotary mode, and
// the rotary runner taking the place of the job start.
#include "tests/ui/mainwindow/DeviceTypeRig.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/widgets/NumericFields.h"

#include "tests/laser/galvo/GalvoRig.h"
#include "tests/support/widgets/NextModalDialog.h"
#include "tests/ui/machine/MachineRig.h"

#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/device/DeviceProfile.h"
#include "core/state/AppState.h"
#include "jobs/CutPlan.h"
#include "laser/galvo/GalvoRunnerActive.h"
#include "laser/galvo/Protocol_JCZFiber.h"
#include "ui/machine/FrameAdvanced.h"
#include "ui/machine/RepeatMarking_Galvo.h"
#include "ui/machine/RotaryRunner_Galvo.h"
#include "core/document/LayerTables.h"
#include "core/shapes/TextShape.h"
#include "core/shapes/VariableTextData.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoStack.h"
#include "ui/dialogs/QTextOptions.h"
#include "ui/galvo/GalvoCorrectionWizard.h"
#include "ui/galvo/MaterialTest_Galvo.h"
#include "ui/mainwindow/StatusController.h"
#include "ui/mainwindow/DeviceController.h"
#include "ui/mainwindow/GalvoSetupController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/JobController.h"
#include "ui/mainwindow/SelectionFieldsController.h"
#include "ui/mainwindow/EditController.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The real window with a JCZ device whose USB link is the board emulator.
struct GalvoWindowRig
{
    // Leaves started false if any step fails, so a test must assert it before using protocol or
    // board.
    GalvoWindowRig()
    {
        RegisterJCZFiberProtocol();
        const ProtocolDescriptor *d = ProtocolDescriptor::FindByName(QStringLiteral("JCZFiber"));
        device = d ? DeviceProfile::FromDescriptor(*d) : DeviceProfile();
        device.Name = QStringLiteral("JCZFiber");
        device.DisplayName = QStringLiteral("Galvo test");
        device.Width = device.Height = 110;
        device.HomeOnStartup = false;
        // The window keeps working with this very profile, so later changes a test makes to
        // device.Settings reach the dialogs.
        rig.window->Host().Devices().UpdateDeviceUi(&device, QString(), false);
        protocol = qobject_cast<Protocol_JCZFiber *>(App().CurrentProtocol);
        if (!protocol)
            return;
        // The window owns the connection it made; the emulator takes its place.
        delete App().CurrentConnection;
        board = new JczBoardEmulator;
        board->SetBoardKind(3);
        App().CurrentConnection = board;
        // The protocol gets the same pointer as the application state, so both talk to the
        // emulator when Connect runs.
        protocol->SetConnection(board);
        started = protocol->Connect() && Idle();
    }
    // The profile is a member declared after rig and is destroyed before it, so the window has to
    // drop the device here, while it still exists.
    ~GalvoWindowRig() { rig.window->Host().Devices().UpdateDeviceUi(nullptr, QString(), false); }

    bool Idle(int ms = 5000) { return WaitGalvoIdle(*protocol, ms); }
    // Counts the mark operations executed since the board was made. The count is never reset, so
    // tests compare it with an earlier reading; one pass over the square adds four.
    int Marks() const
    {
        int n = 0;
        for (const ListOp &op : board->Executed())
            n += op.kind == ListOp::Mark;
        return n;
    }
    // Places the square around the middle of the 110 mm field.
    bool AddSquare()
    {
        return rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(55, 55), true,
                                      false);
    }
    // Runs check on the modal dialog of type T once it is up; false when none came.
    template <class T>
    static void OnModal(const std::function<void(T *)> &check, bool *seen)
    {
        // Must be called before the dialog is opened: the timer fires inside the dialog's own
        // event loop while the opening call is still blocked. The check is copied, but what it
        // captures by reference, and seen, must live until then.
        QTimer::singleShot(50, [check, seen] {
            T *dialog = nullptr;
            // The cast gives null for a modal widget of another type, so the wait goes on until a
            // T is on top or 3 seconds have passed.
            WaitUntil([&] { return (dialog = qobject_cast<T *>(QApplication::activeModalWidget())); }, 3000);
            *seen = dialog != nullptr;
            // The check has to close the dialog itself, or the call that opened it never returns.
            if (dialog)
                check(dialog);
        });
    }

    kxtest::KeepWorkArea keep;
    WindowRig rig;
    DeviceProfile device;
    Protocol_JCZFiber *protocol = nullptr;
    JczBoardEmulator *board = nullptr; // owned by the window as its connection
    bool started = false;
};

} // namespace

TEST(GalvoWindow, FrameOpensLiveFramingWithEveryOptionAndItsStartRunsTheJob)
{
    GalvoWindowRig g;
    ASSERT_TRUE(g.started);
    ASSERT_TRUE(g.AddSquare());
    Ui_MainWindow &form = g.rig.window->Form();
    // The flags start false, so a dialog that never comes fails the checks on them.
    bool seen = false, repeatsShown = false, traced = false, ran = false, activeWhileOpen = false;
    GalvoWindowRig::OnModal<FrameAdvanced>(
        [&](FrameAdvanced *dlg) {
            activeWhileOpen = g.rig.window->Host().ModalRunActive();
            repeatsShown = !dlg->cbContinuous->isHidden() && !dlg->cbRepeat->isHidden()
                           && dlg->sbRepeatCount->isEnabled() && !dlg->pbResetCounter->isHidden();
            // Framing runs on its own once the dialog is up. The outline needs at least four
            // points, the corners of the square.
            traced = WaitUntil([&] { return g.protocol->frameLoopRunning && dlg->CurrentOutline().size() >= 4; }, 3000);
            QTest::mouseClick(dlg->pbStart, Qt::LeftButton);
            // Four marks are the four sides of the square. Waiting for the protocol to be idle as
            // well makes sure the run is over and not just past its fourth side.
            ran = WaitUntil([&] { return g.Marks() >= 4 && !g.protocol->IsBusy(); }, 10000);
            // the run ended: the dialog frames again until it is closed
            WaitUntil([&] { return !dlg->JobRunning(); }, 3000);
            dlg->reject();
        },
        &seen);
    // Returns only after the check above has rejected the dialog, so the flags are final from here
    // on.
    QTest::mouseClick(form.pbFrame, Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(activeWhileOpen);
    EXPECT_TRUE(repeatsShown) << "run job on: the repeat controls stay";
    EXPECT_TRUE(traced);
    EXPECT_TRUE(ran) << gNotices.join('\n').toStdString();
    // Closed: the red light stops, nothing runs, and the job-completed event is no longer held.
    EXPECT_TRUE(g.Idle());
    EXPECT_FALSE(g.protocol->frameLoopRunning);
    // Polled apart from the protocol, since the board can still be working off its list when the
    // protocol is already idle.
    EXPECT_TRUE(WaitUntil([&] { return !g.board->Busy(); }, 2000)) << "the board keeps marking";
    EXPECT_FALSE(GalvoRunnerActive);
    EXPECT_FALSE(g.rig.window->Host().ModalRunActive());
    EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();
}

TEST(GalvoWindow, F1FramesAndAnEmptyJobIsExplained)
{
    GalvoWindowRig g;
    ASSERT_TRUE(g.started);
    // nothing to frame: no dialog (exec would not return here)
    g.rig.window->Host().Job().f1_action_triggered();
    EXPECT_TRUE(gNotices.join('\n').contains(QLatin1String("No Layers set to Output")))
        << gNotices.join('\n').toStdString();

    ASSERT_TRUE(g.AddSquare());
    // Drops the notice of the empty job.
    gNotices.clear();
    bool seen = false;
    // The handler only rejects: opening the dialog is the point here, and the framing must have
    // stopped once it is closed.
    GalvoWindowRig::OnModal<FrameAdvanced>([](FrameAdvanced *dlg) { dlg->reject(); }, &seen);
    g.rig.window->Host().Job().f1_action_triggered();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(g.protocol->frameLoopRunning);
}

TEST(GalvoWindow, RepeatMarkingRefusesRotaryModeAndStartsTheWindowsJobOtherwise)
{
    GalvoWindowRig g;
    ASSERT_TRUE(g.started);
    ASSERT_TRUE(g.AddSquare());
    Ui_MainWindow &form = g.rig.window->Form();
    ASSERT_TRUE(form.actionRepeat_Marking->isVisible() || form.actionRepeat_Marking->isEnabled());
    // Set straight on the protocol, which is where the command finds the rotary mode.
    g.protocol->SetRotaryEnabled(true);
    form.actionRepeat_Marking->trigger(); // refused: returns without a dialog
    EXPECT_TRUE(gNotices.join('\n').contains(QLatin1String(
        "Rotary mode enabled: You currently have rotary mode enabled.\nPlease disable rotary mode to use Repeat Marking.")))
        << gNotices.join('\n').toStdString();

    // With the rotary off, the same action opens the dialog.
    g.protocol->SetRotaryEnabled(false);
    // Stored before the dialog opens, so it starts with two runs and no pause between them.
    g.device.Settings[QStringLiteral("RepeatMark_Count")] = 2;
    g.device.Settings[QStringLiteral("RepeatMark_Delay")] = 0;
    int marksAfter = 0;
    bool seen = false;
    GalvoWindowRig::OnModal<RepeatMarking_Galvo>(
        [&](RepeatMarking_Galvo *dlg) {
            QTest::mouseClick(dlg->pbStart, Qt::LeftButton);
            WaitUntil([&] { return !dlg->Running(); }, 20000);
            // Read while the dialog is still open, once the whole sequence has ended.
            marksAfter = g.Marks();
            dlg->reject();
        },
        &seen);
    // Taken before the trigger, and the handler runs inside the trigger, so the difference holds
    // just this sequence: 2 runs of 4 sides make 8 marks.
    const int before = g.Marks();
    form.actionRepeat_Marking->trigger();
    EXPECT_TRUE(seen);
    // Two runs of the square's four sides.
    EXPECT_GE(marksAfter - before, 8) << gNotices.join('\n').toStdString();
    // The stored count is still 2 after the sequence, so running it does not count the setting
    // down.
    EXPECT_EQ(g.device.Settings.value(QStringLiteral("RepeatMark_Count")).toInt(), 2);
}

TEST(GalvoWindow, StartWithTheRotaryOnOpensTheRotaryRunnerInsteadOfSending)
{
    GalvoWindowRig g;
    ASSERT_TRUE(g.started);
    ASSERT_TRUE(g.AddSquare());
    g.protocol->SetRotaryEnabled(true);
    bool seen = false;
    // A value no real slice count can have, so a runner that never opened cannot pass.
    int slices = -1;
    GalvoWindowRig::OnModal<RotaryRunner_Galvo>(
        [&](RotaryRunner_Galvo *runner) {
            QTest::mouseClick(runner->pbStart, Qt::LeftButton);
            // The slices are read right after the click, without waiting for the run to end.
            slices = runner->Slices().size();
            WaitUntil([&] { return !runner->Running(); }, 30000);
            runner->reject();
        },
        &seen);
    // The click below blocks until the runner is closed, so the marks are counted before it.
    const int before = g.Marks();
    QTest::mouseClick(g.rig.window->Form().pbStart, Qt::LeftButton);
    EXPECT_TRUE(seen);
    // 50 mm along y in 5 mm slices: 11 slices (the extent has its small margins).
    EXPECT_EQ(slices, 11);
    // Only growth is checked, since slicing cuts the sides into pieces and the number of marks is
    // no longer four.
    EXPECT_GT(g.Marks(), before) << gNotices.join('\n').toStdString();
    EXPECT_FALSE(GalvoRunnerActive);
    EXPECT_TRUE(WaitUntil([&] { return !g.board->Busy(); }, 2000)) << "the board keeps marking";
}

TEST(GalvoWindow, ARotaryRunAdvancesTheSerialNumberOnceThroughTheWindow)
{
    GalvoWindowRig g;
    ASSERT_TRUE(g.started);
    QTextOptions *bar = g.rig.window->Host().EditBar().TextOptions();
    ASSERT_NE(bar, nullptr);
    TextShape *serial = bar->CreateTextShape();
    serial->SetText(QStringLiteral("ddd"));
    serial->variableKind = 3; // the serial number
    serial->cutSetting = CurrentCutSetting(false);
    serial->SetXForm(XForm::FromTranslation(Point2(55, 55)));
    ProgramUndoStack().Push(new UndoImportShape(QVector<Shape *>{serial}, QStringLiteral("Add"), nullptr));
    VariableTextData &data = VariableTextData::Global();
    // The data is global and held by reference, so a copy is kept and written back at the end for
    // the tests that follow.
    const VariableTextData saved = data;
    // With an increment of 1, one advance gives 8. An advance for each slice would go well beyond
    // that.
    data.current = 7;
    data.start = 0;
    data.increment = 1;
    data.autoAdvance = true;
    g.protocol->SetRotaryEnabled(true);
    bool seen = false;
    GalvoWindowRig::OnModal<RotaryRunner_Galvo>(
        [&](RotaryRunner_Galvo *runner) {
            QTest::mouseClick(runner->pbStart, Qt::LeftButton);
            WaitUntil([&] { return !runner->Running(); }, 30000);
            runner->reject();
        },
        &seen);
    QTest::mouseClick(g.rig.window->Form().pbStart, Qt::LeftButton);
    EXPECT_TRUE(seen);
    // Checked before the saved data is written back, which would hide the result.
    EXPECT_EQ(data.current, 8); // one run, one record
    EXPECT_TRUE(WaitUntil([&] { return !g.board->Busy(); }, 2000));
    data = saved;
}

TEST(GalvoWindow, RepeatMarkingFramesWithoutItsJobControlsAndItsStartRunsTheSequence)
{
    GalvoWindowRig g;
    ASSERT_TRUE(g.started);
    ASSERT_TRUE(g.AddSquare());
    // One run is enough here: the square's four marks show that the sequence ran.
    g.device.Settings[QStringLiteral("RepeatMark_Count")] = 1;
    bool seen = false, framed = false, hidden = false, ran = false;
    GalvoWindowRig::OnModal<RepeatMarking_Galvo>(
        [&](RepeatMarking_Galvo *dlg) {
            // Nested in the handler of the first dialog and scheduled before Frame is clicked, so
            // it finds the framing dialog once that is on top of the repeat dialog.
            GalvoWindowRig::OnModal<FrameAdvanced>(
                [&](FrameAdvanced *f) {
                    // Four of the controls are tested as hidden, the reset button as disabled.
                    hidden = f->cbContinuous->isHidden() && f->cbRepeat->isHidden()
                             && f->lbCounter->isHidden() && f->sbRepeatCount->isHidden()
                             && !f->pbResetCounter->isEnabled();
                    QTest::mouseClick(f->pbStart, Qt::LeftButton); // closes with a start request
                },
                &framed);
            // Read before framing starts, so that the marks of the sequence count from here.
            const int before = g.Marks();
            QTest::mouseClick(dlg->pbFrame, Qt::LeftButton);
            // Both conditions are needed: Running can still be false before the sequence begins,
            // and four new marks alone do not show that it has ended.
            ran = WaitUntil([&] { return !dlg->Running() && g.Marks() >= before + 4; }, 20000);
            dlg->reject();
        },
        &seen);
    g.rig.window->Form().actionRepeat_Marking->trigger();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(framed);
    EXPECT_TRUE(hidden) << "run job off hides the five repeat controls";
    EXPECT_TRUE(ran) << gNotices.join('\n').toStdString();
    // The framing must have stopped by itself when the start request closed its dialog.
    EXPECT_FALSE(g.protocol->frameLoopRunning);
    EXPECT_FALSE(GalvoRunnerActive);
}

TEST(GalvoWindow, RedLightSwitchShowsForGalvoAndKeepsThePointerOn)
{
    GalvoWindowRig g;
    ASSERT_TRUE(g.started);
    QCheckBox *box = g.rig.window->Host().GalvoSetup().RedLightBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Enable Red Light"));
    EXPECT_FALSE(box->isHidden());
    EXPECT_TRUE(g.rig.window->Form().owJobOrigin->isHidden()); // the two share a cell
    // The click is aimed near the left edge at half height, where the check mark is: a click in
    // the middle of a wide check box can miss its clickable part.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EXPECT_TRUE(box->isChecked());
    bool on = false;
    // GetBool returns whether the key is there and puts its value in the variable. The && makes
    // sure the call comes before the value is read.
    EXPECT_TRUE(g.device.GetBool("RedLightAlways", on) && on);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    // Switched off, the key stays in the settings with the value false.
    EXPECT_TRUE(g.device.GetBool("RedLightAlways", on) && !on);
    // Without a device the switch goes away again, not just at the next start.
    g.rig.window->Host().Devices().UpdateDeviceUi(nullptr, QString(), false);
    EXPECT_TRUE(box->isHidden());
}

// A galvo device chosen with no board on the USB bus: every galvo command says that the
// board is not connected and how to connect it; none reports the laser busy or opens a
// dialog that would wait for the board.
TEST(GalvoWindow, WithoutABoardEachCommandSaysTheBoardIsNotConnectedAndHowToConnectIt)
{
    DeviceTypeRig rig;
    ASSERT_TRUE(rig.MakeCurrent(
        "JCZFiber",
        [](DeviceProfile &d) {
            d.DisplayName = QStringLiteral("Fiber");
            d.Width = d.Height = 110;
            d.HomeOnStartup = false;
            d.ConnectionType = ConnKind_LibUSB;
        },
        QString(), true));
    Protocol *p = App().CurrentProtocol;
    // The text comes from the protocol itself, so the checks below prove that each command shows
    // this same message.
    const QString told = p->NotConnectedText();
    EXPECT_TRUE(told.startsWith(QLatin1String("The galvo board is not connected.")) && told.contains("USB"))
        << told.toStdString();
    EXPECT_FALSE(p->IsBusy()) << "no board is no job";
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write(QStringLiteral("sq.svg"), kSquareSvg), Point2(55, 55),
                                              true, false));
    Ui_MainWindow &f = rig.window->Form();
    auto status = [&] { return rig.window->Host().Status().StatusText(); };
    QCheckBox *redLight = rig.window->Host().GalvoSetup().RedLightBox();
    // The red light step clicks this box, so it has to be there and shown.
    ASSERT_TRUE(redLight && !redLight->isHidden());
    using Step = std::pair<const char *, std::function<void()>>;
    // These three refuse through the status text, without a notice or a dialog.
    const Step inStatus[] = {
        {"Start (frames first)", [&] { f.pbStart->click(); }},
        {"Frame", [&] { f.pbFrame->click(); }},
        {"Enable Red Light", [&] { redLight->click(); }},
    };
    for (const Step &s : inStatus) {
        // Notices and status are emptied before each step, so a message from the step before
        // cannot pass for this one.
        gNotices.clear();
        rig.window->Host().Status().SetStatusText(QString(), false);
        // Made anew for each step, so its titles belong to this command alone.
        machinetest::ModalCatcher modals;
        s.second();
        EXPECT_EQ(status(), told) << s.first;
        EXPECT_TRUE(gNotices.isEmpty() && modals.titles.isEmpty())
            << s.first << ": " << gNotices.join('\n').toStdString() << modals.titles.join('|').toStdString();
    }

    // The job itself, and the two test marks, say it in a box before anything is built.
    const QString notSent = QStringLiteral("Job not sent: ") + told;
    const QString notReady = QStringLiteral("Laser not ready: ") + told;
    // With this off, Start no longer goes to framing first but to the job itself, which refuses
    // with a notice instead of the status text.
    rig.device.SetBool("RequireFrameBeforeStart", false);
    gNotices.clear();
    f.pbStart->click();
    // Comparing the whole list also shows that no second notice follows.
    EXPECT_EQ(gNotices, QStringList{notSent});

    QStringList materialTest, lensCalibration;
    // Start is clicked before Frame, and the expected list has the same order: job not sent, then
    // laser not ready.
    kxtest::OnNextModalDialog<MaterialTest_Galvo>([&](MaterialTest_Galvo *d) {
        gNotices.clear();
        d->pbStart->click();
        d->pbFrame->click();
        // Copied while the dialog is open, so that only the notices of these two clicks are
        // compared.
        materialTest = gNotices;
        d->reject();
    });
    f.actionMaterial_Test_Galvo->trigger();
    EXPECT_EQ(materialTest, (QStringList{notSent, notReady}));
    // The lens calibration refuses with the same two messages as the material test.
    kxtest::OnNextModalDialog<GalvoCorrectionWizard>([&](GalvoCorrectionWizard *w) {
        gNotices.clear();
        w->pbStart->click();
        w->pbFrame->click();
        lensCalibration = gNotices;
        w->reject();
    });
    f.action9_Point_Correction->trigger();
    EXPECT_EQ(lensCalibration, (QStringList{notSent, notReady}));
}
