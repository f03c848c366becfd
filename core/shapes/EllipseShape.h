#pragma once

#include "core/shapes/Shape.h"

// An ellipse centred on the local origin. The constructor zeroes the radii only so that
// nothing reads garbage; every creator sets both.
class EllipseShape : public Shape
{
public:
    EllipseShape();
    ~EllipseShape() override;

    int Type() const override { return Type_Ellipse; }
    PathShape *OutlinePath() override;
    bool IsClosed() override { return true; }
    Shape *Clone() const override;
    void UpdateBounds() override;
    void AddOutputBounds(const XForm &extra, Rect2 &rect, bool &found, bool ignoreOutput,
                         bool ignoreFrame) override;
    void FindSnapPoints(const Point2 &pt, float tolerance, QVector<SnapPoint> &out,
                        int flags) override;
    int PropertyCount() const override { return 5; }
    bool IsClosedArea() override { return true; }
    bool PropertyInfo(int index, ShapePropertyInfo &info) const override;
    bool GetFloatProperty(int index, float &value) const override;
    bool SetFloatProperty(int index, float value) override;

    // Empties the outline and fills it again from the parameters (local coordinates).
    void BuildOutline();
    void NotifyOwner() override;

    float radiusX = 0.0f;       // half the width; every creator sets it
    float radiusY = 0.0f;       // half the height; every creator sets it
    PathShape *outline = nullptr; // owned, made on first use
};
