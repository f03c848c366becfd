// Commands that replace the selection, each as an undo step, and framing the selection.
#include "ui/mainwindow/MainWindow.h"
#include "ui/widgets/QNumEntry.h"

#include "core/base/WorkArea.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapeList.h"
#include "core/shapes/ShapeTreeIterator.h"
#include "core/undo/UndoGroupShapes.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/MainForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>

#include <cmath>

namespace {

// Copies the top-level list in document order. Only next links are followed, so shapes inside a
// group are not listed, and the callers can push undo steps without walking a list that may
// change.
QVector<Shape *> TopLevelShapes(const Project &project)
{
    QVector<Shape *> all;
    for (MinNode *n = project.shapes.head; n; n = n->next)
        all.push_back(static_cast<Shape *>(n));
    return all;
}

} // namespace

bool MainWindow::ProjectOutputBounds(Rect2 &bounds)
{
    FillJobGate();
    return Jobs().CollectOutputShapes(bounds, true, false);
}

void MainWindow::on_actionSelect_All_triggered()
{
    // In a numeric field the command selects the field's text.
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(QApplication::focusWidget())) {
        // QAbstractSpinBox also covers date and time editors, so the numeric kinds are tested by
        // name; with focus elsewhere the command goes on to the shapes.
        if (qobject_cast<QNumEntry *>(spin) || qobject_cast<QDoubleSpinBox *>(spin)
            || qobject_cast<QSpinBox *>(spin)) {
            spin->selectAll();
            return;
        }
    }
    Project *project = CurrentProject();
    if (!project || !project->shapes.head)
        return;
    // A drag in progress is ended before the mode changes and the selection it works on is
    // replaced.
    Canvas().CancelTool();
    SetToolMode(1);
    QVector<Shape *> shown;
    for (Shape *s : TopLevelShapes(*project))
        if (!s->IsHidden())
            shown.push_back(s);
    ProgramUndoStack().Push(new UndoChangeSelection(shown));
}

void MainWindow::on_actionInvert_Selection_triggered()
{
    Project *project = CurrentProject();
    if (!project || !project->shapes.head)
        return;
    Canvas().CancelTool();
    SetToolMode(1);
    QVector<Shape *> inverse;
    for (Shape *s : TopLevelShapes(*project))
        if (!s->IsSelected())
            inverse.push_back(s);
    ProgramUndoStack().Push(new UndoChangeSelection(inverse));
}

void MainWindow::action_selectNext()
{
    Project *project = CurrentProject();
    if (!project || !project->shapes.head)
        return;
    const QVector<Shape *> all = TopLevelShapes(*project);
    Shape *next = all.first();
    if (!core.Selection().IsEmpty()) {
        int last = -1;
        // Scans from the end, so with several shapes selected the step starts after the last of
        // them.
        for (int i = all.size() - 1; i >= 0 && last < 0; --i)
            if (all[i]->IsSelected())
                last = i;
        // The selection can hold only shapes that are not top-level, such as a group's child;
        // there is then no place to step from and it stays unchanged.
        if (last < 0)
            return;
        // The remainder wraps around: with 4 shapes and last = 3, (3 + 1) % 4 gives 0, the first
        // shape.
        next = all[(last + 1) % all.size()];
    }
    ProgramUndoStack().Push(new UndoChangeSelection(next));
}

void MainWindow::action_selectPrev()
{
    Project *project = CurrentProject();
    if (!project || !project->shapes.head)
        return;
    const QVector<Shape *> all = TopLevelShapes(*project);
    Shape *previous = all.last();
    if (!core.Selection().IsEmpty()) {
        int first = -1;
        // Mirror image of the forward step: the earliest selected shape is the starting point.
        for (int i = 0; i < all.size() && first < 0; ++i)
            if (all[i]->IsSelected())
                first = i;
        if (first < 0)
            return;
        // Adding the size keeps the left operand from going negative: with 4 shapes and first = 0,
        // (0 + 4 - 1) % 4 gives 3, the last shape.
        previous = all[(first + all.size() - 1) % all.size()];
    }
    ProgramUndoStack().Push(new UndoChangeSelection(previous));
}

void MainWindow::on_actionSelect_layer_vectors_triggered()
{
    Project *project = CurrentProject();
    CutSetting *layer = SelectedCutSetting();
    if (!project || !layer || !project->shapes.head)
        return;
    project->SelectCutSettingShapes(layer);
}

void MainWindow::on_actionSelect_shapes_smaller_than_selected_triggered()
{
    Project *project = CurrentProject();
    if (!project || core.Selection().Count() != 1)
        return;
    const Rect2 reference = core.Selection().Shapes().first()->Bounds();
    // Size means the area of the bounding box, not the outline's own area or its longest side. A
    // 20 x 10 reference gives 200, so a 100 x 1 strip with area 100 counts as smaller. Since equal
    // areas pass, a reference that is neither group nor array is taken again itself.
    const float limit = reference.width * reference.height;
    QVector<Shape *> taken, nested;
    for (ShapeTreeIterator it(project->shapes); it.Current();) {
        Shape *s = it.Current();
        const int type = s->Type();
        if (type != Shape::Type_Group && type != Shape::Type_Array) {
            const Rect2 &b = s->Bounds();
            const float area = b.width * b.height;
            // A NaN area fails the comparison and is not taken.
            if (area <= limit) {
                taken.push_back(s);
                if (s->parent)
                    nested.push_back(s);
            }
        }
        // Only a group asks the iterator to go inside; this is how shapes with a parent come to be
        // tested.
        if (!it.Next(type == Shape::Type_Group))
            break;
    }
    UndoStack &stack = ProgramUndoStack();
    if (nested.isEmpty()) {
        stack.Push(new UndoChangeSelection(taken));
        return;
    }
    // Nested shapes leave their groups before they are selected, and the scope joins both pushes
    // into one undo step. When nothing is nested, the plain selection change above is enough.
    UndoGroupScope group(stack, QStringLiteral("Select smaller shapes"));
    stack.Push(new UndoUngroupSingleShapes(nested));
    stack.Push(new UndoChangeSelection(taken));
}

void MainWindow::on_actionSelect_Contained_Shapes_triggered()
{
    Project *project = CurrentProject();
    if (!project || core.Selection().IsEmpty())
        return;
    // The first selected shape is the container; further selected shapes get no special treatment
    // and stay selected only if they lie inside it.
    Shape *container = core.Selection().Shapes().first();
    if (container->Type() == Shape::Type_Group || container->Type() == Shape::Type_Bitmap) {
        AskYesNo(tr("Not a compatible shape"),
                 tr("The selected object is either a group or bitmap\nYou must select a basic closed path."),
                 false, true);
        return;
    }
    PathShape *outline = container->OutlinePath();
    // The containment test needs one closed outline, so open paths and paths with breaks are
    // turned away with a message.
    if (!outline || !container->IsClosed() || outline->HasBreaks()) {
        AskYesNo(tr("Not a compatible shape"),
                 tr("The selected object is either a compound shape or an open shape\nYou must select a basic closed path."),
                 false, true);
        return;
    }
    QVector<Shape *> chosen{container};
    for (Shape *s : TopLevelShapes(*project)) {
        if (s == container)
            continue;
        PathShape *inner = s->OutlinePath();
        // Shapes without an outline path cannot be tested and are left out. The container itself
        // was put in first, so it stays selected even if nothing lies inside.
        if (inner && outline->ContainsPath(inner))
            chosen.push_back(s);
    }
    ProgramUndoStack().Push(new UndoChangeSelection(chosen));
}

void MainWindow::on_actionFrame_Selection_triggered()
{
    Rect2 r;
    const Project *project = CurrentProject();
    // The frame falls back step by step: the selection's bounds, then those of the project's
    // output, then those of all top-level shapes. An empty or absent project frames the work area
    // instead.
    if (!ShapesBounds(core.Selection().Shapes(), r)) {
        if (!project || !project->shapes.head) {
            const WorkArea &area = ProgramWorkArea();
            r = Rect2(0, 0, area.width, area.height);
        } else if (!ProjectOutputBounds(r)) {
            r = ShapesBounds(TopLevelShapes(*project));
        }
    }
    Canvas().ZoomToRect(Point2(r.x, r.y), Point2(r.Right(), r.Top()));
}
