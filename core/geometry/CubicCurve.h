#pragma once

#include "core/geometry/CubicBezier.h"

#include <QVector>

// Evaluation, flattening and nearest points of cubic Beziers.

Point2 CubicPoint(const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3, float t);
inline Point2 CubicPoint(const CubicBezier &c, float t) { return CubicPoint(c.p0, c.c1, c.c2, c.p3, t); }
Point2 CubicDerivative(const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3,
                       float t);

// Appends p0, the subdivision midpoints in curve order, then p3. Recursion stops at depth
// 10 (at most 1025 points), so NaN or zero tolerances terminate too.
void FlattenCubic(const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3,
                  float tol, QVector<Point2> &points);
void FlattenCubicD(const Point2D &p0, const Point2D &c1, const Point2D &c2, const Point2D &p3,
                   double tol, QVector<Point2D> &points);

// Sampled search of the parameter nearest to p in [t0, t1]: passes rounds of intervals + 1
// samples, each round narrowing around the best sample.
float CubicClosestParam(int passes, const Point2 &p, float t0, float t1, int intervals,
                        const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3);
// 10 passes over [0, 1], 8 intervals.
float CubicNearestParam(const Point2 &p, const Point2 &p0, const Point2 &c1, const Point2 &c2,
                        const Point2 &p3);
float DistanceToCubic(const Point2 &p, const Point2 &p0, const Point2 &c1, const Point2 &c2,
                      const Point2 &p3, float &t);
// Hit test within tol; counter is shared by the recursion (caller sets it to 0) and limits
// it to 10 splits, the piece examined then counting as a hit.
bool PointNearCubic(const Point2 &p, const CubicBezier &c, float tol, int &counter);

// The circle a cubic follows: the centre is where the normals at both ends meet; the ends
// must lie within 0.025 mm of one radius and the points at t = 1/4, 1/2, 3/4 near it too
// (5k, k, 5k with k = max(0.025, radius * 1e-4)). False for parallel normals or a miss.
bool FitArcToCubic(const Point2 &p0, const Point2 &p1, const Point2 &p2, const Point2 &p3,
                   Point2 &centre, float &radius);
