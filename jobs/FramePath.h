#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"

#include <QVector>

// One or more polylines that a galvo pointer traces over and over. A point flagged as a
// start begins a new polyline, reached with the pointer off; every other point is reached
// lit from the one before. A path without any start is one polygon, closed by the device
// going on from the last point to the first. The flag is kept beside the point rather
// than in its sign, so shifting a path (into negative coordinates too) never changes which
// points start polylines.
struct FramePath
{
    QVector<Point2> points;
    QVector<bool> starts; // one per point

    int size() const { return points.size(); }
    bool isEmpty() const { return points.isEmpty(); }
    void clear()
    {
        points.clear();
        starts.clear();
    }
    void Append(const Point2 &p, bool start = false)
    {
        points.append(p);
        starts.append(start);
    }
    bool IsStart(int i) const { return starts.value(i, false); }
    // Every point moves by the offset; starts stay starts.
    void Shift(const Point2 &offset)
    {
        for (Point2 &p : points)
            p += offset;
    }
    FramePath Shifted(const Point2 &offset) const
    {
        FramePath out = *this;
        out.Shift(offset);
        return out;
    }
    // Bounds of all points, (0, 0, 0, 0) when empty.
    Rect2 Bounds() const
    {
        if (points.isEmpty())
            return Rect2();
        Rect2 r = Rect2::FromPoint(points.front());
        for (const Point2 &p : points)
            Rect2::Include(r, p);
        return r;
    }
    bool operator==(const FramePath &o) const { return points == o.points && starts == o.starts; }
    bool operator!=(const FramePath &o) const { return !(*this == o); }
};
