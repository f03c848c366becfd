/*
 * Finds where the copies along a path begin by testing its prims one after another in mapped
 * coordinates. A cheap box test passes over prims that cannot beat the best distance so far. The
 * winning prim is then measured again to turn its curve parameter into a length. Close to the end
 * of an open path the answer is restated for the reversed path.
 */
#include "geometry/vector/CopyAlongPathStart.h"

#include "core/geometry/CubicCurve.h"
#include "core/geometry/Distance.h"
#include "core/shapes/PathShape.h"

#include <algorithm>

namespace {

// The rectangle spanned by the points, grown by margin, holds p.
bool InGrownBox(const Point2 &p, std::initializer_list<Point2> points, float margin)
{
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const Point2 &q : points) {
        x0 = std::min(x0, q.x);
        y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x);
        y1 = std::max(y1, q.y);
    }
    return p.x >= x0 - margin && p.x <= x1 + margin && p.y >= y0 - margin && p.y <= y1 + margin;
}

float CubicLength(const CubicBezier &c)
{
    QVector<Point2> points;
    FlattenCubic(c.p0, c.c1, c.c2, c.p3, 0.001f, points);
    float length = 0.0f;
    for (int i = 1; i < points.size(); ++i)
        length += Point2::Length(points[i] - points[i - 1]);
    return length;
}

} // namespace

CopyAlongPathStart FindCopyAlongPathStart(const Point2 &target, PathShape &path,
                                          std::unique_ptr<PathShape> *reversedPath)
{
    CopyAlongPathStart start;
    const XForm xf = path.parent ? path.FullTransform() : path.xform;
    // The best distance doubles as the box margin, so the boxes tighten as the search goes on:
    // with best at 5, a prim whose points all lie more than 5 to one side of target is passed
    // over. A cubic's box takes in its handles because the curve stays inside their hull.
    float best = 1e26f;
    for (int i = 0; i < path.prims.size(); ++i) {
        const Prim &pr = path.prims[i];
        const Vert &a = path.verts[pr.start];
        const Vert &b = path.verts[pr.end];
        const Point2 p0 = xf.Map(a.pos), p3 = xf.Map(b.pos);
        float distance = 0.0f, t = 0.0f;
        if (pr.kind == PRIM_CUBIC) {
            const Point2 c1 = xf.Map(a.out), c2 = xf.Map(b.in);
            if (!InGrownBox(target, {p0, c1, c2, p3}, best))
                continue;
            distance = DistanceToCubic(target, p0, c1, c2, p3, t);
        } else {
            if (!InGrownBox(target, {p0, p3}, best))
                continue;
            distance = PointLineProjection(target, p0, p3, t);
        }
        // If no prim passes this test, start keeps its defaults: prim 0 at t = 0.
        if (t >= 0.0f && t <= 1.0f && distance < best) {
            best = distance;
            start.primitive = i;
            start.t = t;
        }
    }
    if (path.prims.isEmpty())
        return start;
    // The length from the prim's start to the nearest point.
    const Prim &pr = path.prims[start.primitive];
    const Vert &a = path.verts[pr.start];
    const Vert &b = path.verts[pr.end];
    float before = 0.0f, whole = 0.0f;
    if (pr.kind == PRIM_CUBIC) {
        const CubicBezier c(xf.Map(a.pos), xf.Map(a.out), xf.Map(b.in), xf.Map(b.pos));
        CubicBezier left, right;
        // A cubic's t is not proportional to length, so both halves are measured; on a line t
        // times the whole length is enough.
        CubicBezier::SplitAt(c, start.t, left, right);
        before = CubicLength(left);
        whole = before + CubicLength(right);
    } else {
        whole = Point2::Length(xf.Map(b.pos) - xf.Map(a.pos));
        before = start.t * whole;
    }
    start.offset = before;
    if (!path.UpdateClosed() && start.primitive == path.prims.size() - 1 && start.t > 0.9f) {
        // The copies run from the other end: the reversed path's first prim is this one.
        start.reversed = true;
        // A last line of 100 mm hit at t = 0.95 becomes prim 0 at t = 0.05 with offset 5. These
        // values refer to the reversed path even when reversedPath is null, so such a caller has
        // to turn the path round itself.
        start.primitive = 0;
        start.t = 1.0f - start.t;
        start.offset = whole - before;
        if (reversedPath) {
            reversedPath->reset(path.Clone());
            (*reversedPath)->Reverse();
        }
    }
    return start;
}
