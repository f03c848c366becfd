#pragma once

#include "core/geometry/Point2.h"

// Row-vector affine transform: (x, y) -> (m11*x + m21*y + dx, m12*x + m22*y + dy).
// A x B applies A first.
struct XForm
{
    float m11 = 1.0f, m12 = 0.0f, m21 = 0.0f, m22 = 1.0f, dx = 0.0f, dy = 0.0f;

    constexpr XForm() = default;
    constexpr XForm(float a, float b, float c, float d, float tx, float ty)
        : m11(a), m12(b), m21(c), m22(d), dx(tx), dy(ty) {}

    constexpr Point2 Map(const Point2 &p) const
    {
        return {m11 * p.x + m21 * p.y + dx, m12 * p.x + m22 * p.y + dy};
    }
};

struct XFormD
{
    double m11 = 1.0, m12 = 0.0, m21 = 0.0, m22 = 1.0, dx = 0.0, dy = 0.0;
};

// 3x3 matrix row by row, then the translation.
struct XForm3d
{
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float tx = 0.0f, ty = 0.0f, tz = 0.0f;
};
