#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowDocument.h"

#include <QCoreApplication>
#include <functional>

class QMenu;
class QPoint;

// The canvas's right-click menu: the window toggles, the edit commands and the commands that
// fit the selection. It holds the form's own actions, so an entry runs the menu bar's slot.
class CanvasMenuController : public WindowController
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDocument &docCtx;
    WindowCanvas &canvasCtx;

public:
    CanvasMenuController(WindowFrame &frame, WindowDocument &document, WindowCanvas &canvas)
        : WindowController(frame), docCtx(document), canvasCtx(canvas)
    {
    }

    // Connects the canvas's context menu request.
    void Connect();
    // The menu for a click at pos, before it runs; null outside the selection tool.
    QMenu *BuildCanvasMenu(const QPoint &pos);
    void on_ewEdit_customContextMenuRequested(const QPoint &pos);
    // Shows the menu; tests replace it to inspect and close it.
    std::function<void(QMenu &, const QPoint &)> runMenu;
};
