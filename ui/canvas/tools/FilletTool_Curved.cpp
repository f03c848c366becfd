/*
 * Rounds corners of which one or both edges are curved, working on flattened edges.
 * FindCurvedCorner walks away from the vertex in both directions, shifts the edges sideways by the
 * radius and takes the first crossing it finds as the arc's centre, noting where on the two
 * primitives the arc touches. RoundCurved cuts those primitives there, drops what lies between and
 * inserts the arc, on a copy that replaces the path in one undo step. The noted indices and
 * parameters fit just the path that was searched, so it must not change in between.
 */
#include "ui/canvas/tools/FilletTool.h"

#include "core/geometry/Arcs.h"
#include "core/geometry/CubicBezier.h"
#include "core/geometry/CubicCurve.h"
#include "core/geometry/DebugFlag.h"
#include "core/geometry/Distance.h"
#include "core/geometry/LineIntersect.h"
#include "core/shapes/PathShape.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoStack.h"

#include <QDebug>

#include <cmath>
#include <vector>

namespace {

struct OffsetSegment
{
    Point2 a, b;   // the polyline segment, walking order
    Point2 oa, ob; // moved sideways by the radius
    // t keeps the primitive's own direction while a and b follow the walk, so on a backward walk
    // t0 is larger than t1.
    float t0 = 0, t1 = 0;
    int prim = 0;
};

struct PolyPoint
{
    Point2 p;
    float t;
};

CubicBezier DocCubic(const PathShape &path, const XForm &xf, int prim)
{
    const Prim &p = path.prims[prim];
    const Vert &a = path.verts[p.start], &b = path.verts[p.end];
    // A line gets its handles on its ends, so t is not the fraction of its length: t = 0.05 lies
    // at 0.00725. Callers therefore use a line's ends or Lerp.
    if (p.kind != PRIM_CUBIC)
        return {xf.Map(a.pos), xf.Map(a.pos), xf.Map(b.pos), xf.Map(b.pos)};
    return {xf.Map(a.pos), xf.Map(a.out), xf.Map(b.in), xf.Map(b.pos)};
}

// Appends inner points in rising t and leaves both ends to the caller. Even a flat curve yields
// its midpoint.
void Subdivide(const CubicBezier &c, float t0, float t1, int depth, std::vector<PolyPoint> &out)
{
    const float tm = 0.5f * (t0 + t1);
    const Point2 p0 = CubicPoint(c, t0), p1 = CubicPoint(c, t1), mid = CubicPoint(c, tm);
    // 0.0004 is 0.02 squared: the curve's midpoint may stray 0.02 from the middle of the chord.
    bool split = Point2::LengthSquared(mid - (p0 + p1) * 0.5f) > 0.0004f;
    // An S-shaped curve can pass through the middle of its chord and look flat, so the first level
    // also checks how far the handles lie from it.
    if (!split && depth == 0 && Point2::Length(p1 - p0) > 0.02f)
        split = PointLineDistance(c.c1, c.p0, c.p3) > 0.02f ||
                PointLineDistance(c.c2, c.p0, c.p3) > 0.02f;
    if (split && depth >= 10) {
        qCDebug(lcKerfXpert) << "subDiv depth >= 10 - this is probably bad";
        split = false;
    }
    if (!split) {
        out.push_back({mid, tm});
        return;
    }
    Subdivide(c, t0, tm, depth + 1, out);
    out.push_back({mid, tm});
    Subdivide(c, tm, t1, depth + 1, out);
}

void AddOffsetSegments(const PathShape &path, const XForm &xf, int prim, bool backward,
                       bool flag, float r, std::vector<OffsetSegment> &out)
{
    const CubicBezier c = DocCubic(path, xf, prim);
    std::vector<PolyPoint> points{{c.p0, 0.0f}};
    if (path.prims[prim].kind == PRIM_CUBIC)
        Subdivide(c, 0.0f, 1.0f, 0, points);
    points.push_back({c.p3, 1.0f});
    if (backward)
        std::reverse(points.begin(), points.end());
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        OffsetSegment s;
        s.a = points[k].p;
        s.b = points[k + 1].p;
        s.t0 = points[k].t;
        s.t1 = points[k + 1].t;
        s.prim = prim;
        const Point2 d = Point2::Normalized(s.b - s.a);
        // Both walks shift towards the inside of the corner. With forward edge (1,0), backward
        // edge (0,1) and r = 5 the flag is false: the forward edge moves to y = 5, the backward
        // one to x = 5, and they cross at the centre (5,5).
        const Point2 offset = flag != backward ? Point2(d.y, -d.x) * r : Point2(-d.y, d.x) * r;
        s.oa = s.a + offset;
        s.ob = s.b + offset;
        out.push_back(s);
    }
}

float SegmentGap(const OffsetSegment &x, const OffsetSegment &y)
{
    // For segments that do not cross, the shortest distance involves an end of one of them, so
    // four tests are enough.
    return std::min(std::min(PointSegmentDistance(x.a, y.a, y.b), PointSegmentDistance(x.b, y.a, y.b)),
                    std::min(PointSegmentDistance(y.a, x.a, x.b), PointSegmentDistance(y.b, x.a, x.b)));
}

} // namespace

FilletTool::CurvedCorner FilletTool::FindCurvedCorner(Shape *shape, int v, float r)
{
    CurvedCorner result;
    if (!shape || r <= 0.0f)
        return result;
    const int type = shape->Type();
    if (type != Shape::Type_Path && type != Shape::Type_Rect && type != Shape::Type_Polygon)
        return result;
    PathShape *path = shape->OutlinePath();
    if (!path || path->prims.size() < 2 || path->verts.size() < 2)
        return result;
    const int n = path->prims.size();
    const bool closed = path->IsClosed();
    int forward = n - 1;
    for (int i = 0; i < n; ++i)
        if (path->prims[i].start == v) {
            forward = i;
            break;
        }
    // The first primitive of an open path has nothing before it to round against.
    if (forward == 0 && !closed) {
        result.state = 2;
        return result;
    }
    const int backward = (forward - 1 + n) % n;
    const XForm xf = shape->FullTransform();
    const Point2 corner = xf.Map(path->verts[v].pos);
    const CubicBezier fc = DocCubic(*path, xf, forward), bc = DocCubic(*path, xf, backward);
    // The direction is taken a little way into a curve, because a handle lying on the vertex would
    // give none.
    const Point2 a = (path->prims[forward].kind == PRIM_CUBIC ? CubicPoint(fc, 0.05f) : fc.p3) - corner;
    const Point2 b = (path->prims[backward].kind == PRIM_CUBIC ? CubicPoint(bc, 0.95f) : bc.p0) - corner;
    const Point2 na = Point2::Normalized(a), nb = Point2::Normalized(b);
    result.flag = na.x * nb.y - na.y * nb.x < 0.0f;

    std::vector<OffsetSegment> forwardList, backwardList;
    int used = 0;
    int nextBackward = backward;
    bool backwardDone = false;
    // Takes in the next primitive on the backward side. Once primitive 0 of an open path is used
    // it returns false, which also ends the loop below.
    auto addBackward = [&]() {
        if (backwardDone)
            return false;
        AddOffsetSegments(*path, xf, nextBackward, true, result.flag, r, backwardList);
        ++used;
        if (nextBackward == 0 && !closed)
            backwardDone = true;
        nextBackward = (nextBackward - 1 + n) % n;
        return true;
    };
    for (int f = forward;;) {
        const size_t firstNew = forwardList.size();
        AddOffsetSegments(*path, xf, f, false, result.flag, r, forwardList);
        ++used;
        addBackward();
        // While the outer ends are less than a diameter apart, the circle could still reach past
        // them, so further backward primitives are taken in. used counts both sides.
        while (used < n && !backwardList.empty() &&
               SegmentGap(forwardList.back(), backwardList.back()) < 2 * r && addBackward()) {
        }
        for (size_t i = firstNew; i < forwardList.size(); ++i) {
            const OffsetSegment &x = forwardList[i];
            for (const OffsetSegment &y : backwardList) {
                // On a closed path the walks can meet on one primitive: with three, the second
                // pass may add the same one to both lists. An arc needs two different ones.
                if (y.prim == x.prim)
                    continue;
                Point2 centre;
                float u = 0, w = 0;
                if (!SegmentIntersectionParams(x.oa, x.ob, y.oa, y.ob, centre, u, w))
                    continue;
                result.state = 0;
                result.centre = centre;
                result.forward = x.prim;
                result.backward = y.prim;
                // The shifted segment is a parallel copy, so u and w hold on the original too. A
                // backward segment from t 0.5 to 0.25 with w = 0.4 gives 0.4.
                result.forwardT = x.t0 + u * (x.t1 - x.t0);
                result.backwardT = y.t0 + w * (y.t1 - y.t0);
                return result;
            }
        }
        f = f + 1;
        if (f >= n) {
            if (!closed)
                break;
            f = 0;
        }
        if (used >= n)
            break;
    }
    result.state = 2;
    return result;
}

bool FilletTool::RoundCurved(PathShape *path, const CurvedCorner &c)
{
    if (c.state != 0 || Radius() <= 0.0f || c.forward < 0 || c.backward < 0)
        return false;
    std::unique_ptr<PathShape> copy(path->Clone());
    // The copy is moved into document coordinates and given the identity transform, so the centre
    // and tangent points apply directly and a scaled shape does not distort the arc.
    const XForm xf = path->FullTransform();
    for (int i = 0; i < copy->verts.size(); ++i) {
        Vert &v = copy->verts.At(i);
        v.pos = xf.Map(v.pos);
        v.out = xf.Map(v.out);
        v.in = xf.Map(v.in);
    }
    copy->SetXForm(XForm::Identity);
    const int n = copy->prims.size();
    int fwd = c.forward, bwd = c.backward;
    // The code below needs the backward primitive first in the list. With 6 primitives, forward 0
    // and backward 5, the start moves to 5 and they become 1 and 0.
    if (copy->IsClosed() && fwd < bwd) {
        copy->SetStartPrim(bwd);
        fwd = (fwd - bwd + n) % n;
        bwd = 0;
    }
    if (fwd <= bwd)
        return false;
    const Prim fp = copy->prims[fwd], bp = copy->prims[bwd];
    const CubicBezier fc = PrimCubic(copy->verts[fp.start], copy->verts[fp.end]);
    const CubicBezier bc = PrimCubic(copy->verts[bp.start], copy->verts[bp.end]);
    auto corner = [](const Point2 &p) {
        Vert v;
        v.pos = p;
        v.out = v.in = Point2(1, 0);
        return v;
    };
    // The backward primitive keeps its part before its tangent point.
    Vert tb, tf;
    if (bp.kind == PRIM_CUBIC) {
        // The split yields seven points sharing s[3]. The start vertex's handle must shrink to
        // s[1], or the part kept would change its shape.
        const auto s = CubicBezier::SplitAt(bc, c.backwardT);
        copy->verts.At(bp.start).out = s[1];
        tb = corner(s[3]);
        tb.in = s[2];
    } else {
        tb = corner(Point2::Lerp(bc.p0, bc.p3, c.backwardT));
    }
    if (fp.kind == PRIM_CUBIC) {
        // The mirror case: the part after the tangent point stays, so the handles come from the
        // second half of the split.
        const auto s = CubicBezier::SplitAt(fc, c.forwardT);
        copy->verts.At(fp.end).in = s[5];
        tf = corner(s[3]);
        tf.out = s[4];
    } else {
        tf = corner(Point2::Lerp(fc.p0, fc.p3, c.forwardT));
    }
    float a = std::atan2(tb.pos.y - c.centre.y, tb.pos.x - c.centre.x);
    float b = std::atan2(tf.pos.y - c.centre.y, tf.pos.x - c.centre.x);
    OrderArcAngles(a, b, !c.flag);
    QVector<Point2> arc;
    // The radius is measured to the tangent point, which comes from a flattened curve and can be
    // slightly off the nominal distance. This way the arc begins exactly there.
    const int pieces = ArcToCubics(c.centre, Point2::Length(tb.pos - c.centre), a, b, arc);
    if (pieces <= 0)
        return false;

    // Vertices are appended, so existing indices stay valid. With first = 8 and two pieces, 8 is
    // the backward tangent point, 9 the joint and 10 the forward tangent point.
    const int first = copy->verts.size();
    copy->verts.append(tb);
    int last = first;
    QVector<Prim> inserted;
    for (int k = 0; k < pieces; ++k) {
        copy->verts.At(last).out = arc[4 * k + 1];
        // The last piece ends on tf itself, which keeps the outgoing handle from the split and
        // leaves no gap.
        Vert next = k + 1 == pieces ? tf : corner(arc[4 * k + 3]);
        next.in = arc[4 * k + 2];
        copy->verts.append(next);
        inserted.append(Prim{PRIM_CUBIC, last, copy->verts.size() - 1});
        last = copy->verts.size() - 1;
    }
    QVector<Prim> prims;
    // With bwd 1 and fwd 3 the new order is 0, the shortened 1, the arc, the shortened 3 and the
    // rest; primitive 2 is dropped.
    for (int i = 0; i < copy->prims.size(); ++i) {
        if (i > bwd && i < fwd)
            continue;
        Prim p = copy->prims[i];
        if (i == bwd)
            p.end = first;
        if (i == fwd)
            p.start = last;
        if (i == fwd)
            prims += inserted;
        prims.append(p);
    }
    copy->prims = prims;
    copy->Rebuild();
    copy->InvalidateAll();
    // release() gives the copy to the command. Every earlier return frees it and leaves the
    // document untouched.
    ProgramUndoStack().Push(
        new UndoReplaceShapes({path}, {copy.release()}, QStringLiteral("Round Corner")));
    return true;
}
