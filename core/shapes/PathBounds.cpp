#include "core/shapes/PathBounds.h"

#include "core/base/ThreadedBlocks.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapePrefetch.h"

#include <vector>

namespace {

constexpr quint8 BoundsMarks = Shape::State_BoundsDirty | Shape::State_ControlBoundsDirty;
constexpr quint8 LoopBits = Shape::State_Closed | Shape::State_ClosedDirty | Shape::State_SingleLoop
                            | Shape::State_SingleLoopDirty;

bool StalePath(const Shape *s)
{
    return s && (s->stateFlags & BoundsMarks) && s->Type() == Shape::Type_Path;
}

} // namespace

void RefreshShapeBounds(const QVector<Shape *> &shapes)
{
    const size_t n = size_t(shapes.size());
    const Shape *const *list = shapes.constData();
    // Worked out aside and stored here afterwards: a shape listed twice is then never
    // written by two threads.
    // The walk waits for memory more than for arithmetic: more threads than usual pay.
    std::vector<Rect2> found(2 * n);
    const bool threaded = RunInThreadedBlocks(n, 2048, [&](size_t i) {
        if (StalePath(list[i]))
            ComputePathBounds(*static_cast<const PathShape *>(list[i]), found[2 * i], found[2 * i + 1]);
    }, 256, 12);
    if (!threaded)
        return;
    for (size_t i = 0; i < n; ++i) {
        PrefetchShapeAhead(list, int(n), int(i));
        Shape *s = shapes.at(int(i));
        if (!StalePath(s))
            continue;
        s->bounds = found[2 * i];
        s->controlBounds = found[2 * i + 1];
        s->stateFlags &= quint8(~BoundsMarks);
    }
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
