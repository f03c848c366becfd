#include "core/shapes/RectShape.h"

#include "core/document/CutSetting.h"
#include "core/shapes/KindOutline.h"
#include "core/shapes/KindProperties.h"
#include "core/shapes/KindSnapPoints.h"

#include <algorithm>
#include <cmath>

namespace {

enum { Prop_Width = 3, Prop_Height = 4, Prop_CornerRadius = 5 };

const KindPropertyRow kRectProperties[] = {
    {"RectangleShape", QT_TRANSLATE_NOOP("RectangleShape", "Width"), nullptr, nullptr,
     ShapePropertyInfo::Length, 0, 0, 0, 0.0f, FLT_MAX, 1.0f},
    {"RectangleShape", QT_TRANSLATE_NOOP("RectangleShape", "Height"), nullptr, nullptr,
     ShapePropertyInfo::Length, 0, 0, 0, 0.0f, FLT_MAX, 1.0f},
    {"RectangleShape", QT_TRANSLATE_NOOP("RectangleShape", "Corner Radius"), nullptr,
     QT_TRANSLATE_NOOP("RectangleShape", "Sets the radius for curved corners on a rectangle"),
     ShapePropertyInfo::Length, 0, 0, 0, -FLT_MAX, FLT_MAX, 1.0f},
};

Vert StraightVert(const Point2 &p)
{
    Vert v;
    v.pos = p;
    v.out = v.in = Point2(1.0f, 0.0f); // power factor 1.0
    v.flag = 0;
    return v;
}

void AppendPrim(PathShape *path, int kind, int start, int end)
{
    Prim p;
    p.kind = kind;
    p.start = start;
    p.end = end;
    path->prims.append(p);
}

} // namespace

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
    const bool fresh = !outline;
    EnsureKindOutline(*this, outline);
    if (fresh || (stateFlags & State_OutlineDirty)) {
        BuildOutline();
        stateFlags &= quint8(~State_OutlineDirty);
    }
    return outline;
}

void RectShape::BuildOutline()
{
    PathShape *path = EnsureKindOutline(*this, outline);
    path->Clear();

    const float w = halfWidth, h = halfHeight, r = cornerRadius;
    if (r == 0.0f) {
        path->verts.append(StraightVert({w, -h}));
        path->verts.append(StraightVert({-w, -h}));
        path->verts.append(StraightVert({-w, h}));
        path->verts.append(StraightVert({w, h}));
        for (int i = 0; i < 4; ++i)
            AppendPrim(path, PRIM_LINE, i, (i + 1) % 4);
    } else {
        const float k = (std::sqrt(2.0f) - 1.0f) * 4.0f / 3.0f;
        const float f = std::min(std::fabs(r), std::min(w, h));
        const Point2 corners[4] = {{w, -h}, {-w, -h}, {-w, h}, {w, h}};
        const Point2 q[8] = {{w - f, -h}, {f - w, -h}, {-w, f - h}, {-w, h - f},
                             {f - w, h},  {w - f, h},  {w, h - f},  {w, f - h}};
        for (int i = 0; i < 8; ++i) {
            const Point2 d = (corners[((i + 1) / 2) % 4] - q[i]) * k;
            // Even prims are the sides, odd ones the corner arcs.
            AppendPrim(path, i % 2 ? PRIM_CUBIC : PRIM_LINE, i, (i + 1) % 8);
            Vert v;
            v.pos = q[i];
            if (r > 0.0f) {
                v.out = i % 2 ? q[i] + d : q[i] - d;
                v.in = q[i] + d;
            } else {
                // Handles turned by a right angle: quarter circles about the corner points.
                v.out = v.in = i % 2 ? q[i] + Point2(d.y, -d.x) : q[i] + Point2(-d.y, d.x);
            }
            v.flag = r > 0.0f ? 1 : 0;
            path->verts.append(v);
        }
    }

    path->cutOrderPriority = cutOrderPriority;
    path->powerScale = powerScale;
    path->stateFlags |= State_ClosedDirty | State_SingleLoopDirty | State_ControlBoundsDirty;
    path->stateFlags &= quint8(~State_OutlineDirty);
    path->bounds = Bounds();
    path->stateFlags &= quint8(~State_BoundsDirty);
}

void RectShape::UpdateBounds()
{
    bounds = FrameBounds(FullTransform(), halfWidth, halfHeight);
    controlBounds = bounds;
}

void RectShape::AddOutputBounds(const XForm &extra, Rect2 &rect, bool &found, bool ignoreOutput,
                                bool ignoreFrame)
{
    if (!cutSetting || (!ignoreFrame && !cutSetting->frame)
        || (!ignoreOutput && !cutSetting->doOutput))
        return;
    const XForm u = XForm::Multiply(FullTransform(), extra);
    const float w = halfWidth, h = halfHeight;
    const Point2 first = u.Map({-w, -h});
    if (!found) {
        rect = Rect2::FromPoint(first);
        found = true;
    } else {
        Rect2::Include(rect, first);
    }
    Rect2::Include(rect, u.Map({w, -h}));
    Rect2::Include(rect, u.Map({-w, h}));
    Rect2::Include(rect, u.Map({w, h}));
}

void RectShape::FindSnapPoints(const Point2 &pt, float tolerance, QVector<SnapPoint> &out,
                               int flags)
{
    KindSnapCollector snap(*this, pt, tolerance, out, flags);
    if (!snap.Active())
        return;
    const float w = halfWidth, h = halfHeight;
    const Point2 midpoints[4] = {{0.0f, -h}, {0.0f, h}, {-w, 0.0f}, {w, 0.0f}};
    for (int i = 0; i < 4; ++i) {
        snap.OfferVertex({i % 2 ? w : -w, i >= 2 ? h : -h});
        snap.OfferMidpoint(midpoints[i]);
    }
    snap.OfferNearest(OutlinePath(), KindSnapCollector::AllPrims);
}

bool RectShape::PropertyInfo(int index, ShapePropertyInfo &info) const
{
    if (index >= Prop_Width && index <= Prop_CornerRadius) {
        FillKindProperty(kRectProperties[index - Prop_Width], index, info);
        return true;
    }
    return index < Prop_Width && Shape::PropertyInfo(index, info);
}

bool RectShape::GetFloatProperty(int index, float &value) const
{
    switch (index) {
    case Prop_Width: value = 2.0f * halfWidth; return true;
    case Prop_Height: value = 2.0f * halfHeight; return true;
    case Prop_CornerRadius: value = cornerRadius; return true;
    default: return index < Prop_Width && Shape::GetFloatProperty(index, value);
    }
}

bool RectShape::SetFloatProperty(int index, float value)
{
    switch (index) {
    case Prop_Width: halfWidth = value * 0.5f; break;
    case Prop_Height: halfHeight = value * 0.5f; break;
    case Prop_CornerRadius:
        // Clamped here only: later size changes leave the stored radius alone.
        if (value > 0.0f)
            cornerRadius = std::min(value, std::min(halfWidth, halfHeight));
        else
            cornerRadius = std::max(value, std::max(-halfWidth, -halfHeight));
        break;
    default: return index < Prop_Width && Shape::SetFloatProperty(index, value);
    }
    NotifyOwner();
    PropertyChanged();
    return true;
}

void RectShape::NotifyOwner()
{
    if (outline)
        outline->xform = xform;
    Shape::NotifyOwner();
}
