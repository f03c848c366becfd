#pragma once

// The edit commands and their states (EditController).
class WindowEdits
{
public:
    // The edit actions follow the selection, the clipboard and the tool.
    virtual void UpdateClipboardActions() = 0;
    // Deletes the selection as one step (a cut is named so); nothing while a tool is busy.
    virtual void DeleteSelection(bool cut) = 0;

protected:
    ~WindowEdits() = default;
};
