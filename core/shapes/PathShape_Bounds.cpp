#include "core/shapes/PathShape.h"
#include "core/shapes/PathBounds.h"

#include "core/document/CutSetting.h"
#include "core/geometry/CubicCurve.h"
#include "core/geometry/Distance.h"
#include "core/geometry/LineIntersect.h"
#include "core/prefs/Prefs.h"

#include <algorithm>

namespace {

// Grows rect by the flattened cubic unless both controls already lie inside it; the
// tolerance is read once, on the first cubic that needs it.
inline void IncludeCubic(Rect2 &rect, const Point2 &p0, const Point2 &c0, const Point2 &c1,
                         const Point2 &p1, float &tol, QVector<Point2> &flat)
{
    if (Rect2::ContainsPoint(rect, c0) && Rect2::ContainsPoint(rect, c1))
        return;
    if (tol < 0.0f)
        tol = OutputTolerance();
    flat.clear();
    FlattenCubic(p0, c0, c1, p1, tol, flat);
    for (const Point2 &q : qAsConst(flat))
        Rect2::Include(rect, q);
}

} // namespace

void PathShape::RefreshBounds()
{
    if (stateFlags & (State_BoundsDirty | State_ControlBoundsDirty)) {
        UpdateBounds();
        stateFlags &= quint8(~(State_BoundsDirty | State_ControlBoundsDirty));
    }
}

void PathShape::UpdateBounds()
{
    ComputePathBounds(*this, bounds, controlBounds);
}

namespace {

// Rect2::Include to the last bit, with the choice made by selects instead of a jump: the
// points of a path leave the rectangle too irregularly for a branch to be foreseen.
inline void IncludeSelect(Rect2 &r, const Point2 &p)
{
    const float right = r.x + r.width;
    const float bottom = r.y + r.height;
    const bool inside = (r.x <= p.x) & (p.x <= right) & (r.y <= p.y) & (p.y <= bottom);
    const float nx = std::min(r.x, p.x);
    const float ny = std::min(r.y, p.y);
    const float nw = std::max(p.x, right) - nx;
    const float nh = std::max(p.y, bottom) - ny;
    r.x = inside ? r.x : nx;
    r.y = inside ? r.y : ny;
    r.width = inside ? r.width : nw;
    r.height = inside ? r.height : nh;
}

} // namespace

void ComputePathBounds(const PathShape &path, Rect2 &bounds, Rect2 &controlBounds)
{
    const XForm xf = path.FullTransform();
    const VertexArray &verts = path.verts;
    Rect2 b = verts.isEmpty() ? Rect2() : Rect2::FromPoint(xf.Map(verts[0].pos));
    const Vert *v = verts.constData();
    const Prim *pr = path.prims.constData();
    const int n = path.prims.size();
    // Up to the first cubic both rectangles take the same points: one is worked out.
    int i = 0;
    for (; i < n; ++i) {
        const Prim &p = pr[i];
        if (p.kind == PRIM_CUBIC)
            break;
        IncludeSelect(b, xf.Map(v[p.start].pos));
        // A line's end that the next prim starts from is included by that prim, next.
        if (i + 1 < n && pr[i + 1].start == p.end)
            continue;
        IncludeSelect(b, xf.Map(v[p.end].pos));
    }
    Rect2 c = b;
    float tol = -1.0f;
    QVector<Point2> flat;
    for (; i < n; ++i) {
        const Prim &p = pr[i];
        const Point2 p0 = xf.Map(v[p.start].pos);
        Rect2::Include(b, p0);
        Rect2::Include(c, p0);
        if (p.kind != PRIM_CUBIC && i + 1 < n && pr[i + 1].start == p.end)
            continue;
        const Point2 p1 = xf.Map(v[p.end].pos);
        Rect2::Include(b, p1);
        Rect2::Include(c, p1);
        if (p.kind != PRIM_CUBIC)
            continue;
        const Point2 c0 = xf.Map(v[p.start].out);
        const Point2 c1 = xf.Map(v[p.end].in);
        Rect2::Include(c, c0);
        Rect2::Include(c, c1);
        IncludeCubic(b, p0, c0, c1, p1, tol, flat);
    }
    bounds = b;
    controlBounds = c;
}

void PathShape::AddOutputBounds(const XForm &extra, Rect2 &rect, bool &found, bool ignoreOutput,
                                bool ignoreFrame)
{
    AddOutputBoundsFor(cutSetting, extra, rect, found, ignoreOutput, ignoreFrame);
}

void PathShape::AddOutputBoundsFor(const CutSetting *setting, const XForm &extra, Rect2 &rect,
                                   bool &found, bool ignoreOutput, bool ignoreFrame)
{
    if (!setting || !(ignoreFrame || setting->frame) || !(ignoreOutput || setting->doOutput))
        return;
    const XForm xf = FullTransform() * extra;
    const Vert *v = verts.constData();
    const Prim *pr = prims.constData();
    const int n = prims.size();
    float tol = -1.0f;
    QVector<Point2> flat;
    for (int i = 0; i < n; ++i) {
        const Prim &p = pr[i];
        const Point2 p0 = xf.Map(v[p.start].pos);
        // A line's end that the next prim starts from is included by that prim, next.
        if (found && p.kind != PRIM_CUBIC && i + 1 < n && pr[i + 1].start == p.end) {
            Rect2::Include(rect, p0);
            continue;
        }
        const Point2 p1 = xf.Map(v[p.end].pos);
        if (!found) {
            rect = Rect2::FromCorners(p0, p1);
            found = true;
        } else {
            Rect2::Include(rect, p0);
            Rect2::Include(rect, p1);
        }
        if (p.kind != PRIM_CUBIC)
            continue;
        const Point2 c0 = xf.Map(v[p.start].out);
        const Point2 c1 = xf.Map(v[p.end].in);
        IncludeCubic(rect, p0, c0, c1, p1, tol, flat);
    }
}

bool PathShape::HitTestPoint(const Point2 &pt, float tolerance, PathShape **hit,
                             bool includeHidden)
{
    if (!includeHidden && IsHidden())
        return false;
    RefreshBounds();
    if (!Rect2::ContainsWithin(bounds, pt, tolerance))
        return false;
    const XForm xf = FullTransform();
    const Vert *v = verts.constData();
    for (const Prim &p : prims) {
        const Point2 p0 = xf.Map(v[p.start].pos);
        const Point2 p1 = xf.Map(v[p.end].pos);
        bool near;
        if (p.kind == PRIM_CUBIC) {
            int counter = 0;
            const CubicBezier c(p0, xf.Map(v[p.start].out), xf.Map(v[p.end].in), p1);
            near = PointNearCubic(pt, c, tolerance, counter);
        } else {
            near = PointSegmentDistance(pt, p0, p1) < tolerance;
        }
        if (near) {
            if (hit)
                *hit = this;
            return true;
        }
    }
    return false;
}

bool PathShape::HitTestRect(const Rect2 &rect, bool includeHidden)
{
    if (!includeHidden && IsHidden())
        return false;
    const XForm xf = FullTransform();
    for (const Vert &v : verts) {
        if (Rect2::ContainsPoint(rect, xf.Map(v.pos)))
            return true;
    }
    const Vert *v = verts.constData();
    float tol = -1.0f;
    QVector<Point2> flat;
    for (const Prim &p : prims) {
        const Point2 p0 = xf.Map(v[p.start].pos);
        const Point2 p1 = xf.Map(v[p.end].pos);
        if (p.kind != PRIM_CUBIC) {
            if (SegmentCrossesRect(p0, p1, rect))
                return true;
            continue;
        }
        if (tol < 0.0f)
            tol = OutputTolerance();
        flat.clear();
        FlattenCubic(p0, xf.Map(v[p.start].out), xf.Map(v[p.end].in), p1, tol, flat);
        for (int i = 1; i < flat.size(); ++i) {
            if (SegmentCrossesRect(flat[i - 1], flat[i], rect))
                return true;
        }
    }
    return false;
}

void PathShape::FindSnapPoints(const Point2 &pt, float tolerance, QVector<SnapPoint> &out,
                               int flags)
{
    if (IsLocked() && (flags & Snap_SkipLocked))
        return;
    RefreshBounds();
    if (!Rect2::ContainsWithin(controlBounds, pt, tolerance))
        return;

    const float tol2 = tolerance * tolerance;
    auto offer = [&](const Point2 &q, int kind, int index, Shape *shape) {
        if (Point2::LengthSquared(q - pt) < tol2) {
            SnapPoint s;
            s.x = q.x;
            s.y = q.y;
            s.kind = kind;
            s.index = index;
            s.shape = shape;
            out.append(s);
        }
    };

    if (!(flags & Snap_NoCentre))
        offer(bounds.Centre(), SnapPoint::Centre, -1, nullptr);
    const XForm xf = FullTransform();
    if (!(flags & Snap_NoVertices)) {
        for (int i = 0; i < verts.size(); ++i)
            offer(xf.Map(verts[i].pos), SnapPoint::Vertex, i, this);
    }

    const Vert *v = verts.constData();
    for (int i = 0; i < prims.size(); ++i) {
        const Prim &p = prims[i];
        const Point2 p0 = xf.Map(v[p.start].pos);
        const Point2 p1 = xf.Map(v[p.end].pos);
        Rect2 box = Rect2::FromCorners(p0, p1);
        if (p.kind == PRIM_CUBIC) {
            const Point2 c0 = xf.Map(v[p.start].out);
            const Point2 c1 = xf.Map(v[p.end].in);
            Rect2::Include(box, c0);
            Rect2::Include(box, c1);
            if (!Rect2::ContainsWithin(box, pt, tolerance))
                continue;
            if (!(flags & Snap_NoMidpoints))
                offer(CubicPoint(p0, c0, c1, p1, 0.5f), SnapPoint::Midpoint, i, this);
            if (!(flags & Snap_NoNearest)) {
                float t = 0.0f;
                const float d = DistanceToCubic(pt, p0, c0, c1, p1, t);
                if (t >= 0.0f && t <= 1.0f && d < tolerance)
                    offer(CubicPoint(p0, c0, c1, p1, t), SnapPoint::Nearest, i, this);
            }
            if (!(flags & Snap_NoControls)) {
                offer(c0, SnapPoint::OutControl, p.start, this);
                offer(c1, SnapPoint::InControl, p.end, this);
            }
        } else {
            if ((flags & (Snap_NoNearest | Snap_NoMidpoints))
                || !Rect2::ContainsWithin(box, pt, tolerance))
                continue;
            offer(Point2::Lerp(p0, p1, 0.5f), SnapPoint::Midpoint, i, this);
            float t = 0.0f;
            const float d = PointLineProjection(pt, p0, p1, t);
            if (t >= 0.0f && t <= 1.0f && d < tolerance)
                offer(Point2::Lerp(p0, p1, t), SnapPoint::Nearest, i, this);
        }
    }
}
