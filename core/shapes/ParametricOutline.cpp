/*
 * Rebuilds a shape's outline path in place: begin empties it, the append helpers add vertices and
 * primitives that refer to them by index, and finish copies cut order and power from the shape and
 * marks cached state stale.
 */
#include "core/shapes/ParametricOutline.h"

#include "core/document/CutSetting.h"

PathShape *BeginOutlineRebuild(Shape &shape, PathShape *&outline)
{
    PathShape *path = EnsureKindOutline(shape, outline);
    path->Clear();
    return path;
}

void FinishOutlineRebuild(Shape &shape, PathShape &path, bool withBounds)
{
    path.cutOrderPriority = shape.cutOrderPriority;
    path.powerScale = shape.powerScale;
    // New geometry: the path's cached closed state and rectangles are stale.
    path.stateFlags |= Shape::State_ClosedDirty | Shape::State_SingleLoopDirty
                       | Shape::State_BoundsDirty | Shape::State_ControlBoundsDirty;
    path.stateFlags &= quint8(~Shape::State_OutlineDirty);
    // Has to follow the flag setting above, which would mark the copied rectangle stale again; the
    // control bounds stay dirty either way.
    if (withBounds) {
        path.bounds = shape.Bounds();
        path.stateFlags &= quint8(~Shape::State_BoundsDirty);
    }
}

Vert PowerFactorVert(const Point2 &pos)
{
    Vert v;
    v.pos = pos;
    v.out = v.in = Point2(1.0f, 0.0f);
    v.flag = 0;
    return v;
}

void AppendOutlinePrim(PathShape &path, int kind, int start, int end)
{
    Prim p;
    p.kind = kind;
    p.start = start;
    p.end = end;
    path.prims.append(p);
}

// Takes half extents: w = 50, h = 20 gives 100 by 40 around the origin. The lines use vertex
// indices 0 to 3, so the path must be empty on entry; the last, 3 to 0, closes it.
void AppendFrameOutline(PathShape &path, float w, float h)
{
    path.verts.append(PowerFactorVert({w, -h}));
    path.verts.append(PowerFactorVert({-w, -h}));
    path.verts.append(PowerFactorVert({-w, h}));
    path.verts.append(PowerFactorVert({w, h}));
    for (int i = 0; i < 4; ++i)
        AppendOutlinePrim(path, PRIM_LINE, i, (i + 1) % 4);
}

// Without a cut setting the answer is false, even with both ignore flags set.
bool WantsOutputBounds(const Shape &shape, bool ignoreOutput, bool ignoreFrame)
{
    const CutSetting *setting = shape.cutSetting;
    return setting && (ignoreFrame || setting->frame) && (ignoreOutput || setting->doOutput);
}
