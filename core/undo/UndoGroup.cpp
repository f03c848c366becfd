#include "core/undo/UndoGroup.h"

UndoGroup::~UndoGroup() = default;

void UndoGroup::Undo()
{
    for (MinNode *n = commands.head; n; n = n->next)
        static_cast<UndoNode *>(n)->Undo();
}

void UndoGroup::Redo()
{
    for (MinNode *n = commands.tail; n; n = n->prev)
        static_cast<UndoNode *>(n)->Redo();
}
