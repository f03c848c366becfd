#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"

#include <QVector>

class PathShape;
class Shape;

// Wraps a flat design around a cylinder under a galvo head: a distance along the wrap axis
// becomes an arc on the surface, and each point moves to where the beam from the pivot
// (the mirror) must aim on the focal plane to pass through the wrapped point.
class CylinderWarp
{
public:
    // axis 0: x runs around the cylinder; 1: y does. Lengths in millimetres.
    CylinderWarp(bool galvo, int axis, float diameter, bool convex, float mirrorDistance,
                 float fieldSize);

    // Design centre, reachable band and whether the design leaves it. Non-empty list.
    void Setup(const QVector<Shape *> &shapes);
    // True when the list is empty or fits; else false with the band in low and high.
    bool CheckDesign(const QVector<Shape *> &shapes, float &low, float &high);
    Rect2 ValidArea(int width, int height) const;
    Point2 MapPoint(const Point2 &p) const;
    // Every prim becomes short straight steps along the wrap axis.
    void Subdivide(PathShape *path) const;
    // Sets up on the list, then subdivides and maps every path in place.
    void Apply(const QVector<Shape *> &shapes);
    // A diameter above 0 and a pivot outside the cylinder: otherwise nothing is warped and
    // every design is refused.
    bool IsUsable() const;

    bool galvo = false;
    qint32 axis = 0;
    float radius = 0.0f;
    float mirrorDistance = 0.0f;
    float circumference = 0.0f;
    bool convex = true;
    float lowReach = 0.0f;
    float highReach = 0.0f;
    float validLow = 0.0f;
    float validHigh = 0.0f;
    bool impossible = false;
    Point2 pivot;        // (u, z): along the wrap axis from the field origin, height above the axis
    Point2 designCenter;
    Point2 planePoint;
    float stepFactor = 2.0f;

private:
    float Wrap(const Point2 &p) const { return axis == 0 ? p.x : p.y; }
    float Cross(const Point2 &p) const { return axis == 0 ? p.y : p.x; }
    float StepAt(float a) const;
};
