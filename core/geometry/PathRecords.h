#pragma once

#include "core/geometry/CubicBezier.h"
#include "core/geometry/Point2.h"

#include <cstdint>

// Path vertex: position, handle of the cubic leaving it, handle of the cubic arriving at it.
// A vertex joining only straight prims of a job path carries its power factor in the x of
// both handles (y 0; 1.0 = the shape's power unchanged).
struct Vert
{
    Point2 pos;
    Point2 out;
    Point2 in;
    uint8_t flag = 0;
};

enum PrimKind : int32_t { PRIM_LINE = 0, PRIM_CUBIC = 1 };

// From the vertex with index start to the vertex with index end.
struct Prim
{
    int32_t kind = PRIM_LINE;
    int32_t start = 0;
    int32_t end = 0;
};

// The Bezier of a cubic prim: p0 = start.pos, c1 = start.out, c2 = end.in, p3 = end.pos.
inline CubicBezier PrimCubic(const Vert &start, const Vert &end)
{
    return {start.pos, start.out, end.in, end.pos};
}
