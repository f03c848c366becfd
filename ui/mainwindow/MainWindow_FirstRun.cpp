// The device list behind the Devices button and the first-run device prompt.
#include "ui/mainwindow/MainWindow.h"

#include "ui/devices/DevicesDialog.h"
#include "ui/devices/InitialDeviceDialog.h"

void MainWindow::on_pbDevices_clicked()
{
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
    DevicesDialogHooks &hooks = DevicesDialog::Hooks();
    if (!hooks.importPreferences)
        hooks.importPreferences = [this](QWidget *) { on_actionImport_Prefs_triggered(); };
}
