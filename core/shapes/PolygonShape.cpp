#include "core/shapes/PolygonShape.h"

#include "core/document/CutSetting.h"
#include "core/shapes/KindOutline.h"
#include "core/shapes/KindProperties.h"
#include "core/shapes/KindSnapPoints.h"

#include <algorithm>
#include <cmath>

namespace {

enum { Prop_Width = 3, Prop_Height = 4, Prop_Sides = 5 };

const KindPropertyRow kPolygonProperties[] = {
    {"PolygonShape", QT_TRANSLATE_NOOP("PolygonShape", "Width"), nullptr, nullptr,
     ShapePropertyInfo::Length, 0, 0, 0, 0.0f, FLT_MAX, 1.0f},
    {"PolygonShape", QT_TRANSLATE_NOOP("PolygonShape", "Height"), nullptr, nullptr,
     ShapePropertyInfo::Length, 0, 0, 0, 0.0f, FLT_MAX, 1.0f},
    {"PolygonShape", QT_TRANSLATE_NOOP("PolygonShape", "Sides"), "Number of sides", nullptr, ShapePropertyInfo::Int, 3, 40, 1, 0.0f, 0.0f, 0.0f},
};

// A stored side count beyond any sane figure (a damaged file) must not exhaust memory.
const int kMaxBuiltSides = 100000;

int BuiltSides(int sides)
{
    return std::min(sides, kMaxBuiltSides);
}

// Corner i of n on the ellipse of radii rx, ry; the first lies half a step past the top.
Point2 Corner(int i, int n, float rx, float ry)
{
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
    copy->outline = CloneKindOutline(outline);
    return copy;
}

PathShape *PolygonShape::OutlinePath()
{
    const bool fresh = !outline;
    EnsureKindOutline(*this, outline);
    if (fresh || (stateFlags & State_OutlineDirty)) {
        BuildOutline();
        stateFlags &= quint8(~State_OutlineDirty);
    }
    return outline;
}

void PolygonShape::BuildOutline()
{
    PathShape *path = EnsureKindOutline(*this, outline);
    path->Clear();

    const int n = BuiltSides(sides);
    for (int i = 0; i < n; ++i) {
        Vert v;
        v.pos = Corner(i, n, radiusX, radiusY);
        v.out = v.in = Point2(1.0f, 0.0f); // power factor 1.0
        v.flag = 0;
        path->verts.append(v);
    }
    for (int i = 0; i < n; ++i) {
        Prim p;
        p.kind = PRIM_LINE;
        p.start = i;
        p.end = (i + 1) % n;
        path->prims.append(p);
    }

    path->cutOrderPriority = cutOrderPriority;
    path->powerScale = powerScale;
    path->stateFlags |= State_ClosedDirty | State_SingleLoopDirty | State_ControlBoundsDirty;
    path->stateFlags &= quint8(~State_OutlineDirty);
    path->bounds = Bounds();
    path->stateFlags &= quint8(~State_BoundsDirty);
}

void PolygonShape::UpdateBounds()
{
    const XForm t = FullTransform();
    bounds = Rect2::FromPoint(t.Map({0, 0}));
    const int n = BuiltSides(sides);
    for (int i = 0; i < n; ++i)
        Rect2::Include(bounds, t.Map(Corner(i, n, radiusX, radiusY)));
    controlBounds = bounds;
}

void PolygonShape::AddOutputBounds(const XForm &extra, Rect2 &rect, bool &found,
                                   bool ignoreOutput, bool ignoreFrame)
{
    if (!cutSetting || (!ignoreFrame && !cutSetting->frame)
        || (!ignoreOutput && !cutSetting->doOutput))
        return;
    const XForm u = XForm::Multiply(FullTransform(), extra);
    if (!found) {
        rect = Rect2::FromPoint(u.Map({0, 0}));
        found = true;
    }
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
    for (int i = 0; i < sides && i < count; ++i) {
        const Point2 a = path->verts[i].pos;
        snap.OfferVertex(a);
        snap.OfferMidpoint((a + path->verts[(i + 1) % count].pos) * 0.5f);
    }
    snap.OfferNearest(path, KindSnapCollector::AllAsLines);
}

bool PolygonShape::PropertyInfo(int index, ShapePropertyInfo &info) const
{
    if (index >= Prop_Width && index <= Prop_Sides) {
        FillKindProperty(kPolygonProperties[index - Prop_Width], index, info);
        return true;
    }
    return index < Prop_Width && Shape::PropertyInfo(index, info);
}

bool PolygonShape::GetFloatProperty(int index, float &value) const
{
    switch (index) {
    case Prop_Width: value = 2.0f * radiusX; return true;
    case Prop_Height: value = 2.0f * radiusY; return true;
    default: return index < Prop_Width && Shape::GetFloatProperty(index, value);
    }
}

bool PolygonShape::SetFloatProperty(int index, float value)
{
    switch (index) {
    case Prop_Width: radiusX = value * 0.5f; break;
    case Prop_Height: radiusY = value * 0.5f; break;
    default: return index < Prop_Width && Shape::SetFloatProperty(index, value);
    }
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
    return index < Prop_Width && Shape::GetIntProperty(index, value);
}

bool PolygonShape::SetIntProperty(int index, int value)
{
    if (index != Prop_Sides)
        return index < Prop_Width && Shape::SetIntProperty(index, value);
    sides = value; // 3..40 is the panel's range only
    NotifyOwner();
    PropertyChanged();
    return true;
}

void PolygonShape::NotifyOwner()
{
    if (outline)
        outline->xform = xform;
    Shape::NotifyOwner();
}
