/*
 * Collects snap points near a cursor position for one shape. The constructor decides whether the
 * shape is in reach and offers its centre; vertices and midpoints come next, and the outline's
 * nearest points serve as a fallback. OfferNearest must therefore be called last, because it looks
 * at whether an earlier offer was taken.
 */
#include "core/shapes/KindSnapPoints.h"

#include "core/geometry/CubicCurve.h"
#include "core/geometry/Distance.h"
#include "core/shapes/PathShape.h"

KindSnapCollector::KindSnapCollector(Shape &shape, const Point2 &pt, float tol,
                                     QVector<SnapPoint> &out, int flags)
    : m_shape(shape), m_pt(pt), m_tol(tol), m_out(out), m_flags(flags)
{
    // Leaving early keeps m_active false, which turns the later offers into no-ops.
    if (shape.IsLocked() && (flags & Snap_SkipLocked))
        return;
    const Rect2 &bounds = shape.Bounds();
    if (!Rect2::ContainsWithin(bounds, pt, tol))
        return;
    m_t = shape.FullTransform();
    m_active = true;
    if (!(flags & Snap_NoCentre)) {
        const Point2 c = m_t.Map(Point2(0.0f, 0.0f));
        // Taking the centre does not set m_tookPoint, so nearest points can still follow.
        if (Near(c)) {
            SnapPoint s;
            s.x = c.x;
            s.y = c.y;
            s.kind = SnapPoint::Centre;
            m_out.append(s);
        }
    }
}

bool KindSnapCollector::Near(const Point2 &p) const
{
    // Strict comparison of squares: an offset of (3, 4) with tolerance 5 gives 25 < 25 and is
    // refused.
    return Point2::LengthSquared(p - m_pt) < m_tol * m_tol;
}

void KindSnapCollector::OfferUnless(int flag, const Point2 &local, int kind)
{
    if (!m_active || (m_flags & flag))
        return;
    const Point2 p = m_t.Map(local);
    if (!Near(p))
        return;
    SnapPoint s;
    s.x = p.x;
    s.y = p.y;
    s.kind = kind;
    m_out.append(s);
    m_tookPoint = true;
}

void KindSnapCollector::OfferNearest(const PathShape *outline, NearestMode mode)
{
    if (!m_active || !outline || m_tookPoint || (m_flags & Snap_NoNearest))
        return;
    for (int i = 0; i < outline->prims.size(); ++i) {
        const Prim &prim = outline->prims[i];
        const Vert &sv = outline->verts[prim.start];
        const Vert &ev = outline->verts[prim.end];
        // Points are mapped before measuring, so the distance is in the same space as m_pt and
        // m_tol even under a scaling transform.
        const Point2 p0 = m_t.Map(sv.pos);
        const Point2 p3 = m_t.Map(ev.pos);
        Point2 hit;
        bool found = false;
        if (prim.kind == PRIM_CUBIC && mode != AllAsLines) {
            const Point2 c1 = m_t.Map(sv.out);
            const Point2 c2 = m_t.Map(ev.in);
            float t = 0.0f;
            const float d = DistanceToCubic(m_pt, p0, c1, c2, p3, t);
            if (t >= 0.0f && t <= 1.0f && d < m_tol) {
                hit = CubicPoint(p0, c1, c2, p3, t);
                found = true;
            }
        } else if (prim.kind != PRIM_CUBIC && mode == CubicPrimsOnly) {
            continue;
        } else {
            float t = 0.0f;
            const float d = PointLineProjection(m_pt, p0, p3, t);
            // A foot beyond either end is refused. From (0, 0) to (8, 0), a cursor at (2, 1) gives
            // t = 0.25 and the hit (2, 0).
            if (t >= 0.0f && t <= 1.0f && d < m_tol) {
                hit = Point2::Lerp(p0, p3, t);
                found = true;
            }
        }
        if (!found)
            continue;
        SnapPoint s;
        s.x = hit.x;
        s.y = hit.y;
        s.kind = SnapPoint::Nearest;
        // The index names the prim within the outline. Each prim in reach adds its own point, not
        // just the closest one.
        s.index = i;
        s.shape = &m_shape;
        m_out.append(s);
    }
}
