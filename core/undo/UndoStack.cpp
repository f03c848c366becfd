#include "core/undo/UndoStack.h"

#include "core/base/LaserEvent.h"
#include "core/undo/UndoGroup.h"

UndoStack::~UndoStack() = default;

void UndoStack::Push(UndoNode *command)
{
    if (!command)
        return;
    redoList.DeleteAll();

    MinList &target = openGroups.head ? static_cast<UndoGroup *>(openGroups.head)->commands
                                      : undoList;
    auto *previous = static_cast<UndoNode *>(target.head);
    if (previous && command->TypeId() != 0 && previous->TypeId() != 0) {
        if (command->CancelsWith(previous)) {
            command->Undo();
            previous->Undo();
            delete target.Remove(previous);
            delete command;
            SendLaserEvent(LE_Redraw);
            SendLaserEvent(LE_UndoPushed);
            return;
        }
        if (command->MergeWith(previous))
            delete target.Remove(previous);
    }
    target.AddHead(command);
    SendLaserEvent(LE_Redraw);
    SendLaserEvent(LE_UndoPushed);
}

UndoStack &ProgramUndoStack()
{
    static UndoStack stack;
    return stack;
}
