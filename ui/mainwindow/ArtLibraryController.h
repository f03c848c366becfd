#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowArtLibrary.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowCanvasMenu.h"
#include "ui/mainwindow/context/WindowDocument.h"
#include "ui/mainwindow/context/WindowImport.h"
#include "ui/mainwindow/context/WindowPanels.h"
#include "ui/mainwindow/context/WindowStatus.h"

#include <vector>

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
    WindowPanels &panelCtx;
    WindowCanvasMenu &menuCtx;
    WindowImport *importCtx = nullptr; // bound by AttachImport

public:
    ArtLibraryController(WindowFrame &frame, WindowDocument &document, WindowCanvas &canvas,
                         WindowStatus &status, WindowPanels &panels, WindowCanvasMenu &canvasMenu)
        : WindowController(frame), docCtx(document), canvasCtx(canvas), statusCtx(status),
          panelCtx(panels), menuCtx(canvasMenu)
    {
    }
    // The import, made after this controller: the edits paste through its library.
    void AttachImport(WindowImport &import) { importCtx = &import; }

    // Makes the dock.
    ArtBrowser *SetupArtBrowser();
    ArtBrowser *Browser() const override { return browser; }
    // An artwork file as a new shape (images as bitmaps), not added; null when nothing was
    // read. The caller owns it.
    Shape *LoadFileAsShape(const QString &path);
    // Pastes a shapes-only document as one undo step; at the cursor it is centred on point
    // (when given), the cursor in the canvas, or the work area's centre.
    bool PasteShapesDocument(const QByteArray &bytes, bool inCanvas, bool atCursor, const Point2 *point) override;
    bool PasteShapesSnapshot(ShapesSnapshot &snapshot, bool inCanvas, bool atCursor, const Point2 *point) override;
    bool PasteArtLibraryData(const QMimeData &data, bool inCanvas, bool atCursor, const Point2 *point) override;
    bool IsArtLibraryDrag(const QMimeData &data, const QObject *source) const override;
    void ReloadChangedArtLibraries();

private:
    // The bounds the selection keeps, noted before a paste takes its shapes.
    struct SelectionBounds;
    // The shapes read for a paste, as one undo step named "Paste", then selected; bounded:
    // their bounds and closed state are worked out already.
    bool PasteTakenShapes(const std::vector<Shape *> &shapes, const SelectionBounds &selectionBounds,
                          bool inCanvas, bool atCursor, const Point2 *point, bool bounded = false);

    ArtBrowser *browser = nullptr;
};
