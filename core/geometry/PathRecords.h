#pragma once

#include "core/geometry/Point2.h"

#include <cstdint>

// Path vertex: position, handle of the cubic leaving it, handle of the cubic arriving at it.
struct Vert
{
    Point2 pos;
    Point2 out;
    Point2 in;
    uint8_t flag = 0;
};

enum PrimKind : int32_t { PRIM_LINE = 0, PRIM_CUBIC = 1 };

struct Prim
{
    int32_t kind = PRIM_LINE;
    int32_t start = 0;
    int32_t end = 0;
};
