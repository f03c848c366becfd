#pragma once

// The drag-handle boxes (CanvasAidsController).
class WindowDragHandles
{
public:
    // The drag-handle boxes as the preferences have them.
    virtual void RestoreDragHandleStates() = 0;

protected:
    ~WindowDragHandles() = default;
};
