/*
 * Describes a polygon by two radii and a side count, and derives everything else from Corner.
 * BuildOutline turns the corners into a closed ring of lines in the outline this shape owns, while
 * the bounds methods map the corners themselves and need no outline. Snapping reads the built
 * outline. The property setters change the radii or the side count, then call NotifyOwner and
 * PropertyChanged in that order.
 */
#include "core/shapes/PolygonShape.h"

#include "core/shapes/KindProperties.h"
#include "core/shapes/KindSnapPoints.h"
#include "core/shapes/ParametricOutline.h"

#include <algorithm>
#include <cmath>

namespace {

enum { Prop_Sides = 5 };

const KindPropertyRow kPolygonProperties[] = {
    {"PolygonShape", QT_TRANSLATE_NOOP3("PolygonShape", "Width", ""), nullptr,
     ShapePropertyInfo::Length, 0, 0, 0, 0.0f, FLT_MAX, 1.0f},
    {"PolygonShape", QT_TRANSLATE_NOOP3("PolygonShape", "Height", ""), nullptr,
     ShapePropertyInfo::Length, 0, 0, 0, 0.0f, FLT_MAX, 1.0f},
    {"PolygonShape", QT_TRANSLATE_NOOP3("PolygonShape", "Sides", "Number of sides"), nullptr,
     ShapePropertyInfo::Int, 3, 40, 1, 0.0f, 0.0f, 0.0f},
};

// A stored side count beyond any sane figure (a damaged file) must not exhaust memory.
const int kMaxBuiltSides = 100000;

// Caps from above only: 250000 becomes 100000, while zero or a negative count passes through. The
// loops over the result then run no round, so Corner never divides by zero.
int BuiltSides(int sides)
{
    return std::min(sides, kMaxBuiltSides);
}

// Corner i of n on the ellipse of radii rx, ry; the first lies half a step past the top.
Point2 Corner(int i, int n, float rx, float ry)
{
    // Angle 0 points along +y because x takes the sine. With n = 4 and both radii 10, corner 0 is
    // at about (7.07, 7.07) and corner 1 at (7.07, -7.07): an upright square about 14.14 wide, not
    // 20.
    const float a = (i + 0.5f) * 6.2831855f / float(n);
    return {rx * std::sin(a), ry * std::cos(a)};
}

} // namespace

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
    // Each shape deletes its own outline, so the copy must not be given this pointer itself.
    copy->outline = CloneKindOutline(outline);
    return copy;
}

PathShape *PolygonShape::OutlinePath()
{
    return ParametricOutlinePath(*this);
}

void PolygonShape::BuildOutline()
{
    PathShape *path = BeginOutlineRebuild(*this, outline);

    const int n = BuiltSides(sides);
    for (int i = 0; i < n; ++i)
        path->verts.append(PowerFactorVert(Corner(i, n, radiusX, radiusY)));
    // Vertex i is corner i, and line i runs from it to the next. The modulo closes the ring on
    // vertex 0 instead of a duplicate: three sides give 0-1, 1-2 and 2-0.
    for (int i = 0; i < n; ++i)
        AppendOutlinePrim(*path, PRIM_LINE, i, (i + 1) % n);
    FinishOutlineRebuild(*this, *path, true);
}

void PolygonShape::UpdateBounds()
{
    const XForm t = FullTransform();
    // The centre gives the rectangle a start even when there are no corners. It lies within the
    // polygon, so it never widens the result.
    bounds = Rect2::FromPoint(t.Map({0, 0}));
    const int n = BuiltSides(sides);
    for (int i = 0; i < n; ++i)
        Rect2::Include(bounds, t.Map(Corner(i, n, radiusX, radiusY)));
    controlBounds = bounds;
}

void PolygonShape::AddOutputBounds(const XForm &extra, Rect2 &rect, bool &found,
                                   bool ignoreOutput, bool ignoreFrame)
{
    if (!WantsOutputBounds(*this, ignoreOutput, ignoreFrame))
        return;
    // Corners are mapped through the combined transform rather than taken from bounds, since
    // mapping a finished box under a rotation would give a larger rectangle.
    const XForm u = XForm::Multiply(FullTransform(), extra);
    StartOutputRect(u.Map({0, 0}), rect, found);
    const int n = BuiltSides(sides);
    for (int i = 0; i < n; ++i)
        Rect2::Include(rect, u.Map(Corner(i, n, radiusX, radiusY)));
}

void PolygonShape::FindSnapPoints(const Point2 &pt, float tolerance, QVector<SnapPoint> &out,
                                  int flags)
{
    if (IsLocked() && (flags & Snap_SkipLocked))
        return;
    const PathShape *path = OutlinePath();
    if (!path)
        return;
    KindSnapCollector snap(*this, pt, tolerance, out, flags);
    if (!snap.Active())
        return;
    const int count = path->verts.size();
    // Both limits matter: the outline holds at most kMaxBuiltSides vertices, while sides may be
    // greater.
    for (int i = 0; i < sides && i < count; ++i) {
        const Point2 a = path->verts[i].pos;
        snap.OfferVertex(a);
        snap.OfferMidpoint((a + path->verts[(i + 1) % count].pos) * 0.5f);
    }
    snap.OfferNearest(path, KindSnapCollector::AllAsLines);
}

bool PolygonShape::PropertyInfo(int index, ShapePropertyInfo &info) const
{
    return KindPropertyInfo(*this, kPolygonProperties, index, info);
}

bool PolygonShape::GetFloatProperty(int index, float &value) const
{
    // Shape is asked only about indexes below KindProp_Width, so one of this kind's own that is
    // not a size answers false.
    return GetHalfSize(index, radiusX, radiusY, value)
           || (index < KindProp_Width && Shape::GetFloatProperty(index, value));
}

bool PolygonShape::SetFloatProperty(int index, float value)
{
    if (!SetHalfSize(index, value, radiusX, radiusY))
        return index < KindProp_Width && Shape::SetFloatProperty(index, value);
    NotifyOwner();
    PropertyChanged();
    return true;
}

bool PolygonShape::GetIntProperty(int index, int &value) const
{
    if (index == Prop_Sides) {
        value = sides;
        return true;
    }
    return index < KindProp_Width && Shape::GetIntProperty(index, value);
}

bool PolygonShape::SetIntProperty(int index, int value)
{
    // The count is stored as given and capped only when corners are made: after setting 250000,
    // GetIntProperty still returns 250000.
    if (index != Prop_Sides)
        return index < KindProp_Width && Shape::SetIntProperty(index, value);
    sides = value; // 3..40 is the panel's range only
    NotifyOwner();
    PropertyChanged();
    return true;
}

void PolygonShape::NotifyOwner()
{
    // The outline is handled before the base class passes the notice on; the setters above come
    // through here as well.
    FollowShapeXForm(*this, outline);
    Shape::NotifyOwner();
}
