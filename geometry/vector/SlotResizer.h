#pragma once

#include "core/shapes/PathTree.h"
#include "core/undo/UndoStack.h"

#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class ProgressSink;
class Shape;

enum SlotResizeMode { Slot_Width = 0, Slot_Depth = 1, Slot_TabHeight = 2 };

struct SlotMatch
{
    Shape *shape = nullptr;
    qint32 index = 0;      // prim at the bottom of the slot, or the axis of a whole rectangle
    quint8 kind = 0;       // 0 width change, 1 side-length change
    quint8 reversed = 0;   // the outline runs clockwise
    quint8 whole = 0;      // a whole rectangle
    float scale = 1.0f;    // whole rectangles: new size over measured size
};

// Finds slots, tabs and rectangles of one size in closed outlines and gives them another.
// The shapes are not changed: Apply returns resized copies, which the caller swaps in as
// one undo group named UndoName().
class SlotResizer
{
public:
    static QString UndoName();

    // Keeps the path and rectangle shapes of the list and nests their outlines.
    void SetShapes(const QVector<Shape *> &list, ProgressSink *progress = nullptr,
                   int progressFrom = 0, int progressTo = 0);
    void SetTolerance(float value) { tolerance = value; }
    void SetMode(int value);
    // Recomputes the matches; false with error set for sizes or a tolerance that are not
    // positive (nothing matches then).
    bool Update();
    // out: for every shape in order its resized copy or the shape itself; copies: the new
    // shapes, owned by the caller. True when something changed.
    bool Apply(QVector<Shape *> &out, std::vector<std::unique_ptr<Shape>> &copies);
    // The dialog's Apply: the resized copies replace their shapes as the group UndoName()
    // (add the copies, select the out list, delete the replaced shapes), then the copies
    // become the working set. Locked shapes and shapes inside groups cannot be replaced and
    // stay as they are (error says so). False, pushing nothing, when nothing changed.
    bool Commit(UndoStack &stack = ProgramUndoStack());

    float oldSize = 2.0f;
    float newSize = 3.0f;
    float tolerance = 0.1f;
    int mode = Slot_Depth;
    QVector<Shape *> shapes;        // not owned
    std::vector<SlotMatch> matches;
    QString error;

private:
    bool MatchRectangle(Shape *shape, bool reversed);
    void SearchSlots(Shape *shape, bool reversed);
    bool Near(float measured) const { return std::abs(measured - oldSize) <= tolerance; }

    PathTree tree;
};
