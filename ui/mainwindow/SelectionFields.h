#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"

#include <QVector>

class Prefs;
class Shape;
class ShapeList;
class UndoNode;

// The numeric edit bar's arithmetic, without widgets: the values it shows for a selection
// and the undo command an edit of one of its fields makes. The window pushes the command.
class SelectionFields
{
public:
    enum Control { Position, Size, Scale };

    struct Values
    {
        Point2 position; // anchor point of the bounds, millimetres
        float width = 0.0f;
        float height = 0.0f;
    };

    // h and v: the edit origin (0 left or top, 1 centre, 2 right or bottom); prefs may be
    // null (no mirroring).
    SelectionFields(const ShapeList &selection, int h, int v, const Prefs *prefs);

    bool IsEmpty() const { return empty; }
    const Rect2 &Bounds() const { return bounds; }
    // The edit origin on the bounds, left/right and top/bottom swapped for mirrored output.
    const Point2 &Anchor() const { return anchor; }
    Values Current() const;

    // The command for a new value of one field (millimetres for position and size, percent
    // for scale), or null when the value changes nothing.
    UndoNode *Edit(Control control, bool first, float value, bool lockAspect) const;
    // The command for the rotate field (degrees), or null for 0.
    UndoNode *Rotate(float degrees) const;

private:
    QVector<Shape *> shapes;
    Rect2 bounds;
    Point2 anchor;
    bool empty = true;
    bool mirrorOdd = false;
};
