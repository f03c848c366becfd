/*
 * Splits cubics and finds where two of them, or one with itself, cross. The search halves the
 * curves over and over, drops pairs whose bounding boxes are apart, and intersects the chords once
 * both pieces are flat. Parameters are carried for the first curve only, by halving its range
 * along with it. IntersectCubic checks the input and starts the recursion; SelfIntersections
 * starts it with the two halves of one curve. Points and parameters are appended in step, so equal
 * indices belong together.
 */
#include "core/geometry/CubicBezier.h"

#include "core/geometry/LineIntersect.h"
#include "core/geometry/Rect2.h"

#include <algorithm>
#include <cmath>

namespace {

const int kMaxIntersectDepth = 24;
const int kSplitBothDepth = 2;
// A squared distance: control points count as equal when closer than 0.001.
const float kSameControl2 = 1e-6f;
const float kParamLo = 1e-5f, kParamHi = 0.99999f;

inline float Dist2(const Point2 &a, const Point2 &b)
{
    const float x = a.x - b.x, y = a.y - b.y;
    return x * x + y * y;
}

struct Bounds
{
    float x0, y0, x1, y1;
};

// The points of both halves enclose the curve more tightly than the four controls: heights 0, 4,
// 4, 0 give a top of 3 instead of 4.
Bounds HalfSplitBounds(const CubicBezier &c)
{
    const Point2 l1 = (c.p0 + c.c1) * 0.5f, h = (c.c1 + c.c2) * 0.5f, r2 = (c.c2 + c.p3) * 0.5f;
    const Point2 l2 = (l1 + h) * 0.5f, r1 = (h + r2) * 0.5f, m = (l2 + r1) * 0.5f;
    Bounds b{c.p0.x, c.p0.y, c.p0.x, c.p0.y};
    for (const Point2 &p : {l1, l2, m, r1, r2, c.p3}) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

} // namespace

bool CubicBezier::IsFinite(const CubicBezier &c)
{
    for (const Point2 &p : {c.p0, c.c1, c.c2, c.p3}) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    }
    return true;
}

std::array<Point2, 7> CubicBezier::SplitAt(const CubicBezier &c, float t)
{
    const Point2 l1 = Point2::Lerp(c.p0, c.c1, t);
    const Point2 h = Point2::Lerp(c.c1, c.c2, t);
    const Point2 r2 = Point2::Lerp(c.c2, c.p3, t);
    const Point2 l2 = Point2::Lerp(l1, h, t);
    const Point2 r1 = Point2::Lerp(h, r2, t);
    const Point2 m = Point2::Lerp(l2, r1, t);
    return {c.p0, l1, l2, m, r1, r2, c.p3};
}

void CubicBezier::SplitAt(const CubicBezier &c, float t, CubicBezier &left, CubicBezier &right)
{
    const std::array<Point2, 7> s = SplitAt(c, t);
    left = {s[0], s[1], s[2], s[3]};
    right = {s[3], s[4], s[5], s[6]};
}

void CubicBezier::SplitHalf(const CubicBezier &c, CubicBezier &left, CubicBezier &right)
{
    const Point2 l1 = (c.p0 + c.c1) * 0.5f, h = (c.c1 + c.c2) * 0.5f, r2 = (c.c2 + c.p3) * 0.5f;
    const Point2 l2 = (l1 + h) * 0.5f, r1 = (h + r2) * 0.5f, m = (l2 + r1) * 0.5f;
    const Point2 p0 = c.p0, p3 = c.p3; // c may alias left or right
    left = {p0, l1, l2, m};
    right = {m, r1, r2, p3};
}

// For heights 0, 4, 4, 0 the curve's middle is at 3 and the chord's at 0, so the squared distance
// is 9.
bool CubicBezier::IsFlat(const CubicBezier &c, float tol2)
{
    const Point2 l1 = (c.p0 + c.c1) * 0.5f, h = (c.c1 + c.c2) * 0.5f, r2 = (c.c2 + c.p3) * 0.5f;
    const Point2 m = ((l1 + h) * 0.5f + (h + r2) * 0.5f) * 0.5f;
    return Dist2(m, (c.p0 + c.p3) * 0.5f) <= tol2;
}

bool CubicBezier::HullsOverlap(const CubicBezier &a, const CubicBezier &b)
{
    const Bounds p = HalfSplitBounds(a), q = HalfSplitBounds(b);
    return !(p.x0 > q.x1 || p.y0 > q.y1 || q.x0 > p.x1 || q.y0 > p.y1);
}

bool CubicBezier::IntersectCubic(const CubicBezier &a, const CubicBezier &b, float tol,
                                 QVector<Point2> &points, QVector<float> &params, float t0,
                                 float t1)
{
    // Non-finite boxes would overlap everything and never turn flat.
    if (!IsFinite(a) || !IsFinite(b))
        return false;
    if (!HullsOverlap(a, b))
        return false;
    return IntersectRecursive(a, b, tol, points, params, t0, t1, 0);
}

// Expects finite curves with overlapping boxes, which the callers here have tested. t0 and t1 are
// the range of the piece a within the whole first curve.
bool CubicBezier::IntersectRecursive(const CubicBezier &a, const CubicBezier &b, float tol,
                                     QVector<Point2> &points, QVector<float> &params, float t0,
                                     float t1, int depth)
{
    if (depth > kMaxIntersectDepth)
        return false;
    // Tested only at the top levels: deeper down, pieces of different curves become so short that
    // all their points could lie within that distance.
    if (depth < kSplitBothDepth && Dist2(a.p0, b.p0) < kSameControl2
        && Dist2(a.c1, b.c1) < kSameControl2 && Dist2(a.c2, b.c2) < kSameControl2
        && Dist2(a.p3, b.p3) < kSameControl2)
        return false;

    const int before = points.size();
    const float tol2 = tol * tol;
    if (IsFlat(a, tol2) && IsFlat(b, tol2)) {
        // Pieces that share an end point join there and do not count as crossing.
        if (a.p0 == b.p0 || a.p0 == b.p3 || a.p3 == b.p0 || a.p3 == b.p3)
            return false;
        Point2 x;
        if (!SegmentIntersection(a.p0, a.p3, b.p0, b.p3, x))
            return false;
        // The chords are not parallel here, so the chord of a has a length.
        const Point2 ca = a.p3 - a.p0;
        // The place of x along the chord is mapped linearly into the range: a quarter along a
        // piece from 0.25 to 0.5 gives 0.3125.
        const float t = t0 + (t1 - t0) * (Point2::Dot(x - a.p0, ca) / Point2::LengthSquared(ca));
        // Crossings at the very ends of the parameter span 0 to 1 are left out, whatever piece
        // they were found in.
        if (t > kParamLo && t < kParamHi) {
            points.append(x);
            params.append(t);
            return true;
        }
        return false;
    }

    const float mid = t0 + (t1 - t0) * 0.5f;
    const int next = depth + 1;
    // Both curves are halved at first, which makes four pairs; after that only the one with the
    // longer chord is, which makes two.
    if (depth < kSplitBothDepth) {
        CubicBezier al, ar, bl, br;
        SplitHalf(a, al, ar);
        SplitHalf(b, bl, br);
        if (HullsOverlap(al, bl))
            IntersectRecursive(al, bl, tol, points, params, t0, mid, next);
        if (HullsOverlap(al, br))
            IntersectRecursive(al, br, tol, points, params, t0, mid, next);
        if (HullsOverlap(ar, bl))
            IntersectRecursive(ar, bl, tol, points, params, mid, t1, next);
        if (HullsOverlap(ar, br))
            IntersectRecursive(ar, br, tol, points, params, mid, t1, next);
    } else if (Dist2(a.p0, a.p3) >= Dist2(b.p0, b.p3)) {
        CubicBezier al, ar;
        SplitHalf(a, al, ar);
        if (HullsOverlap(al, b))
            IntersectRecursive(al, b, tol, points, params, t0, mid, next);
        if (HullsOverlap(ar, b))
            IntersectRecursive(ar, b, tol, points, params, mid, t1, next);
    } else {
        // Halving b leaves the parameter range of a as it is.
        CubicBezier bl, br;
        SplitHalf(b, bl, br);
        if (HullsOverlap(a, bl))
            IntersectRecursive(a, bl, tol, points, params, t0, t1, next);
        if (HullsOverlap(a, br))
            IntersectRecursive(a, br, tol, points, params, t0, t1, next);
    }
    return points.size() > before;
}

bool CubicBezier::SelfIntersections(const CubicBezier &c, float tol, QVector<Point2> &points,
                                    QVector<float> &params)
{
    if (!IsFinite(c))
        return false;
    CubicBezier l, r;
    SplitHalf(c, l, r);
    // Collected apart, so that the filter below touches only the results of this call.
    QVector<Point2> pts;
    QVector<float> ts;
    if (HullsOverlap(l, r))
        IntersectRecursive(l, r, tol, pts, ts, 0.0f, 0.5f, 0);
    if (HullsOverlap(r, l))
        IntersectRecursive(r, l, tol, pts, ts, 0.5f, 1.0f, 0);
    const int before = points.size();
    for (int i = 0; i < pts.size(); ++i) {
        // The halves meet at 0.5, so a hit exactly there is the joint and not a loop.
        if (ts[i] == 0.5f)
            continue;
        points.append(pts[i]);
        params.append(ts[i]);
    }
    return points.size() > before;
}
