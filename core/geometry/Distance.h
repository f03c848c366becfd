#pragma once

#include "core/geometry/Point2.h"

#include <QVector>

// Distances from points to lines and segments.
// A zero-length line or segment (a == b) measures the distance to the point a, and its
// projection parameter is 0; nothing divides by zero.

float PointLineDistance(const Point2 &p, const Point2 &a, const Point2 &b);
// Also gives t = ((p - a).(b - a)) / |b - a|^2, not clamped.
float PointLineProjection(const Point2 &p, const Point2 &a, const Point2 &b, float &t);
// Square root taken in single precision, as the float form does.
double PointLineDistanceD(const Point2D &p, const Point2D &a, const Point2D &b);
double PointLineProjectionD(const Point2D &p, const Point2D &a, const Point2D &b, double &t);

float PointSegmentDistance(const Point2 &p, const Point2 &a, const Point2 &b);
