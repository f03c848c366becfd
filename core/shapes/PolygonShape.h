#pragma once

#include "core/shapes/Shape.h"

// A regular polygon inscribed in the ellipse of radii (radiusX, radiusY).
class PolygonShape : public Shape
{
public:
    PolygonShape();
    ~PolygonShape() override;

    int Type() const override { return Type_Polygon; }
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
    bool GetIntProperty(int index, int &value) const override;
    bool SetIntProperty(int index, int value) override;

    // Empties the outline and fills it again from the parameters (local coordinates).
    void BuildOutline();
    void NotifyOwner() override;

    float radiusX = 0.0f;
    float radiusY = 0.0f;
    qint32 sides = 6;
    PathShape *outline = nullptr; // owned, made on first use
};
