#pragma once

#include "core/geometry/Point2.h"

#include <QVector>

// Circular arcs as cubics and back, and circle fitting.

// Appends four points per piece (start, control, control, end; pieces repeat their common
// point), each piece at most 90 degrees, the sweep cut to one full turn. Returns the size of
// points divided by 4.
int ArcToCubics(const Point2 &centre, float radius, float a0, float a1, QVector<Point2> &points);

// True when the cubic is a circular arc within tolerance; then centre and radius are set.
bool CubicIsArc(const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3,
                Point2 &centre, float &radius);
bool CubicIsArcD(const Point2D &p0, const Point2D &c1, const Point2D &c2, const Point2D &p3,
                 Point2D &centre, double &radius);

// The centre FitCircleToPoints takes: the crossing of the bisectors of the first and middle
// point and of the middle and last (false for fewer than three points or parallel bisectors).
bool FitCircleCentre(const Point2 *points, int n, Point2 &centre);

// Circle through a polyline; returns the deviation, or 1e23 on failure (parallel bisectors,
// fewer than three points, turning direction changes, non-finite input).
float FitCircleToPoints(const QVector<Point2> &points, Point2 &centre, float &radius,
                        float &deviation);
float FitCircleToPoints(const Point2 *points, int n, Point2 &centre, float &radius,
                        float &deviation);
