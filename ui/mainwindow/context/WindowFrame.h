#pragma once

#include <Qt>

class QMainWindow;
class Ui_MainWindow;

// The window itself and its form, the host's own: the parent of the controllers' dialogs and
// message boxes.
class WindowFrame
{
public:
    // The parent of the controllers' dialogs and message boxes, and its form's widgets.
    virtual QMainWindow &Window() = 0;
    virtual Ui_MainWindow &Form() = 0;

    // The window has not been shown yet.
    virtual bool FirstShowing() const = 0;

    // Ends the application.
    virtual void QuitApplication() = 0;

    // The keyboard modifiers at the moment a command runs.
    virtual Qt::KeyboardModifiers KeyboardModifiers() = 0;

protected:
    ~WindowFrame() = default;
};
