#pragma once

#include "core/base/MinList.h"

#include <QString>
#include <QtGlobal>

// One undoable command. Its constructor applies the edit; after UndoStack::Push the stack
// owns it and moves it between its undo and redo lists.
class UndoNode : public MinNode
{
public:
    UndoNode() = default;
    ~UndoNode() override;

    // Shown as "Undo %1" / "Redo %1".
    virtual QString Name() const = 0;
    // Called only in the state the command's application (or Redo) left.
    virtual void Undo() = 0;
    // Called only in the state Undo left.
    virtual void Redo() = 0;
    // Kind used for cancelling and merging; 0: never asked to cancel or merge.
    virtual qint32 TypeId() const { return 0; }
    // True when this command and previous (the newest of the target list) annul each other.
    virtual bool CancelsWith(UndoNode *previous) { return false; }
    // True when this command has absorbed previous, which the stack then deletes.
    virtual bool MergeWith(UndoNode *previous) { return false; }
};
