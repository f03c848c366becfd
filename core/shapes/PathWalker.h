#pragma once

#include "core/geometry/Point2.h"

#include <QtGlobal>

class PathShape;
class Shape;

// Step in curve parameter used to walk one cubic: starts at 1/3 and halves while the point
// at a lies 0.001 mm or more off the line through the points at 0 and 2a (at most 16 times).
float CubicWalkStep(const Point2 &p0, const Point2 &c0, const Point2 &c1, const Point2 &p1);
// Moves t along one cubic by up to distance and returns the distance covered.
float CubicAdvance(const Point2 &p0, const Point2 &c0, const Point2 &c1, const Point2 &p1,
                   float &t, float distance);

// A cursor moving by arc length along a shape's outline path, across line and cubic prims.
// Every point is taken through the outline's own xform, so lengths are measured after
// scaling. The walker does not own the path; the path must outlive it and stay unchanged.
class PathWalker
{
public:
    PathWalker() = default;
    explicit PathWalker(Shape *shape) { Attach(shape); }

    // Takes the shape's outline path and goes back to its start; wrap keeps its value.
    void Attach(Shape *shape);

    // Moves the cursor by distance. False when the end of the path is passed without wrap
    // (the cursor is then back at the start of prim 0), for a negative distance unless
    // allowNegative (which then moves nothing and answers true), for a path without prims
    // and when the distance or the geometry is not finite.
    bool Advance(float distance, bool allowNegative = false);
    // Moves by distance measuring every prim by its chord (curves too, no transform) and
    // always wrapping; false when the walk wrapped past the end, for a negative distance
    // unless allowNegative (then nothing moves) and for a distance that is not finite.
    bool AdvanceLinear(float distance, bool allowNegative = false);
    // To the start of the next prim; false when that wrapped to prim 0.
    bool NextPrimitive();
    float PrimitiveLength() const;

    // Point and tangent (not normalised) at the cursor; (0, 0) without a current prim.
    Point2 Position() const;
    Point2 Direction() const;
    void Direction(Point2 &point, Point2 &tangent) const;
    // End point and end tangent of the last prim, wherever the cursor is. False (outputs
    // unchanged) when there is none.
    bool EndPointAndDirection(Point2 &point, Point2 &tangent) const;

    PathShape *path = nullptr;   // not owned
    float totalDistance = 0.0f;  // walked since the start, lines and curves
    float segmentDistance = 0.0f; // walked on the current prim
    float t = 0.0f;              // line: fraction of its length; cubic: curve parameter
    qint32 primIndex = 0;
    bool jumped = true;          // set at the start and on entering a prim that starts apart
    bool wrap = false;           // after the last prim continue with the first

private:
    int PrimCount() const;
    // Moves primIndex on by one; false when it went past the last prim.
    bool StepPrim();
    void Reset();
};
