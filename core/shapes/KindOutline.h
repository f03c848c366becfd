#pragma once

#include "core/shapes/PathShape.h"

// The outline path of a parametric kind: made on first use with the shape's transform and
// cut setting, owned by the shape, never in a document list.
inline PathShape *EnsureKindOutline(Shape &shape, PathShape *&outline)
{
    if (!outline) {
        outline = new PathShape;
        outline->xform = shape.xform;
        outline->cutSetting = shape.cutSetting;
    }
    return outline;
}

// Outline of text, bitmap, QR code and model: made on first use, then the outline-dirty bit
// is cleared (a linked owner is notified again only after that). Their geometry builders
// (layout, frame, squares, wireframe) are still to be written.
inline PathShape *RefreshKindOutline(Shape &shape, PathShape *&outline)
{
    EnsureKindOutline(shape, outline);
    shape.stateFlags &= quint8(~Shape::State_OutlineDirty);
    return outline;
}

inline PathShape *CloneKindOutline(const PathShape *outline)
{
    return outline ? outline->Clone() : nullptr;
}

// The rectangle of the four frame corners (±hw, ±hh) under t.
inline Rect2 FrameBounds(const XForm &t, float hw, float hh)
{
    Rect2 r = Rect2::FromPoint(t.Map({-hw, -hh}));
    Rect2::Include(r, t.Map({hw, -hh}));
    Rect2::Include(r, t.Map({-hw, hh}));
    Rect2::Include(r, t.Map({hw, hh}));
    return r;
}
