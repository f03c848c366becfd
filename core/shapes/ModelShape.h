#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"
#include "core/geometry/XForm.h"
#include "core/shapes/Shape.h"

#include <QPixmap>
#include <QVector>

#include <utility>

// One face of a mesh: vertex indices (three for a triangle) and its normal.
struct ModelFace
{
    QVector<qint32> indices;
    Point3 normal;
};

// A 3-D mesh projected straight down onto the design plane after centring on its box.
// Models offer no properties, snap points, hit tests or output extents.
//
// Bad meshes give defined results: vertices with a non-finite coordinate (or whose
// projection is not finite) are left out of the boxes and of the wireframe; a face naming a
// vertex that does not exist is skipped whole; an empty mesh has zero boxes, a point for its
// bounds and an empty wireframe.
class ModelShape : public Shape
{
public:
    ModelShape();
    ~ModelShape() override;

    int Type() const override { return Type_Model; }
    // Rebuilt while the outline-dirty bit is set (the bit is then cleared).
    PathShape *OutlinePath() override;
    bool IsClosed() override { return true; }
    Shape *Clone() const override;
    // The projected box's footprint under the full transform.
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

    // Installs a new 3-D transform: every derived value stale, then the change protocol.
    void SetXForm3d(const XForm3d &xf);
    XForm3d &XForm3dRef() { return modelXForm; }
    const XForm3d &XForm3dRef() const { return modelXForm; }
    // Replaces the mesh (readers, importers); the vertex box and everything after it stale.
    void SetMesh(QVector<Point3> newVertices, QVector<ModelFace> newFaces);
    // Centring followed by modelXForm, brought up to date first.
    const XForm3d &ModelMatrix();
    // The box of the vertices under ModelMatrix, brought up to date first.
    const Box3 &ProjectedBox();
    // Edges around a face: (last, first), (first, second), ... ; empty for no indices.
    static QVector<std::pair<qint32, qint32>> FaceEdges(const ModelFace &face);
    // The faces seen from above, shaded by how steeply they face up, at pixelsPerMm over the
    // projected footprint (one pixel = 1 / pixelsPerMm mm, top row at the largest y); rendered
    // again when pictureDirty. Null for a mesh without usable faces. The longer side is held
    // to PictureMaxSide pixels; a pixelsPerMm that is not a positive number counts as 4.
    const QPixmap &Picture();
    static constexpr int PictureMaxSide = 4096;
    // Fills the outline from the mesh (wireframe) or the projected footprint (rectangle).
    void BuildOutline();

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
    PathShape *outline = nullptr;   // owned, made on first use; identity xform

private:
    void BuildWireframe(PathShape &path);

    // What projectedBox was last computed from; meshGeneration counts vertex box updates.
    quint64 meshGeneration = 0;
    quint64 boxGeneration = ~quint64(0);
    XForm3d boxMatrix;
    void BuildRectangle(PathShape &path);
};
