// Print-and-cut targets and the one modeless tool dialog of the window.
#include "ui/mainwindow/MainWindow.h"

#include "ui/design/GridArrayDialog.h"
#include "ui/design/PnCDialog.h"
#include "ui/machine/Core_MachineControl.h"
#include "core/shapes/ShapeList.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/LaserEvent.h"
#include "core/platform/AskYesNo.h"
#include "core/shapes/Shape.h"
#include "core/state/AppState.h"
#include "geometry/vector/PrintCutRegistration.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/SelectionLinks.h"

#include <QAction>
#include <QDebug>
#include <QDialog>
#include <QDockWidget>

namespace {

} // namespace

PrintCutRegistration &MainWindow::PrintCut()
{
    if (!printCutShown) {
        form->ewEdit->SetPrintCutRegistration(&printCut);
        printCutShown = true;
    }
    return printCut;
}

namespace {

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

Shape *MainWindow::TargetShape(QAction *action, bool valid)
{
    // The check mark mirrors the target's state, whatever a click on the action did to it.
    action->setChecked(valid);
    const QVector<Shape *> &selection = core.Selection().Shapes();
    if (selection.size() > 1)
        AskYesNo(tr("Print and Cut"),
                 tr("Must only have one shape selected. Please group multiple shapes to use as a target"),
                 false, true);
    return selection.size() == 1 ? selection.first() : nullptr;
}

void MainWindow::on_actionSet_First_Target_Position_triggered()
{
    PrintCutRegistration &reg = PrintCut();
    Shape *target = TargetShape(form->actionSet_First_Target_Position, reg.firstValid);
    if (!target)
        return;
    reg.SetFirstTarget(target, LaserPosition(queryLaserPosition), App().CurrentDeviceProfile);
    form->actionSet_First_Target_Position->setChecked(reg.firstValid);
    if (!reg.firstValid)
        AskYesNo(tr("Communication failed"), tr("Unable to query the current position of the laser"),
                 false, true);
    UpdatePrintAndCutState();
}

void MainWindow::on_actionSet_Second_Target_Position_triggered()
{
    PrintCutRegistration &reg = PrintCut();
    Shape *target = TargetShape(form->actionSet_Second_Target_Position, reg.secondValid);
    if (!target)
        return;
    reg.SetSecondTarget(target, LaserPosition(queryLaserPosition), App().CurrentDeviceProfile);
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
    form->actionSet_Second_Target_Position->setChecked(reg.secondValid);
    UpdatePrintAndCutState();
}

void MainWindow::on_actionReset_Print_Cut_triggered()
{
    ResetPrintAndCut();
    SetStatusText(tr("The print and cut targets are cleared."), false);
}

void MainWindow::ResetPrintAndCut()
{
    PrintCut().Clear();
    form->actionSet_First_Target_Position->setChecked(false);
    form->actionSet_Second_Target_Position->setChecked(false);
    UpdatePrintAndCutState();
    SendLaserEvent(LE_Redraw);
}

// --- the tool dialogs that work beside the canvas ---

void MainWindow::OpenToolDialog(QDialog *dialog, int mode, bool moveDock, const QList<QWidget *> &keep,
                                const std::function<void(int)> &closed)
{
    if (!dialog)
        return;
    StopAutoSaveTimer();
    savedToolMode = toolMode;
    SetToolMode(mode);
    if (mode == 1)
        Canvas().CancelTool(); // no drag of the selection tool carries on
    if (moveDock) {
        if (auto *dock = findChild<QDockWidget *>(QStringLiteral("MoveLaserWidget"))) {
            dock->show();
            dock->raise();
        }
    }
    // While it is open the canvas keeps only its zoom keys in the pan tool.
    Canvas().SetViewOnlyLock(true);
    ShowModelessDialog(dialog, keep, [this, closed](int result) {
        SetToolMode(savedToolMode);
        Canvas().SetViewOnlyLock(false);
        StartAutoSaveTimer();
        if (closed)
            closed(result);
    });
}

void MainWindow::EditSelectedArray()
{
    bool inArray = false, mixed = false, arrayOnly = false;
    ArrayShape *array = nullptr;
    ClassifyArraySelection(core.Selection().Shapes(), inArray, mixed, arrayOnly, array);
    if (!inArray || !array)
        return;
    if (makeGridArrayDialog) {
        OpenToolDialog(makeGridArrayDialog(this, array), 10, false, ToolDialogKeeps(false));
        return;
    }
    QPointer<GridArrayDialog> dialog = new GridArrayDialog(this, true, array, core.Selection().Shapes());
    OpenToolDialog(dialog, 10, false, ToolDialogKeeps(false),
                   [this, dialog](int result) { actionGrid_Array_closed(dialog, result); });
}

QList<QWidget *> MainWindow::ToolDialogKeeps(bool moveDock) const
{
    QList<QWidget *> keep{form->centralWidget};
    if (moveDock)
        if (auto *dock = findChild<QDockWidget *>(QStringLiteral("MoveLaserWidget")))
            keep << dock;
    return keep;
}

void MainWindow::on_actionPnCWizard_triggered()
{
    QDialog *dialog = makePnCDialog ? makePnCDialog(this) : MakePnCDialog();
    OpenToolDialog(dialog, 1, true, ToolDialogKeeps(true), [this](int) {
        UpdatePrintAndCutState();
        UpdateModeIndicators();
    });
}

void MainWindow::on_actionPrint_and_Cut_triggered()
{
    on_actionPnCWizard_triggered();
    UpdateModeIndicators();
}

QDialog *MainWindow::MakePnCDialog()
{
    PnCOperations ops;
    ops.registration = [this]() -> PrintCutRegistration & { return PrintCut(); };
    ops.setFirst = [this] { on_actionSet_First_Target_Position_triggered(); };
    ops.setSecond = [this] { on_actionSet_Second_Target_Position_triggered(); };
    ops.alignScaled = [this] { on_actionAlign_Output_to_Targets_triggered(); };
    ops.alignUnscaled = [this] { on_actionAlign_Output_to_Targets_no_scaling_triggered(); };
    ops.reset = [this] { ResetPrintAndCut(); };
    ops.selectionBounds = [this](Rect2 &bounds) {
        const QVector<Shape *> &selection = core.Selection().Shapes();
        return !selection.isEmpty() && ShapesBounds(selection, bounds);
    };
    ops.moveLaserTo = [this](Point2 &target) {
        if (Core_MachineControl *control = MachineControl())
            control->MoveLaserTo(target);
    };
    return new PnCDialog(this, ops);
}

void MainWindow::on_actionCenter_Finder_triggered()
{
    QDialog *dialog = makeCenterFinderDialog ? makeCenterFinderDialog(this) : MakeCenterFinderDialog();
    OpenToolDialog(dialog, 1, true, ToolDialogKeeps(true));
}

// The two alignments are exclusive; they take effect only with both targets set.
void MainWindow::AlignOutputToTargets(QAction *chosen, QAction *other)
{
    const PrintCutRegistration &reg = PrintCut();
    if (reg.firstValid && reg.secondValid) {
        chosen->setChecked(true);
        other->setChecked(false);
    } else {
        SetStatusText(tr("Set the first and second target positions first."), true);
    }
    UpdatePrintAndCutState();
    UpdateModeIndicators();
}

void MainWindow::on_actionAlign_Output_to_Targets_triggered()
{
    AlignOutputToTargets(form->actionAlign_Output_to_Targets, form->actionAlign_Output_to_Targets_no_scaling);
}

void MainWindow::on_actionAlign_Output_to_Targets_no_scaling_triggered()
{
    AlignOutputToTargets(form->actionAlign_Output_to_Targets_no_scaling, form->actionAlign_Output_to_Targets);
}
