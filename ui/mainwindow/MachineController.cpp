// The machine set-up commands and the machine test and set-up dialogs. The work lives in
// ui/machine; these slots find it and call it.
#include "ui/mainwindow/MachineController.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/LaserEvent.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/document/LayerTables.h"
#include "core/document/MainWindowCore.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/state/AppState.h"
#include "core/undo/UndoNode.h"
#include "core/undo/UndoStack.h"
#include "ui/devicesettings/DeviceSettingsDialog.h"
#include "ui/devicesettings/MachineSettings.h"
#include "ui/galvo/MaterialTest_Galvo.h"
#include "ui/machine/CenterFinderDialog.h"
#include "ui/machine/FeederOptions.h"
#include "ui/machine/FocusTest.h"
#include "ui/machine/IntervalTest.h"
#include "ui/machine/MachineSetupActions.h"
#include "ui/machine/MachineTestJob.h"
#include "ui/machine/ProjectionSetupDialog.h"
#include "ui/machine/RotarySetupDialog.h"
#include "ui/machine/TaperWarpDialog.h"
#include "ui/mainwindow/JobGate.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/platform/FileDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>

namespace {

// The notice of the commands that need a configured device; false without one.
bool DeviceConfigured()
{
    // Callers dereference CurrentProtocol right after a true answer, so this test must stay ahead
    // of their use of it.
    if (App().CurrentProtocol)
        return true;
    AskYesNo(WindowController::tr("No device configured"),
             WindowController::tr("You have not selected a device from the devices list"), false, true);
    return false;
}

} // namespace

void MachineController::Connect()
{
    Ui_MainWindow &f = ctx.Form();
    using C = MachineController;
    // One table serves all the connections, which works because each slot is a void member without
    // parameters; Qt drops the checked flag that triggered carries. A new command needs one more
    // row here.
    const std::pair<QAction *, void (C::*)()> actions[] = {
        {f.actionUpload_new_Firmware, &C::on_actionUpload_new_Firmware_triggered},
        {f.actionDevice_Settings, &C::on_actionDevice_Settings_triggered},
        {f.actionRotary_Setup, &C::on_actionRotary_Setup_triggered},
        {f.actionCylinderProject, &C::on_actionCylinderProject_triggered},
        {f.actionMachine_Settings, &C::on_actionMachine_Settings_triggered},
        {f.actionTaper_Warp, &C::on_actionTaper_Warp_triggered},
        {f.actionFocus_Test, &C::on_actionFocus_Test_triggered},
        {f.actionMaterial_Test_Galvo, &C::on_actionMaterial_Test_Galvo_triggered},
        {f.actionInterval_Test, &C::on_actionInterval_Test_triggered},
        {f.actionFeeder_Setup, &C::on_actionFeeder_Setup_triggered},
    };
    for (const auto &a : actions)
        connect(a.first, &QAction::triggered, this, a.second);
}

void MachineController::on_actionUpload_new_Firmware_triggered()
{
    Protocol *p = App().CurrentProtocol;
    if (!MachineSetup::IsVantorexModel(p)) {
        statusCtx.SetStatusText(tr("Firmware updates are offered for Vantorex devices only."), true);
        return;
    }
    QString path;
    // When set, this function takes the place of the file dialog. An empty path from either source
    // ends the command without an upload.
    if (chooseFirmwareFile) {
        path = chooseFirmwareFile();
    } else {
        // Qt uses this comment as part of the key for finding a translation, along with the
        // context and the source text. Rewording either string would lose its existing
        // translation.
        const char *comment = p->GetName() == QLatin1String("Vantorex 3")
            ? "Filename filter for Vantorex3 firmware files - (*.bin) portion cannot change"
            : "Filename filter for Vantorex2 firmware files - (*.bin) portion cannot change";
        const QString filter = QCoreApplication::translate("MainWindow", "Firmware files (*.bin)", comment);
        const QStringList chosen = ShowFileDialog(Parent(), tr("Select a firmware file"), filter,
                                                  QString(), OpenFile);
        path = chosen.isEmpty() ? QString() : chosen.first();
    }
    if (!path.isEmpty())
        MachineSetup::UploadFirmware(Parent(), p, path);
}

void MachineController::on_actionDevice_Settings_triggered()
{
    // Galvo devices leave here for their own settings, so the dialog and ApplyDeviceSettings below
    // handle only the other devices.
    if (App().CurrentProtocol && App().CurrentProtocol->IsGalvo()) {
        galvoSetupCtx.RunGalvoDeviceSettings();
        return;
    }
    Protocol *protocol = App().CurrentProtocol;
    // Without a protocol there is no device, even if a current profile is set. With one, the
    // current profile wins and the protocol's own profile is the fallback.
    DeviceProfile *device = !protocol                    ? nullptr
                            : App().CurrentDeviceProfile ? App().CurrentDeviceProfile
                                                         : protocol->Profile();
    if (!device) {
        AskYesNo(tr("No device selected"), tr("You cannot change device settings without a device selected"),
                 false, true);
        return;
    }
    DeviceSettingsDialog dialog(Parent());
    dialog.profile = device;
    dialog.protocol = protocol;
    if (dialog.exec() != QDialog::Accepted)
        return;
    ApplyDeviceSettings(*device, *protocol);
    // Last: connecting on the new port replaces the protocol.
    if (dialog.PortChanged())
        deviceSwitchCtx.ReconnectDevice();
}

// Carries the edited profile into the work area, the preferences, the protocol and the window. The
// two events go out after that, so their receivers find the new values in place.
void MachineController::ApplyDeviceSettings(DeviceProfile &device, Protocol &protocol)
{
    // Both sides must be positive: 400 by 300 sets both work area sizes to 400 by 300, while 400
    // by 0 leaves them as they were.
    if (device.Width > 0 && device.Height > 0) {
        ProgramWorkArea().SetSizeB(Point2(device.Width, device.Height));
        ProgramWorkArea().SetSizeA(Point2(device.Width, device.Height));
    }
    if (Prefs *prefs = Prefs::Singleton()) {
        prefs->MirrorX = device.MirrorX;
        prefs->MirrorY = device.MirrorY;
    }
    protocol.LoadDeviceSettings();
    deviceUiCtx.ShowDeviceUi(device, protocol);
    machineCtx.UpdateMachineDocks();
    // The device list is stored with the preferences, as for every device change.
    SendLaserEvent(LE_DeviceOrUnitsChanged);
    SendLaserEvent(LE_ViewSettingsChanged);
    // Zooming comes after the work area has taken its new size.
    canvasCtx.ZoomToPage();
}

void MachineController::on_actionRotary_Setup_triggered()
{
    if (!DeviceConfigured())
        return;
    Protocol *protocol = App().CurrentProtocol;
    // DeviceConfigured has ruled out a null protocol by now. Galvo devices have a rotary set-up of
    // their own.
    if (protocol->IsGalvo()) {
        galvoJobCtx.RunGalvoRotarySetup(protocol);
        return;
    }
    RunRotarySetup(protocol);
}

void MachineController::on_actionCylinderProject_triggered()
{
    // The order matters: DeviceConfigured shows its notice and stops the test before a null
    // protocol is dereferenced. A device that lacks the correction is passed over without a
    // message.
    if (DeviceConfigured() && App().CurrentProtocol->SupportsCylinderCorrection())
        RunCylinderCorrectionSetup(App().CurrentProtocol);
}

void MachineController::on_actionMachine_Settings_triggered()
{
    // Opens without a configured device too; the dialog is then given a null protocol.
    MachineSettings dialog(Parent());
    dialog.SetProtocol(App().CurrentProtocol);
    dialog.exec();
}

// Returns the dialog unshown, so showing it is up to the caller. The main window is its parent and
// deletes it at the latest when it goes itself. The protocol is taken once, at creation, and does
// not follow a later device change by itself.
QDialog *MachineController::MakeCenterFinderDialog()
{
    auto *dialog = new CenterFinderDialog(Parent());
    dialog->pLaserComm = App().CurrentProtocol;
    // The callback holds the machine context and not this controller, so only the context has to
    // outlive the dialog.
    WindowMachine *context = &machineCtx;
    dialog->moveLaserTo = [context](const Point2 &p) { context->MoveLaserTo(p); };
    return dialog;
}

void MachineController::on_actionTaper_Warp_triggered()
{
    TaperWarpDialog dialog(Parent());
    // A false here means the selection cannot be warped, and the dialog is never shown.
    if (!dialog.SetShapes(docCtx.Core().Selection().Shapes())) {
        AskYesNo(tr("Taper Warp"),
                 tr("Select the shapes to warp first: together they need a width and a height."),
                 false, true);
        return;
    }
    if (dialog.exec() == QDialog::Accepted) {
        // Accepting turns the preview into an undo step. The step may be null, in which case
        // nothing is pushed; release() gives up ownership because Push takes a raw pointer. Any
        // other way out of the dialog drops the preview instead.
        if (std::unique_ptr<UndoNode> step = dialog.TakePreviewStep())
            ProgramUndoStack().Push(step.release());
    } else {
        dialog.DropPreview();
    }
}

void MachineController::on_actionFocus_Test_triggered()
{
    FocusTest dialog(Parent());
    dialog.SetProtocol(App().CurrentProtocol);
    dialog.deviceProfile = App().CurrentDeviceProfile;
    dialog.host = machineCtx.MachineTestHost();
    dialog.exec();
}

void MachineController::on_actionMaterial_Test_Galvo_triggered()
{
    // Runs before the dialog is constructed, so the shared settings have been prepared from the
    // current layer tables by then.
    MaterialTest_Galvo::PrepareSharedSettings(LayerTables::Current());
    MaterialTest_Galvo dialog(Parent());
    dialog.SetProtocol(App().CurrentProtocol);
    dialog.host = machineCtx.MachineTestHost();
    WindowJobs *context = &jobCtx;
    // The start mode is asked for at each call, so the dialog gets the mode of that moment and not
    // the one from when it opened.
    dialog.startFromMode = [context] { return context->CurrentStartFromMode(); };
    dialog.exec();
}

void MachineController::on_actionInterval_Test_triggered()
{
    IntervalTest dialog(Parent());
    dialog.deviceProfile = App().CurrentDeviceProfile;
    dialog.host = machineCtx.MachineTestHost();
    dialog.exec();
}

// Needs a non-null protocol of a device that is not a galvo; the menu slot has checked both.
void MachineController::RunRotarySetup(Protocol *protocol)
{
    RotarySetupDialog dialog(Parent());
    dialog.deviceProfile = App().CurrentDeviceProfile;
    dialog.protocol = protocol;
    WindowJobs *context = &jobCtx;
    dialog.setRotaryMirror = [context](bool on) { context->SetRotaryMirror(on); };
    dialog.exec();
    // Refreshed whatever the dialog's result, since setRotaryMirror can act while the dialog is
    // still open.
    jobCtx.RefreshRotaryState(false);
    modeCtx.UpdateModeIndicators();
}

void MachineController::on_actionFeeder_Setup_triggered()
{
    FeederOptions dialog(Parent());
    dialog.protocol = App().CurrentProtocol;
    dialog.deviceProfile = App().CurrentDeviceProfile;
    dialog.exec();
}

void MachineController::RunCylinderCorrectionSetup(Protocol *protocol)
{
    ProjectionSetupDialog dialog(protocol, Parent());
    // Fills the dialog's fields by reference before it is shown. The same five values go back in
    // the same order on acceptance, so the two calls must be kept in step.
    protocol->GetCylinderCorrection(dialog.enabled, dialog.axis, dialog.diameter,
                                    dialog.mirrorDistance, dialog.convex);
    WindowJobs *context = &jobCtx;
    WindowLaserDock *dock = &laserDockCtx;
    // The job gate is filled again on each call, so the shapes are gathered from the present
    // state. An empty result counts as a failure even when the gathering itself succeeded.
    dialog.host.gatherOutputShapes = [context, dock](QVector<Shape *> &shapes) {
        context->FillJobGate();
        return dock->Jobs().GatherJobShapes(shapes) && !shapes.isEmpty();
    };
    // Fills the gate first as well, so the check does not depend on a gathering call having come
    // before it.
    dialog.host.checkCylinderCorrection = [context, dock](const QVector<Shape *> &shapes, Rect2 &area) {
        context->FillJobGate();
        return dock->Jobs().CheckCylinderCorrection(shapes, area, false, true);
    };
    dialog.host.showValidCorrectionArea = [](const Rect2 &area) { ::JobGate::ShowValidCorrectionArea(area); };
    if (dialog.exec() == QDialog::Accepted) {
        protocol->SetCylinderCorrection(dialog.enabled, dialog.axis, dialog.diameter,
                                        dialog.mirrorDistance, dialog.convex);
        // Turning the correction on switches the rotary off and unticks both align actions.
        // Accepting with it off leaves all three as they were.
        if (dialog.enabled) {
            protocol->SetRotaryEnabled(false);
            Ui_MainWindow &f = ctx.Form();
            if (f.actionAlign_Output_to_Targets)
                f.actionAlign_Output_to_Targets->setChecked(false);
            if (f.actionAlign_Output_to_Targets_no_scaling)
                f.actionAlign_Output_to_Targets_no_scaling->setChecked(false);
            // Needed because setChecked emits toggled but not triggered, so slots on triggered do
            // not run for the two actions unticked above.
            jobCtx.UpdatePrintAndCutState();
        }
    }
    // Runs after a cancelled dialog as well.
    modeCtx.UpdateModeIndicators();
}
