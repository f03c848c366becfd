// Clean-up commands: duplicates, overlapping lines, closing paths, flattening an array and
// nesting. Auto-join and the rubber-band outline live with the arranging commands.
#include "ui/mainwindow/MainWindow.h"

#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/Shape.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoPathEdit.h"
#include "core/undo/UndoPathGeometry.h"
#include "core/undo/UndoStack.h"
#include "geometry/vector/OverlapFinder.h"
#include "ui/widgets/ProgressDialogSink.h"
#include "ui/mainwindow/SelectionLinks.h"

#include <memory>

namespace {

// Shared by the duplicate and the overlap search, so changing it shifts both commands together.
const float kMatchTolerance = 0.025f;

// The selection, or every top-level shape when nothing is selected, groups by their leaves.
QVector<Shape *> CleanUpWorkList(const Project &project, const QVector<Shape *> &selection)
{
    QVector<Shape *> list = selection;
    if (list.isEmpty())
        for (MinNode *n = project.shapes.head; n; n = n->next)
            list.push_back(static_cast<Shape *>(n));
    // Groups are opened so that the shapes inside them are compared one by one: a rectangle and a
    // group with three leaves give a list of four.
    QVector<Shape *> flat;
    for (Shape *s : list) {
        if (s->IsGroup())
            for (Shape *leaf : static_cast<GroupShape *>(s)->CollectLeaves())
                flat.push_back(leaf);
        else
            flat.push_back(s);
    }
    return flat;
}

} // namespace

void MainWindow::on_actionDelete_Duplicate_Shapes_triggered()
{
    Project *project = CurrentProject();
    if (!project || !project->shapes.head)
        return;
    OverlapFinder finder;
    finder.shapes = CleanUpWorkList(*project, core.Selection().Shapes());
    // The timer is stopped for the comparison and started again before any question is shown, so
    // both outcomes below leave it running.
    StopAutoSaveTimer();
    {
        ProgressDialogSink progress(this, tr("Comparing shapes..."));
        finder.duplicateProgress = &progress;
        finder.FindDuplicates(kMatchTolerance);
        // Cleared before the block ends, because the finder outlives the progress sink and would
        // otherwise keep a pointer to a destroyed object. The block also takes the progress
        // display away before the question appears.
        finder.duplicateProgress = nullptr;
    }
    StartAutoSaveTimer();
    if (finder.duplicates.isEmpty()) {
        AskYesNo(tr("No duplicates found"), tr("No duplicate shapes found"), false, true);
        return;
    }
    if (AskYesNo(tr("Duplicates found"),
                 tr("%1 duplicate shapes were found - would you like to delete them?")
                     .arg(finder.duplicates.size()),
                 true, false))
        ProgramUndoStack().Push(new UndoDeleteListOfShapes(finder.duplicates));
}

void MainWindow::on_actionDelete_Overlapping_Lines_triggered()
{
    Project *project = CurrentProject();
    if (!project || !project->shapes.head)
        return;
    OverlapFinder finder;
    finder.shapes = CleanUpWorkList(*project, core.Selection().Shapes());
    finder.FindOverlaps(kMatchTolerance);
    // Only paths can lose primitives; a later rectangle or ellipse keeps its edges.
    QVector<OverlapEntry> removable;
    QVector<PathShape *> paths;
    int count = 0;
    for (const OverlapEntry &e : qAsConst(finder.overlaps)) {
        // Entries without a shape or without primitives are dropped too. Whatever passes is a
        // path, which the cast below relies on.
        if (!e.shape || e.shape->Type() != Shape::Type_Path || e.prims.isEmpty())
            continue;
        removable.push_back(e);
        paths.push_back(static_cast<PathShape *>(e.shape));
        // Counts primitives, not shapes: two paths losing 2 and 3 lines are announced as 5
        // overlapping lines.
        count += e.prims.size();
    }
    if (removable.isEmpty()) {
        AskYesNo(tr("No overlaps found"), tr("No overlapping lines found"), false, true);
        return;
    }
    if (!AskYesNo(tr("Overlaps found"),
                  tr("%1 overlapping lines were found - would you like to delete them?").arg(count),
                  true, false))
        return;
    // The order matters: the step is built while the paths are still whole, the lines are then
    // removed, and Capture records the result. Built after the removal, it would have no earlier
    // geometry to go back to.
    auto *step = new UndoPathGeometry(paths, tr("Delete overlapping lines"));
    for (const OverlapEntry &e : qAsConst(removable))
        OverlapFinder::RemovePrims(e);
    step->Capture();
    ProgramUndoStack().Push(step);
}

void MainWindow::on_actionClose_Path_triggered()
{
    UndoStack &stack = ProgramUndoStack();
    // Groups the pushes below, so that closing many paths is undone as one action.
    UndoGroupScope group(stack, QStringLiteral("Close paths"));
    for (Shape *s : core.Selection().Shapes()) {
        if (s->Type() != Shape::Type_Path || s->IsLocked())
            continue;
        // Building the step also tries the closing, and its answers tell whether anything came of
        // it. It is pushed only if it was not refused and either welded ends or added a line;
        // otherwise the unique_ptr deletes it. On a push, release() hands it to the stack.
        auto step = std::make_unique<UndoClosePath>(static_cast<PathShape *>(s), 0.5f);
        if (!step->Refused() && (step->Welded() || step->LineCount() > 0))
            stack.Push(step.release());
    }
}

void MainWindow::on_actionFlatten_Array_triggered()
{
    bool inArray = false, mixed = false, arrayOnly = false;
    ArrayShape *array = nullptr;
    // Only inArray and array are used here; the other two are filled because the call requires
    // them.
    ClassifyArraySelection(core.Selection().Shapes(), inArray, mixed, arrayOnly, array);
    if (!inArray || !array)
        return;
    // Rebuilt first so that the copies match the array's present settings. They are then taken out
    // of the array, which is deleted below, and handed to the import step as ordinary shapes.
    array->Rebuild(true);
    const std::vector<Shape *> copies = array->TakeGeneratedShapes();
    UndoStack &stack = ProgramUndoStack();
    UndoGroupScope group(stack, QStringLiteral("Flatten Virtual Grid Array"));
    // An array that generates nothing gets no import step and is simply deleted.
    if (!copies.empty())
        stack.Push(new UndoImportShape(QVector<Shape *>(copies.begin(), copies.end()),
                                       QStringLiteral("Flatten Grid Array"), nullptr));
    stack.Push(new UndoDeleteShapes(array));
}

