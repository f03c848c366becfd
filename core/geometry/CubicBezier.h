#pragma once

#include "core/geometry/Point2.h"

struct CubicBezier
{
    Point2 p0, c1, c2, p3;

    constexpr CubicBezier() = default;
    constexpr CubicBezier(Point2 a, Point2 b, Point2 c, Point2 d) : p0(a), c1(b), c2(c), p3(d) {}
};
