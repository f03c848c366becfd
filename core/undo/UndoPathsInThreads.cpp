#include "core/undo/UndoPathsInThreads.h"

#include "core/document/CutSetting.h"
#include "core/shapes/PathBounds.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapeList.h"
#include "core/undo/UndoSupport_p.h"

#include <atomic>

namespace undo_threads {

namespace {

// Below this the threads cost more to start than they save, the more so on a busy machine.
constexpr int ThreadedSize = 20000;
constexpr quint8 BoundsMarks = Shape::State_BoundsDirty | Shape::State_ControlBoundsDirty;

} // namespace

bool SharesOut(const QVector<Shape *> &shapes)
{
    const ShapeList *selection = undo_p::SelectionList();
    return shapes.size() >= ThreadedSize && selection
           && selection->Shapes().constData() == shapes.constData();
}

bool LongList(const QVector<Shape *> &shapes)
{
    return shapes.size() >= ThreadedSize;
}

void ClearMarks(const QVector<Shape *> &shapes)
{
    Shape *const *entries = shapes.constData();
    const size_t n = size_t(shapes.size());
    const auto clear = [&](size_t i) {
        if (entries[i])
            __atomic_store_n(&entries[i]->walkMark, quint8(0), __ATOMIC_RELAXED);
    };
    if (!RunInThreadedBlocks(n, 4096, clear, 512))
        for (size_t i = 0; i < n; ++i)
            clear(i);
}

bool AloneInThread(const Shape *s)
{
    return !s->parent && !s->arrayUser && !(s->editFlags & Shape::Edit_Linked)
           && s->Type() == Shape::Type_Path;
}

void SetXFormAlone(Shape *s, const XForm &xf, Layers &layers)
{
    // Shape::SetXForm of such a path step by step, but for the two marks that every thread's
    // shapes share, the edit serial and the layer's changed mark: set once by the caller,
    // they cost no wait for one line of memory on each shape.
    const XForm &was = s->xform;
    const Point2 offset(xf.dx - was.dx, xf.dy - was.dy);
    const bool shift = xf.m11 == was.m11 && xf.m12 == was.m12 && xf.m21 == was.m21 && xf.m22 == was.m22
                       && (offset.x != 0.0f || offset.y != 0.0f) && !(s->stateFlags & BoundsMarks)
                       && !(s->editFlags & Shape::Edit_HasLinked);
    s->xform = xf;
    s->stateFlags |= Shape::PlacementMarks;
    s->editFlags |= Shape::Edit_Changed;
    layers.Add(s->cutSetting);
    if (shift) {
        s->bounds.x += offset.x;
        s->bounds.y += offset.y;
        s->controlBounds.x += offset.x;
        s->controlBounds.y += offset.y;
        s->stateFlags &= quint8(~BoundsMarks);
    }
}

void StepKeeping(Shape *s, const XForm &xf, XForm &keptXForm, KeptBounds &kept,
                 const KeptBounds *done, Layers &layers, bool &exact)
{
    keptXForm = s->xform;
    kept = KeepBounds(s);
    exact = exact && kept.path && kept.current;
    SetXFormAlone(s, xf, layers);
    KeepLoopState(s, kept);
    if (done)
        PutBackBounds(s, *done);
    // A flip or a quarter turn maps the few points the path's extremes keep, not all.
    if ((s->stateFlags & BoundsMarks) && s->Type() == Shape::Type_Path) {
        auto *path = static_cast<PathShape *>(s);
        if (!PathBoundsFromExtremes(*path, s->bounds, s->controlBounds))
            ComputePathBoundsKeepingExtremes(*path, s->bounds, s->controlBounds);
        s->stateFlags &= quint8(~BoundsMarks);
    }
}

void StepBack(Shape *s, const XForm &keptXForm, const KeptBounds &kept, KeptBounds &done,
              Layers &layers, bool &exact)
{
    done = KeepBounds(s);
    exact = exact && done.path && done.current;
    SetXFormAlone(s, keptXForm, layers);
    PutBackBounds(s, kept);
}

void TranslateAlone(Shape *s, const Point2 &offset, Layers &layers)
{
    // Shape::Translate of such a path step by step, the shared marks aside (SetXFormAlone).
    const bool shift = (offset.x != 0.0f || offset.y != 0.0f) && !(s->stateFlags & BoundsMarks)
                       && !(s->editFlags & Shape::Edit_HasLinked);
    XForm::Translate(s->xform, offset);
    s->bounds.x += offset.x;
    s->bounds.y += offset.y;
    s->stateFlags |= Shape::PlacementMarks;
    s->editFlags |= Shape::Edit_Changed;
    layers.Add(s->cutSetting);
    if (shift) {
        s->controlBounds.x += offset.x;
        s->controlBounds.y += offset.y;
        s->stateFlags &= quint8(~BoundsMarks);
    }
}

void PrefetchPathsAhead(Shape *const *entries, size_t end, size_t i)
{
    // The path's own fields (its lists) follow those of every shape; what they point to is
    // asked for once they have come, and what that points to once it has.
    constexpr size_t FieldsFrom = sizeof(Shape);
    constexpr size_t FieldsTo = sizeof(PathShape) - 1;
    constexpr size_t Lists = ShapePrefetchDistance / 2;
    constexpr size_t Extremes = ShapePrefetchDistance / 4;
    if (i + ShapePrefetchDistance < end)
        if (const char *p = reinterpret_cast<const char *>(entries[i + ShapePrefetchDistance])) {
            for (size_t at = FieldsFrom; at < FieldsTo; at += 64)
                Prefetch(p + at);
            Prefetch(p + FieldsTo);
        }
    if (i + Lists < end) {
        const Shape *s = entries[i + Lists];
        if (s && s->Type() == Shape::Type_Path)
            PrefetchPathLists(*static_cast<const PathShape *>(s));
    }
    if (i + Extremes < end) {
        const Shape *s = entries[i + Extremes];
        if (s && s->Type() == Shape::Type_Path)
            PrefetchPathExtremes(*static_cast<const PathShape *>(s));
    }
}

bool NoneLocked(const QVector<Shape *> &shapes)
{
    const size_t n = size_t(shapes.size());
    if (n < size_t(ThreadedSize))
        return false;
    Shape *const *entries = shapes.constData();
    std::atomic<bool> locked{false};
    return RunInThreadedBlocks(n, 4096, [&](size_t i) {
               PrefetchShapeAhead(entries, int(n), int(i));
               if (entries[i] && entries[i]->IsLocked())
                   locked.store(true, std::memory_order_relaxed);
           }, 512)
           && !locked.load();
}

void RefreshPath(Shape *s)
{
    if (s && (s->stateFlags & BoundsMarks) && s->Type() == Shape::Type_Path) {
        ComputePathBounds(*static_cast<const PathShape *>(s), s->bounds, s->controlBounds);
        s->stateFlags &= quint8(~BoundsMarks);
    }
}

bool PlanFacts(const Plan &plan, int count, ShapeListFacts &facts)
{
    if (!plan.noteFacts || plan.facts.empty())
        return false;
    ShapeListFacts f;
    for (const BlockFacts &block : plan.facts) {
        if (!block.known)
            return false;
        f.locked += block.locked;
        f.unlockedOpenPaths += block.openPaths;
    }
    // Paths only, none of an array: no bitmap, group or other kind, each with an outline.
    f.movable = count - f.locked;
    facts = f;
    return true;
}

void MarkLayersChanged(const std::vector<Layers> &layers, bool changed)
{
    if (changed)
        ++Shape::editSerial;
    for (const Layers &block : layers)
        for (CutSetting *layer : block.seen)
            layer->changed = true;
}

} // namespace undo_threads
