#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowDeviceUi.h"
#include "ui/mainwindow/context/WindowJobs.h"
#include "ui/mainwindow/context/WindowModeIndicators.h"
#include "ui/mainwindow/context/WindowMessageHelp.h"
#include "ui/mainwindow/context/WindowProject.h"
#include "ui/mainwindow/context/WindowStatus.h"

// The special output modes (rotary, cylinder correction, print and cut), the help prompts
// of common controller messages, and the laser dock's switches.
class OutputModesController : public WindowController, public WindowModeIndicators, public WindowMessageHelp
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowCanvas &canvasCtx;
    WindowStatus &statusCtx;
    WindowProject &projectCtx;
    WindowDeviceUi &deviceUiCtx;
    WindowJobs &jobCtx;

public:
    // The special output modes, as MakeModeExclusive takes them.
    enum OutputMode { RotaryMode = 0, PrintAndCutMode = 1, CylinderCorrectionMode = 2 };

    OutputModesController(WindowFrame &frame, WindowCanvas &canvas, WindowStatus &status,
                          WindowProject &project, WindowDeviceUi &deviceUi, WindowJobs &jobs)
        : WindowController(frame), canvasCtx(canvas), statusCtx(status), projectCtx(project),
          deviceUiCtx(deviceUi), jobCtx(jobs)
    {
    }

    // Connects the laser dock's switches and the controller information action.
    void Connect();

    // Keeping one special output mode (OutputMode) switches the other two off.
    void MakeModeExclusive(int mode);
    // The mode label, the mode icons and cbCylCorEnabled from the device's state.
    void UpdateModeIndicators() override;
    QString ModeLabelText() const;

    // The help prompts of "ALARM:2" and a lost connection.
    void ShowAlarm2Help() override;
    void ShowConnectionLostHelp() override;

    void on_cbRotaryEnabled_stateChanged(int state);
    void on_cbCylCorEnabled_stateChanged(int state);
    void on_cbCutSelected_clicked(bool checked);
    void on_cbSelectionOrigin_clicked(bool checked);
    void on_cbOptimize_clicked(bool checked);
    void on_pbShowLaserPos_clicked(bool checked);
    void on_JobOriginChanged(int h, int v);
    void on_actionGet_Controller_Info_triggered();

private:
    void SelectionOptionChanged();

    bool settingRotaryBox = false;
};
