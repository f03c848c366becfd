/*
 * Evaluates a cubic Bezier, turns it into a polyline, searches it for the point nearest to a given
 * one, and tests whether it is a circular arc. Flattening halves the curve recursively and appends
 * the midpoints in curve order between the two end points. The nearest-point search samples the
 * curve on a grid that narrows around the best sample, while the near test halves the curve within
 * a fixed budget. Outputs go to the caller's vectors or references.
 */
#include "core/geometry/CubicCurve.h"

#include "core/geometry/Distance.h"
#include "core/geometry/Rect2.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

const int kMaxFlattenDepth = 10;
const char kDepthMessage[] = "subDiv depth >= 10 - this is probably bad";

template <typename P, typename T>
struct Flattener
{
    QVector<P> &out;
    T tol2;

    static T Len2(const P &v) { return v.x * v.x + v.y * v.y; }

    // Distance of a control point to the chord. Controls beyond the chord's ends count by
    // their distance to the nearer end, so that a cubic doubling back along its own chord
    // (midpoint on the chord) is still split.
    static T LineDist(const P &p, const P &a, const P &b);

    // Appends only midpoints, the left half's before m and the right half's after it; the ends are
    // left to the caller. With splits down to the last level that is at most 1023 points.
    void Step(const P &q0, const P &q1, const P &q2, const P &q3, bool first, int depth)
    {
        if (depth >= kMaxFlattenDepth) {
            qCDebug(lcKerfXpert) << kDepthMessage;
            return;
        }
        const T h(0.5);
        const P l1 = (q0 + q1) * h, mid = (q1 + q2) * h, r2 = (q2 + q3) * h;
        const P l2 = (l1 + mid) * h, r1 = (mid + r2) * h;
        const P m = (l2 + r1) * h;
        bool split = Len2(m - (q0 + q3) * h) > tol2;
        // A middle on the chord does not prove a flat cubic. Points (0,0), (1,3), (2,-3), (3,0)
        // have theirs at (1.5,0), the chord's midpoint, but a control 3 away from the chord forces
        // the split.
        if (!split && first && Len2(q3 - q0) > tol2) {
            const T d1 = LineDist(q1, q0, q3), d2 = LineDist(q2, q0, q3);
            split = d1 * d1 > tol2 || d2 * d2 > tol2;
        }
        if (split) {
            Step(q0, l1, l2, m, false, depth + 1);
            out.append(m);
            Step(m, r1, r2, q3, false, depth + 1);
        } else {
            out.append(m);
        }
    }
};

template <>
float Flattener<Point2, float>::LineDist(const Point2 &p, const Point2 &a, const Point2 &b)
{
    return PointSegmentDistance(p, a, b);
}

template <>
double Flattener<Point2D, double>::LineDist(const Point2D &p, const Point2D &a, const Point2D &b)
{
    double t = 0.0;
    const double d = PointLineDistanceD(p, a, b);
    PointLineProjectionD(p, a, b, t);
    if (t < 0.0)
        return LengthD(p - a);
    if (t > 1.0)
        return LengthD(p - b);
    return d;
}

inline float Dist2(const Point2 &a, const Point2 &b)
{
    const float x = a.x - b.x, y = a.y - b.y;
    return x * x + y * y;
}

// The counter is shared by the whole search and counts splits, not depth. Once it reaches ten, the
// next piece visited is taken as near, so true can also mean undecided.
bool NearCubic(const Point2 &p, const CubicBezier &c, float tol, int &counter)
{
    Rect2 box = Rect2::FromPoint(c.p0);
    Rect2::Include(box, c.c1);
    Rect2::Include(box, c.c2);
    Rect2::Include(box, c.p3);
    // >= rather than ==: a counter handed in above the budget must not recurse without end.
    if (counter >= 10)
        return true;
    if (!Rect2::ContainsWithin(box, p, tol))
        return false;
    const float tol2 = tol * tol;
    if (Dist2(p, c.p0) <= tol2 || Dist2(p, c.p3) <= tol2)
        return true;
    CubicBezier l, r;
    CubicBezier::SplitHalf(c, l, r);
    ++counter;
    return NearCubic(p, l, tol, counter) || NearCubic(p, r, tol, counter);
}

template <typename P, typename T>
P BernsteinPoint(const P &p0, const P &c1, const P &c2, const P &p3, T t)
{
    const T u = T(1) - t;
    const T b0 = u * u * u, b1 = T(3) * u * u * t, b2 = T(3) * u * t * t, b3 = t * t * t;
    return {b0 * p0.x + b1 * c1.x + b2 * c2.x + b3 * p3.x,
            b0 * p0.y + b1 * c1.y + b2 * c2.y + b3 * p3.y};
}

} // namespace

Point2 CubicPoint(const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3, float t)
{
    return BernsteinPoint(p0, c1, c2, p3, t);
}

Point2 CubicDerivative(const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3,
                       float t)
{
    // Coefficients of the cubic as a polynomial in t, without the constant. At t = 0 the result is
    // 3 * (c1 - p0), which is zero when the control lies on the start.
    const Point2 a3 = -p0 + c1 * 3.0f - c2 * 3.0f + p3;
    const Point2 a2 = p0 * 3.0f - c1 * 6.0f + c2 * 3.0f;
    const Point2 a1 = p0 * -3.0f + c1 * 3.0f;
    return a3 * (3.0f * t * t) + a2 * (2.0f * t) + a1;
}

// Even a straight cubic gives three points: start, middle and end. The arguments must not refer
// into points, because an append may move its storage.
void FlattenCubic(const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3,
                  float tol, QVector<Point2> &points)
{
    points.append(p0);
    Flattener<Point2, float> f{points, tol * tol};
    f.Step(p0, c1, c2, p3, true, 0);
    points.append(p3);
}

void FlattenCubicD(const Point2D &p0, const Point2D &c1, const Point2D &c2, const Point2D &p3,
                   double tol, QVector<Point2D> &points)
{
    points.append(p0);
    Flattener<Point2D, double> f{points, tol * tol};
    f.Step(p0, c1, c2, p3, true, 0);
    points.append(p3);
}

// Each pass keeps one step on both sides of the best sample: with 8 intervals over 0 to 1 and the
// best at 0.5, the next pass covers 0.375 to 0.625. More than two intervals are needed to narrow
// around an interior sample.
float CubicClosestParam(int passes, const Point2 &p, float t0, float t1, int intervals,
                        const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3)
{
    if (intervals < 1)
        intervals = 1;
    float lo = t0, hi = t1;
    for (int pass = 0; pass < passes; ++pass) {
        const float step = (hi - lo) / float(intervals);
        float best = 1e26f;
        float bestT = lo;
        for (int i = 0; i <= intervals; ++i) {
            const float t = lo + float(i) * step;
            const float d = Dist2(p, CubicPoint(p0, c1, c2, p3, t));
            if (d < best) {
                best = d;
                bestT = t;
            }
        }
        lo = std::max(0.0f, bestT - step);
        hi = std::min(1.0f, bestT + step);
    }
    return (lo + hi) * 0.5f;
}

float CubicNearestParam(const Point2 &p, const Point2 &p0, const Point2 &c1, const Point2 &c2,
                        const Point2 &p3)
{
    // Ten passes leave a range of about 1e-6 at most, since each cuts it to a quarter or less.
    return CubicClosestParam(10, p, 0.0f, 1.0f, 8, p0, c1, c2, p3);
}

float DistanceToCubic(const Point2 &p, const Point2 &p0, const Point2 &c1, const Point2 &c2,
                      const Point2 &p3, float &t)
{
    t = CubicNearestParam(p, p0, c1, c2, p3);
    return Point2::Length(p - CubicPoint(p0, c1, c2, p3, t));
}

bool PointNearCubic(const Point2 &p, const CubicBezier &c, float tol, int &counter)
{
    return NearCubic(p, c, tol, counter);
}

// Works in double and sets the outputs only on success. The centre is where the normals at both
// ends cross.
bool FitArcToCubic(const Point2 &p0, const Point2 &p1, const Point2 &p2, const Point2 &p3,
                   Point2 &centre, float &radius)
{
    // Lines p0 + s * n0 and p3 + u * n3, n perpendicular to the end tangents.
    const double t0x = double(p1.x) - p0.x, t0y = double(p1.y) - p0.y;
    const double t3x = double(p2.x) - p3.x, t3y = double(p2.y) - p3.y;
    const double n0x = -t0y, n0y = t0x, n3x = -t3y, n3y = t3x;
    const double det = n0x * (-n3y) - n0y * (-n3x);
    const double scale = std::hypot(n0x, n0y) * std::hypot(n3x, n3y);
    // det over scale is the sine of the angle between the normals, so the parallel test does not
    // depend on the size of the curve. A control lying on its end point makes scale zero.
    if (!(scale > 0.0) || std::fabs(det) <= 1e-12 * scale)
        return false;
    const double dx = double(p3.x) - p0.x, dy = double(p3.y) - p0.y;
    const double s = (dx * (-n3y) - dy * (-n3x)) / det;
    const double cx = p0.x + s * n0x, cy = p0.y + s * n0y;
    const double r0 = std::hypot(double(p0.x) - cx, double(p0.y) - cy);
    const double r3 = std::hypot(double(p3.x) - cx, double(p3.y) - cy);
    if (!std::isfinite(r0) || std::fabs(r0 - r3) > 0.025)
        return false;
    // A radius of 10 allows 0.025 at the middle and 0.125 at the quarter points; above 250 the
    // limits grow with the radius.
    const double k = std::max(0.025, (r0 + r3) / 2.0 * 1e-4);
    const double limits[3] = {5.0 * k, k, 5.0 * k};
    for (int i = 0; i < 3; ++i) {
        const Point2 q = CubicPoint(p0, p1, p2, p3, float(i + 1) / 4.0f);
        if (std::fabs(std::hypot(double(q.x) - cx, double(q.y) - cy) - r0) > limits[i])
            return false;
    }
    centre = Point2(float(cx), float(cy));
    radius = float(r0);
    return true;
}
