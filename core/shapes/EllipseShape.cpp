#include "core/shapes/EllipseShape.h"

#include "core/shapes/KindOutline.h"

#include <cmath>

EllipseShape::EllipseShape() = default;

EllipseShape::~EllipseShape()
{
    delete outline;
}

Shape *EllipseShape::Clone() const
{
    auto *copy = new EllipseShape;
    copy->CopyBaseFrom(*this);
    copy->radiusX = radiusX;
    copy->radiusY = radiusY;
    copy->outline = CloneKindOutline(outline);
    return copy;
}

PathShape *EllipseShape::OutlinePath()
{
    return EnsureKindOutline(*this, outline);
}

void EllipseShape::UpdateBounds()
{
    const XForm t = FullTransform();
    if (stateFlags & State_BoundsDirty) {
        bounds = Rect2::FromPoint(t.Map({0, 0}));
        const float step = 0.012271847f; // pi / 256
        for (int i = 0; i <= 128; ++i) {
            const float s = std::sin(i * step) * radiusX;
            const float c = std::cos(i * step) * radiusY;
            Rect2::Include(bounds, t.Map({s, c}));
            Rect2::Include(bounds, t.Map({-s, c}));
            Rect2::Include(bounds, t.Map({s, -c}));
            Rect2::Include(bounds, t.Map({-s, -c}));
        }
    }
    if (stateFlags & State_ControlBoundsDirty) {
        controlBounds = Rect2::FromPoint(t.Map({0, 0}));
        const PathShape *path = OutlinePath();
        for (const Vert &v : path->verts) {
            Rect2::Include(controlBounds, t.Map(v.pos));
            Rect2::Include(controlBounds, t.Map(v.out));
            Rect2::Include(controlBounds, t.Map(v.in));
        }
    }
}

void EllipseShape::AddOutputBounds(const XForm &, Rect2 &, bool &, bool, bool) {}

void EllipseShape::FindSnapPoints(const Point2 &, float, QVector<SnapPoint> &, int) {}

void EllipseShape::NotifyOwner()
{
    if (outline)
        outline->xform = xform;
    Shape::NotifyOwner();
}
