// The Vantorex set-up wizards and the iVorta device information.
#include "ui/mainwindow/VendorController.h"

#include "CoreGui/laser/Protocol.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/AskYesNo.h"
#include "core/state/AppState.h"
#include "ui/devices/IVortaDeviceInfo.h"
#include "ui/devices/Vantorex2CalibrateWizard.h"
#include "ui/devices/Vantorex2TestFire.h"
#include "ui/devices/VantorexLensCleanWizard.h"
#include "ui/devices/VantorexWirelessWizard.h"
#include "ui/machine/MachineSetupActions.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>

namespace {

// The current protocol when it is a Vantorex 2 or 3; otherwise says so and answers null.
Protocol *VantorexOrSay(const QString &what)
{
    // The protocol is looked up afresh on each call, so a laser chosen between two commands is the
    // one the next command uses.
    Protocol *protocol = App().CurrentProtocol;
    if (MachineSetup::IsVantorexModel(protocol))
        return protocol;
    // The caller's text fills %1, so "Test fire" gives "Test fire is for a Vantorex 2 or Vantorex
    // 3: ...". A null answer means the user has already been told, and callers can simply return.
    AskYesNo(WindowController::tr("No device selected"),
             WindowController::tr("%1 is for a Vantorex 2 or Vantorex 3: choose one in the Laser window.").arg(what),
             false, true);
    return nullptr;
}

} // namespace

// Call this once per form: a second call would connect the actions again, and one click would then
// open its dialog twice in a row.
void VendorController::Connect()
{
    Ui_MainWindow &f = ctx.Form();
    connect(f.actionTest_Fire_Vantorex, &QAction::triggered, this,
            &VendorController::on_actionTest_Fire_Vantorex_triggered);
    connect(f.actionCalibrate_Your_Vantorex2, &QAction::triggered, this,
            &VendorController::on_actionCalibrate_Your_Vantorex2_triggered);
    connect(f.actionClean_Your_Vantorex2_Lens, &QAction::triggered, this,
            &VendorController::on_actionClean_Your_Vantorex2_Lens_triggered);
    connect(f.actionClean_Your_Vantorex2_Lens_2, &QAction::triggered, this,
            &VendorController::on_actionClean_Your_Vantorex2_Lens_2_triggered);
    connect(f.actionScan_for_WIFI_Vantorex_2_devices, &QAction::triggered, this,
            &VendorController::on_actionScan_for_WIFI_Vantorex_2_devices_triggered);
    connect(f.actionFind_Wifi_Device, &QAction::triggered, this,
            &VendorController::on_actionFind_Wifi_Device_triggered);
    connect(f.actionIVorta_Device_Information, &QAction::triggered, this,
            &VendorController::on_actionIVorta_Device_Information_triggered);
}

void VendorController::on_actionTest_Fire_Vantorex_triggered()
{
    Protocol *protocol = VantorexOrSay(tr("Test fire"));
    if (!protocol)
        return;
    // The dialog lives on the stack and exec() blocks until it closes, so its fields have to be
    // set before that call.
    Vantorex2TestFire dialog(Parent());
    dialog.protocol = protocol;
    dialog.deviceProfile = App().CurrentDeviceProfile;
    dialog.exec();
}

// The offset makes a round trip: from the laser into the device profile, through the wizard, which
// works on that same profile, and from the profile back to the laser once the wizard is accepted.
void VendorController::on_actionCalibrate_Your_Vantorex2_triggered()
{
    Protocol *protocol = VantorexOrSay(tr("Focus calibration"));
    DeviceProfile *device = App().CurrentDeviceProfile;
    if (!protocol || !device)
        return;
    // The wizard moves the head and reads the focus: nothing it can do unconnected.
    if (protocol->ControllerUnreachable()) {
        AskYesNo(tr("Laser not ready"), protocol->NotConnectedText(), false, true);
        return;
    }
    float offset = 0.0f;
    // The profile's own value is replaced only when the laser could be read; after a failed read
    // the wizard starts from what the profile already held. This happens before the wizard opens,
    // so the value read stays in the profile even if the wizard is cancelled.
    if (MachineSetup::ReadCalibrationValue(protocol, offset))
        device->SetFloat("CalibrationZOffset", offset);
    Vantorex2CalibrateWizard wizard(Parent());
    wizard.deviceProfile = device;
    wizard.protocol = protocol;
    // Cancelling ends here, before anything is written to the laser.
    if (wizard.exec() != QDialog::Accepted)
        return;
    // Cleared so that the reading taken before the wizard is not carried over into the value
    // written back; that value is to come from the profile.
    offset = 0.0f;
    device->GetFloat("CalibrationZOffset", offset);
    // A failed write does not undo the profile: with an offset of 1.25 the profile keeps 1.25 and
    // the message says that the laser did not store it.
    if (!MachineSetup::WriteCalibrationValue(protocol, offset))
        AskYesNo(tr("Vantorex2 Calibration"),
                 tr("The calibration value %1 mm is kept in the device settings, but the laser did not store it.")
                     .arg(double(offset)),
                 false, true);
}

void VendorController::on_actionClean_Your_Vantorex2_Lens_triggered()
{
    Protocol *protocol = VantorexOrSay(tr("Lens cleaning"));
    if (!protocol)
        return;
    VantorexLensCleanWizard wizard(Parent());
    wizard.protocol = protocol;
    wizard.exec();
}

void VendorController::on_actionClean_Your_Vantorex2_Lens_2_triggered()
{
    // Instructions only: no machine is needed.
    VantorexLensCleanWizard2 wizard(Parent());
    wizard.exec();
}

void VendorController::on_actionScan_for_WIFI_Vantorex_2_devices_triggered()
{
    // No protocol is asked for or passed on, so the search also runs with no laser chosen.
    VantorexWirelessWizard wizard(Parent());
    wizard.exec();
}

void VendorController::on_actionFind_Wifi_Device_triggered() { on_actionScan_for_WIFI_Vantorex_2_devices_triggered(); }

void VendorController::on_actionIVorta_Device_Information_triggered()
{
    Protocol *protocol = App().CurrentProtocol;
    // The null test comes first because GetName() is called through the pointer. The name has to
    // match exactly, including upper and lower case.
    if (!protocol || protocol->GetName() != QLatin1String("iVorta")) {
        AskYesNo(tr("No device selected"),
                 tr("Device Information is shown for an iVorta device: choose one in the Laser window."),
                 false, true);
        return;
    }
    // Calling an empty std::function throws, so it is tested first and the built-in dialog is used
    // when nothing has been set.
    if (showIVortaInfo)
        showIVortaInfo(protocol);
    else
        ShowIVortaDeviceInfo(protocol);
}

void VendorController::ShowIVortaDeviceInfo(Protocol *protocol)
{
    IVortaDeviceInfo dialog(Parent());
    dialog.protocol = protocol;
    dialog.exec();
}
