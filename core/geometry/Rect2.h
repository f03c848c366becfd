#pragma once

#include "core/geometry/Point2.h"

// Anchors on a rectangle. Design space is y-up: top is y + height, bottom is y.
enum ALIGN_H { ALIGN_H_LEFT = 0, ALIGN_H_CENTRE = 1, ALIGN_H_RIGHT = 2 };
enum ALIGN_V { ALIGN_V_TOP = 0, ALIGN_V_MIDDLE = 1, ALIGN_V_BOTTOM = 2 };

// Minimum corner and extents; the all-zero rectangle means "bounds not known yet".
struct Rect2
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect2() = default;
    constexpr Rect2(float px, float py, float w, float h) : x(px), y(py), width(w), height(h) {}

    constexpr bool operator==(const Rect2 &o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    constexpr bool operator!=(const Rect2 &o) const { return !(*this == o); }
};

struct Box3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float width = 0.0f, height = 0.0f, depth = 0.0f;
};
