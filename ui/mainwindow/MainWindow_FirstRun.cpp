// The device list behind the Devices button and the first-run device prompt.
#include "ui/mainwindow/MainWindow.h"

#include "ui/devices/DeviceDiscoveryWizard.h"
#include "ui/devices/DevicesDialog.h"
#include "ui/devices/InitialDeviceDialog.h"
#include "ui/devices/NewDeviceWizard.h"

namespace {

// The device list's Add, Find My Laser and Import Preferences open the real dialogs unless a
// test set its own.
void ConnectDeviceListHooks()
{
    DevicesDialogHooks &hooks = DevicesDialog::Hooks();
    if (!hooks.newDevice)
        hooks.newDevice = [](QWidget *parent, const NewDeviceRequest &request, DeviceProfile &result) {
            NewDeviceWizard wizard(parent);
            wizard.modelDefaultOrigin = request.modelDefaultOrigin;
            wizard.skipGalvoPage = request.skipGalvoPage;
            if (request.profile)
                wizard.LoadProfile(*request.profile);
            if (request.startPage >= 0)
                wizard.SetWizardStartPage(request.startPage);
            if (wizard.exec() != QDialog::Accepted)
                return false;
            result = wizard.ResultProfile();
            return true;
        };
    if (!hooks.discovery)
        hooks.discovery = [](QWidget *parent, DiscoveredDevice &found) {
            return RunDeviceDiscoveryWizard(parent, found);
        };
    // The window that opened the list imports: a stored pointer could outlive its window.
    if (!hooks.importPreferences)
        hooks.importPreferences = [](QWidget *dialog) {
            for (QWidget *w = dialog; w; w = w->parentWidget())
                if (auto *window = qobject_cast<MainWindow *>(w)) {
                    window->ImportPreferences(false);
                    return;
                }
        };
}

} // namespace

void MainWindow::on_pbDevices_clicked()
{
    ConnectDeviceListHooks();
    DevicesDialog dialog(this);
    dialog.exec();
}

void MainWindow::UseDeviceDialogs()
{
    runDevicesDialog = [this] {
        DevicesDialog dialog(this);
        dialog.exec();
    };
    runInitialDeviceDialog = [] {
        InitialDeviceDialog dialog(nullptr);
        return dialog.exec();
    };
    ConnectDeviceListHooks();
}
