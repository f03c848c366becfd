#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"

#include <QString>

class EditWindow;

// What the canvas asks of the window that owns it (the main window, and the machine
// control behind it). Every call has a standalone answer, so that a canvas without a main
// window works: modes switch on the canvas itself, Delete deletes the selection as one undo
// step, the position text is kept on the canvas, and there is no machine to jog.
class EditWindowHost
{
public:
    virtual ~EditWindowHost();

    // The one way to change the tool mode.
    virtual void SetToolMode(EditWindow &canvas, int mode);
    virtual void DeleteSelection(EditWindow &canvas);
    // Turns the selection about the centre of its bounds (positive: clockwise on screen
    // without mirrors), as one undo step.
    virtual void RotateSelection(EditWindow &canvas, float degrees);
    // The align and flip commands of the selection tool's letter keys; none standalone.
    enum class SelectionAction {
        AlignBottom,
        AlignVerticalCentres,
        AlignHorizontalCentres,
        FlipHorizontal,
        AlignLeft,
        MoveToPageCentre,
        AlignRight,
        AlignTop,
        FlipVertical,
    };
    virtual void RunSelectionAction(EditWindow &canvas, SelectionAction action) {}
    // A double click on a single selected text or QR code: the window's editor for it.
    virtual void EditSelectedText(EditWindow &canvas) {}
    virtual void EditSelectedQrCode(EditWindow &canvas) {}
    virtual void UpdateSelectionInfo(EditWindow &canvas) {}
    // Zoom to the selection's bounds.
    virtual void FrameSelection(EditWindow &canvas);
    virtual void ShowCursorPosition(EditWindow &canvas, const QString &text) {}
    // A tool's prompt in the status line, highlighted or plain; empty text clears it.
    virtual void ShowToolMessage(EditWindow &canvas, const QString &text, bool highlighted) {}
    // 0 current position, 1 user origin, 2 absolute coordinates, 3 controller setting.
    virtual int CurrentStartFromMode() { return 2; }
    // The bounds of the shapes a job would output; false when nothing is output.
    virtual bool OutputBounds(Rect2 &bounds) { return false; }
    // The window is the active one (the selection's dashes run at full rate).
    virtual bool IsActiveWindow(EditWindow &canvas);
    // A job generation, framing or boolean operation is running.
    virtual bool LongOperationRunning() { return false; }
    virtual void SetSaveBackgroundEnabled(bool enabled) {}
    // The fillet tool's radius entry (millimetres; negative makes a cove) and its showing.
    virtual float FilletRadius() { return 1.0f; }
    virtual void SetToolPanelsValue(bool shown) {}

    // Machine control: keypad jogging and moving the head.
    virtual bool KeyJogIsContinuous() { return false; }
    virtual void JogBy(int xStep, int yStep, bool fromKey) {}
    // Direction 0 x-, 1 x+, 2 y-, 3 y+.
    virtual void JogPressed(int direction) {}
    virtual void JogReleased(int direction) {}
    virtual void MoveLaserTo(const Point2 &position) {}
};
