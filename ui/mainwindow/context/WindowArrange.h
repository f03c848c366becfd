#pragma once

#include "ui/canvas/EditWindowHost.h"

class EditWindow;

// The selection tool's turns and letter-key commands (ArrangeController).
class WindowArrange
{
public:
    // Turns the selection about the centre of its bounds, as one undo step.
    virtual void RotateSelection(EditWindow &canvas, float degrees) = 0;
    // The align and flip commands of the selection tool's letter keys.
    virtual void RunSelectionAction(EditWindow &canvas, EditWindowHost::SelectionAction action) = 0;

protected:
    ~WindowArrange() = default;
};
