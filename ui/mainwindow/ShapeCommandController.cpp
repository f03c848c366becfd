// Commands that rebuild, clean up or reselect the selected shapes, the modal shape dialogs
// and framing the selection.
#include "ui/mainwindow/ShapeCommandController.h"

#include "CoreGui/laser/ProtocolMsgCallback.h"
#include "core/base/WorkArea.h"
#include "core/document/CurrentProject.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/OffsetBuilder.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PathTree.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapeList.h"
#include "core/shapes/ShapeTreeIterator.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoGroupShapes.h"
#include "core/undo/UndoPathEdit.h"
#include "core/undo/UndoPathGeometry.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "geometry/vector/BooleanBuilder.h"
#include "geometry/vector/OverlapFinder.h"
#include "geometry/vector/ShapeCut.h"
#include "ui/canvas/CanvasToolModes.h"
#include "ui/canvas/EditWindow.h"
#include "ui/design/BooleanHelper.h"
#include "ui/design/CloseShapesWidget.h"
#include "ui/design/OptimizeShapesDialog.h"
#include "ui/mainwindow/JobGate.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/SelectionLinks.h"
#include "ui/widgets/ProgressDialogSink.h"
#include "ui/widgets/QNumEntry.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QLineEdit>
#include <QSet>
#include <QShortcut>
#include <QSpinBox>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

// Turns menu actions and canvas keys into changes of the project's shapes or of the selection, and
// pushes them on the program's undo stack. A command reads the current project or selection,
// leaves early when there is nothing to work on, computes its result and hands it to undo steps.
// Where several steps belong together they are wrapped in one undo group, so a single undo reverts
// them. The boolean commands and their dialog share BooleanShapes, the modal dialogs run through
// RunShapeDialog, and the two clean-up commands share one work list.
void ShapeCommandController::Connect()
{
    Ui_MainWindow &f = ctx.Form();
    const std::pair<QAction *, void (ShapeCommandController::*)()> actions[] = {
        {f.actionAuto_Group, &ShapeCommandController::on_actionAuto_Group_triggered},
        {f.actionWeld_Shapes, &ShapeCommandController::on_actionWeld_Shapes_triggered},
        {f.actionCut_Shapes, &ShapeCommandController::on_actionCut_Shapes_triggered},
        {f.actionOptimize_selected_shapes, &ShapeCommandController::on_actionOptimize_selected_shapes_triggered},
        {f.actionClose_selected_shapes_with_tolerance, &ShapeCommandController::on_actionClose_selected_shapes_with_tolerance_triggered},
        {f.actionBoolean_Tools, &ShapeCommandController::on_actionBoolean_Tools_triggered},
        {f.actionSubtract, &ShapeCommandController::on_actionSubtract_triggered},
        {f.actionIntersection, &ShapeCommandController::on_actionIntersection_triggered},
        {f.actionUnion, &ShapeCommandController::on_actionUnion_triggered},
        {f.actionDelete_Duplicate_Shapes, &ShapeCommandController::on_actionDelete_Duplicate_Shapes_triggered},
        {f.actionDelete_Overlapping_Lines, &ShapeCommandController::on_actionDelete_Overlapping_Lines_triggered},
        {f.actionClose_Path, &ShapeCommandController::on_actionClose_Path_triggered},
        {f.actionFlatten_Array, &ShapeCommandController::on_actionFlatten_Array_triggered},
        {f.actionSelect_All, &ShapeCommandController::on_actionSelect_All_triggered},
        {f.actionInvert_Selection, &ShapeCommandController::on_actionInvert_Selection_triggered},
        {f.actionSelect_layer_vectors, &ShapeCommandController::on_actionSelect_layer_vectors_triggered},
        {f.actionSelect_shapes_smaller_than_selected, &ShapeCommandController::on_actionSelect_shapes_smaller_than_selected_triggered},
        {f.actionSelect_Contained_Shapes, &ShapeCommandController::on_actionSelect_Contained_Shapes_triggered},
        {f.actionFrame_Selection, &ShapeCommandController::on_actionFrame_Selection_triggered},
    };
    for (const auto &a : actions)
        connect(a.first, &QAction::triggered, this, a.second);
    // The next or previous top-level shape alone selected, only while the canvas has the
    // focus (a text being typed keeps Tab, see EditWindow).
    const std::pair<QKeySequence, void (ShapeCommandController::*)()> canvasKeys[] = {
        {QKeySequence(Qt::Key_Tab), &ShapeCommandController::action_selectNext},
        {QKeySequence(Qt::SHIFT | Qt::Key_Tab), &ShapeCommandController::action_selectPrev},
    };
    for (const auto &k : canvasKeys) {
        auto *shortcut = new QShortcut(k.first, &canvasCtx.Canvas(), nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, k.second);
    }
}

// Groups shapes that lie inside one another. A PathTree gives the nesting, each nested shape is
// assigned to its outermost ancestor, and each such root becomes one group. With a selection, only
// chains whose shapes are all selected up to the root take part.
void ShapeCommandController::on_actionAuto_Group_triggered()
{
    Project *project = CurrentProject();
    if (!project)
        return;
    QVector<Shape *> candidates;
    // Owns the flat copies. The candidate list and the tree hold bare pointers to them, so this
    // must live until the last use of the tree.
    std::vector<std::unique_ptr<PathShape>> flatCopies;
    QHash<Shape *, Shape *> ownerOf; // flat copy -> its shape
    // Leads from a flat copy back to the real shape; a path or bitmap is not in the map and comes
    // back as itself. Every shape taken from the tree has to pass through here before it is
    // compared with the selection or grouped.
    auto shapeOf = [&ownerOf](Shape *s) { return ownerOf.value(s, s); };
    for (MinNode *n = project->shapes.head; n; n = n->next) {
        auto *s = static_cast<Shape *>(n);
        const int type = s->Type();
        // Link paths (a crop or a text's path) and array sources stay with their owners.
        if (type == Shape::Type_Group || type == Shape::Type_Array || s->arrayUser
            || (s->editFlags & Shape::Edit_Linked))
            continue;
        // Without an outline there is nothing to test for nesting.
        if (!s->OutlinePath())
            continue;
        // The tree nests paths and bitmaps; other kinds take part through a flat copy.
        if (type == Shape::Type_Path || type == Shape::Type_Bitmap) {
            candidates.push_back(s);
        } else {
            flatCopies.emplace_back(s->ToFlatPath(OutputTolerance(), XForm()));
            candidates.push_back(flatCopies.back().get());
            ownerOf.insert(flatCopies.back().get(), s);
        }
    }
    const QVector<Shape *> &selectedList = docCtx.Core().Selection().Shapes();
    // A set, because the climb below asks for membership at each level of each chain.
    const QSet<Shape *> selected(selectedList.begin(), selectedList.end());

    ProgressDialogSink progress(Parent(), tr("Computing Inner/Outer shapes..."));
    progress.dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    PathTree tree;
    tree.logTime = true;
    tree.markPaths = true;
    tree.includeOpen = true;
    tree.Build(candidates, false, false, true, &progress, 0, 1000);

    std::vector<PathTreeNode *> roots;
    // The hash has no stable order, so roots keeps the order in which the tree yields them and the
    // groups are made in that order.
    QHash<PathTreeNode *, QVector<Shape *>> groups;
    for (PathTreeNode *node : qAsConst(tree.nodes)) {
        // A top node without children has nothing inside it and is not grouped.
        if (!node->shape || (node->depth == 0 && node->children.isEmpty()))
            continue;
        PathTreeNode *root = node;
        if (node->depth > 0) {
            // Climbs to the outermost shape, but stops at the first one that is not selected. Take
            // A around B around C: with nothing selected, B and C both reach A and the three form
            // one group. With only B and C selected, both still climb to A, which is not selected,
            // and the test after the loop drops them.
            while (root->parent) {
                if (!selected.isEmpty() && !selected.contains(shapeOf(root->shape)))
                    break;
                root = root->parent;
            }
        }
        if (!selected.isEmpty() && !selected.contains(shapeOf(root->shape)))
            continue;
        if (!groups.contains(root))
            roots.push_back(root);
        // The root itself comes through this loop as a node with children, so it is added to its
        // own group here.
        groups[root].push_back(shapeOf(node->shape));
    }
    progress.dialog.close();
    if (roots.empty()) {
        statusCtx.SetStatusText(tr("No shapes lie inside one another: nothing was grouped."), false);
        return;
    }

    UndoStack &stack = ProgramUndoStack();
    // A single group is already one undo step; only several need the bracket and the common
    // selection at the end.
    const bool several = roots.size() > 1;
    if (several)
        stack.BeginGroup();
    QVector<Shape *> made;
    for (PathTreeNode *root : roots) {
        stack.Push(new UndoGroupShapes(groups.value(root)));
        // Each grouping step leaves its new group selected, which is how the group is found. The
        // next step replaces that selection, so it is noted at once.
        if (!docCtx.Core().Selection().IsEmpty())
            made.push_back(docCtx.Core().Selection().Shapes().first());
    }
    if (several) {
        // Selects all the new groups, where otherwise only the last one would stay selected. It
        // belongs inside the undo bracket.
        stack.Push(new UndoChangeSelection(made));
        stack.EndGroup();
    }
}

// Merges the selected closed shapes into one by running the offset builder with a distance of
// zero, then puts the result in place of the selection.
void ShapeCommandController::on_actionWeld_Shapes_triggered()
{
    // A copy and not a reference: the import step below may change the selection before the delete
    // step uses the list.
    const QVector<Shape *> selection = docCtx.Core().Selection().Shapes();
    OffsetBuilder builder;
    builder.distance = 0.0f;
    builder.cornerStyle = Offset_Mitered;
    // A set, since several sources may belong to the same array and it should count once.
    QSet<ArrayShape *> arrays;
    for (Shape *s : selection) {
        if (s->Type() == Shape::Type_Bitmap)
            continue;
        // Open outlines take no part; texts always do, and so do groups and arrays.
        if (s->Type() != Shape::Type_Text && s->OutlinePath() && !s->IsClosed())
            continue;
        if (s->arrayUser)
            arrays.insert(s->arrayUser);
        builder.sources.push_back(s);
    }
    if (builder.sources.isEmpty())
        return;
    builder.Run(false, true);
    // Held by a unique_ptr until the undo step takes it over; a null result leaves the document
    // untouched.
    std::unique_ptr<Shape> result(std::move(builder.result));
    if (!result)
        return;
    // The result joins an array only when the sources name exactly one. With none, or with two
    // different ones, it is imported on its own.
    ArrayShape *array = arrays.size() == 1 ? *arrays.begin() : nullptr;
    UndoStack &stack = ProgramUndoStack();
    // Import, deletion and selection are undone together.
    UndoGroupScope group(stack, QStringLiteral("Weld shapes"));
    Shape *welded = result.release();
    stack.Push(new UndoImportShape(welded, QStringLiteral("Weld"), array));
    stack.Push(new UndoDeleteShapes(selection, false));
    stack.Push(new UndoChangeSelection(welded));
}

// Cuts the selected shapes with the last one selected. The cutter is checked here, while ShapeCut
// checks the set as a whole and reports its own error.
void ShapeCommandController::on_actionCut_Shapes_triggered()
{
    const QVector<Shape *> selection = docCtx.Core().Selection().Shapes();
    if (selection.size() < 2) {
        statusCtx.PostMessage(tr("You need to select at least one shape to be cut, and one shape as the cutter"),
                    ProtocolMsgCallback::StatusLine);
        return;
    }
    const QString notCutter =
        tr("The cutting shape must be a single, closed path, not a group, bitmap, or text");
    // The order of the selection matters: the last entry is the cutter, and the list goes to
    // ShapeCut in that same order.
    Shape *cutter = selection.last();
    if (cutter->Type() == Shape::Type_Group || cutter->Type() == Shape::Type_Bitmap) {
        statusCtx.PostMessage(notCutter, ProtocolMsgCallback::StatusLine);
        return;
    }
    PathShape *outline = cutter->OutlinePath();
    if (!outline)
        return;
    // A path with breaks consists of more than one piece, so it fails the demand for a single
    // closed outline even when it is closed.
    if (!cutter->IsClosed() || outline->HasBreaks()) {
        statusCtx.PostMessage(notCutter, ProtocolMsgCallback::StatusLine);
        return;
    }
    ShapeCut cut;
    if (!cut.SetShapes(std::vector<Shape *>(selection.begin(), selection.end()))) {
        // ShapeCut can refuse without giving a text; then nothing is shown.
        if (!cut.error.isEmpty())
            statusCtx.PostMessage(cut.error, ProtocolMsgCallback::StatusLine);
        return;
    }
    // Run only computes the pieces; the undo stack comes in with Commit.
    cut.Run();
    cut.Commit(ProgramUndoStack());
}

// Runs a modal dialog and returns its code. When the runShapeDialog hook is set it takes the place
// of exec, so the shape dialogs should be opened through here.
int ShapeCommandController::RunShapeDialog(QDialog &dialog)
{
    return runShapeDialog ? runShapeDialog(dialog) : dialog.exec();
}

void ShapeCommandController::on_actionOptimize_selected_shapes_triggered()
{
    // The node highlight shows the points while the dialog is open.
    const int previous = toolCtx.ToolMode();
    toolCtx.SetToolMode(CanvasTool::NodeHighlight);
    {
        OptimizeShapesDialog dialog(Parent(), docCtx.Core().Selection().Shapes());
        RunShapeDialog(dialog);
    }
    // Restored after the dialog's scope has closed, whatever its result was.
    toolCtx.SetToolMode(previous);
}

void ShapeCommandController::on_actionClose_selected_shapes_with_tolerance_triggered()
{
    CloseShapesWidget dialog(Parent(), docCtx.Core().Selection().Shapes());
    RunShapeDialog(dialog);
}

void ShapeCommandController::on_actionBoolean_Tools_triggered()
{
    const QVector<Shape *> selection = docCtx.Core().Selection().Shapes();
    // A disabled QAction does not emit triggered, so the first test matters when this slot is
    // called directly.
    if (!ctx.Form().actionBoolean_Tools->isEnabled() || selection.size() < 2)
        return;
    // The dialog calls back into BooleanShapes with the chosen code and learns from the returned
    // bool whether something was made. The callback reads the selection anew and does not use the
    // list given to the dialog.
    BooleanHelper dialog(Parent(), selection, [this](int code) { return BooleanShapes(code); });
    RunShapeDialog(dialog);
}

// Combines the current selection with the given operation and returns true when that produced a
// result. On failure the reason goes to the status line and the result is false.
bool ShapeCommandController::BooleanShapes(int code)
{
    BooleanBuilder builder;
    ProgressDialogSink progress(Parent(), QString());
    builder.progress = &progress;
    // The progress dialog runs the event loop; the canvas holds its animation meanwhile.
    bool &generating = laserDockCtx.Jobs().generating;
    // The earlier value is put back and not simply false, so a flag that was already set stays
    // set.
    const bool wasGenerating = generating;
    generating = true;
    const bool combined = builder.CombineSelection(ProgramUndoStack(), docCtx.Core().Selection().Shapes(), code);
    generating = wasGenerating;
    if (combined)
        return true;
    // An empty result (shapes that do not overlap) is said as well.
    statusCtx.PostMessage(builder.error.isEmpty() ? tr("The shapes do not overlap: nothing was made") : builder.error,
                    ProtocolMsgCallback::StatusLine);
    // Shows the posted message now and does not leave it waiting in the queue.
    statusCtx.DrainMessages();
    return false;
}

void ShapeCommandController::on_actionSubtract_triggered()
{
    BooleanShapes(Boolean_Difference);
}

void ShapeCommandController::on_actionIntersection_triggered()
{
    BooleanShapes(Boolean_Intersection);
}

void ShapeCommandController::on_actionUnion_triggered()
{
    BooleanShapes(Boolean_Union);
}

namespace {

// Used for the overlap search only; the duplicate search is called without a tolerance.
const float kMatchTolerance = 0.025f;

// The selection, or every top-level shape when nothing is selected, groups by their leaves.
QVector<Shape *> CleanUpWorkList(const Project &project, const QVector<Shape *> &selection)
{
    QVector<Shape *> list = selection;
    if (list.isEmpty())
        for (MinNode *n = project.shapes.head; n; n = n->next)
            list.push_back(static_cast<Shape *>(n));
    // Only the leaves of a group are listed, not the group itself, so shapes inside groups are
    // compared one by one with those outside.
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

// Finds duplicates in the selection, or in the whole project when nothing is selected, and deletes
// them after a question.
void ShapeCommandController::on_actionDelete_Duplicate_Shapes_triggered()
{
    Project *project = CurrentProject();
    if (!project || !project->shapes.head)
        return;
    OverlapFinder finder;
    finder.shapes = CleanUpWorkList(*project, docCtx.Core().Selection().Shapes());
    // The auto save is held off while the shapes are compared, because the progress dialog can let
    // timers fire. It starts again before the question, so no return below can leave it stopped.
    autoSaveCtx.StopAutoSaveTimer();
    QVector<Shape *> duplicates;
    {
        ProgressDialogSink progress(Parent(), tr("Comparing shapes..."));
        finder.duplicateProgress = &progress;
        finder.TakeDuplicates(duplicates);
        // The finder outlives the progress dialog, so its pointer is cleared before the dialog
        // goes out of scope.
        finder.duplicateProgress = nullptr;
    }
    autoSaveCtx.StartAutoSaveTimer();
    if (duplicates.isEmpty()) {
        AskYesNo(tr("No duplicates found"), tr("No duplicate shapes found"), false, true);
        return;
    }
    if (AskYesNo(tr("Duplicates found"),
                 tr("%1 duplicate shapes were found - would you like to delete them?")
                     .arg(duplicates.size()),
                 true, false))
        ProgramUndoStack().Push(new UndoDeleteListOfShapes(duplicates));
}

// Removes line pieces that lie on top of others. The shapes stay and lose only the primitives the
// finder lists, unlike the duplicate command, which deletes whole shapes.
void ShapeCommandController::on_actionDelete_Overlapping_Lines_triggered()
{
    Project *project = CurrentProject();
    if (!project || !project->shapes.head)
        return;
    OverlapFinder finder;
    finder.shapes = CleanUpWorkList(*project, docCtx.Core().Selection().Shapes());
    QVector<OverlapEntry> overlaps;
    finder.TakeOverlaps(overlaps, kMatchTolerance, nullptr, 0, 1);
    // Only paths can lose primitives; a later rectangle or ellipse keeps its edges.
    QVector<OverlapEntry> removable;
    QVector<PathShape *> paths;
    int count = 0;
    for (const OverlapEntry &e : qAsConst(overlaps)) {
        // Entries without primitives are dropped too, so that the count and the undo step cover
        // only paths that really change.
        if (!e.shape || e.shape->Type() != Shape::Type_Path || e.prims.isEmpty())
            continue;
        removable.push_back(e);
        paths.push_back(static_cast<PathShape *>(e.shape));
        // The question counts primitives, not shapes: two paths with 3 and 2 overlapping pieces
        // are reported as 5 lines.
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
    // The order is fixed: the step is made while the paths still have their old geometry, then the
    // pieces are removed, and Capture takes the new geometry. A step made after the removal would
    // have no earlier state to return to.
    auto *step = new UndoPathGeometry(paths, tr("Delete overlapping lines"));
    for (const OverlapEntry &e : qAsConst(removable))
        OverlapFinder::RemovePrims(e);
    step->Capture();
    ProgramUndoStack().Push(step);
}

// Closes each selected path that is not locked; other kinds of shape are passed over.
void ShapeCommandController::on_actionClose_Path_triggered()
{
    UndoStack &stack = ProgramUndoStack();
    UndoGroupScope group(stack, QStringLiteral("Close paths"));
    for (Shape *s : docCtx.Core().Selection().Shapes()) {
        if (s->Type() != Shape::Type_Path || s->IsLocked())
            continue;
        auto step = std::make_unique<UndoClosePath>(static_cast<PathShape *>(s), 0.5f);
        // The step is pushed only if it was not refused and it welded ends or added a line.
        // Otherwise the unique_ptr drops it, and no empty step lands on the stack.
        if (!step->Refused() && (step->Welded() || step->LineCount() > 0))
            stack.Push(step.release());
    }
}

// Replaces an array by ordinary shapes: its generated copies are taken out and imported, and the
// array is deleted.
void ShapeCommandController::on_actionFlatten_Array_triggered()
{
    bool inArray = false, mixed = false, arrayOnly = false;
    ArrayShape *array = nullptr;
    ClassifyArraySelection(docCtx.Core().Selection().Shapes(), inArray, mixed, arrayOnly, array);
    if (!inArray || !array)
        return;
    // Rebuilt first so that the copies match the array's present state.
    array->Rebuild(true);
    // Taking the shapes moves them out of the array, so they must be fetched before the array is
    // deleted. From then on the import step is what holds them.
    const std::vector<Shape *> copies = array->TakeGeneratedShapes();
    UndoStack &stack = ProgramUndoStack();
    UndoGroupScope group(stack, QStringLiteral("Flatten Virtual Grid Array"));
    // An array that generated nothing is still deleted, without an empty import step.
    if (!copies.empty())
        stack.Push(new UndoImportShape(QVector<Shape *>(copies.begin(), copies.end()),
                                       QStringLiteral("Flatten Grid Array"), nullptr));
    stack.Push(new UndoDeleteShapes(array));
}

namespace {

QVector<Shape *> TopLevelShapes(const Project &project)
{
    QVector<Shape *> all;
    for (MinNode *n = project.shapes.head; n; n = n->next)
        all.push_back(static_cast<Shape *>(n));
    return all;
}

} // namespace

// Selects every top-level shape that is not hidden, unless a numeric field has the focus.
void ShapeCommandController::on_actionSelect_All_triggered()
{
    // In a numeric field the command selects the field's text.
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(QApplication::focusWidget())) {
        // Only these number fields count; another kind of spin box, such as a date field, falls
        // through to selecting shapes.
        if (qobject_cast<QNumEntry *>(spin) || qobject_cast<QDoubleSpinBox *>(spin)
            || qobject_cast<QSpinBox *>(spin)) {
            spin->selectAll();
            return;
        }
    }
    Project *project = CurrentProject();
    if (!project || !project->shapes.head)
        return;
    // A tool in progress is cancelled before the mode changes, so it cannot go on working with the
    // old selection.
    canvasCtx.Canvas().CancelTool();
    toolCtx.SetToolMode(CanvasTool::Select);
    QVector<Shape *> shown;
    shown.reserve(project->shapes.count);
    for (MinNode *n = project->shapes.head; n; n = n->next)
        if (!static_cast<Shape *>(n)->IsHidden())
            shown.push_back(static_cast<Shape *>(n));
    ProgramUndoStack().Push(new UndoChangeSelection(shown));
}

// Selects the top-level shapes that are not selected now. If all of them are selected, the new
// selection is empty.
void ShapeCommandController::on_actionInvert_Selection_triggered()
{
    Project *project = CurrentProject();
    if (!project || !project->shapes.head)
        return;
    canvasCtx.Canvas().CancelTool();
    toolCtx.SetToolMode(CanvasTool::Select);
    QVector<Shape *> inverse;
    for (Shape *s : TopLevelShapes(*project))
        if (!s->IsSelected())
            inverse.push_back(s);
    ProgramUndoStack().Push(new UndoChangeSelection(inverse));
}

// Selects the shape after the last selected one in project order, or the first shape when nothing
// is selected. Several selected shapes thus shrink to one.
void ShapeCommandController::action_selectNext()
{
    Project *project = CurrentProject();
    if (!project || !project->shapes.head)
        return;
    const QVector<Shape *> all = TopLevelShapes(*project);
    Shape *next = all.first();
    if (!docCtx.Core().Selection().IsEmpty()) {
        int last = -1;
        // Searches from the end, so with several selected the step starts from the last one.
        for (int i = all.size() - 1; i >= 0 && last < 0; --i)
            if (all[i]->IsSelected())
                last = i;
        // The selection may hold only shapes inside groups; then no top-level shape is selected
        // and nothing changes.
        if (last < 0)
            return;
        // Wraps round: with 4 shapes and the last at index 3, (3 + 1) % 4 gives 0, the first
        // shape.
        next = all[(last + 1) % all.size()];
    }
    ProgramUndoStack().Push(new UndoChangeSelection(next));
}

// The mirror of action_selectNext: it steps back from the first selected shape, and with nothing
// selected it takes the last shape.
void ShapeCommandController::action_selectPrev()
{
    Project *project = CurrentProject();
    if (!project || !project->shapes.head)
        return;
    const QVector<Shape *> all = TopLevelShapes(*project);
    Shape *previous = all.last();
    if (!docCtx.Core().Selection().IsEmpty()) {
        int first = -1;
        for (int i = 0; i < all.size() && first < 0; ++i)
            if (all[i]->IsSelected())
                first = i;
        if (first < 0)
            return;
        // The size is added so that the index cannot turn negative: with 4 shapes and first at 0,
        // (0 + 4 - 1) % 4 gives 3, the last shape.
        previous = all[(first + all.size() - 1) % all.size()];
    }
    ProgramUndoStack().Push(new UndoChangeSelection(previous));
}

void ShapeCommandController::on_actionSelect_layer_vectors_triggered()
{
    Project *project = CurrentProject();
    CutSetting *layer = layerCtx.SelectedCutSetting();
    // All three are needed: without a chosen layer there is nothing to match the shapes against.
    if (!project || !layer || !project->shapes.head)
        return;
    project->SelectCutSettingShapes(layer);
}

// Selects all shapes whose bounding box has at most the area of the one selected shape. Shapes
// inside groups are judged singly and taken out of their groups if they qualify.
void ShapeCommandController::on_actionSelect_shapes_smaller_than_selected_triggered()
{
    Project *project = CurrentProject();
    if (!project || docCtx.Core().Selection().Count() != 1)
        return;
    const Rect2 reference = docCtx.Core().Selection().Shapes().first()->Bounds();
    // The area is that of the bounding box, not of the outline. A reference of 10 by 5 gives a
    // limit of 50, so a shape of 7 by 7 (49) is taken and one of 8 by 7 (56) is not. The reference
    // itself equals the limit and stays selected, unless it is a group or an array.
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
        // The walk goes down into groups only; an array is stepped over together with its
        // contents.
        if (!it.Next(type == Shape::Type_Group))
            break;
    }
    UndoStack &stack = ProgramUndoStack();
    // With no grouped shapes among those taken, the change of selection is a single step and needs
    // no undo group.
    if (nested.isEmpty()) {
        stack.Push(new UndoChangeSelection(taken));
        return;
    }
    UndoGroupScope group(stack, QStringLiteral("Select smaller shapes"));
    // The shapes leave their groups before they are selected, and both steps are undone together.
    stack.Push(new UndoUngroupSingleShapes(nested));
    stack.Push(new UndoChangeSelection(taken));
}

// Selects the first selected shape together with the top-level shapes whose outline lies inside
// it. Other selected shapes drop out unless they lie inside too.
void ShapeCommandController::on_actionSelect_Contained_Shapes_triggered()
{
    Project *project = CurrentProject();
    if (!project || docCtx.Core().Selection().IsEmpty())
        return;
    Shape *container = docCtx.Core().Selection().Shapes().first();
    if (container->Type() == Shape::Type_Group || container->Type() == Shape::Type_Bitmap) {
        AskYesNo(tr("Not a compatible shape"),
                 tr("The selected object is either a group or bitmap\nYou must select a basic closed path."),
                 false, true);
        return;
    }
    PathShape *outline = container->OutlinePath();
    // Containment needs one closed outline; an open path or one in several pieces is refused.
    if (!outline || !container->IsClosed() || outline->HasBreaks()) {
        AskYesNo(tr("Not a compatible shape"),
                 tr("The selected object is either a compound shape or an open shape\nYou must select a basic closed path."),
                 false, true);
        return;
    }
    // The container stays selected as the first entry, so running the command again uses the same
    // container.
    QVector<Shape *> chosen{container};
    for (Shape *s : TopLevelShapes(*project)) {
        if (s == container)
            continue;
        // Shapes without an outline cannot be tested and are left out.
        PathShape *inner = s->OutlinePath();
        if (inner && outline->ContainsPath(inner))
            chosen.push_back(s);
    }
    ProgramUndoStack().Push(new UndoChangeSelection(chosen));
}

// Zooms the canvas to the selection, with fallbacks when the selection has no bounds.
void ShapeCommandController::on_actionFrame_Selection_triggered()
{
    Rect2 r;
    const Project *project = CurrentProject();
    // The fallbacks go in order: the whole work area when there is no project or it is empty, then
    // the project's output bounds, and if those cannot be had, the bounds of all top-level shapes.
    if (!ShapesBounds(docCtx.Core().Selection().Shapes(), r)) {
        if (!project || !project->shapes.head) {
            const WorkArea &area = ProgramWorkArea();
            r = Rect2(0, 0, area.width, area.height);
        } else if (!boundsCtx.ProjectOutputBounds(r)) {
            r = ShapesBounds(TopLevelShapes(*project));
        }
    }
    canvasCtx.Canvas().ZoomToRect(Point2(r.x, r.y), Point2(r.Right(), r.Top()));
}
