// Commands that rebuild the selected shapes: auto group, weld and cut.
#include "ui/mainwindow/MainWindow.h"

#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/OffsetBuilder.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PathTree.h"
#include "core/shapes/Shape.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoGroupShapes.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "geometry/vector/ShapeCut.h"
#include "ui/widgets/ProgressDialogSink.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <vector>

// Rebuilds selected or nested shapes and records the outcome on the undo stack. Auto group sorts
// the project's outlines into a tree of what lies inside what and groups each branch under its
// root. Weld merges the selection into one new shape, and cut uses the last selected shape as the
// cutter. Each command checks its input first and leaves the document alone when there is nothing
// to do.
void MainWindow::on_actionAuto_Group_triggered()
{
    Project *project = CurrentProject();
    if (!project)
        return;
    QVector<Shape *> candidates;
    // Owns the flat copies until the method ends; candidates and the tree's nodes hold bare
    // pointers to them.
    std::vector<std::unique_ptr<PathShape>> flatCopies;
    QHash<Shape *, Shape *> ownerOf; // flat copy -> its shape
    // Maps a flat copy back to its real shape; a shape that entered the tree directly is not in
    // the hash and comes back as itself.
    auto shapeOf = [&ownerOf](Shape *s) { return ownerOf.value(s, s); };
    for (MinNode *n = project->shapes.head; n; n = n->next) {
        auto *s = static_cast<Shape *>(n);
        const int type = s->Type();
        // Link paths (a crop or a text's path) and array sources stay with their owners.
        if (type == Shape::Type_Group || type == Shape::Type_Array || s->arrayUser
            || (s->editFlags & Shape::Edit_Linked))
            continue;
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
    const QVector<Shape *> &selectedList = core.Selection().Shapes();
    const QSet<Shape *> selected(selectedList.begin(), selectedList.end());

    ProgressDialogSink progress(this, tr("Computing Inner/Outer shapes..."));
    progress.dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    PathTree tree;
    tree.logTime = true;
    tree.markPaths = true;
    tree.includeOpen = true;
    tree.Build(candidates, false, false, true, &progress, 0, 1000);

    // Keeps the roots in the order they are first met, since a QHash has no dependable order.
    std::vector<PathTreeNode *> roots;
    QHash<PathTreeNode *, QVector<Shape *>> groups;
    for (PathTreeNode *node : qAsConst(tree.nodes)) {
        // A top-level outline with nothing inside it needs no group.
        if (!node->shape || (node->depth == 0 && node->children.isEmpty()))
            continue;
        PathTreeNode *root = node;
        if (node->depth > 0) {
            // Climbs to the outermost outline. With a selection, each shape left behind on the way
            // must be selected, and so must the root reached. For A around B around C, selecting
            // all three or nothing puts them all under A; selecting only B and C forms no group.
            while (root->parent) {
                if (!selected.isEmpty() && !selected.contains(shapeOf(root->shape)))
                    break;
                root = root->parent;
            }
        }
        if (!selected.isEmpty() && !selected.contains(shapeOf(root->shape)))
            continue;
        // This test must come before groups[root], which creates the entry and would make each
        // root look already known.
        if (!groups.contains(root))
            roots.push_back(root);
        groups[root].push_back(shapeOf(node->shape));
    }
    progress.dialog.close();
    if (roots.empty()) {
        SetStatusText(tr("No shapes lie inside one another: nothing was grouped."), false);
        return;
    }

    UndoStack &stack = ProgramUndoStack();
    // One new group is a single undo step already; several are bracketed so that one undo takes
    // them all back.
    const bool several = roots.size() > 1;
    if (several)
        stack.BeginGroup();
    QVector<Shape *> made;
    for (PathTreeNode *root : roots) {
        stack.Push(new UndoGroupShapes(groups.value(root)));
        // The push leaves the new group selected, so it is picked up here before the next push
        // replaces the selection.
        if (!core.Selection().IsEmpty())
            made.push_back(core.Selection().Shapes().first());
    }
    if (several) {
        // Selects all the new groups, as each push left only its own selected.
        stack.Push(new UndoChangeSelection(made));
        stack.EndGroup();
    }
}

void MainWindow::on_actionWeld_Shapes_triggered()
{
    // A copy, because the pushes below change the live selection while this list is still needed.
    const QVector<Shape *> selection = core.Selection().Shapes();
    OffsetBuilder builder;
    builder.distance = 0.0f;
    builder.cornerStyle = Offset_Mitered;
    QSet<ArrayShape *> arrays;
    for (Shape *s : selection) {
        if (s->Type() == Shape::Type_Bitmap)
            continue;
        // Open outlines take no part; texts always do, and so do groups and arrays.
        if (s->Type() != Shape::Type_Text && s->OutlinePath() && !s->IsClosed())
            continue;
        // Collects the arrays whose sources take part; the set keeps each array once.
        if (s->arrayUser)
            arrays.insert(s->arrayUser);
        builder.sources.push_back(s);
    }
    if (builder.sources.isEmpty())
        return;
    builder.Run(false, true);
    std::unique_ptr<Shape> result(builder.result);
    // The unique_ptr now owns the result, so the builder's pointer is cleared to leave a single
    // owner.
    builder.result = nullptr;
    if (!result)
        return;
    // The welded shape is tied to an array only if exactly one is involved; with none or two the
    // choice would be open and null is passed.
    ArrayShape *array = arrays.size() == 1 ? *arrays.begin() : nullptr;
    UndoStack &stack = ProgramUndoStack();
    UndoGroupScope group(stack, QStringLiteral("Weld shapes"));
    // Ownership goes to the undo command, while the plain pointer is kept for selecting the shape.
    Shape *welded = result.release();
    stack.Push(new UndoImportShape(welded, QStringLiteral("Weld"), array));
    stack.Push(new UndoDeleteShapes(selection, false));
    stack.Push(new UndoChangeSelection(welded));
}

void MainWindow::on_actionCut_Shapes_triggered()
{
    const QVector<Shape *> selection = core.Selection().Shapes();
    if (selection.size() < 2) {
        PostMessage(tr("You need to select at least one shape to be cut, and one shape as the cutter"),
                    StatusLine);
        return;
    }
    const QString notCutter =
        tr("The cutting shape must be a single, closed path, not a group, bitmap, or text");
    // Selection order matters: the shape selected last is the cutter and the others are cut.
    Shape *cutter = selection.last();
    if (cutter->Type() == Shape::Type_Group || cutter->Type() == Shape::Type_Bitmap) {
        PostMessage(notCutter, StatusLine);
        return;
    }
    PathShape *outline = cutter->OutlinePath();
    if (!outline)
        return;
    // A cutter needs an inside and an outside, which an open path or one with breaks does not
    // clearly give.
    if (!cutter->IsClosed() || outline->HasBreaks()) {
        PostMessage(notCutter, StatusLine);
        return;
    }
    ShapeCut cut;
    if (!cut.SetShapes(std::vector<Shape *>(selection.begin(), selection.end()))) {
        // A refusal without an error text ends the command silently.
        if (!cut.error.isEmpty())
            PostMessage(cut.error, StatusLine);
        return;
    }
    cut.Run();
    // Run works out the cut and Commit then records it on the undo stack, so the order is fixed.
    cut.Commit(ProgramUndoStack());
}
