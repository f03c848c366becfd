#include "core/shapes/RectShape.h"

#include "core/shapes/KindOutline.h"

RectShape::RectShape() = default;

RectShape::~RectShape()
{
    delete outline;
}

Shape *RectShape::Clone() const
{
    auto *copy = new RectShape;
    copy->CopyBaseFrom(*this);
    copy->halfWidth = halfWidth;
    copy->halfHeight = halfHeight;
    copy->cornerRadius = cornerRadius;
    copy->outline = CloneKindOutline(outline);
    return copy;
}

PathShape *RectShape::OutlinePath()
{
    return EnsureKindOutline(*this, outline);
}

void RectShape::UpdateBounds()
{
    bounds = FrameBounds(FullTransform(), halfWidth, halfHeight);
    controlBounds = bounds;
}

void RectShape::AddOutputBounds(const XForm &, Rect2 &, bool &, bool, bool) {}

void RectShape::FindSnapPoints(const Point2 &, float, QVector<SnapPoint> &, int) {}

void RectShape::NotifyOwner()
{
    if (outline)
        outline->xform = xform;
    Shape::NotifyOwner();
}
