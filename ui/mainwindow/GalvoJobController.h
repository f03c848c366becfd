#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowDevice.h"
#include "ui/mainwindow/context/WindowGalvoJobs.h"
#include "ui/mainwindow/context/WindowJobs.h"
#include "ui/mainwindow/context/WindowLaserDock.h"
#include "ui/mainwindow/context/WindowModeIndicators.h"
#include "ui/mainwindow/context/WindowServices.h"
#include "ui/mainwindow/context/WindowStatus.h"

class JobGate;
class Protocol;

// The window's galvo tools: live framing of the job, the rotary runner that replaces the job
// start while the rotary is on, the rotary setup, repeat marking, and the continuous frame.
class GalvoJobController : public WindowController, public WindowGalvoJobs
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowServices &servicesCtx;
    WindowStatus &statusCtx;
    WindowDevice &deviceCtx;
    WindowLaserDock &laserDockCtx;
    WindowJobs &jobCtx;
    WindowModeIndicators &modeCtx;

public:
    GalvoJobController(WindowFrame &frame, WindowServices &services, WindowStatus &status,
                       WindowDevice &device, WindowLaserDock &laserDock, WindowJobs &jobs,
                       WindowModeIndicators &modes)
        : WindowController(frame), servicesCtx(services), statusCtx(status), deviceCtx(device),
          laserDockCtx(laserDock), jobCtx(jobs), modeCtx(modes)
    {
    }

    // Connects repeat marking; gives the job gate its continuous frame and galvo rotary run.
    void Connect();
    // The live framing dialog on the job's shapes; true when its Start asked for a start
    // (runJob off). A start it hands to the window runs Start once the dialog is gone.
    bool RunGalvoFrameDialog(bool allowMove, bool allowScaleRotate, bool transformShapes,
                             bool runJob);
    void RunGalvoRotarySetup(Protocol *protocol) override;
    // The live framing dialog with every option, for the laser dock's Frame.
    void OpenGalvoFraming() override { RunGalvoFrameDialog(true, true, true, true); }
    void on_actionRepeat_Marking_triggered();

private:
    // The gate's continuous frame and galvo rotary run, through this window's dialogs.
    void SetupGalvoJobHooks(::JobGate &gate);
};
