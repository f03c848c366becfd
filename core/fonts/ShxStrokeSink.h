#pragma once

#include "core/geometry/Point2.h"

// Receives the strokes of the SHX glyph interpreter, in glyph units. Calls come only while
// the pen is down; a stroke whose end equals its start may still arrive.
class ShxStrokeSink
{
public:
    virtual ~ShxStrokeSink() = default;

    virtual void Line(const Point2 &a, const Point2 &b) = 0;
    // Angles in radians; the sweep rules are those of PathShape::AddArc.
    virtual void Arc(const Point2 &a, const Point2 &b, const Point2 &centre, float radius,
                     float startAngle, float endAngle, bool clockwise) = 0;
    // Signed sagitta: 0 is a line, negative turns clockwise.
    virtual void SagittaArc(const Point2 &a, const Point2 &b, float sagitta) = 0;
};
