// The modal shape tool dialogs (optimise, close with tolerance, boolean assistant) and the
// boolean commands.
#include "ui/mainwindow/MainWindow.h"

#include "core/undo/UndoStack.h"
#include "geometry/vector/BooleanBuilder.h"
#include "ui/design/BooleanHelper.h"
#include "ui/design/CloseShapesWidget.h"
#include "ui/design/OptimizeShapesDialog.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/ProgressDialogSink.h"

#include <QAction>

// The runShapeDialog callback, when set, replaces the blocking exec(), and its return value is
// passed on as the dialog's result.
int MainWindow::RunShapeDialog(QDialog &dialog)
{
    return runShapeDialog ? runShapeDialog(dialog) : dialog.exec();
}

void MainWindow::on_actionOptimize_selected_shapes_triggered()
{
    // The node highlight shows the points while the dialog is open.
    const int previous = toolMode;
    SetToolMode(12);
    {
        // This inner block destroys the dialog before the previous tool mode returns, so the
        // dialog never outlives the highlight mode it runs in.
        OptimizeShapesDialog dialog(this, core.Selection().Shapes());
        RunShapeDialog(dialog);
    }
    SetToolMode(previous);
}

void MainWindow::on_actionClose_selected_shapes_with_tolerance_triggered()
{
    CloseShapesWidget dialog(this, core.Selection().Shapes());
    RunShapeDialog(dialog);
}

void MainWindow::on_actionBoolean_Tools_triggered()
{
    const QVector<Shape *> selection = core.Selection().Shapes();
    // Combining needs two shapes, so a smaller selection opens nothing.
    if (!form->actionBoolean_Tools->isEnabled() || selection.size() < 2)
        return;
    // The dialog gets a copy of the selection, but its callback goes through BooleanShapes, which
    // reads the selection afresh on each call. A combination that changes the selection is
    // therefore seen by the next one.
    BooleanHelper dialog(this, selection, [this](int code) { return BooleanShapes(code); });
    RunShapeDialog(dialog);
}

// Answers true only when the builder combined the shapes. A failure with an error text shows it on
// the status line; one without a text is reported only by the false result.
bool MainWindow::BooleanShapes(int code)
{
    BooleanBuilder builder;
    ProgressDialogSink progress(this, QString());
    builder.progress = &progress;
    if (builder.CombineSelection(ProgramUndoStack(), core.Selection().Shapes(), code))
        return true;
    if (!builder.error.isEmpty())
        PostMessage(builder.error, StatusLine);
    return false;
}

void MainWindow::on_actionSubtract_triggered()
{
    BooleanShapes(Boolean_Difference);
}

void MainWindow::on_actionIntersection_triggered()
{
    BooleanShapes(Boolean_Intersection);
}

void MainWindow::on_actionUnion_triggered()
{
    BooleanShapes(Boolean_Union);
}
