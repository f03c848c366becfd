/*
 * Moves a cursor along an outline by distance and gives the point and tangent where it stands.
 * PointsOf turns a prim into transformed points; PrimLength and CubicAdvance measure them, taking
 * a curve as a chain of chords whose parameter step comes from CubicWalkStep. The cursor is
 * primIndex plus t and segmentDistance inside that prim. Advance, AdvanceLinear and NextPrimitive
 * go from prim to prim through StepPrim, which wraps the index and marks gaps. AdvanceLinear
 * measures raw vertex chords instead, so its segmentDistance is in another measure than Advance's
 * wherever the path is scaled or curved.
 */
#include "core/shapes/PathWalker.h"

#include "core/geometry/CubicCurve.h"
#include "core/geometry/Distance.h"
#include "core/shapes/PathShape.h"

#include <algorithm>
#include <cmath>

namespace {

struct PrimPoints
{
    // Stays -1 for a missing prim, a vertex index out of range or a kind that is neither line nor
    // cubic. PrimLength then gives 0 and Direction gives (0, 0), so test it before using the
    // points.
    int kind = -1;
    Point2 p0, c0, c1, p1;
};

PrimPoints PointsOf(const PathShape *path, int index)
{
    PrimPoints r;
    if (!path || index < 0 || index >= path->prims.size())
        return r;
    const Prim &pr = path->prims[index];
    if (pr.start < 0 || pr.end < 0 || pr.start >= path->verts.size()
        || pr.end >= path->verts.size())
        return r;
    const Vert &a = path->verts[pr.start];
    const Vert &b = path->verts[pr.end];
    const XForm &xf = path->xform;
    r.p0 = xf.Map(a.pos);
    r.p1 = xf.Map(b.pos);
    if (pr.kind == PRIM_CUBIC) {
        r.c0 = xf.Map(a.out);
        r.c1 = xf.Map(b.in);
    }
    if (pr.kind == PRIM_LINE || pr.kind == PRIM_CUBIC)
        r.kind = pr.kind;
    return r;
}

float PrimLength(const PrimPoints &g)
{
    if (g.kind == PRIM_LINE)
        return Point2::Length(g.p1 - g.p0);
    if (g.kind != PRIM_CUBIC)
        return 0.0f;
    // One step serves the whole curve: with a = 1/3 the sum takes three chords. Clamping u to 1
    // makes the last chord end at p1 however the steps round.
    const float a = CubicWalkStep(g.p0, g.c0, g.c1, g.p1);
    double sum = 0.0;
    Point2 prev = g.p0;
    float u = 0.0f;
    while (u < 1.0f) {
        u = std::min(1.0f, u + a);
        const Point2 q = CubicPoint(g.p0, g.c0, g.c1, g.p1, u);
        sum += double(Point2::Length(q - prev));
        prev = q;
    }
    return float(sum);
}

} // namespace

float CubicWalkStep(const Point2 &p0, const Point2 &c0, const Point2 &c1, const Point2 &p1)
{
    float a = 1.0f / 3.0f;
    Point2 far = CubicPoint(p0, c0, c1, p1, 2.0f * a);
    Point2 mid = CubicPoint(p0, c0, c1, p1, a);
    // The cap keeps huge or degenerate curves from making the walk endless.
    for (int round = 0; round < 16 && PointLineDistance(mid, p0, far) >= 0.001f; ++round) {
        a *= 0.5f;
        // The point at the old a is the point at 2a once a is halved, so a round evaluates the
        // curve only once: going from 1/3 to 1/6, far moves from 2/3 to 1/3.
        far = mid;
        mid = CubicPoint(p0, c0, c1, p1, a);
    }
    return a;
}

float CubicAdvance(const Point2 &p0, const Point2 &c0, const Point2 &c1, const Point2 &p1,
                   float &t, float distance)
{
    const float a = CubicWalkStep(p0, c0, c1, p1);
    Point2 cur = CubicPoint(p0, c0, c1, p1, t);
    // Written as a negation so that NaN is caught too; t keeps its value.
    if (!(distance > 0.0f))
        return 0.0f;
    float covered = 0.0f;
    while (t < 1.0f) {
        const float c = std::min(1.0f, t + a);
        const Point2 q = CubicPoint(p0, c0, c1, p1, c);
        const float len = Point2::Length(q - cur);
        if (distance > covered + len) {
            t = c;
            cur = q;
            covered += len;
        } else {
            // The target lies within this chord, and since distance is still greater than covered
            // here, len cannot be zero for finite points. With distance 5, covered 4 and len 2, m
            // is 0.5: t moves half of the step and covered becomes 5.
            const float m = (distance - covered) / len;
            t = t + (c - t) * m;
            covered += m * len;
            break;
        }
    }
    return covered;
}

void PathWalker::Attach(Shape *shape)
{
    path = shape ? shape->OutlinePath() : nullptr;
    Reset();
}

void PathWalker::Reset()
{
    totalDistance = 0.0f;
    segmentDistance = 0.0f;
    t = 0.0f;
    primIndex = 0;
    jumped = true;
}

int PathWalker::PrimCount() const
{
    // The 0 for a null path keeps the walking loops and StepPrim from touching path.
    return path ? path->prims.size() : 0;
}

bool PathWalker::StepPrim()
{
    const int n = PrimCount();
    const int left = primIndex;
    primIndex += 1;
    bool inside = true;
    if (primIndex >= n) {
        primIndex = 0;
        inside = false;
    }
    if (left >= 0 && left < n && n > 0) {
        const Prim &a = path->prims[left];
        const Prim &b = path->prims[primIndex];
        // Prims sharing a vertex index are joined without a look at the points; separate vertices
        // at equal coordinates count as joined too. On a wrap b is prim 0, so an open path marks a
        // jump there. The mark is only ever set here; AdvanceLinear clears it at its start,
        // Advance does not.
        if (a.end != b.start && a.end >= 0 && b.start >= 0 && a.end < path->verts.size()
            && b.start < path->verts.size()) {
            const Point2 e = path->verts[a.end].pos;
            const Point2 s = path->verts[b.start].pos;
            if (e.x != s.x || e.y != s.y)
                jumped = true;
        }
    }
    return inside;
}

bool PathWalker::Advance(float distance, bool allowNegative)
{
    // Tested before the path, so a negative distance with allowNegative answers true even without
    // prims.
    if (distance < 0.0f)
        return allowNegative;
    const int n = PrimCount();
    // Without prims nothing can be walked; answering true here would never end a loop.
    if (n == 0 || !std::isfinite(distance))
        return false;
    // A zero distance moves the cursor off empty lines only, to the first prim with a length or a
    // cubic. Running past the last prim answers false even with wrap set, which also bounds the
    // loop.
    if (distance == 0.0f) {
        while (primIndex >= 0 && primIndex < n) {
            const PrimPoints g = PointsOf(path, primIndex);
            if (g.kind != PRIM_LINE || PrimLength(g) != 0.0f)
                return true;
            if (!StepPrim()) {
                segmentDistance = 0.0f;
                t = 0.0f;
                return false;
            }
        }
        return false;
    }
    float d = distance;
    int idle = 0; // prims passed in a row without progress; a lap of them ends a wrapped walk
    while (d > 1e-9f && primIndex >= 0 && primIndex < n) {
        const PrimPoints g = PointsOf(path, primIndex);
        const float before = d;
        bool next = false;
        if (g.kind == PRIM_CUBIC) {
            const float covered = CubicAdvance(g.p0, g.c0, g.c1, g.p1, t, d);
            d -= covered;
            segmentDistance += covered;
            totalDistance += covered;
            next = t >= 1.0f;
        } else {
            const float len = PrimLength(g);
            // Strictly greater, so a distance ending exactly on a line's end goes on to the next
            // prim. At 4 on a line of 10, d = 3 gives t = 0.7 and returns; d = 8 uses up the
            // remaining 6 and carries 2 over.
            if (len > segmentDistance + d) {
                segmentDistance += d;
                totalDistance += d;
                t = segmentDistance / len;
                return true;
            }
            const float r = len - segmentDistance;
            totalDistance += r;
            d -= r;
            next = true;
        }
        // A NaN d would also fail the loop's own test and be answered with true, so it has to be
        // caught here.
        if (!std::isfinite(d)) {
            // NaN or infinite geometry: stop instead of standing still for ever.
            segmentDistance = 0.0f;
            t = 0.0f;
            primIndex = 0;
            return false;
        }
        if (next) {
            segmentDistance = 0.0f;
            t = 0.0f;
            // A prim too short to change d in float arithmetic counts as idle, like an empty one.
            // With wrap and four empty prims, the fourth brings idle to 4 and ends the walk.
            idle = d < before ? 0 : idle + 1;
            if (!StepPrim() && !wrap)
                return false;
            if (idle >= n) {
                primIndex = 0;
                return false;
            }
        }
    }
    return true;
}

bool PathWalker::AdvanceLinear(float distance, bool allowNegative)
{
    if (!std::isfinite(distance))
        return false;
    if (distance < 0.0f)
        return allowNegative;
    if (distance == 0.0f)
        return true;
    // Cleared per call, so afterwards it tells whether this move crossed a gap.
    jumped = false;
    bool result = true;
    const int n = PrimCount();
    // A path whose chords are all empty would never use the distance up.
    int emptySteps = 0;
    while (distance > 1e-9f && primIndex >= 0 && primIndex < n) {
        const Prim &p = path->prims[primIndex];
        const float chord = Point2::Length(path->verts[p.end].pos - path->verts[p.start].pos);
        if (chord > segmentDistance + distance) {
            segmentDistance += distance;
            totalDistance += distance;
            t = segmentDistance / chord;
            break;
        }
        const float rest = chord - segmentDistance;
        totalDistance += rest;
        distance -= rest;
        segmentDistance = 0.0f;
        t = 0.0f;
        // A wrap is remembered but does not stop the walk. On four chords of 10 from the start, a
        // distance of 45 ends 5 into prim 0 with t = 0.5 and answers false.
        if (!StepPrim())
            result = false;
        emptySteps = chord > 0.0f ? 0 : emptySteps + 1;
        if (emptySteps > n)
            break;
    }
    return result;
}

bool PathWalker::NextPrimitive()
{
    if (PrimCount() == 0)
        return false;
    // Adds only what is left of the prim: 4 into a length of 10, a total of 24 becomes 30. The
    // wrap flag is not consulted.
    totalDistance += PrimitiveLength() - segmentDistance;
    segmentDistance = 0.0f;
    t = 0.0f;
    return StepPrim();
}

float PathWalker::PrimitiveLength() const
{
    return PrimLength(PointsOf(path, primIndex));
}

Point2 PathWalker::Position() const
{
    Point2 p, d;
    Direction(p, d);
    return p;
}

Point2 PathWalker::Direction() const
{
    Point2 p, d;
    Direction(p, d);
    return d;
}

void PathWalker::Direction(Point2 &point, Point2 &tangent) const
{
    const PrimPoints g = PointsOf(path, primIndex);
    if (g.kind == PRIM_LINE) {
        // Here t is a fraction of the length, while for a cubic it is the curve parameter, so
        // equal changes of t there are not equal distances.
        point = Point2::Lerp(g.p0, g.p1, t);
        tangent = g.p1 - g.p0;
    } else if (g.kind == PRIM_CUBIC) {
        point = CubicPoint(g.p0, g.c0, g.c1, g.p1, t);
        tangent = CubicDerivative(g.p0, g.c0, g.c1, g.p1, t);
    } else {
        point = Point2();
        tangent = Point2();
    }
}

bool PathWalker::EndPointAndDirection(Point2 &point, Point2 &tangent) const
{
    // Without prims the index is -1, which PointsOf turns down, so the method ends at the false
    // below.
    const PrimPoints g = PointsOf(path, PrimCount() - 1);
    if (g.kind == PRIM_LINE) {
        point = g.p1;
        tangent = g.p1 - g.p0;
        return true;
    }
    if (g.kind == PRIM_CUBIC) {
        point = g.p1;
        tangent = CubicDerivative(g.p0, g.c0, g.c1, g.p1, 1.0f);
        return true;
    }
    return false;
}
