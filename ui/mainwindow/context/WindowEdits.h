#pragma once

// The edit commands' states (EditController).
class WindowEdits
{
public:
    // The edit actions follow the selection, the clipboard and the tool.
    virtual void UpdateClipboardActions() = 0;

protected:
    ~WindowEdits() = default;
};
