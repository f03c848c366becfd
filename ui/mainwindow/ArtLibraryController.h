#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowArtLibrary.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowCanvasMenu.h"
#include "ui/mainwindow/context/WindowDocument.h"
#include "ui/mainwindow/context/WindowFiles.h"
#include "ui/mainwindow/context/WindowPanels.h"
#include "ui/mainwindow/context/WindowStatus.h"

class ArtBrowser;
class QByteArray;
class QMimeData;
class Shape;
struct Point2;

// The art library dock: created with the window, fed the selection, pasting into the
// design, reloaded when its files change, and its graphics dropped onto the canvas.
class ArtLibraryController : public WindowController, public WindowArtLibrary
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDocument &docCtx;
    WindowCanvas &canvasCtx;
    WindowStatus &statusCtx;
    WindowFiles &fileCtx;
    WindowPanels &panelCtx;
    WindowCanvasMenu &menuCtx;

public:
    ArtLibraryController(WindowFrame &frame, WindowDocument &document, WindowCanvas &canvas,
                         WindowStatus &status, WindowFiles &files, WindowPanels &panels,
                         WindowCanvasMenu &canvasMenu)
        : WindowController(frame), docCtx(document), canvasCtx(canvas), statusCtx(status),
          fileCtx(files), panelCtx(panels), menuCtx(canvasMenu)
    {
    }

    // Makes the dock.
    ArtBrowser *SetupArtBrowser();
    ArtBrowser *ArtDock() const override { return browser; }
    // An artwork file as a new shape (images as bitmaps), not added; null when nothing was
    // read. The caller owns it.
    Shape *LoadFileAsShape(const QString &path);
    // Pastes a shapes-only document as one undo step; at the cursor it is centred on point
    // (when given), the cursor in the canvas, or the work area's centre.
    bool PasteShapesDocument(const QByteArray &bytes, bool inCanvas, bool atCursor, const Point2 *point) override;
    bool PasteArtLibraryData(const QMimeData &data, bool inCanvas, bool atCursor, const Point2 *point) override;
    bool IsArtLibraryDrag(const QMimeData &data, const QObject *source) const override;
    void ReloadChangedArtLibraries();

private:
    ArtBrowser *browser = nullptr;
};
