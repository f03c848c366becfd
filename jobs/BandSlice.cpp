/*
 * Cuts path shapes down to a half-open band on x or y, leaving the input as it was. Paths are
 * first sorted by their bounds into outside, wholly inside and crossing. A crossing path is
 * rebuilt prim by prim, each clipped as the chord between its end vertices.
 */
#include "jobs/BandSlice.h"

#include "core/shapes/PathShape.h"

#include <memory>

namespace {

float Along(const Point2 &p, bool axisIsX)
{
    return axisIsX ? p.x : p.y;
}

// The point of segment s-e where the band coordinate equals c.
Point2 AtCoordinate(const Point2 &s, const Point2 &e, float c, bool axisIsX)
{
    const float cs = Along(s, axisIsX), ce = Along(e, axisIsX);
    // The divisor is not 0 here: a prim with both ends on one side of the band was skipped, so an
    // end that needs clipping differs from the other in this coordinate. For a band [10, 20) and a
    // prim from 5 to 25, t is 0.25 at lo and 0.75 at hi.
    const float t = (c - cs) / (ce - cs);
    return {s.x + (e.x - s.x) * t, s.y + (e.y - s.y) * t};
}

void AppendVertex(PathShape &path, const Point2 &p)
{
    Vert v;
    v.pos = p;
    v.out = v.in = {1.0f, 0.0f};
    path.verts.append(v);
}

} // namespace

void SliceShapesToBand(QVector<Shape *> shapes, float lo, float hi, bool axisIsX,
                       QVector<Shape *> &out)
{
    for (Shape *shape : shapes) {
        if (!shape || shape->Type() != Shape::Type_Path)
            continue;
        const Rect2 &b = shape->Bounds();
        const float cMin = axisIsX ? b.x : b.y;
        const float cMax = cMin + (axisIsX ? b.width : b.height);
        // The band owns lo but not hi, so a path that ends exactly at lo goes on while one that
        // begins at hi is left to the next band.
        if (lo > cMax || hi <= cMin)
            continue;
        if (lo <= cMin && hi > cMax) {
            out.append(shape->Clone());
            continue;
        }
        const auto *source = static_cast<const PathShape *>(shape);
        auto sliced = std::make_unique<PathShape>();
        sliced->CopyBaseFrom(*shape);
        for (int i = 0; i < source->prims.size(); ++i) {
            const Prim &prim = source->prims[i];
            const Point2 s = source->verts[prim.start].pos, e = source->verts[prim.end].pos;
            const float cs = Along(s, axisIsX), ce = Along(e, axisIsX);
            if ((cs < lo && ce < lo) || (cs >= hi && ce >= hi))
                continue;
            const Point2 a = (lo <= cs && cs < hi) ? s
                                                   : AtCoordinate(s, e, cs < lo ? lo : hi, axisIsX);
            const Point2 z = (lo <= ce && ce < hi) ? e
                                                   : AtCoordinate(s, e, ce < lo ? lo : hi, axisIsX);
            // A prim that only touches lo from below, such as -5 to 0 for a band [0, 10), clips to
            // a single point and is dropped.
            if (Point2::NearlyEqual(a, z))
                continue;
            const int n = sliced->verts.size();
            // A vertex is shared with the piece before when they meet; after a gap a new vertex
            // starts a separate run in the same path.
            if (n == 0 || !Point2::NearlyEqual(sliced->verts[n - 1].pos, a))
                AppendVertex(*sliced, a);
            AppendVertex(*sliced, z);
            const int last = sliced->verts.size() - 1;
            sliced->prims.append({PRIM_LINE, last - 1, last});
        }
        if (sliced->prims.size() != 0)
            out.append(sliced.release());
    }
}
