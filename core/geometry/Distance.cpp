/*
 * Measures point-to-line distance as the cross product over the line's length, in float and
 * double. PointSegmentDistance builds on PointLineProjection, using its parameter to choose
 * between the line distance and an end point.
 */
#include "core/geometry/Distance.h"

#include <cfloat>
#include <cmath>

float PointLineDistance(const Point2 &p, const Point2 &a, const Point2 &b)
{
    const Point2 ab = b - a;
    const float len2 = Point2::LengthSquared(ab);
    // Written as a negation so that a NaN length also takes this branch.
    if (!(len2 > FLT_MIN))
        return Point2::Length(p - a);
    return std::fabs(Point2::Cross(a - p, ab)) / len2 * std::sqrt(len2);
}

float PointLineProjection(const Point2 &p, const Point2 &a, const Point2 &b, float &t)
{
    const Point2 ab = b - a;
    const float len2 = Point2::LengthSquared(ab);
    if (!(len2 > FLT_MIN)) {
        t = 0.0f;
        return Point2::Length(p - a);
    }
    t = Point2::Dot(p - a, ab) / len2;
    // Equals |cross| / |ab|. For a = (0, 0), b = (4, 0), p = (1, 3): t = 4 / 16 = 0.25 and the
    // distance is 12 / 16 * 4 = 3.
    return std::fabs(Point2::Cross(a - p, ab)) / len2 * std::sqrt(len2);
}

double PointLineDistanceD(const Point2D &p, const Point2D &a, const Point2D &b)
{
    const Point2D ab = b - a;
    const double len2 = Point2D::Dot(ab, ab);
    if (!(len2 > DBL_MIN))
        return LengthD(p - a);
    return std::fabs(Point2D::Cross(a - p, ab)) / len2 * std::sqrt(float(len2));
}

double PointLineProjectionD(const Point2D &p, const Point2D &a, const Point2D &b, double &t)
{
    const Point2D ab = b - a;
    const double len2 = Point2D::Dot(ab, ab);
    if (!(len2 > DBL_MIN)) {
        t = 0.0;
        return LengthD(p - a);
    }
    t = Point2D::Dot(p - a, ab) / len2;
    return std::fabs(Point2D::Cross(a - p, ab)) / len2 * std::sqrt(len2);
}

float PointSegmentDistance(const Point2 &p, const Point2 &a, const Point2 &b)
{
    float t = 0.0f;
    const float d = PointLineProjection(p, a, b, t);
    // Outside [0, 1] the perpendicular foot is off the segment, so the nearer end decides.
    if (t < 0.0f)
        return Point2::Length(p - a);
    if (t > 1.0f)
        return Point2::Length(p - b);
    return d;
}

