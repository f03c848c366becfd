// The window's galvo tools: live framing of the job, the rotary runner that replaces the job
// start while the rotary is on, the rotary setup, repeat marking, and the continuous frame.
#include "ui/mainwindow/MainWindow.h"

#include "CoreGui/laser/Protocol.h"
#include "core/platform/AskYesNo.h"
#include "core/shapes/Shape.h"
#include "core/state/AppState.h"
#include "jobs/CutPlan.h"
#include "ui/machine/FrameAdvanced.h"
#include "ui/machine/FrameContinuous.h"
#include "ui/machine/RepeatMarking_Galvo.h"
#include "ui/machine/RotaryRunner_Galvo.h"
#include "ui/machine/RotarySetupDialog_Galvo.h"
#include "ui/mainwindow/JobGate.h"
#include "ui/mainwindow/MainForm.h"

#include <QCheckBox>
#include <QSet>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

// Sets the window's modal-run flag for as long as it lives.
class ModalRun
{
public:
    // The earlier value is kept and put back, not simply cleared. Live framing opened from repeat
    // marking nests two of these, and when the inner one ends the flag must stay true for the
    // outer dialog.
    explicit ModalRun(MainWindow &w) : window(w), was(w.ModalRunActive()) { w.SetModalRunActive(true); }
    ~ModalRun() { window.SetModalRunActive(was); }

private:
    MainWindow &window;
    bool was;
};

} // namespace

void MainWindow::SetupGalvoJobHooks(::JobGate &gate)
{
    // The dialog runs inside the call, so the gate goes on only after it has been closed.
    gate.continuousFrame = [this](const JobOptions &options, float speed, float power, bool fire,
                                  const QVector<Point2> &path) {
        FrameContinuous dialog(this);
        dialog.protocol = CurrentProtocol();
        dialog.options = options;
        dialog.speed = speed;
        dialog.power = power;
        dialog.fire = fire;
        dialog.path = path;
        dialog.exec();
    };
    gate.galvoRotary = [this](CutPlan &plan, const QVector<Shape *> &shapes,
                              const std::function<bool(CutPlan &)> &rebuild) {
        ModalRun modal(*this);
        RotaryRunner_Galvo runner(this);
        runner.protocol = CurrentProtocol();
        runner.deviceProfile = CurrentDevice();
        // The runner works on the caller's plan through a pointer. This holds because exec does
        // not return before the runner is done with it.
        runner.plan = &plan;
        runner.shapeList = shapes;
        runner.rebuildPlan = rebuild;
        runner.afterRun = [this] { return Jobs().AdvanceAfterRotaryRun(); };
        runner.exec();
    };
}

bool MainWindow::RunGalvoFrameDialog(bool allowMove, bool allowScaleRotate, bool transformShapes,
                                     bool runJob)
{
    Protocol *protocol = CurrentProtocol();
    if (!protocol)
        return false;
    FillJobGate();
    ::JobGate &gate = Jobs();
    // Turned on before the shapes are collected, so that the frame shows variable text as it is
    // output. Both ways out below turn it off again.
    gate.SetVariableTextOutput(true);
    // The copies outlive the dialog, which points at them until it is gone.
    std::vector<std::unique_ptr<Shape>> copies;
    QVector<Shape *> shapes;
    QSet<Shape *> arrays;
    gate.GalvoFrameShapes(shapes, arrays, copies);
    if (shapes.isEmpty()) {
        gate.SetVariableTextOutput(false);
        gate.ExplainNothingToOutput();
        // If the gate turned off its cut-selected option, the check box is brought into line with
        // it.
        if (gate.turnedOffCutSelected && form->cbCutSelected)
            form->cbCutSelected->setChecked(false);
        return false;
    }
    bool startRequested = false;
    bool startHere = false;
    {
        FrameAdvanced dialog(this);
        dialog.SetProtocol(protocol);
        dialog.buildJob = [this]() -> CutPlan * {
            // The caller takes over the returned plan. When the gate fails, the result is null and
            // the unique pointer frees the unused plan.
            auto plan = std::make_unique<CutPlan>();
            const bool built = JobGate(::JobGate::PlanOnly, plan.get());
            Jobs().SetVariableTextOutput(true); // the gate clears it; the frame still shows output
            return built ? plan.release() : nullptr;
        };
        dialog.runJob = [this](CutPlan *plan) {
            // The gate is filled again before each job, since the window's settings may have
            // changed since the dialog was opened.
            FillJobGate();
            Jobs().GenerateFrameJob(*plan);
        };
        dialog.SetJob(shapes, arrays);
        dialog.SetOptions(allowMove, allowScaleRotate, allowScaleRotate, transformShapes, runJob);
        dialog.StartFraming();
        {
            ModalRun modal(*this);
            dialog.exec();
        }
        // Both answers are members of the dialog, so they are copied out before the scope ends and
        // destroys it.
        startRequested = dialog.startRequested;
        startHere = dialog.startOnMainWindow;
    }
    copies.clear();
    gate.SetVariableTextOutput(false);
    // Start's own checks run once the dialog is gone.
    if (startHere)
        QTimer::singleShot(1, this, &MainWindow::on_pbStart_clicked);
    return startRequested;
}

void MainWindow::RunGalvoRotarySetup(Protocol *protocol)
{
    {
        // The inner scope destroys the dialog before the window's rotary state and mode indicators
        // are refreshed.
        RotarySetupDialog_Galvo dialog(this);
        dialog.protocol = protocol;
        dialog.deviceProfile = CurrentDevice();
        dialog.exec();
    }
    RefreshRotaryState(true);
    UpdateModeIndicators();
}

void MainWindow::on_actionRepeat_Marking_triggered()
{
    Protocol *protocol = CurrentProtocol();
    if (!protocol || !protocol->IsGalvo()) {
        SetStatusText(tr("Repeat marking is offered for galvo devices only."), true);
        return;
    }
    bool rotary = false;
    // Both conditions are needed: the call has to succeed and the value it filled in has to be
    // true. If the state cannot be read, repeat marking is still offered.
    if (protocol->GetRotaryEnabled(rotary) && rotary) {
        AskYesNo(tr("Rotary mode enabled"),
                 tr("You currently have rotary mode enabled.\nPlease disable rotary mode to use "
                    "Repeat Marking."),
                 false, true);
        return;
    }
    ModalRun modal(*this);
    RepeatMarking_Galvo dialog(this);
    dialog.protocol = protocol;
    dialog.deviceProfile = CurrentDevice();
    dialog.startJob = [this] { JobGate(::JobGate::StartJob); };
    // Framing from here allows moving, scaling and rotating and transforms the shapes, but is
    // opened with its run-job option off, as jobs start through startJob.
    dialog.openLiveFraming = [this] { return RunGalvoFrameDialog(true, true, true, false); };
    dialog.exec();
}
