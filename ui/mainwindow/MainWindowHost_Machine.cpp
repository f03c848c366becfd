// The machine control docks (move, console, file list), the jogs, homing and the Vantorex
// calibration value. The work lives in ui/machine; these slots find it and call it.
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/widgets/NumericEntryDialog.h"

#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/Protocol_GCode_Base.h"
#include "core/device/DeviceProfile.h"
#include "core/state/AppState.h"
#include "ui/canvas/EditWindow.h"
#include "ui/machine/ConsoleWidget.h"
#include "ui/machine/Core_MachineControl.h"
#include "ui/machine/GetTargetFilenameDialog.h"
#include "ui/machine/LaserFilesWidget.h"
#include "ui/machine/MachineSetupActions.h"
#include "ui/machine/MoveLaserWidget.h"
#include "ui/mainwindow/JobGate.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>
#include <QDockWidget>
#include <QDoubleSpinBox>

void MainWindowHost::SetupMachineDocks()
{
    movePanel = new MoveLaserWidget(&window);
    window.addDockWidget(Qt::RightDockWidgetArea, movePanel);
    ConnectMoveControls();
    consolePanel = new ConsoleWidget(&window);
    consolePanel->SetEchoTarget(this);
    consolePanel->SetVerboseHandler([this](bool on) { SetProtocolVerbose(on); });
    window.addDockWidget(Qt::RightDockWidgetArea, consolePanel);
    filesPanel = new LaserFilesWidget(&window);
    filesPanel->SetUploadHandler([this] { SendMachineFile(true); });
    window.addDockWidget(Qt::RightDockWidgetArea, filesPanel);
    // Tabs behind the laser dock: the window keeps its minimum height.
    if (form->dwLaser && window.dockWidgetArea(form->dwLaser) != Qt::NoDockWidgetArea) {
        window.tabifyDockWidget(form->dwLaser, movePanel);
        window.tabifyDockWidget(movePanel, consolePanel);
        window.tabifyDockWidget(consolePanel, filesPanel);
        form->dwLaser->raise();
    }
    dockStates.insert(QStringLiteral("DockState_Move"), movePanel);
    dockStates.insert(QStringLiteral("DockState_Console"), consolePanel);
    dockStates.insert(QStringLiteral("DockState_LaserFiles"), filesPanel);

    consoleOutput = [this](const QString &text, bool error) { consolePanel->AddMessage(text, error); };
    fireOffBeforeJob = [this] { machineControl->FireOff(); };
    frameControls = [this] {
        ::JobGate::FrameControls c;
        c.jogSpeed = movePanel->JogSpeed();
        c.firePower = movePanel->FirePower();
        c.fireOn = movePanel->IsFireOn();
        return c;
    };
    moveDockIconSize = [this](int pixels) { movePanel->SetJogButtonIconSize(QSize(pixels, pixels)); };
    moveDockIconSize(MoveDockIconSize());
    InstallTargetFilenameDialog(&window);
    UpdateMachineDocks();
}

void MainWindowHost::UpdateMachineDocks()
{
    Protocol *p = App().CurrentProtocol;
    const DeviceProfile *device = App().CurrentDeviceProfile;
    movePanel->ConfigureForDevice();
    // The console and the file list exist only for devices that have them, shown unless
    // the device keeps them closed.
    auto place = [device](QDockWidget *dock, const char *key, bool has) {
        bool shown = true;
        if (device)
            device->GetBool(key, shown);
        dock->setVisible(has && shown);
    };
    const bool console = p && p->HasConsole();
    consolePanel->SetInputEnabled(console);
    place(consolePanel, "DockState_Console", console);
    consolePanel->UpdateMacroButtons();
    const bool files = p && p->SupportsControllerFiles();
    filesPanel->SetFileListEnabled(files);
    place(filesPanel, "DockState_LaserFiles", files);
    filesPanel->UpdateRunButton();
}

void MainWindowHost::ConnectMoveControls()
{
    // The one jog wiring: every arrow's pressed, clicked and released, then the position,
    // home, origin, finish and focus buttons.
    machineControl = std::make_unique<Core_MachineControl>(*movePanel);
    ::ConnectMoveControls(*movePanel, *machineControl);
    machineControl->SetMarkerHandler([this](const Point2 &p) { Canvas().SetLaserPosition(p); });
    machineControl->SetNoticeHandler([this](const QString &text) { SetStatusText(text, true); });
}

void MainWindowHost::ReportNotBuilt(const QString &what)
{
    PostMessage(MainWindow::tr("\"%1\" is not built yet").arg(what), StatusLine);
    DrainMessages();
}

bool MainWindowHost::KeyJogIsContinuous() { return machineControl->IsContinuousJogActive(); }

void MainWindowHost::JogBy(int xStep, int yStep, bool fromKey)
{
    machineControl->JogBy(float(xStep), float(yStep), fromKey);
}

// Keypad 4, 6, 2 and 8 in continuous mode: the X-, X+, Y- and Y+ arrows' press and release.
void MainWindowHost::JogPressed(int direction)
{
    switch (direction) {
    case 0: machineControl->JogXNeg_pressed(); break;
    case 1: machineControl->JogXPos_pressed(); break;
    case 2: machineControl->JogYNeg_pressed(); break;
    case 3: machineControl->JogYPos_pressed(); break;
    default: break;
    }
}

void MainWindowHost::JogReleased(int direction)
{
    switch (direction) {
    case 0: machineControl->JogXNeg_released(); break;
    case 1: machineControl->JogXPos_released(); break;
    case 2: machineControl->JogYNeg_released(); break;
    case 3: machineControl->JogYPos_released(); break;
    default: break;
    }
}

void MainWindowHost::MoveLaserTo(const Point2 &position)
{
    if (moveLaserTo) {
        moveLaserTo(position);
        return;
    }
    Point2 target = position;
    machineControl->MoveLaserTo(target);
}

void MainWindowHost::on_actionJog_Laser_Left_triggered() { machineControl->JogBy(-1, 0, false); }
void MainWindowHost::on_actionJog_Laser_Right_triggered() { machineControl->JogBy(1, 0, false); }
void MainWindowHost::on_actionJog_Laser_Down_triggered() { machineControl->JogBy(0, -1, false); }
void MainWindowHost::on_actionJog_Laser_Up_triggered() { machineControl->JogBy(0, 1, false); }

void MainWindowHost::on_pbHome_clicked()
{
    Protocol *p = App().CurrentProtocol;
    if (p && p->IsGalvo())
        SetStatusText(MainWindow::tr("A galvo device has no homing."), true);
    else
        machineControl->HomeXY_clicked(); // says why when there is no device
}

void MainWindowHost::on_pbHomeAlternate_clicked() { on_pbHome_clicked(); }

void MainWindowHost::on_pbGotoUserOrigin_clicked() { machineControl->GoToUserOrigin(); }

void MainWindowHost::on_actionEdit_Calibration_Value_triggered()
{
    if (!MachineSetup::IsVantorexModel(App().CurrentProtocol)) {
        SetStatusText(MainWindow::tr("The calibration value is kept by Vantorex devices only."), true);
        return;
    }
    MachineSetup::EditCalibrationValue(&window, App().CurrentProtocol, {});
}

void MainWindowHost::on_actionTest_QNumEntry_triggered()
{
    NumericEntryDialog dialog;
    dialog.exec();
}
