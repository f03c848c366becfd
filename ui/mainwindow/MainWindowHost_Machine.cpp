// The machine control docks (MachineDocksController): their set-up with the window's hooks.
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/MainWindow.h"

#include "ui/machine/ConsoleWidget.h"
#include "ui/machine/MoveLaserWidget.h"
#include "ui/mainwindow/DockLayoutController.h"
#include "ui/mainwindow/MachineDocksController.h"
#include "ui/mainwindow/StatusController.h"

// Builds the docks first, because the two hooks set next reach into their panels: one sends status
// text to the console, the other sizes the jog buttons. The final update runs once both are in
// place.
void MainWindowHost::SetupMachineDocks()
{
    machineDocks->SetupMachineDocks();
    status->consoleOutput = [this](const QString &text, bool error) { machineDocks->ConsolePanel()->AddMessage(text, error); };
    dockLayout->moveDockIconSize = [this](int pixels) { machineDocks->MovePanel()->SetJogButtonIconSize(QSize(pixels, pixels)); };
    // Called once by hand, so the buttons start at the stored size.
    dockLayout->moveDockIconSize(dockLayout->MoveDockIconSize());
    machineDocks->UpdateMachineDocks();
}

bool MainWindowHost::SetUseSelectionOrigin(bool on) { return machineDocks->SetUseSelectionOrigin(on); }
