/*
 * Draws a rectangle from two half sizes and a signed corner radius. Setters change these
 * parameters and mark the derived data stale, and BuildOutline refills the cached path when the
 * outline is next needed. Bounds and output extents come from the half sizes alone and need no
 * outline, while snapping uses both the plain frame points and the drawn outline.
 */
#include "core/shapes/RectShape.h"

#include "core/shapes/KindProperties.h"
#include "core/shapes/KindSnapPoints.h"
#include "core/shapes/ParametricOutline.h"

#include <algorithm>
#include <cmath>

namespace {

enum { Prop_CornerRadius = 5 };

// The radius row alone admits negative values, because its sign chooses between rounded and
// concave corners.
const KindPropertyRow kRectProperties[] = {
    {"RectangleShape", QT_TRANSLATE_NOOP3("RectangleShape", "Width", ""), nullptr,
     ShapePropertyInfo::Length, 0, 0, 0, 0.0f, FLT_MAX, 1.0f},
    {"RectangleShape", QT_TRANSLATE_NOOP3("RectangleShape", "Height", ""), nullptr,
     ShapePropertyInfo::Length, 0, 0, 0, 0.0f, FLT_MAX, 1.0f},
    {"RectangleShape", QT_TRANSLATE_NOOP3("RectangleShape", "Corner Radius", ""),
     QT_TRANSLATE_NOOP("RectangleShape", "Sets the radius for curved corners on a rectangle"),
     ShapePropertyInfo::Length, 0, 0, 0, -FLT_MAX, FLT_MAX, 1.0f},
};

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
    return ParametricOutlinePath(*this);
}

void RectShape::BuildOutline()
{
    PathShape *path = BeginOutlineRebuild(*this, outline);

    const float w = halfWidth, h = halfHeight, r = cornerRadius;
    if (r == 0.0f) {
        AppendFrameOutline(*path, w, h);
    } else {
        // Handle length, as a fraction of the radius, with which a cubic approximates a quarter
        // circle: about 0.5523.
        const float k = (std::sqrt(2.0f) - 1.0f) * 4.0f / 3.0f;
        // Clamped by the magnitudes; the insets point into the figure whatever the signs.
        const float f = std::min(std::fabs(r), std::min(std::fabs(w), std::fabs(h)));
        // With w = -10 and f = 2, fx is -2 and w - fx is -8, still inside the figure.
        const float fx = std::copysign(f, w), fy = std::copysign(f, h);
        // A size of one negative sign mirrors the figure: the concave handles turn the other way.
        const bool mirrored = std::signbit(w) != std::signbit(h);
        const Point2 corners[4] = {{w, -h}, {-w, -h}, {-w, h}, {w, h}};
        // Two points per corner, one on each adjoining side. For w = 10, h = 5, f = 2 the path
        // runs along a side from (8, -5) to (-8, -5), then by an arc to (-10, -3). The index below
        // gives both ends of that arc corner 1, and the last arc wraps round to corner 0.
        const Point2 q[8] = {{w - fx, -h}, {fx - w, -h}, {-w, fy - h}, {-w, h - fy},
                             {fx - w, h},  {w - fx, h},  {w, h - fy},  {w, fy - h}};
        for (int i = 0; i < 8; ++i) {
            const Point2 d = (corners[((i + 1) / 2) % 4] - q[i]) * k;
            // Even prims are the sides, odd ones the corner arcs.
            AppendOutlinePrim(*path, i % 2 ? PRIM_CUBIC : PRIM_LINE, i, (i + 1) % 8);
            Vert v;
            v.pos = q[i];
            if (r > 0.0f) {
                // Arcs leave odd points and arrive at even ones, so those handles point at the
                // corner; an even point's out handle lies along its side instead.
                v.out = i % 2 ? q[i] + d : q[i] - d;
                v.in = q[i] + d;
            } else {
                // Handles turned by a right angle: quarter circles about the corner points.
                const Point2 turned = (i % 2 != 0) != mirrored ? Point2(d.y, -d.x) : Point2(-d.y, d.x);
                // In the example with r = -2, d at q[1] is about (-1.1, 0) and turns into (0,
                // 1.1), which puts the handle near (-8, -3.9), inside the figure.
                v.out = v.in = q[i] + turned;
            }
            v.flag = r > 0.0f ? 1 : 0;
            path->verts.append(v);
        }
    }
    FinishOutlineRebuild(*this, *path, true);
}

void RectShape::UpdateBounds()
{
    // The corner radius plays no part: rounding or hollowing a corner leaves the frame as it is.
    bounds = FrameBounds(FullTransform(), halfWidth, halfHeight);
    controlBounds = bounds;
}

void RectShape::AddOutputBounds(const XForm &extra, Rect2 &rect, bool &found, bool ignoreOutput,
                                bool ignoreFrame)
{
    if (!WantsOutputBounds(*this, ignoreOutput, ignoreFrame))
        return;
    AddFrameOutputCorners(XForm::Multiply(FullTransform(), extra), halfWidth, halfHeight, rect,
                          found);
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
        // The square corners are offered even when rounding keeps the outline from reaching them.
        snap.OfferVertex({i % 2 ? w : -w, i >= 2 ? h : -h});
        snap.OfferMidpoint(midpoints[i]);
    }
    snap.OfferNearest(OutlinePath(), KindSnapCollector::AllPrims);
}

bool RectShape::PropertyInfo(int index, ShapePropertyInfo &info) const
{
    return KindPropertyInfo(*this, kRectProperties, index, info);
}

bool RectShape::GetFloatProperty(int index, float &value) const
{
    if (index == Prop_CornerRadius) {
        value = cornerRadius;
        return true;
    }
    // The base class is asked only about indexes below the width, so an unknown higher index
    // returns false.
    return GetHalfSize(index, halfWidth, halfHeight, value)
           || (index < KindProp_Width && Shape::GetFloatProperty(index, value));
}

bool RectShape::SetFloatProperty(int index, float value)
{
    if (index == Prop_CornerRadius) {
        // Clamped here only: later size changes leave the stored radius alone.
        const float limit = std::min(std::fabs(halfWidth), std::fabs(halfHeight));
        // With half sizes 10 and 5, a value of 8 is stored as 5 and -8 as -5. BuildOutline limits
        // the radius again for drawing, so a corner flattened by shrinking the rectangle returns
        // when it grows back.
        if (value > 0.0f)
            cornerRadius = std::min(value, limit);
        else if (value < 0.0f)
            cornerRadius = std::max(value, -limit);
        else
            cornerRadius = value;
    } else if (!SetHalfSize(index, value, halfWidth, halfHeight)) {
        // Leaves early, since the notification below is for values stored in this class.
        return index < KindProp_Width && Shape::SetFloatProperty(index, value);
    }
    NotifyOwner();
    PropertyChanged();
    return true;
}

void RectShape::NotifyOwner()
{
    FollowShapeXForm(*this, outline);
    Shape::NotifyOwner();
}
