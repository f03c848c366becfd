// The window's galvo tools: live framing of the job, the rotary runner that replaces the job
// start while the rotary is on, the rotary setup, repeat marking, and the continuous frame.
#include "ui/mainwindow/GalvoJobController.h"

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

#include <QAction>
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
    // The earlier value is kept because runs nest. Repeat marking sets the flag and can open live
    // framing: the inner object finds it already true and puts back true, and only the outer one
    // clears it.
    explicit ModalRun(WindowDevice &w) : window(w), was(w.ModalRunActive()) { w.SetModalRunActive(true); }
    ~ModalRun() { window.SetModalRunActive(was); }

private:
    WindowDevice &window;
    bool was;
};

} // namespace

void GalvoJobController::Connect()
{
    connect(ctx.Form().actionRepeat_Marking, &QAction::triggered, this,
            &GalvoJobController::on_actionRepeat_Marking_triggered);
    // The hooks capture this controller, so the gate must not call them after the controller is
    // gone.
    SetupGalvoJobHooks(laserDockCtx.Jobs());
}

void GalvoJobController::SetupGalvoJobHooks(::JobGate &gate)
{
    gate.continuousFrame = [this](const JobOptions &options, float speed, float power, bool fire,
                                  const QVector<Point2> &path) {
        FrameContinuous dialog(Parent());
        dialog.protocol = deviceCtx.CurrentProtocol();
        dialog.options = options;
        dialog.speed = speed;
        dialog.power = power;
        dialog.fire = fire;
        dialog.path = path;
        dialog.exec();
    };
    gate.galvoRotary = [this](CutPlan &plan, const QVector<Shape *> &shapes,
                              const std::function<bool(CutPlan &)> &rebuild) {
        ModalRun modal(deviceCtx);
        RotaryRunner_Galvo runner(Parent());
        runner.protocol = deviceCtx.CurrentProtocol();
        runner.deviceProfile = deviceCtx.CurrentDevice();
        // The runner works on the caller's plan through a pointer; exec blocks until the run is
        // over, so the plan outlives that use.
        runner.plan = &plan;
        runner.shapeList = shapes;
        runner.rebuildPlan = rebuild;
        // Both advance: the next record and the layers' next fill angles.
        runner.afterRun = [this] {
            // Both results are stored before they are combined. Written as one || expression, a
            // true first call would skip the second, and the fill angles would not advance.
            const bool variableText = servicesCtx.AutoAdvanceVariableText();
            const bool rotates = laserDockCtx.Jobs().AdvanceAfterRotaryRun();
            return variableText || rotates;
        };
        runner.exec();
    };
}

bool GalvoJobController::RunGalvoFrameDialog(bool allowMove, bool allowScaleRotate, bool transformShapes,
                                     bool runJob)
{
    Protocol *protocol = deviceCtx.CurrentProtocol();
    if (!protocol)
        return false;
    // Without the board the red light traces nothing.
    if (protocol->ControllerUnreachable()) {
        statusCtx.SetStatusText(protocol->NotConnectedText(), true);
        return false;
    }
    jobCtx.FillJobGate();
    ::JobGate &gate = laserDockCtx.Jobs();
    // Stays on while the dialog is open; both ways out below turn it off again.
    gate.SetVariableTextOutput(true);
    // The copies outlive the dialog, which points at them until it is gone.
    std::vector<std::unique_ptr<Shape>> copies;
    QVector<Shape *> shapes;
    QSet<Shape *> arrays;
    gate.GalvoFrameShapes(shapes, arrays, copies);
    if (shapes.isEmpty()) {
        gate.SetVariableTextOutput(false);
        gate.ExplainNothingToOutput();
        // The gate can drop the cut-selected option by itself, so the box is cleared to show the
        // same state.
        if (gate.turnedOffCutSelected && ctx.Form().cbCutSelected)
            ctx.Form().cbCutSelected->setChecked(false);
        return false;
    }
    bool startRequested = false;
    bool startHere = false;
    {
        FrameAdvanced dialog(Parent());
        dialog.SetProtocol(protocol);
        // The caller owns the plan it gets. When the gate refuses, the unique_ptr deletes the plan
        // and the dialog receives null.
        dialog.buildJob = [this]() -> CutPlan * {
            auto plan = std::make_unique<CutPlan>();
            const bool built = jobCtx.JobGate(::JobGate::PlanOnly, plan.get());
            laserDockCtx.Jobs().SetVariableTextOutput(true); // the gate clears it; the frame still shows output
            return built ? plan.release() : nullptr;
        };
        dialog.runJob = [this](CutPlan *plan) {
            jobCtx.FillJobGate();
            laserDockCtx.Jobs().GenerateFrameJob(*plan);
        };
        dialog.SetJob(shapes, arrays);
        dialog.SetOptions(allowMove, allowScaleRotate, allowScaleRotate, transformShapes, runJob);
        // Has to come before exec, which does not return until the dialog closes.
        dialog.StartFraming();
        {
            ModalRun modal(deviceCtx);
            dialog.exec();
        }
        // Copied out here because the dialog is destroyed at the end of this block.
        startRequested = dialog.startRequested;
        startHere = dialog.startOnMainWindow;
    }
    // From here on shapes may hold pointers to deleted copies, so it must not be read again.
    copies.clear();
    gate.SetVariableTextOutput(false);
    // Start's own checks run once the dialog is gone.
    if (startHere)
        QTimer::singleShot(1, this, [this] { laserDockCtx.ClickStart(); });
    return startRequested;
}

void GalvoJobController::RunGalvoRotarySetup(Protocol *protocol)
{
    {
        RotarySetupDialog_Galvo dialog(Parent());
        dialog.protocol = protocol;
        dialog.deviceProfile = deviceCtx.CurrentDevice();
        dialog.exec();
    }
    // The result of exec is not looked at, so the refresh also follows a cancelled dialog. The
    // inner block has destroyed the dialog by then.
    jobCtx.RefreshRotaryState(true);
    modeCtx.UpdateModeIndicators();
}

void GalvoJobController::on_actionRepeat_Marking_triggered()
{
    Protocol *protocol = deviceCtx.CurrentProtocol();
    if (!protocol || !protocol->IsGalvo()) {
        statusCtx.SetStatusText(tr("Repeat marking is offered for galvo devices only."), true);
        return;
    }
    bool rotary = false;
    // Repeat marking is refused only when the query succeeds and reports the rotary as on; a
    // failed query lets it go ahead.
    if (protocol->GetRotaryEnabled(rotary) && rotary) {
        AskYesNo(tr("Rotary mode enabled"),
                 tr("You currently have rotary mode enabled.\nPlease disable rotary mode to use "
                    "Repeat Marking."),
                 false, true);
        return;
    }
    // Declared before the dialog and therefore destroyed after it, so the flag holds until the
    // dialog is completely gone.
    ModalRun modal(deviceCtx);
    RepeatMarking_Galvo dialog(Parent());
    dialog.protocol = protocol;
    dialog.deviceProfile = deviceCtx.CurrentDevice();
    dialog.startJob = [this] { jobCtx.JobGate(::JobGate::StartJob); };
    // The last argument turns runJob off: Start in the framing dialog then comes back as true for
    // the repeat dialog to act on.
    dialog.openLiveFraming = [this] { return RunGalvoFrameDialog(true, true, true, false); };
    dialog.exec();
}
