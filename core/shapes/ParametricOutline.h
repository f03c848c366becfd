#pragma once

#include "core/shapes/KindOutline.h"
#include "core/shapes/PathShape.h"

// Shared parts of the parametric kinds (ellipse, rectangle, polygon): the outline they derive
// from their parameters, and the gating and start of their output extents.

// Shape::OutlinePath of a kind with an `outline` member and a BuildOutline(): made on first
// use, rebuilt while the outline-dirty bit is set, which is then cleared.
template <class Kind>
PathShape *ParametricOutlinePath(Kind &shape)
{
    const bool fresh = !shape.outline;
    EnsureKindOutline(shape, shape.outline);
    if (fresh || (shape.stateFlags & Shape::State_OutlineDirty)) {
        shape.BuildOutline();
        shape.stateFlags &= quint8(~Shape::State_OutlineDirty);
    }
    return shape.outline;
}

// Shape::OutlinePath of a kind whose BuildOutline() makes the outline itself: built when
// missing or while the outline-dirty bit is set, which is then cleared.
template <class Kind>
PathShape *BuiltOutlinePath(Kind &shape)
{
    if (!shape.outline || (shape.stateFlags & Shape::State_OutlineDirty)) {
        shape.BuildOutline();
        shape.stateFlags &= quint8(~Shape::State_OutlineDirty);
    }
    return shape.outline;
}

// Start of a rebuild: the outline (made when missing) with both lists emptied.
PathShape *BeginOutlineRebuild(Shape &shape, PathShape *&outline);

// End of a rebuild: the shape's cut order priority and power scale, the path's cached closed
// state and rectangles stale, its outline bit cleared. withBounds (rectangle, polygon) brings
// the shape's bounds up to date and copies them into the path.
void FinishOutlineRebuild(Shape &shape, PathShape &path, bool withBounds);

// A vertex between straight prims: power factor 1.0 in both handles, flag 0.
Vert PowerFactorVert(const Point2 &pos);
void AppendOutlinePrim(PathShape &path, int kind, int start, int end);
// Appends the closed frame ±w by ±h: four such vertices from (w, -h) on through (-w, -h),
// then four straight prims.
void AppendFrameOutline(PathShape &path, float w, float h);

// Keeps the outline under the shape's own transform (first step of NotifyOwner).
inline void FollowShapeXForm(const Shape &shape, PathShape *outline)
{
    if (outline)
        outline->xform = shape.xform;
}

// False when the shape adds nothing to the output extents: no cut setting, or its layer's
// frame or output flag off (unless ignored).
bool WantsOutputBounds(const Shape &shape, bool ignoreOutput, bool ignoreFrame);

// The accumulated rectangle becomes p when it is not yet set.
inline void StartOutputRect(const Point2 &p, Rect2 &rect, bool &found)
{
    if (!found) {
        rect = Rect2::FromPoint(p);
        found = true;
    }
}

// Starts the accumulated rectangle at p when it is not yet set, else grows it by p.
inline void AddOutputPoint(const Point2 &p, Rect2 &rect, bool &found)
{
    if (found)
        Rect2::Include(rect, p);
    else
        StartOutputRect(p, rect, found);
}

// Grows the accumulated rectangle by the four corners of a centred frame of half sizes w, h
// under u.
inline void AddFrameOutputCorners(const XForm &u, float w, float h, Rect2 &rect, bool &found)
{
    AddOutputPoint(u.Map({-w, -h}), rect, found);
    Rect2::Include(rect, u.Map({w, -h}));
    Rect2::Include(rect, u.Map({-w, h}));
    Rect2::Include(rect, u.Map({w, h}));
}
