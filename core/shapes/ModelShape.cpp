#include "core/shapes/ModelShape.h"

#include "core/shapes/PathShape.h"

ModelShape::ModelShape() = default;

ModelShape::~ModelShape()
{
    delete outline;
}

// A full copy: mesh, 3-D transform, outline mode and base fields, so that a duplicated
// model looks and cuts like its source. Derived caches start stale.
Shape *ModelShape::Clone() const
{
    auto *copy = new ModelShape;
    copy->CopyBaseFrom(*this);
    copy->vertices = vertices;
    copy->faces = faces;
    copy->modelXForm = modelXForm;
    copy->asWireframe = asWireframe;
    copy->pixelsPerMm = pixelsPerMm;
    copy->stateFlags |= State_Initial;
    return copy;
}

void ModelShape::NotifyOwner()
{
    pictureDirty = true;
    centreDirty = true;
    modelXFormDirty = true;
    projectedBoxDirty = true;
    Shape::NotifyOwner();
}

void ModelShape::SetXForm3d(const XForm3d &xf)
{
    modelXForm = xf;
    stateFlags |= State_Initial;
    pictureDirty = true;
    projectedBoxDirty = true;
    modelXFormDirty = true;
    MarkChanged();
    InvalidateChildren();
    NotifyOwner();
}

void ModelShape::SetMesh(QVector<Point3> newVertices, QVector<ModelFace> newFaces)
{
    vertices = std::move(newVertices);
    faces = std::move(newFaces);
    vertexBoxDirty = true;
    stateFlags |= State_Initial;
    MarkChanged();
    InvalidateChildren();
    NotifyOwner();
}
