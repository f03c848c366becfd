/*
 * Builds the move, console and file list docks and routes jogs, homing, positioning and fire-off
 * requests through one machine control bound to the move dock. SetupMachineDocks has to run first,
 * because the dock pointers and the control are null until then; some methods test for that and
 * answer quietly, while others use the objects directly. UpdateMachineDocks then fits the docks to
 * the current protocol and device profile, and is the call to repeat when either changes. Menu
 * slots, canvas keypad jogs and the home and origin buttons all end at the same control, so they
 * share its state.
 */
#include "ui/mainwindow/MachineDocksController.h"

#include "CoreGui/laser/Protocol.h"
#include "core/device/DeviceProfile.h"
#include "core/state/AppState.h"
#include "ui/canvas/EditWindow.h"
#include "ui/machine/ConsoleWidget.h"
#include "ui/machine/Core_MachineControl.h"
#include "ui/machine/GetTargetFilenameDialog.h"
#include "ui/machine/LaserFilesWidget.h"
#include "ui/machine/MachineSetupActions.h"
#include "ui/machine/MachineTestJob.h"
#include "ui/machine/MoveLaserWidget.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/NumericEntryDialog.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QMainWindow>

// Only stores references, so the frame and the window parts must outlive this controller. No
// widget exists yet; that is left to SetupMachineDocks.
MachineDocksController::MachineDocksController(WindowFrame &frame, WindowCanvas &canvas,
                                               WindowStatus &status, WindowPanels &panels,
                                               WindowLaserDock &laserDock, WindowJobs &jobs)
    : WindowController(frame), canvasCtx(canvas), statusCtx(status), panelCtx(panels),
      laserDockCtx(laserDock), jobCtx(jobs) {}

// Defined here and not in the header because the unique_ptr needs the full Core_MachineControl
// type to delete it, and the header only forward-declares that class.
MachineDocksController::~MachineDocksController() = default;

// Meant to run once: a second call would add another set of docks and overwrite the pointers. The
// docks are children of the main window, which deletes them, so the raw pointers here own nothing.
void MachineDocksController::SetupMachineDocks()
{
    QMainWindow &window = ctx.Window();
    Ui_MainWindow &form = ctx.Form();
    movePanel = new MoveLaserWidget(&window);
    window.addDockWidget(Qt::RightDockWidgetArea, movePanel);
    // Has to follow the creation of the move dock, since the machine control is built on a
    // reference to it.
    ConnectMoveControls();
    consolePanel = new ConsoleWidget(&window);
    consolePanel->SetEchoTarget(statusCtx.MessageCallback());
    // The handlers capture this controller, so it must live as long as the panels can call them.
    consolePanel->SetVerboseHandler([this](bool on) { jobCtx.SetProtocolVerbose(on); });
    window.addDockWidget(Qt::RightDockWidgetArea, consolePanel);
    filesPanel = new LaserFilesWidget(&window);
    filesPanel->SetUploadHandler([this] { jobCtx.SendMachineFile(true); });
    window.addDockWidget(Qt::RightDockWidgetArea, filesPanel);
    // Tabs behind the laser dock: the window keeps its minimum height.
    if (form.dwLaser && window.dockWidgetArea(form.dwLaser) != Qt::NoDockWidgetArea) {
        // Each dock is tabbed onto the one before, which gives the order laser, move, console,
        // files. This is done only while the laser dock sits in a dock area, because there is no
        // tab group to join otherwise.
        window.tabifyDockWidget(form.dwLaser, movePanel);
        window.tabifyDockWidget(movePanel, consolePanel);
        window.tabifyDockWidget(consolePanel, filesPanel);
        // Tabbing puts the later dock on top, so the laser dock is brought back to the front at
        // the end.
        form.dwLaser->raise();
    }
    // The console and file list keys are the same strings UpdateMachineDocks reads from the device
    // profile; change them in both places or the stored state no longer matches the dock.
    panelCtx.RegisterDockState(QStringLiteral("DockState_Move"), movePanel);
    panelCtx.RegisterDockState(QStringLiteral("DockState_Console"), consolePanel);
    panelCtx.RegisterDockState(QStringLiteral("DockState_LaserFiles"), filesPanel);
    InstallTargetFilenameDialog(&window);
}

::JobGate::FrameControls MachineDocksController::FrameControls() const
{
    ::JobGate::FrameControls c;
    // Before the docks exist the caller gets the struct's own default values, not an error.
    if (!movePanel)
        return c;
    c.jogSpeed = movePanel->JogSpeed();
    c.firePower = movePanel->FirePower();
    c.fireOn = movePanel->IsFireOn();
    return c;
}

void MachineDocksController::ReloadJogSettings()
{
    if (movePanel)
        movePanel->LoadJogSettings();
}

// Needs SetupMachineDocks to have run, as the panels are used without a test. The protocol and the
// profile may each be null.
void MachineDocksController::UpdateMachineDocks()
{
    Protocol *p = App().CurrentProtocol;
    const DeviceProfile *device = App().CurrentDeviceProfile;
    movePanel->ConfigureForDevice();
    // The console and the file list exist only for devices that have them, shown unless
    // the device keeps them closed.
    auto place = [device](QDockWidget *dock, const char *key, bool has) {
        // With no device profile the flag stays true, so visibility then depends on the protocol's
        // ability alone.
        bool shown = true;
        if (device)
            device->GetBool(key, shown);
        // Both conditions must hold: a device with a console whose profile keeps it closed gives
        // true && false, and the dock is hidden.
        dock->setVisible(has && shown);
    };
    // A null protocol gives false here, which disables the console input and hides the dock in one
    // go.
    const bool console = p && p->HasConsole();
    consolePanel->SetInputEnabled(console);
    place(consolePanel, "DockState_Console", console);
    consolePanel->UpdateMacroButtons();
    const bool files = p && p->SupportsControllerFiles();
    filesPanel->SetFileListEnabled(files);
    place(filesPanel, "DockState_LaserFiles", files);
    filesPanel->UpdateRunButton();
}

// The member shares its name with the free function that does the wiring, so the leading :: is
// required; without it the call would find this member, which takes no arguments.
void MachineDocksController::ConnectMoveControls()
{
    // The one jog wiring: every arrow's pressed, clicked and released, then the position,
    // home, origin, finish and focus buttons.
    machineControl = std::make_unique<Core_MachineControl>(*movePanel);
    ::ConnectMoveControls(*movePanel, *machineControl);
    // Feeds positions from the control to the canvas's laser marker; the next handler sends its
    // notices to the status line.
    machineControl->SetMarkerHandler([this](const Point2 &p) { canvasCtx.Canvas().SetLaserPosition(p); });
    machineControl->SetNoticeHandler([this](const QString &text) { statusCtx.SetMachineStatusText(text, true); });
}

bool MachineDocksController::KeyJogIsContinuous() { return machineControl->IsContinuousJogActive(); }

void MachineDocksController::JogBy(int xStep, int yStep, bool fromKey)
{
    machineControl->JogBy(float(xStep), float(yStep), fromKey);
}

// Keypad 4, 6, 2 and 8 in continuous mode: the X-, X+, Y- and Y+ arrows' press and release.
void MachineDocksController::JogPressed(int direction)
{
    // Direction codes are 0 for X-, 1 for X+, 2 for Y- and 3 for Y+. Other values do nothing.
    switch (direction) {
    case 0: machineControl->JogXNeg_pressed(); break;
    case 1: machineControl->JogXPos_pressed(); break;
    case 2: machineControl->JogYNeg_pressed(); break;
    case 3: machineControl->JogYPos_pressed(); break;
    default: break;
    }
}

void MachineDocksController::JogReleased(int direction)
{
    // Must use the same codes as JogPressed, so that the arrow that was pressed is the one
    // released. A mismatch would leave a continuous jog without its release.
    switch (direction) {
    case 0: machineControl->JogXNeg_released(); break;
    case 1: machineControl->JogXPos_released(); break;
    case 2: machineControl->JogYNeg_released(); break;
    case 3: machineControl->JogYPos_released(); break;
    default: break;
    }
}

void MachineDocksController::MoveLaserTo(const Point2 &position)
{
    // When the replacement function is set it takes the whole move and the machine control is not
    // touched.
    if (moveLaserTo) {
        moveLaserTo(position);
        return;
    }
    // The position comes in as const, so the control works on a local copy and nothing it does to
    // the target reaches the caller.
    Point2 target = position;
    machineControl->MoveLaserTo(target);
}

void MachineDocksController::MoveLaserWithControl(Point2 &target)
{
    // Unlike MoveLaserTo, this passes the caller's own point on and does not consult the
    // moveLaserTo replacement. Before the docks are made it does nothing.
    if (machineControl)
        machineControl->MoveLaserTo(target);
}

bool MachineDocksController::ReadLaserPosition(float &x, float &y, float &z, float &u)
{
    // False covers both a missing control and a failed query; the null test must come first. The
    // move dock is refreshed only after a successful read, and it exists whenever the control
    // does.
    if (!machineControl || !machineControl->QueryPosition(x, y, z, u))
        return false;
    movePanel->ShowPosition(x, y, z, u, false);
    return true;
}

void MachineDocksController::FireOffNow()
{
    // May be called before the docks are made, in which case there is nothing to switch off
    // through this control.
    if (machineControl)
        machineControl->FireOff();
}

void MachineDocksController::MachineProtocolChanging()
{
    // Tells the control about the change while it still exists; without docks there is no jog
    // state to settle.
    if (machineControl)
        machineControl->ProtocolChanging();
}

bool MachineDocksController::SetUseSelectionOrigin(bool on)
{
    Ui_MainWindow &form = ctx.Form();
    // Read before the box is changed, so the caller can pass the answer back later to restore it.
    // With no box the answer is false.
    const bool was = form.cbSelectionOrigin && form.cbSelectionOrigin->isChecked();
    if (form.cbSelectionOrigin)
        form.cbSelectionOrigin->setChecked(on);
    return was;
}

TestJobHost MachineDocksController::MachineTestHost()
{
    // The callbacks hold this controller's address, so the host must not be used after the
    // controller is gone.
    TestJobHost host;
    host.generateJob = [this](const QVector<Shape *> &shapes, const Rect2 &bounds, int mode) {
        return jobCtx.GenerateJobFromCurrentOrigin(shapes, bounds, mode, nullptr);
    };
    // The readiness test runs first and short-circuits: when it says no, the laser dock is not
    // asked to frame.
    host.frameJob = [this](const Rect2 &bounds) { return jobCtx.FrameReady(false) && laserDockCtx.FrameBounds(bounds); };
    host.setCutSelected = [this](bool on) { return jobCtx.SetCutSelected(on); };
    host.setUseSelectionOrigin = [this](bool on) { return SetUseSelectionOrigin(on); };
    return host;
}

// The four jog actions pass a unit step and a sign, with Y positive upwards, and false for fromKey
// since they come from a menu action and not the keypad.
void MachineDocksController::on_actionJog_Laser_Left_triggered() { machineControl->JogBy(-1, 0, false); }
void MachineDocksController::on_actionJog_Laser_Right_triggered() { machineControl->JogBy(1, 0, false); }
void MachineDocksController::on_actionJog_Laser_Down_triggered() { machineControl->JogBy(0, -1, false); }
void MachineDocksController::on_actionJog_Laser_Up_triggered() { machineControl->JogBy(0, 1, false); }

void MachineDocksController::on_pbHome_clicked()
{
    // Only a galvo protocol is turned away here. A null protocol goes on to the control, which
    // reports the missing device.
    Protocol *p = App().CurrentProtocol;
    if (p && p->IsGalvo())
        statusCtx.SetStatusText(tr("A galvo device has no homing."), true);
    else
        machineControl->HomeXY_clicked(); // says why when there is no device
}

void MachineDocksController::on_pbHomeAlternate_clicked() { on_pbHome_clicked(); }

void MachineDocksController::on_pbGotoUserOrigin_clicked() { machineControl->GoToUserOrigin(); }

void MachineDocksController::on_actionEdit_Calibration_Value_triggered()
{
    // Checked first so that other devices get an explanation in the status line and no dialog.
    if (!MachineSetup::IsVantorexModel(App().CurrentProtocol)) {
        statusCtx.SetStatusText(tr("The calibration value is kept by Vantorex devices only."), true);
        return;
    }
    MachineSetup::EditCalibrationValue(Parent(), App().CurrentProtocol, {});
}

void MachineDocksController::on_actionTest_QNumEntry_triggered()
{
    // Runs modally and drops the result; the dialog is destroyed on return.
    NumericEntryDialog dialog;
    dialog.exec();
}
