#pragma once

#include "ui/mainwindow/WindowController.h"

class ArtBrowser;
class QByteArray;
class QMimeData;
class Shape;
struct Point2;

// The art library dock: created with the window, fed the selection, pasting into the
// design, reloaded when its files change, and its graphics dropped onto the canvas.
class ArtLibraryController : public WindowController
{
public:
    explicit ArtLibraryController(WindowContext &context) : WindowController(context) {}

    // Makes the dock.
    ArtBrowser *SetupArtBrowser();
    ArtBrowser *Browser() const { return browser; }
    // An artwork file as a new shape (images as bitmaps), not added; null when nothing was
    // read. The caller owns it.
    Shape *LoadFileAsShape(const QString &path);
    // Pastes a shapes-only document as one undo step; at the cursor it is centred on point
    // (when given), the cursor in the canvas, or the work area's centre.
    bool PasteShapesDocument(const QByteArray &bytes, bool inCanvas, bool atCursor, const Point2 *point);
    bool PasteArtLibraryData(const QMimeData &data, bool inCanvas, bool atCursor, const Point2 *point);
    bool IsArtLibraryDrag(const QMimeData &data, const QObject *source) const;
    void ReloadChangedArtLibraries();

private:
    ArtBrowser *browser = nullptr;
};
