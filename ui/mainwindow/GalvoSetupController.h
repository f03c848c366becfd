#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowDevice.h"
#include "ui/mainwindow/context/WindowDeviceUi.h"
#include "ui/mainwindow/context/WindowGalvoSetup.h"
#include "ui/mainwindow/context/WindowMachine.h"
#include "ui/mainwindow/context/WindowStatus.h"

class DeviceProfile;
class Protocol;
class QCheckBox;

// The galvo set-up of the window: lens correction, the galvo device settings and the laser
// dock's red pointer switch.
class GalvoSetupController : public WindowController, public WindowGalvoSetup
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowCanvas &canvasCtx;
    WindowDevice &deviceCtx;
    WindowDeviceUi &deviceUiCtx;
    WindowStatus &statusCtx;
    WindowMachine &machineCtx;

public:
    GalvoSetupController(WindowFrame &frame, WindowCanvas &canvas, WindowDevice &device,
                         WindowDeviceUi &deviceUi, WindowStatus &status, WindowMachine &machine)
        : WindowController(frame), canvasCtx(canvas), deviceCtx(device), deviceUiCtx(deviceUi),
          statusCtx(status), machineCtx(machine)
    {
    }

    // Connects the form's lens correction actions.
    void Connect();

    void on_action9_Point_Correction_triggered();
    void on_actionLens_Correction_Test_triggered();

    // The galvo device settings of the current device; false, opening nothing, when the
    // current device is no galvo. After OK the window applies the profile again and stores
    // the preferences.
    bool RunGalvoDeviceSettings() override;
    void ApplyGalvoDeviceSettings(DeviceProfile &device, Protocol &protocol);

    // The laser dock's "Enable Red Light" switch, made in the job-origin cell (null without
    // that cell); shown for galvo devices.
    QCheckBox *MakeRedLightBox();
    QCheckBox *RedLightBox() const { return redLightBox; }
    void UpdateRedLightBox() override;
    void EnableRedLight_StateChanged(int state);

private:
    QCheckBox *redLightBox = nullptr;
};
