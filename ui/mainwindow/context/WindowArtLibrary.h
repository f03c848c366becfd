#pragma once

class ArtBrowser;
class QByteArray;
class QMimeData;
class QObject;
class ShapesSnapshot;
struct Point2;

// The art library dock, its drags and pastes (ArtLibraryController).
class WindowArtLibrary
{
public:
    // The art library dock, null before it is built.
    virtual ArtBrowser *Browser() const = 0;

    // The art library dock's drags and pastes, and files dropped or pasted as links.
    virtual bool PasteArtLibraryData(const QMimeData &data, bool inCanvas, bool atCursor,
                                     const Point2 *point) = 0;
    virtual bool PasteShapesDocument(const QByteArray &bytes, bool inCanvas, bool atCursor,
                                     const Point2 *point) = 0;
    // The shapes of the program's own copy, as PasteShapesDocument of its document pastes them.
    virtual bool PasteShapesSnapshot(ShapesSnapshot &snapshot, bool inCanvas, bool atCursor,
                                     const Point2 *point) = 0;
    virtual bool IsArtLibraryDrag(const QMimeData &data, const QObject *source) const = 0;

protected:
    ~WindowArtLibrary() = default;
};
