#pragma once

class EditWindow;
struct Point2;
class QPoint;
class SlotResizer;

// The canvas, its tool mode and the work area.
class WindowCanvas
{
public:
    // The window's canvas.
    virtual EditWindow &Canvas() = 0;

    // The canvas's tool mode (CanvasTool::Mode).
    virtual int ToolMode() const = 0;
    virtual void SetToolMode(int mode) = 0;

    // The centre of the work area.
    virtual Point2 WorkAreaCentre() const = 0;

    // The cursor when it is in the canvas, else the work area's centre.
    virtual Point2 CursorOrCentre() const = 0;

    // The whole work area in view.
    virtual void ZoomToPage() = 0;

    // The canvas menu opens at globalPos (a paste from it lands there) or closes.
    virtual void SetCanvasMenuOpen(bool open, const QPoint &globalPos) = 0;

    // The canvas host's delete of the selection.
    virtual void DeleteSelection(EditWindow &canvas) = 0;

    // The tool allows selection edits (the edit actions' states follow it).
    virtual bool SelectionEditAllowed() const = 0;

    // The open slot resizer dialog's resizer, for the overlay; null when none is open.
    virtual SlotResizer *DialogSlotResizer() const = 0;

    // The next or previous top-level shape alone selected (the canvas's Tab keys).
    virtual void SelectNeighbourShape(bool next) = 0;

    // The position-laser tool has been on longer than it may stay.
    virtual bool PositionLaserExpired() const = 0;

    // The tool bars' buttons follow the tool mode.
    virtual void UpdateToolButtons() = 0;
    virtual void UpdateClipboardActions() = 0;

protected:
    ~WindowCanvas() = default;
};
