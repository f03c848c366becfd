// Tool modes chosen by their menu actions, printing, and selecting the open shapes.
#include "ui/mainwindow/MainWindow.h"

#include "core/document/CurrentProject.h"
#include "core/document/CutSetting.h"
#include "core/document/Project.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapeTreeIterator.h"
#include "core/undo/UndoGroupShapes.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "ui/canvas/EditWindow.h"

void MainWindow::on_actionTwo_Point_Rotate_Scale_triggered() { SetToolMode(14); }
void MainWindow::on_actionWarp_Selection_triggered() { SetToolMode(15); }
void MainWindow::on_actionDeform_Selection_triggered() { SetToolMode(16); }
void MainWindow::on_actionShape_Maker_triggered() { SetToolMode(17); }
void MainWindow::on_actionPathTree_Debug_triggered() { SetToolMode(21); }

void MainWindow::on_actionPrint_triggered() { Canvas().PrintDesign(false); }
void MainWindow::on_actionPrint_Color_triggered() { Canvas().PrintDesign(true); }

void MainWindow::on_actionSelect_open_vectors_triggered() { SelectOpenShapes(false); }
void MainWindow::on_actionSelect_open_shapes_set_to_scan_triggered() { SelectOpenShapes(true); }

// Collects the shapes whose outline is not closed, at any depth the iterator reaches, and selects
// them. Shapes inside a group are also listed apart, because they have to leave it first.
void MainWindow::SelectOpenShapes(bool setToScanOnly)
{
    Project *project = CurrentProject();
    if (!project)
        return;
    QVector<Shape *> open, grouped;
    ShapeTreeIterator it(project->shapes);
    for (Shape *s = it.Current(); s; s = it.Next(true) ? it.Current() : nullptr) {
        // Layers that cut, even if they scan as well, and image layers are passed over. A shape
        // without a cut setting is not filtered out here.
        if (setToScanOnly && s->cutSetting
            && (s->cutSetting->HasCut() || s->cutSetting->IsImage()))
            continue;
        // A shape with no outline path cannot count as open.
        if (!s->OutlinePath() || s->IsClosed())
            continue;
        open.push_back(s);
        if (s->parent)
            grouped.push_back(s);
    }
    if (open.isEmpty()) {
        SetStatusText(tr("No open shapes were found."), false);
        return;
    }
    UndoStack &stack = ProgramUndoStack();
    // Both commands undo as one step. Ungrouping is pushed before the selection, so the shapes are
    // already out of their groups when they become selected.
    const UndoGroupScope group(stack, tr("Select open shapes"));
    if (!grouped.isEmpty())
        stack.Push(new UndoUngroupSingleShapes(grouped));
    stack.Push(new UndoChangeSelection(open));
}
