#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowCanvasMenu.h"
#include "ui/mainwindow/context/WindowDocument.h"
#include "ui/mainwindow/context/WindowTools.h"

#include <QCoreApplication>
#include <QPoint>
#include <functional>

class QMenu;

// The canvas's right-click menu: the window toggles, the edit commands and the commands that
// fit the selection. It holds the form's own actions, so an entry runs the menu bar's slot.
// While it runs, pastes land where it was opened.
class CanvasMenuController : public WindowController, public WindowCanvasMenu
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDocument &docCtx;
    WindowCanvas &canvasCtx;
    WindowTools &toolCtx;

public:
    CanvasMenuController(WindowFrame &frame, WindowDocument &document, WindowCanvas &canvas,
                         WindowTools &tools)
        : WindowController(frame), docCtx(document), canvasCtx(canvas), toolCtx(tools)
    {
    }

    // Connects the canvas's context menu request.
    void Connect();
    // The menu for a click at pos, before it runs; null outside the selection tool.
    QMenu *BuildCanvasMenu(const QPoint &pos);
    void on_ewEdit_customContextMenuRequested(const QPoint &pos);
    // Shows the menu; tests replace it to inspect and close it.
    std::function<void(QMenu &, const QPoint &)> runMenu;

    // The canvas menu is open, and where: its entries paste there.
    void SetCanvasMenuOpen(bool open, const QPoint &globalPos) override;
    bool ContextMenuOpen() const override { return contextMenuOpen; }
    QPoint ContextMenuPosition() const override { return contextMenuPosition; }
    Point2 CursorOrCentre() const override;

private:
    bool contextMenuOpen = false;
    QPoint contextMenuPosition;
};
