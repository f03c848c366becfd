/*
 * Derives an ellipse's bounds, outline and snap points from its two radii. The exact curve is
 * sampled for the bounds, while the outline approximates it with four cubic curves and also
 * supplies the control bounds and the nearest-point snap. A radius set through SetFloatProperty is
 * stored first, then announced through NotifyOwner, which brings the outline along before the base
 * class acts.
 */
#include "core/shapes/EllipseShape.h"

#include "core/shapes/KindProperties.h"
#include "core/shapes/KindSnapPoints.h"
#include "core/shapes/ParametricOutline.h"

#include <cmath>

namespace {

const KindPropertyRow kEllipseProperties[] = {
    {"EllipseShape", QT_TRANSLATE_NOOP3("EllipseShape", "Width", ""), nullptr,
     ShapePropertyInfo::Length, 0, 0, 0, 0.0f, FLT_MAX, 1.0f},
    {"EllipseShape", QT_TRANSLATE_NOOP3("EllipseShape", "Height", ""), nullptr,
     ShapePropertyInfo::Length, 0, 0, 0, 0.0f, FLT_MAX, 1.0f},
};

// 128 steps of pi/256 make exactly a quarter turn, and the loop includes both ends. The sign
// changes mirror each sample into the other three quadrants, so the whole curve is covered.
const float kBoundsStep = 0.012271847f; // pi / 256
const int kBoundsSteps = 128;

// The curve sampled every pi/256 around the quadrants, under t.
template <class Include>
void ForEachSample(const XForm &t, float rx, float ry, Include include)
{
    for (int i = 0; i <= kBoundsSteps; ++i) {
        const float s = std::sin(i * kBoundsStep) * rx;
        const float c = std::cos(i * kBoundsStep) * ry;
        include(t.Map({s, c}));
        include(t.Map({-s, c}));
        include(t.Map({s, -c}));
        include(t.Map({-s, -c}));
    }
}

} // namespace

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
    // The destructor deletes the outline, so the copy must not share the pointer.
    copy->outline = CloneKindOutline(outline);
    return copy;
}

PathShape *EllipseShape::OutlinePath()
{
    return ParametricOutlinePath(*this);
}

void EllipseShape::BuildOutline()
{
    PathShape *path = BeginOutlineRebuild(*this, outline);

    // The outline is a circle of radius r scaled by sx and sy. Radii 4 and 2 give r = 4, sx = 1,
    // sy = 0.5. A zero radiusX switches to radiusY to avoid dividing by zero, and sx = 0 then
    // flattens the circle to a vertical line; with both zero all points fall on the origin.
    float r = 0.0f, sx = 0.0f, sy = 0.0f;
    if (radiusX != 0.0f) {
        r = radiusX;
        sx = 1.0f;
        sy = radiusY / radiusX;
    } else if (radiusY != 0.0f) {
        r = radiusY;
        sy = 1.0f;
    }
    // About 0.5523, the handle length per unit radius with which a cubic curve follows a quarter
    // circle.
    const float k = (std::sqrt(2.0f) - 1.0f) * 4.0f / 3.0f;
    const Point2 base[4] = {{r, 0.0f}, {0.0f, -r}, {-r, 0.0f}, {0.0f, r}};
    for (int i = 0; i < 4; ++i) {
        const float x = base[i].x, y = base[i].y;
        Vert v;
        v.pos = Point2(x * sx, y * sy);
        // The handles are at right angles to the radius. For radii 4 and 2 the first vertex is (4,
        // 0) and its out handle about (4, -1.1), towards the next vertex at (0, -2).
        v.out = Point2((x + y * k) * sx, (y - x * k) * sy);
        v.in = Point2((x - y * k) * sx, (y + x * k) * sy);
        v.flag = 1;
        path->verts.append(v);
        AppendOutlinePrim(*path, PRIM_CUBIC, i, (i + 1) % 4);
    }
    FinishOutlineRebuild(*this, *path, false);
}

void EllipseShape::UpdateBounds()
{
    const XForm t = FullTransform();
    if (stateFlags & State_BoundsDirty) {
        // The centre lies inside the ellipse, so starting from it never enlarges the final box.
        bounds = Rect2::FromPoint(t.Map({0, 0}));
        ForEachSample(t, radiusX, radiusY, [this](const Point2 &p) { Rect2::Include(bounds, p); });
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

void EllipseShape::AddOutputBounds(const XForm &extra, Rect2 &rect, bool &found,
                                   bool ignoreOutput, bool ignoreFrame)
{
    if (!WantsOutputBounds(*this, ignoreOutput, ignoreFrame))
        return;
    const XForm u = XForm::Multiply(FullTransform(), extra);
    StartOutputRect(u.Map({0, 0}), rect, found);
    ForEachSample(u, radiusX, radiusY, [&rect](const Point2 &p) { Rect2::Include(rect, p); });
}

void EllipseShape::FindSnapPoints(const Point2 &pt, float tolerance, QVector<SnapPoint> &out,
                                  int flags)
{
    KindSnapCollector snap(*this, pt, tolerance, out, flags);
    if (!snap.Active())
        return;
    snap.OfferVertex({0.0f, -radiusY});
    snap.OfferVertex({0.0f, radiusY});
    snap.OfferVertex({-radiusX, 0.0f});
    snap.OfferVertex({radiusX, 0.0f});
    // Cosine and sine of 45 degrees are equal, so one factor serves both axes: radii 10 and 6 give
    // a point near (7.07, 4.24), halfway through the quadrant's parameter range.
    const float c = std::cos(0.7853982f);
    snap.OfferMidpoint({-radiusX * c, -radiusY * c});
    snap.OfferMidpoint({-radiusX * c, radiusY * c});
    snap.OfferMidpoint({radiusX * c, radiusY * c});
    snap.OfferMidpoint({radiusX * c, -radiusY * c});
    snap.OfferNearest(OutlinePath(), KindSnapCollector::CubicPrimsOnly);
}

bool EllipseShape::PropertyInfo(int index, ShapePropertyInfo &info) const
{
    return KindPropertyInfo(*this, kEllipseProperties, index, info);
}

bool EllipseShape::GetFloatProperty(int index, float &value) const
{
    // The base class is asked only about indices below KindProp_Width; a higher index that
    // GetHalfSize refuses gives false.
    return GetHalfSize(index, radiusX, radiusY, value)
           || (index < KindProp_Width && Shape::GetFloatProperty(index, value));
}

bool EllipseShape::SetFloatProperty(int index, float value)
{
    if (!SetHalfSize(index, value, radiusX, radiusY))
        return index < KindProp_Width && Shape::SetFloatProperty(index, value);
    NotifyOwner();
    PropertyChanged();
    // The control bounds follow the outline, so they are stale as well.
    stateFlags |= State_ControlBoundsDirty;
    return true;
}

void EllipseShape::NotifyOwner()
{
    FollowShapeXForm(*this, outline);
    Shape::NotifyOwner();
}
