#pragma once

#include <QPoint>

struct Point2;

// The canvas's right-click menu and where its pastes land (CanvasMenuController).
class WindowCanvasMenu
{
public:
    // The canvas menu opens at globalPos (a paste from it lands there) or closes.
    virtual void SetCanvasMenuOpen(bool open, const QPoint &globalPos) = 0;
    virtual bool ContextMenuOpen() const = 0;
    virtual QPoint ContextMenuPosition() const = 0;

    // The cursor when it is in the canvas (the open menu's position), else the work area's centre.
    virtual Point2 CursorOrCentre() const = 0;

protected:
    ~WindowCanvasMenu() = default;
};
