#pragma once

#include "core/base/MinList.h"

class UndoNode;

// The one undo history of the program. All lists own their commands; heads are newest.
class UndoStack
{
public:
    UndoStack() = default;
    UndoStack(const UndoStack &) = delete;
    UndoStack &operator=(const UndoStack &) = delete;
    // Destroys the open groups, then the redo list, then the undo list (member order).
    ~UndoStack();

    // Takes a command whose edit is already applied: clears the redo list, then cancels it
    // against, merges it with, or puts it before the newest command of the innermost open
    // group (or of the undo list). Sends LaserEvent 1001, then 1007. Null: nothing.
    void Push(UndoNode *command);

    MinList undoList{true};   // head: next to undo
    MinList redoList{true};   // head: next to redo
    MinList openGroups{true}; // of UndoGroup; head: innermost
    int counter = 0;
};

// The program's undo stack (the application record's UndoStack names the same object).
UndoStack &ProgramUndoStack();
