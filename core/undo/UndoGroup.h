#pragma once

#include "core/undo/UndoNode.h"

// Several commands that undo and redo as one. Newest command at the head.
class UndoGroup : public UndoNode
{
public:
    UndoGroup() = default;
    ~UndoGroup() override;

    QString Name() const override { return text; }
    // Newest first.
    void Undo() override;
    // Oldest first.
    void Redo() override;

    QString text;
    MinList commands{true}; // owned
    bool noticesOnce = false; // its commands' notices held back and sent once (UndoNoticeBatch)
};
