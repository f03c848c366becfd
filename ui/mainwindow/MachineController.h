#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowDeviceSwitch.h"
#include "ui/mainwindow/context/WindowDeviceUi.h"
#include "ui/mainwindow/context/WindowDocument.h"
#include "ui/mainwindow/context/WindowGalvoJobs.h"
#include "ui/mainwindow/context/WindowGalvoSetup.h"
#include "ui/mainwindow/context/WindowJobs.h"
#include "ui/mainwindow/context/WindowLaserDock.h"
#include "ui/mainwindow/context/WindowMachine.h"
#include "ui/mainwindow/context/WindowMachineSetup.h"
#include "ui/mainwindow/context/WindowModeIndicators.h"
#include "ui/mainwindow/context/WindowStatus.h"

#include <QCoreApplication>
#include <functional>

class DeviceProfile;
class Protocol;
class QDialog;

// The machine set-up commands: firmware, device and controller settings, the rotary and
// cylinder set-ups, and the machine test and set-up dialogs.
class MachineController : public WindowController, public WindowMachineSetup
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDocument &docCtx;
    WindowCanvas &canvasCtx;
    WindowStatus &statusCtx;
    WindowDeviceSwitch &deviceSwitchCtx;
    WindowDeviceUi &deviceUiCtx;
    WindowMachine &machineCtx;
    WindowGalvoSetup &galvoSetupCtx;
    WindowGalvoJobs &galvoJobCtx;
    WindowLaserDock &laserDockCtx;
    WindowJobs &jobCtx;
    WindowModeIndicators &modeCtx;

public:
    MachineController(WindowFrame &frame, WindowDocument &document, WindowCanvas &canvas,
                      WindowStatus &status, WindowDeviceSwitch &deviceSwitch, WindowDeviceUi &deviceUi,
                      WindowMachine &machine, WindowGalvoSetup &galvoSetup, WindowGalvoJobs &galvoJobs,
                      WindowLaserDock &laserDock, WindowJobs &jobs, WindowModeIndicators &modes)
        : WindowController(frame), docCtx(document), canvasCtx(canvas), statusCtx(status),
          deviceSwitchCtx(deviceSwitch), deviceUiCtx(deviceUi), machineCtx(machine),
          galvoSetupCtx(galvoSetup), galvoJobCtx(galvoJobs), laserDockCtx(laserDock), jobCtx(jobs),
          modeCtx(modes)
    {
    }

    // Connects the form's set-up and test actions.
    void Connect();

    void on_actionUpload_new_Firmware_triggered();
    void on_actionDevice_Settings_triggered();
    void OpenDeviceSettings() override { on_actionDevice_Settings_triggered(); }
    void on_actionRotary_Setup_triggered();
    void on_actionCylinderProject_triggered();
    void on_actionMachine_Settings_triggered();
    void on_actionTaper_Warp_triggered();
    void on_actionFocus_Test_triggered();
    void on_actionMaterial_Test_Galvo_triggered();
    void on_actionInterval_Test_triggered();
    void on_actionFeeder_Setup_triggered();

    // The firmware file chooser, replaceable so that tests answer it.
    std::function<QString()> chooseFirmwareFile;
    // The centre finder on the current protocol, moving the head through the window.
    QDialog *MakeCenterFinderDialog() override;
    // The rotary set-up on a non-galvo protocol; the rotary state is refreshed afterwards.
    void RunRotarySetup(Protocol *protocol);
    // The galvo cylinder correction set-up; on OK with the correction on, rotary output and
    // the print-and-cut alignment go off.
    void RunCylinderCorrectionSetup(Protocol *protocol);

private:
    // After the device settings were accepted: the window and the protocol follow the profile.
    void ApplyDeviceSettings(DeviceProfile &device, Protocol &protocol);
};
