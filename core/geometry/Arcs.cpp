/*
 * Converts circular arcs to cubic Beziers, recognises cubics that are arcs, and fits a circle to a
 * polyline. The recognition crosses the normals at both ends to get a centre and then compares
 * distances at sample points; the float and double versions share one template. The fit takes its
 * centre from three points and judges it against the whole polyline. Nothing is kept between
 * calls: results go out through reference parameters.
 */
#include "core/geometry/Arcs.h"

#include "core/geometry/DebugFlag.h"
#include "core/geometry/LineIntersect.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

// The first loop only counts pieces, the second emits them at equal size: a sweep of 2 radians
// needs two pieces and gives two of 1 radian rather than 1.57 and 0.43. Equal angles append
// nothing.
int ArcToCubics(const Point2 &centre, float radius, float a0, float a1, QVector<Point2> &points)
{
    const float maxPiece = 1.5707964f;
    const float dir = a0 < a1 ? 1.0f : -1.0f;
    const float sweep = std::min(std::fabs(a1 - a0), 6.2831855f);

    // A full turn takes four pieces; the cap guards angles so large that adding a quarter
    // turn no longer changes the float.
    int count = 0;
    float rest = sweep, angle = a0;
    while (rest > 1e-5f && count < 16) {
        const float piece = std::min(rest, maxPiece);
        const float next = angle + dir * piece;
        ++count;
        const float done = std::fabs(next - angle);
        // Subtracts the turn the float really made; if it did not move at all, the nominal piece
        // is used so that rest still shrinks.
        rest -= done > 0.0f ? done : piece;
        angle = next;
    }
    if (count == 0)
        return points.size() / 4;

    const float step = sweep / float(count) + 1e-10f;
    rest = sweep;
    float start = a0;
    for (int i = 0; rest > 1e-5f && i <= count; ++i) {
        const float end = start + dir * std::min(rest, step);
        const float phi = (end - start) * 0.5f;
        const float cphi = std::cos(phi), sphi = std::sin(phi);
        // A piece lost in the float of a huge angle has no sine: controls on its ends.
        const float k = sphi != 0.0f ? (1.0f - cphi) * 1.3333334f / sphi : 0.0f;
        // The piece is built symmetric about the x axis, with controls at (cx, cy) and (cx, -cy),
        // and then turned to its bisecting angle. For a quarter turn phi is 0.785 and k 0.552.
        const float cx = radius * cphi + k * radius * sphi;
        const float cy = k * radius * cphi - radius * sphi;
        const float bis = start + phi;
        const float cb = std::cos(bis), sb = std::sin(bis);
        auto turn = [&](float x, float y) {
            return Point2(centre.x + x * cb - y * sb, centre.y + x * sb + y * cb);
        };
        // End points come straight from their angles, so one piece's end and the next one's start
        // are the same point exactly.
        points.append(centre + Point2(std::cos(start), std::sin(start)) * radius);
        points.append(turn(cx, cy));
        points.append(turn(cx, -cy));
        points.append(centre + Point2(std::cos(end), std::sin(end)) * radius);
        start = end;
        rest -= step;
    }
    return points.size() / 4;
}

namespace {

template <typename P, typename T>
struct ArcTest
{
    static T Len(const P &v) { return std::sqrt(v.x * v.x + v.y * v.y); }
    static P Weighted(const P &p0, const P &c1, const P &c2, const P &p3, T w0, T w1, T w2, T w3)
    {
        return {w0 * p0.x + w1 * c1.x + w2 * c2.x + w3 * p3.x,
                w0 * p0.y + w1 * c1.y + w2 * c2.y + w3 * p3.y};
    }
};

bool Cross(const Point2 &a, const Point2 &b, const Point2 &c, const Point2 &d, Point2 &x)
{
    return LineIntersection(a, b, c, d, x);
}
bool Cross(const Point2D &a, const Point2D &b, const Point2D &c, const Point2D &d, Point2D &x)
{
    return LineIntersectionD(a, b, c, d, x);
}

template <typename P, typename T>
bool IsArc(const P &p0, const P &c1, const P &c2, const P &p3, P &centre, T &radius,
           bool debug)
{
    using A = ArcTest<P, T>;
    const P t0 = c1 - p0, t3 = c2 - p3;
    const P n0 = p0 + P(-t0.y, t0.x), n3 = p3 + P(-t3.y, t3.x);
    P c;
    if (!Cross(p0, n0, p3, n3, c))
        return false;
    const T r0 = A::Len(c - p0), r3 = A::Len(c - p3);
    // Up to a radius of 250 the tolerance is 0.025; at 1000 it is 0.1, with 0.5 allowed at the
    // quarter points. The difference of the end radii keeps its fixed limit.
    const T tol = std::max(T(0.025), (r0 + r3) / T(2) * T(1e-4));
    const T d25 = A::Len(c - A::Weighted(p0, c1, c2, p3, T(0.421875), T(0.421875), T(0.140625),
                                         T(0.015625)));
    const T d50 = A::Len(c - A::Weighted(p0, c1, c2, p3, T(0.125), T(0.375), T(0.375), T(0.125)));
    const T d75 = A::Len(c - A::Weighted(p0, c1, c2, p3, T(0.015625), T(0.140625), T(0.421875),
                                         T(0.421875)));
    if (debug) {
        qCDebug(lcKerfXpert) << "CubicIsArc centre" << double(c.x) << double(c.y) << "p0" << double(p0.x)
                 << double(p0.y) << "p3" << double(p3.x) << double(p3.y);
        qCDebug(lcKerfXpert) << "CubicIsArc r0" << double(r0) << "r3" << double(r3) << "d25" << double(d25)
                 << "d50" << double(d50) << "d75" << double(d75);
    }
    // Written as negated acceptance so that NaN distances fail.
    if (!(std::fabs(r0 - r3) <= T(0.025) && std::fabs(d25 - r0) <= 5 * tol
          && std::fabs(d50 - r0) <= tol && std::fabs(d75 - r0) <= 5 * tol))
        return false;
    centre = c;
    radius = r0;
    return true;
}

} // namespace

bool CubicIsArc(const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3,
                Point2 &centre, float &radius)
{
    return IsArc<Point2, float>(p0, c1, c2, p3, centre, radius, DebugLogging);
}

bool CubicIsArcD(const Point2D &p0, const Point2D &c1, const Point2D &c2, const Point2D &p3,
                 Point2D &centre, double &radius)
{
    return IsArc<Point2D, double>(p0, c1, c2, p3, centre, radius, false);
}

// Of five points it uses the first, third and fifth. When the last point repeats the first, the
// two bisectors are parallel and there is no centre.
bool FitCircleCentre(const Point2 *points, int n, Point2 &centre)
{
    if (n < 3)
        return false;
    const int m = n / 2;
    const Point2 &a = points[0], &b = points[m], &e = points[n - 1];
    const Point2 m1 = (a + b) * 0.5f, m2 = (b + e) * 0.5f;
    const Point2 d1 = b - a, d2 = e - b;
    return LineIntersection(m1, m1 + Point2(-d1.y, d1.x), m2, m2 + Point2(-d2.y, d2.x), centre);
}

float FitCircleToPoints(const QVector<Point2> &points, Point2 &centre, float &radius,
                        float &deviation)
{
    return FitCircleToPoints(points.constData(), points.size(), centre, radius, deviation);
}

float FitCircleToPoints(const Point2 *points, int n, Point2 &centre, float &radius,
                        float &deviation)
{
    const float fail = 1e23f;
    auto failed = [&]() {
        centre = Point2();
        radius = 0.0f;
        deviation = 0.0f;
        return fail;
    };
    Point2 c;
    if (!FitCircleCentre(points, n, c))
        return failed();

    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += Point2::Length(c - points[i]);
    const float r = sum / float(n);

    float dev = 0.0f;
    for (int i = 0; i < n; ++i) {
        dev = std::max(dev, std::fabs(Point2::Length(c - points[i]) - r));
        // Segment midpoints count as well, so coarse polylines score badly: two points a quarter
        // turn apart on radius 1 have their midpoint at 0.707.
        if (i > 0)
            dev = std::max(dev, std::fabs(Point2::Length(c - (points[i - 1] + points[i]) * 0.5f) - r));
    }
    // std::max drops a NaN distance and leaves dev as it was, so non-finite input has to be caught
    // through r.
    if (!(dev < fail) || !std::isfinite(r))
        return failed();

    // Cross product about the centre: its sign tells which way a segment turns, zero counting as
    // positive.
    auto turn = [&](const Point2 &p, const Point2 &q) {
        return (q.y - p.y) * (p.x - c.x) - (q.x - p.x) * (p.y - c.y);
    };
    const bool positive = turn(points[0], points[1]) >= 0.0f;
    for (int k = 2; k < n; ++k) {
        if ((turn(points[k - 1], points[k]) >= 0.0f) != positive) {
            // Here only deviation is written; centre and radius keep the caller's values.
            deviation = fail;
            return fail;
        }
    }
    centre = c;
    radius = r;
    deviation = dev;
    return dev;
}
