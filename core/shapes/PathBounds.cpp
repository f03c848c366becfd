#include "core/shapes/PathBounds.h"

#include "core/base/ThreadedBlocks.h"
#include "core/shapes/PathShape.h"

namespace {

constexpr quint8 BoundsMarks = Shape::State_BoundsDirty | Shape::State_ControlBoundsDirty;
constexpr quint8 LoopBits = Shape::State_Closed | Shape::State_ClosedDirty | Shape::State_SingleLoop
                            | Shape::State_SingleLoopDirty;

// Clears the bounds marks of a stale path: true for the one thread that cleared them, which
// then works the bounds out (a shape listed twice is never written by two threads).
bool ClaimStalePath(Shape *s)
{
    if (!s || s->Type() != Shape::Type_Path)
        return false;
    return __atomic_fetch_and(&s->stateFlags, quint8(~BoundsMarks), __ATOMIC_RELAXED) & BoundsMarks;
}

} // namespace

void RefreshShapeBounds(const QVector<Shape *> &shapes)
{
    Shape *const *list = shapes.constData();
    // The walk waits for memory more than for arithmetic: more threads than usual pay.
    RunInThreadedBlocks(size_t(shapes.size()), 2048, [&](size_t i) {
        Shape *s = list[i];
        if (ClaimStalePath(s))
            ComputePathBounds(*static_cast<const PathShape *>(s), s->bounds, s->controlBounds);
    }, 256, 12);
}

KeptBounds KeepBounds(const Shape *shape)
{
    KeptBounds kept;
    if (!shape || shape->Type() != Shape::Type_Path)
        return kept;
    kept.path = true;
    kept.loopState = shape->stateFlags & LoopBits;
    if (!(shape->stateFlags & BoundsMarks)) {
        kept.bounds = shape->bounds;
        kept.controlBounds = shape->controlBounds;
        kept.current = true;
    }
    return kept;
}

void KeepLoopState(Shape *shape, const KeptBounds &kept)
{
    if (shape && kept.path)
        shape->stateFlags = quint8((shape->stateFlags & ~LoopBits) | kept.loopState);
}

void PutBackBounds(Shape *shape, const KeptBounds &kept)
{
    KeepLoopState(shape, kept);
    if (!shape || !kept.current)
        return;
    shape->bounds = kept.bounds;
    shape->controlBounds = kept.controlBounds;
    shape->stateFlags &= quint8(~BoundsMarks);
}

void TakeLoopState(PathShape &copy, const PathShape &source)
{
    if (copy.prims.SharesWith(source.prims) && copy.verts.SharesWith(source.verts))
        copy.stateFlags = quint8((copy.stateFlags & ~LoopBits) | (source.stateFlags & LoopBits));
}
