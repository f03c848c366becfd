// The machine control docks (MachineDocksController): their set-up with the window's hooks,
// and the context's and the canvas host's forwards.
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/MainWindow.h"

#include "ui/machine/ConsoleWidget.h"
#include "ui/machine/Core_MachineControl.h"
#include "ui/machine/GetTargetFilenameDialog.h"
#include "ui/machine/MachineTestJob.h"
#include "ui/machine/MoveLaserWidget.h"
#include "ui/mainwindow/MachineDocksController.h"

void MainWindowHost::SetupMachineDocks()
{
    machineDocks->SetupMachineDocks();
    consoleOutput = [this](const QString &text, bool error) { ConsolePanel()->AddMessage(text, error); };
    fireOffBeforeJob = [this] { MachineControl()->FireOff(); };
    frameControls = [this] {
        MoveLaserWidget *movePanel = MovePanel();
        ::JobGate::FrameControls c;
        c.jogSpeed = movePanel->JogSpeed();
        c.firePower = movePanel->FirePower();
        c.fireOn = movePanel->IsFireOn();
        return c;
    };
    moveDockIconSize = [this](int pixels) { MovePanel()->SetJogButtonIconSize(QSize(pixels, pixels)); };
    moveDockIconSize(MoveDockIconSize());
    InstallTargetFilenameDialog(&window);
    UpdateMachineDocks();
}

// Null until the docks are made.
MoveLaserWidget *MainWindowHost::MovePanel() const { return machineDocks ? machineDocks->MovePanel() : nullptr; }
ConsoleWidget *MainWindowHost::ConsolePanel() const { return machineDocks ? machineDocks->ConsolePanel() : nullptr; }
LaserFilesWidget *MainWindowHost::FilesPanel() const { return machineDocks ? machineDocks->FilesPanel() : nullptr; }
Core_MachineControl *MainWindowHost::MachineControl() const
{
    return machineDocks ? machineDocks->MachineControl() : nullptr;
}

bool MainWindowHost::ReadLaserPosition(float &x, float &y, float &z, float &u)
{
    Core_MachineControl *control = MachineControl();
    if (!control || !control->QueryPosition(x, y, z, u))
        return false;
    MovePanel()->ShowPosition(x, y, z, u, false);
    return true;
}

void MainWindowHost::UpdateMachineDocks() { machineDocks->UpdateMachineDocks(); }
bool MainWindowHost::KeyJogIsContinuous() { return machineDocks->KeyJogIsContinuous(); }
void MainWindowHost::JogBy(int xStep, int yStep, bool fromKey) { machineDocks->JogBy(xStep, yStep, fromKey); }
void MainWindowHost::JogPressed(int direction) { machineDocks->JogPressed(direction); }
void MainWindowHost::JogReleased(int direction) { machineDocks->JogReleased(direction); }

void MainWindowHost::MoveLaserTo(const Point2 &position)
{
    if (moveLaserTo)
        moveLaserTo(position);
    else
        machineDocks->MoveLaserTo(position);
}

bool MainWindowHost::SetUseSelectionOrigin(bool on) { return machineDocks->SetUseSelectionOrigin(on); }
TestJobHost MainWindowHost::MachineTestHost() { return machineDocks->MachineTestHost(); }
