/*
 * Runs the undo history: commands enter through Push already applied, then pass from head to head
 * between the undo and redo lists, which keeps the newest next in line on both sides. Open groups
 * form a stack that diverts pushes until EndGroup hands the result back to Push, where it may land
 * in the next group out. Window notices go through a nesting counter that gathers distinct codes
 * while it is above zero.
 */
#include "core/undo/UndoStack.h"

#include "core/base/LaserEvent.h"
#include "core/undo/UndoGroup.h"

#include <QVector>

namespace {

int batchDepth = 0;
QVector<int> heldNotices;

} // namespace

UndoNoticeBatch::UndoNoticeBatch()
{
    ++batchDepth;
}

UndoNoticeBatch::~UndoNoticeBatch()
{
    // With two nested batches the inner end takes the depth from 2 to 1 and sends nothing; the
    // outer one reaches 0 and sends.
    if (--batchDepth > 0)
        return;
    // A receiver may start a batch of its own: the held list is taken first.
    QVector<int> held;
    held.swap(heldNotices);
    for (int code : qAsConst(held))
        SendLaserEvent(code);
}

bool UndoNoticeBatch::Active()
{
    return batchDepth > 0;
}

void SendUndoNotice(int code)
{
    if (batchDepth == 0)
        SendLaserEvent(code);
    else if (!heldNotices.contains(code))
        heldNotices.append(code);
}

UndoStack::~UndoStack() = default;

void UndoStack::Push(UndoNode *command)
{
    if (!command)
        return;
    if (!discardHook)
        redoList.DeleteAll();
    else if (redoList.head) {
        // Read before the move, which fills the list. A second push before DeleteDiscarded thus
        // adds its commands without calling the hook again.
        const bool waiting = !discarded.IsEmpty();
        redoList.MoveRun(redoList.head, redoList.tail, redoList.count, discarded, discarded.tail);
        if (!waiting)
            discardHook();
    }

    MinList &target = openGroups.head ? static_cast<UndoGroup *>(openGroups.head)->commands
                                      : undoList;
    auto *previous = static_cast<UndoNode *>(target.head);
    // A type of 0 on either side keeps a command out of cancelling and merging.
    if (previous && command->TypeId() != 0 && previous->TypeId() != 0) {
        if (command->CancelsWith(previous)) {
            // The new command was applied last, so it is reverted first. It is in no list yet and
            // is deleted directly.
            command->Undo();
            previous->Undo();
            delete target.Remove(previous);
            delete command;
            SendUndoNotice(LE_Redraw);
            SendUndoNotice(LE_UndoPushed);
            return;
        }
        if (command->MergeWith(previous))
            delete target.Remove(previous);
    }
    target.AddHead(command);
    SendUndoNotice(LE_Redraw);
    SendUndoNotice(LE_UndoPushed);
}

void UndoStack::BeginGroup()
{
    auto *group = new UndoGroup;
    group->noticesOnce = UndoNoticeBatch::Active();
    openGroups.AddHead(group);
}

void UndoStack::SetGroupText(const QString &text)
{
    // Groups are added at the head, so the tail is the outermost; a nested scope with a text of
    // its own renames that one.
    if (openGroups.tail)
        static_cast<UndoGroup *>(openGroups.tail)->text = text;
}

void UndoStack::EndGroup()
{
    // The group must leave openGroups before it is pushed, or Push would choose the group itself
    // as its target.
    auto *group = static_cast<UndoGroup *>(openGroups.Remove(openGroups.head));
    if (!group)
        return;
    if (group->commands.count >= 2) {
        Push(group);
        return;
    }
    // Taken out before the group is deleted, as the group's list owns it. Pushed alone, it may
    // still merge with the newest command outside.
    UndoNode *only = static_cast<UndoNode *>(group->commands.Remove(group->commands.head));
    delete group;
    if (only)
        Push(only);
}

void UndoStack::Undo()
{
    auto *command = static_cast<UndoNode *>(undoList.Remove(undoList.head));
    if (!command)
        return;
    command->Undo();
    redoList.AddHead(command);
    SendUndoNotice(LE_Redraw);
    SendUndoNotice(LE_UndoRedoDone);
}

void UndoStack::Redo()
{
    auto *command = static_cast<UndoNode *>(redoList.Remove(redoList.head));
    if (!command)
        return;
    command->Redo();
    undoList.AddHead(command);
    SendUndoNotice(LE_Redraw);
    SendUndoNotice(LE_UndoRedoDone);
}

QString UndoStack::UndoName() const
{
    return undoList.head ? static_cast<UndoNode *>(undoList.head)->Name() : QString();
}

QString UndoStack::RedoName() const
{
    return redoList.head ? static_cast<UndoNode *>(redoList.head)->Name() : QString();
}

void UndoStack::Clear()
{
    DeleteDiscarded();
    undoList.DeleteAll();
    redoList.DeleteAll();
}

UndoStack &ProgramUndoStack()
{
    static UndoStack stack;
    return stack;
}
