#pragma once

class EditWindow;
struct Point2;

// The window's canvas and the work area it shows (the host keeps the form's canvas).
class WindowCanvas
{
public:
    // The window's canvas.
    virtual EditWindow &Canvas() = 0;

    // The centre of the work area.
    virtual Point2 WorkAreaCentre() const = 0;

    // The whole work area in view.
    virtual void ZoomToPage() = 0;

protected:
    ~WindowCanvas() = default;
};
