#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"
#include "core/geometry/XForm.h"
#include "core/shapes/Shape.h"

#include <QPixmap>
#include <QVector>

// One face of a mesh: vertex indices (three for a triangle) and its normal.
struct ModelFace
{
    QVector<qint32> indices;
    Point3 normal;
};

// A 3-D mesh projected straight down onto the design plane after centring on its box.
// Models offer no properties, snap points, hit tests or output extents.
class ModelShape : public Shape
{
public:
    ModelShape();
    ~ModelShape() override;

    int Type() const override { return Type_Model; }
    PathShape *OutlinePath() override;
    bool IsClosed() override { return true; }
    Shape *Clone() const override;
    void UpdateBounds() override;
    void AddOutputBounds(const XForm &, Rect2 &, bool &, bool, bool) override {}
    bool HitTestRect(const Rect2 &, bool) override { return false; }
    bool HitTestPoint(const Point2 &, float, PathShape **, bool) override { return false; }
    void FindSnapPoints(const Point2 &, float, QVector<SnapPoint> &, int) override {}
    bool IsHidden() const override { return false; }
    bool PropertyInfo(int, ShapePropertyInfo &) const override { return false; }
    bool GetFloatProperty(int, float &) const override { return false; }
    bool GetIntProperty(int, int &) const override { return false; }
    bool SetFloatProperty(int, float) override { return false; }
    bool SetIntProperty(int, int) override { return false; }
    void InvalidateChildren() override {}
    void MarkChanged() override {}
    void ClearChanged() override {}
    bool SupportsTabs() const override { return false; }
    bool IsClosedArea() override { return false; }
    void NotifyOwner() override;

    float halfWidth = 0.0f;         // written by UpdateBounds
    float halfHeight = 0.0f;
    QPixmap picture;
    bool pictureDirty = true;
    Box3 vertexBox;
    bool vertexBoxDirty = true;
    Point3 centre;
    bool centreDirty = true;
    bool asWireframe = true;        // "AsWireframe"
    float pixelsPerMm = 4.0f;       // "Ppmm"
    QVector<Point3> vertices;
    QVector<ModelFace> faces;
    XForm3d centering;
    XForm3d modelXForm;             // "XForm3d"
    XForm3d fullModelXForm;
    bool modelXFormDirty = true;
    Box3 projectedBox;
    bool projectedBoxDirty = true;
    PathShape *outline = nullptr;   // owned, made on first use
};
