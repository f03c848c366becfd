#include "core/shapes/ModelShape.h"

#include "core/shapes/KindOutline.h"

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

PathShape *ModelShape::OutlinePath()
{
    return RefreshKindOutline(*this, outline);
}

void ModelShape::UpdateBounds()
{
    const XForm t = FullTransform();
    bounds = Rect2::FromPoint({t.dx, t.dy});
    controlBounds = bounds;
}

void ModelShape::NotifyOwner()
{
    pictureDirty = true;
    centreDirty = true;
    modelXFormDirty = true;
    projectedBoxDirty = true;
    Shape::NotifyOwner();
}
