#include "core/shapes/PathShape.h"
#include "core/shapes/PathBounds.h"

#include "core/document/CutSetting.h"
#include "core/geometry/CubicCurve.h"
#include "core/geometry/Distance.h"
#include "core/geometry/LineIntersect.h"
#include "core/prefs/Prefs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

#if defined(__SSE2__)

// Whether every width the walk in order can work out from floats between lo and hi is
// exact: the floats of one sign from lo to hi are whole multiples of the gap above the one
// nearest to zero, and a multiple below 2^24 gaps is a float.
bool ExactSpan(float lo, float hi)
{
    float nearest;
    if (lo > 0.0f)
        nearest = lo;
    else if (hi < 0.0f)
        nearest = -hi;
    else
        return false;
    const float gap = std::nextafter(nearest, std::numeric_limits<float>::infinity()) - nearest;
    // The difference in double only ever rounds towards the limit, never below it.
    return double(hi) - double(lo) < double(gap) * 16777216.0;
}

// The bounds of a path of lines from the least and the greatest of its points' coordinates.
// Where ExactSpan holds on both axes, the walk in order keeps the rectangle's corner at the
// least so far and its far edge at the greatest so far, every width and the sum of corner
// and width exact: it ends at these same four floats. False, with nothing written, for a
// cubic, a point that is not a number, or a span that is not exact.
bool LineBoundsFromExtremes(const XForm &xf, const Vert *v, const Prim *pr, int n, Rect2 &out)
{
    // Both coordinates at once, each lane as XForm::Map works it out.
    const __m128 m1 = _mm_setr_ps(xf.m11, xf.m12, 0.0f, 0.0f);
    const __m128 m2 = _mm_setr_ps(xf.m21, xf.m22, 0.0f, 0.0f);
    const __m128 d = _mm_setr_ps(xf.dx, xf.dy, 0.0f, 0.0f);
    const auto map = [&](const Point2 &p) {
        double both;
        std::memcpy(&both, &p, sizeof both);
        const __m128 q = _mm_castpd_ps(_mm_set_sd(both));
        const __m128 x = _mm_shuffle_ps(q, q, 0x00), y = _mm_shuffle_ps(q, q, 0x55);
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, m1), _mm_mul_ps(y, m2)), d);
    };
    static_assert(sizeof(Point2) == 2 * sizeof(float), "two floats, loaded as one double");
    const __m128 first = map(v[0].pos);
    __m128 lo = first, hi = first, nan = _mm_cmpunord_ps(first, first);
    for (int i = 0; i < n; ++i) {
        const Prim &p = pr[i];
        if (p.kind == PRIM_CUBIC)
            return false;
        const __m128 a = map(v[p.start].pos);
        lo = _mm_min_ps(lo, a);
        hi = _mm_max_ps(hi, a);
        nan = _mm_or_ps(nan, _mm_cmpunord_ps(a, a));
        // The walk takes this end too; taken again, as the next start, it changes nothing.
        if (i + 1 < n && pr[i + 1].start == p.end)
            continue;
        const __m128 b = map(v[p.end].pos);
        lo = _mm_min_ps(lo, b);
        hi = _mm_max_ps(hi, b);
        nan = _mm_or_ps(nan, _mm_cmpunord_ps(b, b));
    }
    if (_mm_movemask_ps(nan) & 3)
        return false;
    alignas(16) float low[4], high[4];
    _mm_store_ps(low, lo);
    _mm_store_ps(high, hi);
    if (!ExactSpan(low[0], high[0]) || !ExactSpan(low[1], high[1]))
        return false;
    out = Rect2(low[0], low[1], high[0] - low[0], high[1] - low[1]);
    return true;
}

#endif

} // namespace

void ComputePathBounds(const PathShape &path, Rect2 &bounds, Rect2 &controlBounds)
{
#if defined(__SSE2__)
    if (!path.verts.isEmpty()) {
        Rect2 r;
        if (LineBoundsFromExtremes(path.FullTransform(), path.verts.constData(), path.prims.constData(),
                                   path.prims.size(), r)) {
            bounds = r;
            controlBounds = r;
            return;
        }
    }
#endif
    ComputePathBoundsInOrder(path, bounds, controlBounds);
}

void ComputePathBoundsInOrder(const PathShape &path, Rect2 &bounds, Rect2 &controlBounds)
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
