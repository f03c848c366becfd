#include "core/shapes/QrCodeShape.h"

#include "core/shapes/KindOutline.h"

QrCodeShape::QrCodeShape() = default;

QrCodeShape::~QrCodeShape()
{
    delete outline;
}

Shape *QrCodeShape::Clone() const
{
    auto *copy = new QrCodeShape;
    copy->CopyBaseFrom(*this);
    copy->halfWidth = halfWidth;
    copy->halfHeight = halfHeight;
    copy->payload = payload;
    copy->variable = variable;
    copy->variableOffset = variableOffset;
    copy->errorCorrection = errorCorrection;
    // No outline: the copy builds its own squares on first use.
    return copy;
}

PathShape *QrCodeShape::OutlinePath()
{
    return RefreshKindOutline(*this, outline);
}

void QrCodeShape::UpdateBounds()
{
    bounds = FrameBounds(FullTransform(), halfWidth, halfHeight);
    controlBounds = bounds;
}

void QrCodeShape::AddOutputBounds(const XForm &, Rect2 &, bool &, bool, bool) {}

void QrCodeShape::FindSnapPoints(const Point2 &, float, QVector<SnapPoint> &, int) {}

void QrCodeShape::NotifyOwner()
{
    if (outline)
        outline->xform = xform;
    Shape::NotifyOwner();
}
