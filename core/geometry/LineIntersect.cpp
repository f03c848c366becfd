/*
 * Intersects lines, segments, rectangles and cubics, and measures the axis-aligned gap between two
 * segments. The line forms share one determinant solution, while the segment forms also bound the
 * parameters. For cubics, the curve is substituted into the line equation and SolveCubicUnit finds
 * the crossings, with the ends of both shapes tested separately by distance. Results are appended
 * to the caller's lists, which are not cleared here.
 */
#include "core/geometry/LineIntersect.h"

#include "core/geometry/CubicCurve.h"
#include "core/geometry/CubicRoots.h"
#include "core/geometry/Distance.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Solves the two line equations by determinants, for infinite lines. For (0,0)-(2,2) and
// (0,2)-(2,0): den = -8, cp = 0, cq = -4, so x = y = -8 / -8 = 1.
template <typename P, typename T>
bool CrossLines(const P &p0, const P &p1, const P &q0, const P &q1, P &x)
{
    const T den = (p0.x - p1.x) * (q0.y - q1.y) - (q0.x - q1.x) * (p0.y - p1.y);
    if (den == T(0))
        return false;
    const T cp = p0.x * p1.y - p0.y * p1.x;
    const T cq = q0.x * q1.y - q0.y * q1.x;
    const T xx = (cp * (q0.x - q1.x) - (p0.x - p1.x) * cq) / den;
    const T yy = (cp * (q0.y - q1.y) - (p0.y - p1.y) * cq) / den;
    // A tiny non-zero den can overflow the quotients; such nearly parallel lines count as not
    // meeting.
    if (!std::isfinite(xx) || !std::isfinite(yy))
        return false;
    x.x = xx;
    x.y = yy;
    return true;
}

} // namespace

bool LineIntersection(const Point2 &p0, const Point2 &p1, const Point2 &q0, const Point2 &q1,
                      Point2 &x)
{
    return CrossLines<Point2, float>(p0, p1, q0, q1, x);
}

bool LineIntersectionD(const Point2D &p0, const Point2D &p1, const Point2D &q0,
                       const Point2D &q1, Point2D &x)
{
    return CrossLines<Point2D, double>(p0, p1, q0, q1, x);
}

bool SegmentIntersectionParams(const Point2 &p0, const Point2 &p1, const Point2 &q0,
                               const Point2 &q1, Point2 &x, float &u, float &v)
{
    const float den = (q1.y - q0.y) * (p1.x - p0.x) - (q1.x - q0.x) * (p1.y - p0.y);
    // Collinear segments end here too, even when they overlap.
    if (den == 0.0f)
        return false;
    u = ((q0.x - p0.x) * (q1.y - q0.y) - (q0.y - p0.y) * (q1.x - q0.x)) / den;
    if (!(u >= 0.0f && u <= 1.0f))
        return false;
    v = ((q0.x - p0.x) * (p1.y - p0.y) - (q0.y - p0.y) * (p1.x - p0.x)) / den;
    if (!(v >= 0.0f && v <= 1.0f))
        return false;
    x = p0 + (p1 - p0) * u;
    return true;
}

bool SegmentIntersection(const Point2 &p0, const Point2 &p1, const Point2 &q0, const Point2 &q1,
                         Point2 &x)
{
    float u = 0.0f, v = 0.0f;
    return SegmentIntersectionParams(p0, p1, q0, q1, x, u, v);
}

bool SegmentCrossesRect(const Point2 &p, const Point2 &q, const Rect2 &r)
{
    const float left = r.x, right = r.x + r.width, bottom = r.y, top = r.y + r.height;
    // This rejection lets the tests below use the whole line: if the line met the rectangle only
    // beyond an outside end, both ends would lie past the same side and be rejected here.
    if ((p.y < bottom && q.y < bottom) || (p.y > top && q.y > top) || (p.x < left && q.x < left)
        || (p.x > right && q.x > right))
        return false;
    const float dy = q.y - p.y, dx = q.x - p.x;
    // Each pair of edge tests divides by one extent, so it is skipped when that extent is
    // negligible. With both negligible the result is false.
    if (std::fabs(dy) > 1e-5f) {
        const float xb = p.x + (bottom - p.y) * dx / dy;
        if (xb >= left && xb <= right)
            return true;
        const float xt = p.x + (top - p.y) * dx / dy;
        if (xt >= left && xt <= right)
            return true;
    }
    if (!(std::fabs(dx) > 1e-5f))
        return false;
    const float yl = p.y + (left - p.x) * dy / dx;
    if (yl >= bottom && yl <= top)
        return true;
    const float yr = p.y + (right - p.x) * dy / dx;
    return yr >= bottom && yr <= top;
}

namespace {

// x of the segment a0 -> a1 (a0.y < a1.y) at height y.
inline float XAtY(const Point2 &a0, const Point2 &a1, float y)
{
    return a0.x + (y - a0.y) * (a1.x - a0.x) / (a1.y - a0.y);
}

} // namespace

// Compares x at the end heights of each segment that fall within the other's y range, and keeps
// the value smallest in magnitude. For A (5,0)-(5,10) and B (2,4)-(3,20), the gap is 3 at y = 4
// and 2.625 at y = 10, so 2.625 is returned.
bool SegmentGapX(const Point2 &a0in, const Point2 &a1in, const Point2 &b0in, const Point2 &b1in,
                 float &gap)
{
    Point2 a0 = a0in, a1 = a1in, b0 = b0in, b1 = b1in;
    if (a0.y > a1.y)
        std::swap(a0, a1);
    if (b0.y > b1.y)
        std::swap(b0, b1);

    gap = FLT_MAX;
    float hi = -FLT_MAX, lo = FLT_MAX;
    // Keeps XAtY from dividing by zero on a horizontal segment. Two horizontal segments take no
    // sample at all.
    const bool aSloped = a0.y != a1.y, bSloped = b0.y != b1.y;
    auto take = [&](float y, float cand) {
        hi = std::max(hi, y);
        lo = std::min(lo, y);
        if (std::fabs(gap) > std::fabs(cand))
            gap = cand;
    };
    if (aSloped) {
        if (b0.y >= a0.y && b0.y <= a1.y)
            take(b0.y, XAtY(a0, a1, b0.y) - b0.x);
        if (b1.y >= a0.y && b1.y <= a1.y)
            take(b1.y, XAtY(a0, a1, b1.y) - b1.x);
    }
    if (bSloped) {
        if (a0.y >= b0.y && a0.y <= b1.y)
            take(a0.y, a0.x - XAtY(b0, b1, a0.y));
        if (a1.y >= b0.y && a1.y <= b1.y)
            take(a1.y, a1.x - XAtY(b0, b1, a1.y));
    }
    if (std::fabs(gap) < 0.01f)
        gap = 0.0f;
    // Without a sample hi - lo is negative, giving false with gap left at FLT_MAX. One shared
    // height is enough for true.
    return hi - lo >= 0.0f && gap < FLT_MAX;
}

bool SegmentGapY(const Point2 &a0, const Point2 &a1, const Point2 &b0, const Point2 &b1,
                 float &gap)
{
    // Exchanging x and y turns the vertical gap into the horizontal one, so it is positive when A
    // lies above B.
    auto sw = [](const Point2 &p) { return Point2(p.y, p.x); };
    return SegmentGapX(sw(a0), sw(a1), sw(b0), sw(b1), gap);
}

bool IntersectLineCubic(const Point2 &s0, const Point2 &s1, const CubicBezier &c,
                        QVector<Point2> &points, QVector<float> &params)
{
    // Keeps roots at the curve's ends out of the results below; an end lying inside the segment is
    // added separately, with parameter exactly 0 or 1.
    const float lo = 1e-5f, hi = 0.99999f;
    const Point2 d = s1 - s0;
    const float len2 = Point2::LengthSquared(d);
    const bool degenerate = !(len2 > FLT_MIN);

    float t = 0.0f;
    if (DistanceToCubic(s0, c.p0, c.c1, c.c2, c.p3, t) < 1e-4f && t > lo && t < hi) {
        points.append(s0);
        params.append(t);
    }
    if (DistanceToCubic(s1, c.p0, c.c1, c.c2, c.p3, t) < 1e-4f && t > lo && t < hi) {
        points.append(s1);
        params.append(t);
    }
    // The line tests and the crossing equation need a direction.
    if (degenerate)
        return !points.isEmpty();
    if (PointLineDistance(c.p0, s0, s1) < 1e-4f) {
        const float u = Point2::Dot(c.p0 - s0, d) / len2;
        if (u > lo && u < hi) {
            points.append(c.p0);
            params.append(0.0f);
        }
    }
    if (PointLineDistance(c.p3, s0, s1) < 1e-4f) {
        const float u = Point2::Dot(c.p3 - s0, d) / len2;
        if (u > lo && u < hi) {
            points.append(c.p3);
            params.append(1.0f);
        }
    }

    // Power form of the curve, a3 t^3 + a2 t^2 + a1 t + a0, so that its cross product with d is a
    // cubic in t.
    const Point2 a3 = -c.p0 + c.c1 * 3.0f - c.c2 * 3.0f + c.p3;
    const Point2 a2 = c.p0 * 3.0f - c.c1 * 6.0f + c.c2 * 3.0f;
    const Point2 a1 = c.p0 * -3.0f + c.c1 * 3.0f;
    const Point2 a0 = c.p0;
    Point3 roots;
    // The cross product is zero where the curve meets the line. With s0 = (0, 0) and d = (2, 0) it
    // is -2y, so the roots are where the curve's y is 0.
    SolveCubicUnit(Point2::Cross(a3, d), Point2::Cross(a2, d), Point2::Cross(a1, d),
                   Point2::Cross(a0 - s0, d), roots);
    const float minX = std::min(s0.x, s1.x) - 0.0004f, maxX = std::max(s0.x, s1.x) + 0.0004f;
    const float minY = std::min(s0.y, s1.y) - 0.0004f, maxY = std::max(s0.y, s1.y) + 0.0004f;
    // The roots lie on the infinite line, so the box limits them to the segment. An axis with
    // almost no extent is left out, the other one deciding.
    const bool testX = std::fabs(s0.x - s1.x) > 1e-4f, testY = std::fabs(s0.y - s1.y) > 1e-4f;
    for (const float r : {roots.x, roots.y, roots.z}) {
        // Also drops the -1 of unused root slots.
        if (!(r > lo && r < hi))
            continue;
        const Point2 x = ((a3 * r + a2) * r + a1) * r + a0;
        if (testX && !(x.x >= minX && x.x <= maxX))
            continue;
        if (testY && !(x.y >= minY && x.y <= maxY))
            continue;
        points.append(x);
        params.append(r);
    }
    return !points.isEmpty();
}

bool SegmentHitsCubic(const Point2 &s0, const Point2 &s1, const CubicBezier &c,
                      QVector<Point2> &points, QVector<float> &params)
{
    if (!IntersectLineCubic(s0, s1, c, points, params))
        return false;
    // Narrower than the 0.0004 slack of the box test above. Points that were in the list before
    // the call are tested as well.
    for (const Point2 &p : qAsConst(points)) {
        if (PointSegmentDistance(p, s0, s1) <= 1e-5f)
            return true;
    }
    return false;
}
