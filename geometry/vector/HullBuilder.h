#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/XForm.h"
#include "core/shapes/VertexArray.h"
#include "core/undo/UndoStack.h"

#include <QString>
#include <QVector>

class CutSetting;
class PathShape;
class Shape;

// Convex hull of collected points as a closed polygon: it starts and ends with the point
// of largest x (largest y among those) and runs counter-clockwise when y points up.
class HullBuilder
{
public:
    HullBuilder() { Init(); }
    void Init();
    // Positions as stored; no transform is applied on input.
    void AddPoints(const VertexArray &verts);
    void AddPoint(const Point2 &p) { points.append(p); }
    // Every vertex of the shape converted to paths at the tolerance (document space; groups
    // and arrays give their members).
    void AddShape(Shape *shape, float tolerance);
    // Sorts the input points in place and replaces the hull; empty input, empty hull. Points
    // that are not finite are dropped from the input first and make it false with error set
    // and the hull empty.
    bool Compute();

    // "Create rubber-band outline from selection" without its window: the hull of the
    // selection at tolerance, mapped through output, as a new closed path on the layer,
    // arcs fitted at 1.5 x tolerance; one group UndoName() adds and selects it. Null,
    // pushing nothing, for an empty selection or one without two distinct points; null with
    // the reason in error (when given) for a shape whose coordinates are not finite.
    static PathShape *CommitOutline(const QVector<Shape *> &selection, const XForm &output,
                                    float tolerance, CutSetting *layer,
                                    UndoStack &stack = ProgramUndoStack(),
                                    QString *error = nullptr);
    static QString UndoName();

    XForm output;          // the hull is mapped through this
    QVector<Point2> hull;
    QVector<Point2> points;
    QString error;
};
