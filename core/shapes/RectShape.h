#pragma once

#include "core/shapes/Shape.h"

// A rectangle centred on the local origin, optionally with rounded (radius > 0) or
// concave (radius < 0) corners.
class RectShape : public Shape
{
public:
    RectShape();
    ~RectShape() override;

    int Type() const override { return Type_Rect; }
    PathShape *OutlinePath() override;
    bool IsClosed() override { return true; }
    Shape *Clone() const override;
    void UpdateBounds() override;
    void AddOutputBounds(const XForm &extra, Rect2 &rect, bool &found, bool ignoreOutput,
                         bool ignoreFrame) override;
    void FindSnapPoints(const Point2 &pt, float tolerance, QVector<SnapPoint> &out,
                        int flags) override;
    int PropertyCount() const override { return 6; }
    bool IsClosedArea() override { return true; }
    bool PropertyInfo(int index, ShapePropertyInfo &info) const override;
    bool GetFloatProperty(int index, float &value) const override;
    bool SetFloatProperty(int index, float value) override;

    // Empties the outline and fills it again from the parameters (local coordinates).
    void BuildOutline();
    void NotifyOwner() override;

    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    float cornerRadius = 0.0f;  // signed
    PathShape *outline = nullptr; // owned, made on first use
};
