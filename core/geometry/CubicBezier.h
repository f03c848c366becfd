#pragma once

#include "core/geometry/Point2.h"

#include <QVector>

#include <array>

// Cubic Bezier segment: start, first control, second control, end.
struct CubicBezier
{
    Point2 p0, c1, c2, p3;

    constexpr CubicBezier() = default;
    constexpr CubicBezier(Point2 a, Point2 b, Point2 c, Point2 d) : p0(a), c1(b), c2(c), p3(d) {}

    constexpr bool operator==(const CubicBezier &o) const
    {
        return p0 == o.p0 && c1 == o.c1 && c2 == o.c2 && p3 == o.p3;
    }
    constexpr bool operator!=(const CubicBezier &o) const { return !(*this == o); }

    // True when all eight coordinates are finite.
    static bool IsFinite(const CubicBezier &c);

    // De Casteljau points at t: p0, L1, L2, M, R1, R2, p3. Left half is [0..3], right [3..6].
    static std::array<Point2, 7> SplitAt(const CubicBezier &c, float t);
    static void SplitAt(const CubicBezier &c, float t, CubicBezier &left, CubicBezier &right);
    static void SplitHalf(const CubicBezier &c, CubicBezier &left, CubicBezier &right);
    // |B(0.5) - chord midpoint|^2 <= tol2.
    static bool IsFlat(const CubicBezier &c, float tol2);
    // Bounding rectangles of the seven half-split points intersect (touching counts).
    static bool HullsOverlap(const CubicBezier &a, const CubicBezier &b);

    // Crossings of a with b; params are parameters of a, mapped into [t0, t1]. Results are
    // appended in depth-first order, neither sorted nor unique; identical curves give none.
    // A curve with a non-finite coordinate gives none. Returns whether anything was added.
    static bool IntersectCubic(const CubicBezier &a, const CubicBezier &b, float tol,
                               QVector<Point2> &points, QVector<float> &params, float t0 = 0.0f,
                               float t1 = 1.0f);
    static bool IntersectRecursive(const CubicBezier &a, const CubicBezier &b, float tol,
                                   QVector<Point2> &points, QVector<float> &params, float t0,
                                   float t1, int depth);
    // Each crossing of a loop is reported twice: once with t < 0.5, once with t > 0.5.
    static bool SelfIntersections(const CubicBezier &c, float tol, QVector<Point2> &points,
                                  QVector<float> &params);
};
