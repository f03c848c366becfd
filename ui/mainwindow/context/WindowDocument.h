#pragma once

#include <QVector>

class BitmapShape;
class CutSetting;
class MainWindowCore;
class QMimeData;
struct Point2;
struct Rect2;
class Shape;

// The current project: its shapes, selection and undo stack (MainWindowCore), its layers and pastes.
class WindowDocument
{
public:
    // The selection, and the current project and its undo stack.
    virtual MainWindowCore &Core() = 0;

    // The output bounds of every shape of the project; false when no shape has any.
    virtual bool ProjectOutputBounds(Rect2 &bounds) = 0;

    // The accepted trace of a bitmap as one undo step; false, taking nothing, without shapes.
    virtual bool CommitTrace(BitmapShape *bitmap, const QVector<Shape *> &traced, bool deleteBitmap) = 0;

    // The layer list's chosen row, null when none.
    virtual CutSetting *SelectedCutSetting() const = 0;

    // The undo and redo actions' texts and states from the undo stack.
    virtual void UpdateUndoRedoLabels() = 0;

    // The art library dock's drags and pastes, and files dropped or pasted as links.
    virtual bool PasteArtLibraryData(const QMimeData &data, bool inCanvas, bool atCursor,
                                     const Point2 *point) = 0;
    virtual bool PasteShapesDocument(const class QByteArray &bytes, bool inCanvas, bool atCursor,
                                     const Point2 *point) = 0;
    virtual bool IsArtLibraryDrag(const QMimeData &data, const class QObject *source) const = 0;

    // A row of the layer list is selected.
    virtual bool LayerRowChosen() const = 0;

    // The next variable-text record when the project uses variable text and auto advance is
    // on (the dock follows); whether the project uses variable text.
    virtual bool AutoAdvanceVariableText() = 0;

protected:
    ~WindowDocument() = default;
};
