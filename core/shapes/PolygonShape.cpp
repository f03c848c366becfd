#include "core/shapes/PolygonShape.h"

#include "core/shapes/KindOutline.h"

#include <cmath>

PolygonShape::PolygonShape() = default;

PolygonShape::~PolygonShape()
{
    delete outline;
}

Shape *PolygonShape::Clone() const
{
    auto *copy = new PolygonShape;
    copy->CopyBaseFrom(*this);
    copy->radiusX = radiusX;
    copy->radiusY = radiusY;
    copy->sides = sides;
    copy->outline = CloneKindOutline(outline);
    return copy;
}

PathShape *PolygonShape::OutlinePath()
{
    return EnsureKindOutline(*this, outline);
}

void PolygonShape::UpdateBounds()
{
    const XForm t = FullTransform();
    bounds = Rect2::FromPoint(t.Map({0, 0}));
    for (int i = 0; i < sides; ++i) {
        const float a = (i + 0.5f) * 6.2831855f / float(sides);
        Rect2::Include(bounds, t.Map({radiusX * std::sin(a), radiusY * std::cos(a)}));
    }
    controlBounds = bounds;
}

void PolygonShape::AddOutputBounds(const XForm &, Rect2 &, bool &, bool, bool) {}

void PolygonShape::FindSnapPoints(const Point2 &, float, QVector<SnapPoint> &, int) {}

void PolygonShape::NotifyOwner()
{
    if (outline)
        outline->xform = xform;
    Shape::NotifyOwner();
}
