// Print-and-cut targets, their alignment of the output, the wizard and the centre finder.
#include "ui/mainwindow/PrintCutController.h"

#include "ui/design/PnCDialog.h"
#include "core/shapes/ShapeList.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/LaserEvent.h"
#include "core/document/MainWindowCore.h"
#include "core/platform/AskYesNo.h"
#include "core/shapes/Shape.h"
#include "core/state/AppState.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>
#include <QDebug>
#include <QDialog>

void PrintCutController::Connect()
{
    Ui_MainWindow &f = ctx.Form();
    connect(f.actionSet_First_Target_Position, &QAction::triggered, this,
            &PrintCutController::on_actionSet_First_Target_Position_triggered);
    connect(f.actionSet_Second_Target_Position, &QAction::triggered, this,
            &PrintCutController::on_actionSet_Second_Target_Position_triggered);
    connect(f.actionReset_Print_Cut, &QAction::triggered, this,
            &PrintCutController::on_actionReset_Print_Cut_triggered);
    connect(f.actionPnCWizard, &QAction::triggered, this, &PrintCutController::on_actionPnCWizard_triggered);
    connect(f.actionPrint_and_Cut, &QAction::triggered, this,
            &PrintCutController::on_actionPrint_and_Cut_triggered);
    connect(f.actionCenter_Finder, &QAction::triggered, this,
            &PrintCutController::on_actionCenter_Finder_triggered);
    connect(f.actionAlign_Output_to_Targets, &QAction::triggered, this,
            &PrintCutController::on_actionAlign_Output_to_Targets_triggered);
    connect(f.actionAlign_Output_to_Targets_no_scaling, &QAction::triggered, this,
            &PrintCutController::on_actionAlign_Output_to_Targets_no_scaling_triggered);
}

PrintCutRegistration &PrintCutController::PrintCut()
{
    // The canvas is handed the address of the printCut member, once, on the first call. Code that
    // only wants to read the targets takes PrintCutTargets, which leaves the canvas as it is.
    if (!printCutShown) {
        ctx.Form().ewEdit->SetPrintCutRegistration(&printCut);
        printCutShown = true;
    }
    return printCut;
}

namespace {

// Gives SetFirstTarget and SetSecondTarget one callable, whichever source is in use. The fallback
// looks up the current protocol when it is called, not when it is made, and reports failure when
// there is none.
PrintCutRegistration::PositionQuery LaserPosition(const std::function<bool(Point2 &)> &hook)
{
    if (hook)
        return hook;
    return [](Point2 &p) {
        Protocol *protocol = App().CurrentProtocol;
        return protocol && protocol->GetPositionXY(p.x, p.y);
    };
}

} // namespace

// valid is the target's state before the attempt, so a caller that goes on to register a shape has
// to set the check mark again afterwards.
Shape *PrintCutController::TargetShape(QAction *action, bool valid)
{
    // The check mark mirrors the target's state, whatever a click on the action did to it.
    action->setChecked(valid);
    const QVector<Shape *> &selection = docCtx.Core().Selection().Shapes();
    // Several shapes bring up the message and give null; an empty selection gives null silently.
    if (selection.size() > 1)
        AskYesNo(tr("Print and Cut"),
                 tr("Must only have one shape selected. Please group multiple shapes to use as a target"),
                 false, true);
    return selection.size() == 1 ? selection.first() : nullptr;
}

void PrintCutController::on_actionSet_First_Target_Position_triggered()
{
    PrintCutRegistration &reg = PrintCut();
    Shape *target = TargetShape(ctx.Form().actionSet_First_Target_Position, reg.firstValid);
    if (!target)
        return;
    // The outcome is read back from firstValid, which decides the check mark and the message
    // below.
    reg.SetFirstTarget(target, LaserPosition(queryLaserPosition), App().CurrentDeviceProfile);
    ctx.Form().actionSet_First_Target_Position->setChecked(reg.firstValid);
    if (!reg.firstValid)
        AskYesNo(tr("Communication failed"), tr("Unable to query the current position of the laser"),
                 false, true);
    jobCtx.UpdatePrintAndCutState();
}

void PrintCutController::on_actionSet_Second_Target_Position_triggered()
{
    PrintCutRegistration &reg = PrintCut();
    Shape *target = TargetShape(ctx.Form().actionSet_Second_Target_Position, reg.secondValid);
    if (!target)
        return;
    reg.SetSecondTarget(target, LaserPosition(queryLaserPosition), App().CurrentDeviceProfile);
    // The cause is worked out afterwards, from the most specific to the least: the same shape
    // again, then the laser still at the first position, then targets too close together. The
    // positions are compared exactly, so a laser moved by even 0.01 since the first target gets
    // the last message instead of the second.
    if (!reg.secondValid) {
        QString text;
        if (target == reg.firstTarget)
            text = tr("You need to select a different target for the second position");
        else if (reg.secondActual.x == reg.firstActual.x && reg.secondActual.y == reg.firstActual.y)
            text = tr("You must move the laser to the location of the second target");
        else
            text = tr("Insufficient seperation between targets");
        AskYesNo(tr("Target Set Failed"), text, false, true);
    }
    // TargetShape set the mark from the state before the attempt; this brings it in line with the
    // result.
    ctx.Form().actionSet_Second_Target_Position->setChecked(reg.secondValid);
    jobCtx.UpdatePrintAndCutState();
}

void PrintCutController::on_actionReset_Print_Cut_triggered()
{
    // The status text belongs to the menu action alone. Other callers, such as the wizard's reset,
    // use ResetPrintAndCut and get no text.
    ResetPrintAndCut();
    statusCtx.SetStatusText(tr("The print and cut targets are cleared."), false);
}

void PrintCutController::ResetPrintAndCut()
{
    // Clearing the registration does not touch the two check marks here, so they are taken off by
    // hand.
    PrintCut().Clear();
    ctx.Form().actionSet_First_Target_Position->setChecked(false);
    ctx.Form().actionSet_Second_Target_Position->setChecked(false);
    jobCtx.UpdatePrintAndCutState();
    // The canvas draws from the registration it was given, so it needs a redraw for the cleared
    // targets to disappear.
    SendLaserEvent(LE_Redraw);
}

void PrintCutController::on_actionPnCWizard_triggered()
{
    QDialog *dialog = makePnCDialog ? makePnCDialog(Parent()) : MakePnCDialog();
    // The int is ignored: the wizard can change targets and alignment through its operations
    // whatever it reports, so both displays are brought up to date in each case.
    dialogCtx.OpenLaserToolDialog(dialog, [this](int) {
        jobCtx.UpdatePrintAndCutState();
        modeCtx.UpdateModeIndicators();
    });
}

void PrintCutController::on_actionPrint_and_Cut_triggered()
{
    // The handler refreshes the mode indicators only in the dialog's callback; the second call
    // here does so as soon as it returns.
    on_actionPnCWizard_triggered();
    modeCtx.UpdateModeIndicators();
}

QDialog *PrintCutController::MakePnCDialog()
{
    PnCOperations ops;
    // The wizard works on the window's own registration and runs the same handlers as the menu
    // actions, so check marks and print-and-cut state stay in step whichever way a target is set.
    // The lambdas capture this, so the dialog must not call them once the controller is gone.
    ops.registration = [this]() -> PrintCutRegistration & { return PrintCut(); };
    ops.setFirst = [this] { on_actionSet_First_Target_Position_triggered(); };
    ops.setSecond = [this] { on_actionSet_Second_Target_Position_triggered(); };
    ops.alignScaled = [this] { on_actionAlign_Output_to_Targets_triggered(); };
    ops.alignUnscaled = [this] { on_actionAlign_Output_to_Targets_no_scaling_triggered(); };
    ops.reset = [this] { ResetPrintAndCut(); };
    // An empty selection returns false before ShapesBounds is asked, and bounds keeps its old
    // value.
    ops.selectionBounds = [this](Rect2 &bounds) {
        const QVector<Shape *> &selection = docCtx.Core().Selection().Shapes();
        return !selection.isEmpty() && ShapesBounds(selection, bounds);
    };
    ops.moveLaserTo = [this](Point2 &target) { machineCtx.MoveLaserWithControl(target); };
    return new PnCDialog(Parent(), ops);
}

void PrintCutController::on_actionCenter_Finder_triggered()
{
    QDialog *dialog = makeCenterFinderDialog ? makeCenterFinderDialog(Parent()) : machineSetupCtx.MakeCenterFinderDialog();
    // No callback is passed: unlike the wizard, the centre finder is followed by no refresh of the
    // print-and-cut state.
    dialogCtx.OpenLaserToolDialog(dialog, nullptr);
}

// The two alignments are exclusive; they take effect only with both targets set.
void PrintCutController::AlignOutputToTargets(QAction *chosen, QAction *other)
{
    const PrintCutRegistration &reg = PrintCut();
    // Both targets are needed, since one point alone cannot fix a rotation or a scale.
    if (reg.firstValid && reg.secondValid) {
        // chosen is checked outright instead of toggled, so picking the alignment already in force
        // keeps it on. Taking the mark off other is what keeps the two exclusive.
        chosen->setChecked(true);
        other->setChecked(false);
    } else {
        statusCtx.SetStatusText(tr("Set the first and second target positions first."), true);
    }
    // Both refreshes also run after a refusal, because the click itself may have changed the
    // action's check mark.
    jobCtx.UpdatePrintAndCutState();
    modeCtx.UpdateModeIndicators();
}

void PrintCutController::on_actionAlign_Output_to_Targets_triggered()
{
    AlignOutputToTargets(ctx.Form().actionAlign_Output_to_Targets, ctx.Form().actionAlign_Output_to_Targets_no_scaling);
}

void PrintCutController::on_actionAlign_Output_to_Targets_no_scaling_triggered()
{
    AlignOutputToTargets(ctx.Form().actionAlign_Output_to_Targets_no_scaling, ctx.Form().actionAlign_Output_to_Targets);
}
