// The machine control docks (MachineDocksController): their set-up with the window's hooks,
// and the canvas host's forwards.
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/MainWindow.h"

#include "ui/machine/ConsoleWidget.h"
#include "ui/machine/MoveLaserWidget.h"
#include "ui/mainwindow/DockLayoutController.h"
#include "ui/mainwindow/MachineDocksController.h"

void MainWindowHost::SetupMachineDocks()
{
    machineDocks->SetupMachineDocks();
    consoleOutput = [this](const QString &text, bool error) { machineDocks->ConsolePanel()->AddMessage(text, error); };
    dockLayout->moveDockIconSize = [this](int pixels) { machineDocks->MovePanel()->SetJogButtonIconSize(QSize(pixels, pixels)); };
    dockLayout->moveDockIconSize(dockLayout->MoveDockIconSize());
    machineDocks->UpdateMachineDocks();
}

bool MainWindowHost::KeyJogIsContinuous() { return machineDocks->KeyJogIsContinuous(); }
void MainWindowHost::JogBy(int xStep, int yStep, bool fromKey) { machineDocks->JogBy(xStep, yStep, fromKey); }
void MainWindowHost::JogPressed(int direction) { machineDocks->JogPressed(direction); }
void MainWindowHost::JogReleased(int direction) { machineDocks->JogReleased(direction); }
void MainWindowHost::MoveLaserTo(const Point2 &position) { machineDocks->MoveLaserTo(position); }

bool MainWindowHost::SetUseSelectionOrigin(bool on) { return machineDocks->SetUseSelectionOrigin(on); }
