#pragma once

#include "core/geometry/XForm.h"
#include "ui/mainwindow/JobGate.h"
#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowAlarmBox.h"
#include "ui/mainwindow/context/WindowAutoSave.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowContextHelp.h"
#include "ui/mainwindow/context/WindowDevice.h"
#include "ui/mainwindow/context/WindowDocument.h"
#include "ui/mainwindow/context/WindowFileChoice.h"
#include "ui/mainwindow/context/WindowGalvoJobs.h"
#include "ui/mainwindow/context/WindowJobs.h"
#include "ui/mainwindow/context/WindowLaserDock.h"
#include "ui/mainwindow/context/WindowMachine.h"
#include "ui/mainwindow/context/WindowMachineSetup.h"
#include "ui/mainwindow/context/WindowOutputBounds.h"
#include "ui/mainwindow/context/WindowPauseLabel.h"
#include "ui/mainwindow/context/WindowPrintCut.h"
#include "ui/mainwindow/context/WindowStatus.h"

#include <QCoreApplication>
#include <functional>
#include <memory>

class CutPlan;
class DeviceProfile;
class MonitorPower;
class Protocol;
class QByteArray;
class QPushButton;
class Shape;
struct Rect2;

// The laser dock's job buttons and the road from them to the machine: the Start checks and
// checklist, the job gate filled from the window (the work is JobGate's), framing, the
// start-from, rotary and height fields, print and cut, the laser actions and F1 to F4.
class JobController : public WindowController, public WindowJobs, public WindowOutputBounds,
                      public WindowLaserDock
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDocument &docCtx;
    WindowCanvas &canvasCtx;
    WindowStatus &statusCtx;
    WindowFileChoice &choiceCtx;
    WindowAutoSave &autoSaveCtx;
    WindowDevice &deviceCtx;
    WindowContextHelp &helpCtx;
    // Bound by AttachMachine: their controllers take this one's WindowJobs.
    WindowMachine *machineCtx = nullptr;
    WindowGalvoJobs *galvoJobCtx = nullptr;
    WindowMachineSetup *machineSetupCtx = nullptr;
    // Bound by AttachLaserDockParts: their controllers take this one's interfaces.
    WindowPauseLabel *pauseCtx = nullptr;
    WindowPrintCut *printCutCtx = nullptr;
    WindowAlarmBox *alarmCtx = nullptr;

public:
    JobController(WindowFrame &frame, WindowDocument &document, WindowCanvas &canvas,
                  WindowStatus &status, WindowFileChoice &choice, WindowAutoSave &autoSave,
                  WindowDevice &device, WindowContextHelp &help);
    // The machine docks, the galvo framing and the device settings the laser actions and
    // the function keys reach, and the alarm box of a refused job; made after this
    // controller, bound before the window is used.
    void AttachMachine(WindowMachine &machine, WindowGalvoJobs &galvoJobs, WindowMachineSetup &setup,
                       WindowAlarmBox &alarms);
    // The pause button's label and the print-and-cut targets the output aligns to; made
    // after this controller, bound before the window is used.
    void AttachLaserDockParts(WindowPauseLabel &pause, WindowPrintCut &printCut)
    {
        pauseCtx = &pause;
        printCutCtx = &printCut;
    }

    // The job gate, made on first use with the window's askers, progress and file choice;
    // the preview and galvo controllers add their hooks.
    ::JobGate &Jobs() override;

    // The monitor's sleep as the system reports it ("IgnoreStartIfMonitorOff").
    MonitorPower &Monitor() { return *monitor; }

    // Connects the laser dock's buttons, the laser actions and the function keys.
    void Connect();

    // --- state handed to the gate ---
    void FillJobGate() override;
    // The start-from mode of cbCutOrigin; absolute coordinates when it has none.
    int CurrentStartFromMode() override;
    // The bounds a job would place now (all shapes, or the selection with "Cut Selected" and
    // "Use Selection Origin"); false when nothing would be output. The gate is left as it was.
    bool OutputBounds(Rect2 &bounds) override;
    bool LongOperationRunning() override;
    bool ProjectOutputBounds(Rect2 &bounds) override;
    // What of the gate says which shapes are output and how they are placed.
    void FillPlacement(::JobGate &gate);
    bool SetCutSelected(bool on) override;
    bool SetOptimizeCuts(bool on) override;
    void RefreshHeightFields() override;

    // --- start and gate ---
    // The Start road after the Start button's own checks: checklist, connection, the gate.
    void StartJob();
    // The job gate in mode 0 plan, 1 start, 2 send, 3 save, 4 preview; plan is filled in
    // mode 0. True when the job was output (or planned).
    bool JobGate(int mode, CutPlan *plan = nullptr) override;
    // The job of shapes a dialog brings, from the start-from mode of the laser dock.
    bool GenerateJobFromCurrentOrigin(const QVector<Shape *> &shapes, const Rect2 &bounds, int mode,
                                      CutPlan *plan = nullptr) override;
    // A controller job file the user picks, streamed (or stored in the controller).
    void SendMachineFile(bool upload) override;

    // --- rotary and print and cut ---
    void RefreshRotaryState(bool updateMirror) override;
    void SetRotaryMirror(bool on) override;
    void UpdatePrintAndCutState() override;
    const XForm &OutputTransform() const override { return outputTransform; }
    // The once-only rotary refresh of the first Start or Send: done when a device connects,
    // due again when it is released.
    void SetRotaryRefreshed(bool done) override { rotaryRefreshed = done; }

    // --- framing ---
    ::JobGate::FrameControls FrameControlsNow() const;
    // With openGalvoFraming, a galvo device's live framing dialog opens (and false is returned).
    bool FrameReady(bool openGalvoFraming = false) override;
    // The move panel's fire toggle, jog speed and fire power, and switching the test fire
    // off before a job (the window hands them over from the move dock).
    std::function<::JobGate::FrameControls()> frameControls;
    std::function<void()> fireOffBeforeJob;

    // --- the laser dock's buttons ---
    void ClickStart() override { on_pbStart_clicked(); }
    void ClickFrame() override { on_pbFrame_clicked(); }
    void ClickStop() override { on_pbStop_clicked(); }
    bool FrameBounds(const Rect2 &bounds) override;
    void on_pbStart_clicked();
    void on_pbPause_clicked();
    void on_pbStop_clicked();
    void on_pbFrame_clicked();
    void on_pbOFrame_clicked();
    void on_pbSendFile_clicked();
    void on_pbSaveToUFile_clicked();
    void on_pbRunFile_clicked();
    // The console's verbose switch.
    void SetProtocolVerbose(bool on) override;

    // --- laser actions: each reaches its button's operation while the button is offered ---
    void on_actionStartLaser_triggered();
    void on_actionSend_to_Laser_triggered();
    void on_actionFrame_Laser_triggered();
    void on_actionRubber_Band_Frame_Laser_triggered();
    void on_actionGo_to_User_Origin_triggered();
    void on_actionPause_Laser_triggered();
    void on_actionStop_Laser_triggered();
    void on_actionHome_Laser_triggered();

    // --- F1 to F4: context help, galvo start, device settings, galvo help ---
    void f1_action_triggered();
    void f2_action_triggered();
    void f3_action_triggered();
    void f4_action_triggered();

private:
    void SetupFunctionKeys();
    bool ConfirmChecklist();
    bool PortStillToChoose(const DeviceProfile *device) const;
    bool IgnoresButtonsWhileAsleep() const;
    Protocol *ReadyForPauseOrStop(const char *logText) const;
    // Tells the user why the controller's state allows no job now; false when it does.
    bool MachineRefusesJob(Protocol &protocol);
    // The controller reports a job running that is none of this program's streams.
    bool LaserRunsAJob(Protocol &protocol) const;
    // Says the laser runs a job and offers to stop it (Stop as the button does).
    void OfferToStopRunningJob();
    // The frame buttons' word in the status line: framing, then finished; or why not.
    void SayFrameOutcome();
    void SetStartFromMode(int mode);
    bool LaserButtonOffered(const QPushButton *button, bool needEnabled);

    std::unique_ptr<::JobGate> gate;
    XForm outputTransform;
    bool rotaryRefreshed = false; // the first Start or Send of the run refreshes the rotary state
    bool monitorAsleep = false;
    MonitorPower *monitor = nullptr;
};
