#pragma once

#include "core/base/MinList.h"

#include <QString>

#include <functional>

class UndoNode;

// The one undo history of the program. All lists own their commands; heads are newest.
class UndoStack
{
public:
    UndoStack() = default;
    UndoStack(const UndoStack &) = delete;
    UndoStack &operator=(const UndoStack &) = delete;
    // Destroys the discarded commands, the open groups, then the redo list, then the undo
    // list (member order).
    ~UndoStack();

    // Takes a command whose edit is already applied: clears the redo list (see
    // SetDiscardHook), then cancels it against, merges it with, or puts it before the newest
    // command of the innermost open group (or of the undo list). Sends LaserEvent 1001, then
    // 1007. Null: nothing.
    void Push(UndoNode *command);

    // Later pushes go into a new innermost group until EndGroup.
    void BeginGroup();
    // Names the outermost open group; nothing without one.
    void SetGroupText(const QString &text);
    // Closes the innermost group: two or more commands are pushed as the group, a single
    // command alone, and an empty group leaves no trace. Without an open group: nothing.
    void EndGroup();

    // Moves the newest command to the other list after reverting (re-applying) it; sends
    // 1001, then 1008. Nothing on an empty list.
    void Undo();
    void Redo();
    bool CanUndo() const { return !undoList.IsEmpty(); }
    bool CanRedo() const { return !redoList.IsEmpty(); }
    // Name of the next command to undo (redo); empty when there is none.
    QString UndoName() const;
    QString RedoName() const;
    // Deletes the commands of both lists and those discarded; open groups stay open. Sends
    // nothing.
    void Clear();

    // With a hook, a push moves the redo list's commands aside and calls the hook when
    // none were waiting; they are deleted by DeleteDiscarded, which the hook's owner calls
    // once the push is on screen (deleting an undone paste's copies takes milliseconds).
    // Without one they are deleted at once. Clear and the destructor delete them too.
    void SetDiscardHook(std::function<void()> hook) { discardHook = std::move(hook); }
    void DeleteDiscarded() { discarded.DeleteAll(); }
    bool HasDiscarded() const { return !discarded.IsEmpty(); }

    MinList undoList{true};   // head: next to undo
    MinList redoList{true};   // head: next to redo
    MinList openGroups{true}; // of UndoGroup; head: innermost
    int counter = 0;

private:
    std::function<void()> discardHook;
    MinList discarded{true}; // oldest discard first
};

// Opens a group for its lifetime, so that every exit path closes it.
class UndoGroupScope
{
public:
    UndoGroupScope(UndoStack &stack, const QString &text) : stack(stack)
    {
        stack.BeginGroup();
        if (!text.isEmpty())
            stack.SetGroupText(text);
    }
    ~UndoGroupScope() { stack.EndGroup(); }
    UndoGroupScope(const UndoGroupScope &) = delete;
    UndoGroupScope &operator=(const UndoGroupScope &) = delete;

private:
    UndoStack &stack;
};

// Holds back the window notices of the undo commands and of the stack for its lifetime:
// each code held back is sent once when the outermost batch ends, in the order first seen.
// A group opened inside a batch sends its notices so too when it is undone or redone, so
// that a step of many shapes tells the window once, not once per shape.
class UndoNoticeBatch
{
public:
    UndoNoticeBatch();
    ~UndoNoticeBatch();
    UndoNoticeBatch(const UndoNoticeBatch &) = delete;
    UndoNoticeBatch &operator=(const UndoNoticeBatch &) = delete;
    static bool Active();
};

// Sends a LaserEvent code now, or holds it back inside an UndoNoticeBatch.
void SendUndoNotice(int code);

// The program's undo stack (the application record's UndoStack names the same object).
UndoStack &ProgramUndoStack();
