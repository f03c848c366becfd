#pragma once

class MainWindowCore;

// The current project: its shapes, selection and undo stack (the host keeps MainWindowCore).
class WindowDocument
{
public:
    // The selection, and the current project and its undo stack.
    virtual MainWindowCore &Core() = 0;

    // The undo and redo actions' texts and states from the undo stack.
    virtual void UpdateUndoRedoLabels() = 0;

protected:
    ~WindowDocument() = default;
};
