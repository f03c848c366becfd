// The window's opener of the controller settings editor.
#include "ui/mainwindow/MainWindow.h"

#include "core/state/AppState.h"
#include "ui/devicesettings/MachineSettings.h"

void MainWindow::on_actionMachine_Settings_triggered()
{
    MachineSettings dialog(this);
    dialog.SetProtocol(App().CurrentProtocol);
    dialog.exec();
}
