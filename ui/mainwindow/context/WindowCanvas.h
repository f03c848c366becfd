#pragma once

class EditWindow;
struct Point2;
class QString;

// The window's canvas, the work area it shows and the cursor's place in the status bar (the
// host keeps the form's canvas and status bar).
class WindowCanvas
{
public:
    // The window's canvas.
    virtual EditWindow &Canvas() = 0;

    // The centre of the work area.
    virtual Point2 WorkAreaCentre() const = 0;

    // The whole work area in view.
    virtual void ZoomToPage() = 0;

    // The cursor's position text in the status bar.
    virtual void ShowCursorPosition(const QString &text) = 0;

protected:
    ~WindowCanvas() = default;
};
