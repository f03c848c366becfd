#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/XForm.h"
#include "core/shapes/VertexArray.h"

#include <QVector>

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
    // Sorts the input points in place and replaces the hull; empty input, empty hull.
    void Compute();

    XForm output;          // the hull is mapped through this
    QVector<Point2> hull;
    QVector<Point2> points;
};
