#pragma once

#include "core/geometry/CubicBezier.h"
#include "core/geometry/Rect2.h"

#include <QVector>

// Crossings of lines and segments, and of segments with cubics.
// Parallel or zero-length inputs give false; X is written only on success.

bool LineIntersection(const Point2 &p0, const Point2 &p1, const Point2 &q0, const Point2 &q1,
                      Point2 &x);
bool LineIntersectionD(const Point2D &p0, const Point2D &p1, const Point2D &q0,
                       const Point2D &q1, Point2D &x);
// Both segment parameters must lie in [0, 1], ends included.
bool SegmentIntersection(const Point2 &p0, const Point2 &p1, const Point2 &q0, const Point2 &q1,
                         Point2 &x);
// u (on P) is written before it is tested, v (on Q) once u has passed.
bool SegmentIntersectionParams(const Point2 &p0, const Point2 &p1, const Point2 &q0,
                               const Point2 &q1, Point2 &x, float &u, float &v);
// The line through p and q meets the rectangle (a segment wholly inside counts).
bool SegmentCrossesRect(const Point2 &p, const Point2 &q, const Rect2 &r);
// Signed horizontal gap, positive when A lies right of B; |gap| < 0.01 reads 0.
bool SegmentGapX(const Point2 &a0, const Point2 &a1, const Point2 &b0, const Point2 &b1,
                 float &gap);
bool SegmentGapY(const Point2 &a0, const Point2 &a1, const Point2 &b0, const Point2 &b1,
                 float &gap);

// Appends crossings of the segment with the cubic (params are cubic parameters, always in
// (1e-5, 0.99999)); duplicates are not removed. A zero-length segment reports its point (once
// for each end) when it lies on the curve. Returns whether points is non-empty afterwards.
bool IntersectLineCubic(const Point2 &s0, const Point2 &s1, const CubicBezier &c,
                        QVector<Point2> &points, QVector<float> &params);
// IntersectLineCubic, then true when one of the points lies within 1e-5 of the segment.
bool SegmentHitsCubic(const Point2 &s0, const Point2 &s1, const CubicBezier &c,
                      QVector<Point2> &points, QVector<float> &params);
