/*
 * Undoes a command list from its head and redoes it from its tail, so later commands are reverted
 * before those they build on.
 */
#include "core/undo/UndoGroup.h"

#include "core/undo/UndoStack.h"

#include <optional>

UndoGroup::~UndoGroup() = default;

void UndoGroup::Undo()
{
    // Declared outside the if so that the batch, when made, lasts until the loop has finished.
    std::optional<UndoNoticeBatch> batch;
    if (noticesOnce)
        batch.emplace();
    for (MinNode *n = commands.head; n; n = n->next)
        static_cast<UndoNode *>(n)->Undo();
}

void UndoGroup::Redo()
{
    std::optional<UndoNoticeBatch> batch;
    if (noticesOnce)
        batch.emplace();
    for (MinNode *n = commands.tail; n; n = n->prev)
        static_cast<UndoNode *>(n)->Redo();
}
