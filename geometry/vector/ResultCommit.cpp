/*
 * Turns a finished geometry result into one undo group, handing the added shapes over to the stack
 * and leaving the caller's list empty.
 */
#include "geometry/vector/ResultCommit.h"

#include "core/shapes/Shape.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"

QVector<Shape *> RawShapes(const std::vector<std::unique_ptr<Shape>> &list)
{
    QVector<Shape *> out;
    out.reserve(int(list.size()));
    for (const auto &s : list)
        if (s)
            out.append(s.get());
    return out;
}

bool ResultCommit::Push(UndoStack &stack)
{
    QVector<Shape *> toAdd = RawShapes(added);
    if (toAdd.isEmpty() && removed.isEmpty())
        return false;
    QVector<Shape *> chosen = selection;
    chosen.removeAll(nullptr);

    UndoGroupScope group(stack, name);
    if (!toAdd.isEmpty()) {
        // Ownership ends here, after RawShapes has copied the pointers; the command pushed next
        // takes the shapes, and the later clear must not delete them.
        for (auto &s : added)
            s.release();
        stack.Push(new UndoAddNewShapes(toAdd, array));
    }
    added.clear();
    stack.Push(new UndoChangeSelection(chosen));
    if (!removed.isEmpty())
        stack.Push(new UndoDeleteShapes(removed, false));
    return true;
}
