// What the window shows, hides and relabels for the current device.
#include "ui/mainwindow/MainWindow.h"

#include "CoreGui/laser/PortChoices.h"
#include "CoreGui/laser/Protocol.h"
#include "core/device/DeviceProfile.h"
#include "ui/mainwindow/MainForm.h"

void MainWindow::ShowNoDeviceUi(bool) {}
void MainWindow::ShowDeviceUi(const DeviceProfile &, Protocol &) {}
void MainWindow::ShowLaserSelection(Protocol &) {}
void MainWindow::FinishDeviceUi(const DeviceProfile &, Protocol &) {}
void MainWindow::ApplyDockVisibility() {}
void MainWindow::UpdateDeviceSpecificUi(bool) {}
void MainWindow::RefreshStartFromModes() {}
void MainWindow::SetStartFromMode(int, bool) {}
void MainWindow::UpdateUnitLabels() {}
void MainWindow::EnumeratePorts() {}
