#pragma once

#include "core/geometry/Point2.h"

// The machine's work area. Positions relative to the origin are clamped so that
// position + origin stays inside [0, width] x [0, height].
class WorkArea
{
public:
    WorkArea() = default;

    // Size A: the size the canvas shows and the main window checks jobs against.
    // Sends LaserEvent 1030; the origin, width and height stay.
    void SetSizeA(const Point2 &size);
    // Size B: the machine's size (docking, framing, camera, job bounds); then Reset.
    void SetSizeB(const Point2 &size);
    // Origin (0, 0), width and height from size B; sends LaserEvent 1031.
    void Reset();

    // x into [-originX, width - originX], y likewise; lower bound first, then the upper one.
    // A NaN coordinate takes the lower bound.
    Point2 ClampOffset(float x, float y) const;
    Point2 ClampOffset(const Point2 &p) const { return ClampOffset(p.x, p.y); }

    const Point2 &SizeA() const { return sizeA; }
    const Point2 &SizeB() const { return sizeB; }

    double originX = 0.0;
    double originY = 0.0;
    float width = 0.0f;
    float height = 0.0f;

private:
    Point2 sizeA;
    Point2 sizeB;
};

// The one work area of the program.
WorkArea &ProgramWorkArea();

// ClampOffset of the program's work area; used for the targets of laser moves.
Point2 ClampToWorkArea(const Point2 &point);
Point2 ClampToWorkArea(const WorkArea &area, const Point2 &point);
