#pragma once

#include "ui/mainwindow/JobGate.h"
#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowJobs.h"
#include "ui/mainwindow/context/WindowJog.h"
#include "ui/mainwindow/context/WindowJogSettings.h"
#include "ui/mainwindow/context/WindowLaserDock.h"
#include "ui/mainwindow/context/WindowMachine.h"
#include "ui/mainwindow/context/WindowPanels.h"
#include "ui/mainwindow/context/WindowStatus.h"

#include <QCoreApplication>
#include <functional>
#include <memory>

class ConsoleWidget;
class Core_MachineControl;
class LaserFilesWidget;
class MoveLaserWidget;
struct Point2;
struct TestJobHost;

// The machine control docks (move, console, file list) and their one machine control: the
// jogs, homing, the user origin, the Vantorex calibration value, and how the machine test
// dialogs output their jobs. The work lives in ui/machine; these slots find it and call it.
class MachineDocksController : public WindowController, public WindowMachine, public WindowJog,
                               public WindowJogSettings
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowCanvas &canvasCtx;
    WindowStatus &statusCtx;
    WindowPanels &panelCtx;
    WindowLaserDock &laserDockCtx;
    WindowJobs &jobCtx;

public:
    MachineDocksController(WindowFrame &frame, WindowCanvas &canvas, WindowStatus &status,
                           WindowPanels &panels, WindowLaserDock &laserDock, WindowJobs &jobs);
    ~MachineDocksController() override;

    // Makes the three docks, tabbed behind the laser dock, and the machine control.
    void SetupMachineDocks();
    // Shows, enables and relabels the move, console and file list docks for the device.
    void UpdateMachineDocks() override;

    // Null until the docks are made.
    MoveLaserWidget *MovePanel() const override { return movePanel; }
    ConsoleWidget *ConsolePanel() const { return consolePanel; }
    LaserFilesWidget *FilesPanel() const override { return filesPanel; }
    // The move dock's jog settings from the preferences (none before the dock is made).
    void ReloadJogSettings() override;
    Core_MachineControl *MachineControl() const { return machineControl.get(); }

    // The move dock's fire toggle, jog speed and fire power for a frame; the defaults until
    // the dock is made.
    ::JobGate::FrameControls FrameControls() const;

    // The canvas's keypad jogs and laser positioning, through the machine control.
    bool KeyJogIsContinuous() override;
    void JogBy(int xStep, int yStep, bool fromKey) override;
    void JogPressed(int direction) override;
    void JogReleased(int direction) override;
    // moveLaserTo when set, else the machine control's move.
    void MoveLaserTo(const Point2 &position) override;
    // Takes the place of the machine control's move when set (tests record the moves).
    std::function<void(const Point2 &position)> moveLaserTo;
    void MoveLaserWithControl(Point2 &target) override;
    bool ReadLaserPosition(float &x, float &y, float &z, float &u) override;
    void FireOffNow() override;
    void GoToUserOrigin() override { on_pbGotoUserOrigin_clicked(); }
    void HomeLaser() override { on_pbHome_clicked(); }
    void MachineProtocolChanging() override;

    // The "Use Selection Origin" box set, answering what it was.
    bool SetUseSelectionOrigin(bool on);
    // How the test dialogs output their jobs through the window.
    TestJobHost MachineTestHost() override;

    // The window's slots by name.
    void on_actionJog_Laser_Left_triggered();
    void on_actionJog_Laser_Right_triggered();
    void on_actionJog_Laser_Down_triggered();
    void on_actionJog_Laser_Up_triggered();
    void on_pbHome_clicked();
    void on_pbHomeAlternate_clicked();
    void on_pbGotoUserOrigin_clicked();
    void on_actionEdit_Calibration_Value_triggered();
    void on_actionTest_QNumEntry_triggered();

private:
    // Makes the one machine control object for the move dock and connects its buttons.
    void ConnectMoveControls();

    MoveLaserWidget *movePanel = nullptr;
    ConsoleWidget *consolePanel = nullptr;
    LaserFilesWidget *filesPanel = nullptr;
    std::unique_ptr<Core_MachineControl> machineControl;
};
