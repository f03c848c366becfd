// The window's openers of the Vantorex set-up wizards and the iVorta device information.
#include "ui/mainwindow/MainWindow.h"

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

namespace {

// The current protocol when it is a Vantorex 2 or 3; otherwise says so and answers null.
Protocol *VantorexOrSay(const QString &what)
{
    Protocol *protocol = App().CurrentProtocol;
    if (MachineSetup::IsVantorexModel(protocol))
        return protocol;
    // A free function has no tr of its own; the MainWindow prefix keeps these texts in the
    // window's translation context. The caller's translated name of the operation fills %1.
    AskYesNo(MainWindow::tr("No device selected"),
             MainWindow::tr("%1 is for a Vantorex 2 or Vantorex 3: choose one in the Laser window.").arg(what),
             false, true);
    return nullptr;
}

} // namespace

void MainWindow::on_actionTest_Fire_Vantorex_triggered()
{
    Protocol *protocol = VantorexOrSay(tr("Test fire"));
    if (!protocol)
        return;
    Vantorex2TestFire dialog(this);
    dialog.protocol = protocol;
    dialog.deviceProfile = App().CurrentDeviceProfile;
    dialog.exec();
}

// The offset makes a round trip: from the machine into the device profile, through the wizard,
// then from the profile back to the machine.
void MainWindow::on_actionCalibrate_Your_Vantorex2_triggered()
{
    Protocol *protocol = VantorexOrSay(tr("Focus calibration"));
    DeviceProfile *device = App().CurrentDeviceProfile;
    // A wrong protocol has already shown its message; a missing device profile ends the command
    // without one.
    if (!protocol || !device)
        return;
    float offset = 0.0f;
    // A successful reading replaces the profile's value, so the wizard starts from what the
    // machine holds. A failed reading leaves the profile's own value in place.
    if (MachineSetup::ReadCalibrationValue(protocol, offset))
        device->SetFloat("CalibrationZOffset", offset);
    Vantorex2CalibrateWizard wizard(this);
    wizard.deviceProfile = device;
    wizard.protocol = protocol;
    // Cancelling skips the write to the machine, but a value read above stays in the profile.
    if (wizard.exec() != QDialog::Accepted)
        return;
    // Cleared so that the earlier machine reading cannot pass for the wizard's result.
    offset = 0.0f;
    device->GetFloat("CalibrationZOffset", offset);
    // The profile already has the value at this point, so a failed write leaves profile and
    // machine different, and the message says so.
    if (!MachineSetup::WriteCalibrationValue(protocol, offset))
        AskYesNo(tr("Vantorex2 Calibration"),
                 tr("The calibration value %1 mm is kept in the device settings, but the laser did not store it.")
                     .arg(double(offset)),
                 false, true);
}

void MainWindow::on_actionClean_Your_Vantorex2_Lens_triggered()
{
    Protocol *protocol = VantorexOrSay(tr("Lens cleaning"));
    if (!protocol)
        return;
    VantorexLensCleanWizard wizard(this);
    // The protocol has to be set before exec(), which returns only when the wizard closes.
    wizard.protocol = protocol;
    wizard.exec();
}

void MainWindow::on_actionClean_Your_Vantorex2_Lens_2_triggered()
{
    // Instructions only: no machine is needed.
    VantorexLensCleanWizard2 wizard(this);
    wizard.exec();
}

// Asks for no current protocol, so the search also opens when no device is selected.
void MainWindow::on_actionScan_for_WIFI_Vantorex_2_devices_triggered()
{
    VantorexWirelessWizard wizard(this);
    wizard.exec();
}

void MainWindow::on_actionFind_Wifi_Device_triggered() { on_actionScan_for_WIFI_Vantorex_2_devices_triggered(); }

// Shows the protocol the caller passes in, which need not be the current one; its model is not
// tested here.
void MainWindow::ShowIVortaDeviceInfo(Protocol *protocol)
{
    IVortaDeviceInfo dialog(this);
    dialog.protocol = protocol;
    dialog.exec();
}
