#pragma once

#include "core/base/ThreadedBlocks.h"
#include "core/geometry/Point2.h"
#include "core/geometry/XForm.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapePrefetch.h"

#include <QVector>

#include <algorithm>
#include <vector>

class CutSetting;
class Shape;
struct KeptBounds;
struct ShapeListFacts;

// Transform steps of a long list of paths done in threads, a block of shapes to each: each
// shape's own changes are those a walk of the list in order makes, and the paths' bounds are
// worked out on the way, their shapes read once.
namespace undo_threads {

// Whether the list may be shared out: long enough for threads, and the selection's own list
// (each shape named once), read when a step is made.
bool SharesOut(const QVector<Shape *> &shapes);

// The layers whose changed mark the shapes of one block would have set. Room for a few is
// taken by the thread that makes them, so that the threads that add them allocate nothing.
struct Layers
{
    Layers() { seen.reserve(8); }
    Layers(const Layers &o) : Layers() { seen = o.seen; }
    Layers &operator=(const Layers &o)
    {
        seen.reserve(std::max<size_t>(8, o.seen.size()));
        seen = o.seen;
        return *this;
    }
    std::vector<CutSetting *> seen;
    void Add(CutSetting *layer)
    {
        if (layer && std::find(seen.begin(), seen.end(), layer) == seen.end())
            seen.push_back(layer);
    }
};

// Shape::SetXForm of a path that Share found alone, on a thread: all of it but the edit
// serial and the changed mark of the shape's layer, which is noted in layers instead.
void SetXFormAlone(Shape *s, const XForm &xf, Layers &layers);
// One step of such a path on a thread: its transform and bounds kept in keptXForm and kept,
// xf set, its loop state carried over, and the bounds of an earlier doing (done, when not
// null) put back, else worked out (from the path's extremes where they tell); exact is
// cleared when it gave no current bounds to keep.
void StepKeeping(Shape *s, const XForm &xf, XForm &keptXForm, KeptBounds &kept,
                 const KeptBounds *done, Layers &layers, bool &exact);
// The undo of such a step on a thread: the bounds now kept in done, the kept transform set
// back and the kept bounds put back.
void StepBack(Shape *s, const XForm &keptXForm, const KeptBounds &kept, KeptBounds &done,
              Layers &layers, bool &exact);
// Shape::Translate of such a path, on a thread, with the same two marks left to the caller.
void TranslateAlone(Shape *s, const Point2 &offset, Layers &layers);
// Whether no shape of a long list is locked, read in threads; false for a short list too.
bool NoneLocked(const QVector<Shape *> &shapes);
// The path's stale bounds worked out, as RefreshShapeBounds does.
void RefreshPath(Shape *s);
// The edit serial moved on (when changed) and the noted layers marked changed.
void MarkLayersChanged(const std::vector<Layers> &layers, bool changed = true);

// work(i, layers) for every i below count, in threads a block of Plan::Block at a time (on
// this thread alone when there are too few); work returns whether it changed its shape.
// Then the layers noted are marked and the edit serial moves on, as MarkLayersChanged.
template <class Work>
void RunSteps(size_t count, const Work &work);

// What the selection's own walk finds of its shapes for the window's action states
// (ShapeListFacts), as one block of a plan found them after its steps: known while every
// shape is a path of no array whose closed state is known.
struct BlockFacts
{
    int locked = 0;
    int openPaths = 0; // unlocked
    bool known = true;
    void Note(const Shape *s)
    {
        if (!s || s->arrayUser || (s->stateFlags & Shape::State_ClosedDirty) || s->Type() != Shape::Type_Path) {
            known = false;
            return;
        }
        const bool lockedNow = s->IsLocked();
        locked += lockedNow;
        openPaths += !lockedNow && !(s->stateFlags & Shape::State_Closed);
    }
};

// A walk of shapes in blocks of Block: for each, the number of movable shapes before it.
struct Plan
{
    static constexpr size_t Block = 512;
    std::vector<int> firstMovable;
    std::vector<Layers> layers;
    std::vector<quint8> exact;
    int movable = 0;
    bool marked = false; // ShareOnce left each shape's walkMark set, for RunPlan to clear
    bool noteFacts = false; // RunPlan notes each block's facts after its steps
    bool readsPaths = false; // the steps read each path's lists and extremes: asked for ahead
    std::vector<BlockFacts> facts;
    // When set, RunPlan notes each entry's bounds after its step: boundsAt[i] when they are
    // current, and currentAt[i] whether they are (null entries not).
    Rect2 *boundsAt = nullptr;
    quint8 *currentAt = nullptr;
};

// The facts RunPlan noted of a plan's count shapes, as the selection's walk would find them;
// false when it noted none or some shape is not a path it can speak for.
bool PlanFacts(const Plan &plan, int count, ShapeListFacts &facts);

// For the entries ahead of i of a walk of paths: the lines of the path's own fields past its
// front, then, nearer, the blocks of its lists, and nearer still its extremes.
void PrefetchPathsAhead(Shape *const *entries, size_t end, size_t i);

// Whether a list is long enough for its steps to be shared out in threads.
bool LongList(const QVector<Shape *> &shapes);

// Whether the shape is a path of the top level that tells no array and no linked shape of
// its changes: its transform touches that shape alone.
bool AloneInThread(const Shape *s);

// Counts the movable shapes (movable(s)) of each block in threads. False, with nothing
// counted, for a short list, or when a movable one is not alone(s) (AloneInThread and
// whatever else the step needs).
template <class Movable, class Alone>
bool Share(const QVector<Shape *> &shapes, Plan &plan, const Movable &movable, const Alone &alone);

// Share of a long list that may name a shape more than once: each shape is marked on the
// way, and false, with every mark cleared again, when one is named twice. On success the
// marks stay until RunPlan clears them; a list so planned names each shape once.
template <class Movable, class Alone>
bool ShareOnce(const QVector<Shape *> &shapes, Plan &plan, const Movable &movable, const Alone &alone);
// The marks ShareOnce set, cleared in threads.
void ClearMarks(const QVector<Shape *> &shapes);

// step(shape, k, layers, exact) for every entry, k the number of movable shapes before it,
// in threads; a step returns whether its shape was a movable one, and clears exact when
// that shape gave no current bounds of a path to keep. Afterwards every noted layer is
// marked changed and the edit serial moved on; returns whether no step cleared exact.
template <class Step>
bool RunPlan(const QVector<Shape *> &shapes, Plan &plan, const Step &step);

template <bool Once, class Movable, class Alone>
bool ShareMarking(const QVector<Shape *> &shapes, Plan &plan, const Movable &movable, const Alone &alone)
{
    const size_t n = size_t(shapes.size());
    const size_t blocks = (n + Plan::Block - 1) / Plan::Block;
    plan.firstMovable.assign(blocks + 1, 0);
    int *counts = plan.firstMovable.data();
    Shape *const *entries = shapes.constData();
    std::vector<quint8> ok(blocks, 1);
    quint8 *okAt = ok.data();
    if (!RunInThreadedBlocks(blocks, 4, [&](size_t b) {
            const size_t end = std::min(n, (b + 1) * Plan::Block);
            int count = 0;
            for (size_t i = b * Plan::Block; i < end; ++i) {
                PrefetchShapeAhead(entries, int(end), int(i));
                Shape *s = entries[i];
                if (Once && s && __atomic_exchange_n(&s->walkMark, quint8(1), __ATOMIC_RELAXED))
                    okAt[b] = 0;
                if (!movable(s))
                    continue;
                ++count;
                if (!alone(s))
                    okAt[b] = 0;
            }
            counts[b + 1] = count;
        }, 1))
        return false;
    for (size_t b = 0; b < blocks; ++b) {
        if (!ok[b]) {
            if (Once)
                ClearMarks(shapes);
            return false;
        }
        counts[b + 1] += counts[b];
    }
    plan.movable = counts[blocks];
    plan.layers.assign(blocks, Layers());
    plan.exact.assign(blocks, 1);
    plan.marked = Once;
    return true;
}

template <class Movable, class Alone>
bool Share(const QVector<Shape *> &shapes, Plan &plan, const Movable &movable, const Alone &alone)
{
    return ShareMarking<false>(shapes, plan, movable, alone);
}

template <class Movable, class Alone>
bool ShareOnce(const QVector<Shape *> &shapes, Plan &plan, const Movable &movable, const Alone &alone)
{
    return LongList(shapes) && ShareMarking<true>(shapes, plan, movable, alone);
}

template <class Step>
bool RunPlan(const QVector<Shape *> &shapes, Plan &plan, const Step &step)
{
    const size_t n = size_t(shapes.size());
    const size_t blocks = plan.layers.size();
    plan.layers.assign(blocks, Layers());
    Shape *const *entries = shapes.constData();
    Layers *layersAt = plan.layers.data();
    quint8 *exactAt = plan.exact.data();
    const int *first = plan.firstMovable.data();
    const bool marked = plan.marked;
    const bool noteFacts = plan.noteFacts;
    const bool readsPaths = plan.readsPaths;
    if (noteFacts)
        plan.facts.assign(blocks, BlockFacts());
    BlockFacts *factsAt = plan.facts.data();
    Rect2 *const boundsAt = plan.boundsAt;
    quint8 *const currentAt = plan.currentAt;
    const auto run = [&](size_t b) {
        const size_t end = std::min(n, (b + 1) * Plan::Block);
        int k = first[b];
        bool exact = true;
        BlockFacts noted;
        noted.known = noteFacts;
        for (size_t i = b * Plan::Block; i < end; ++i) {
            PrefetchShapeAhead(entries, int(end), int(i));
            if (readsPaths)
                PrefetchPathsAhead(entries, end, i);
            Shape *s = entries[i];
            if (marked && s)
                s->walkMark = 0;
            if (step(s, k, layersAt[b], exact))
                ++k;
            if (noted.known)
                noted.Note(s);
            if (currentAt) {
                const bool current = s && !(s->stateFlags & (Shape::State_BoundsDirty | Shape::State_ControlBoundsDirty));
                if (current)
                    boundsAt[i] = s->bounds;
                currentAt[i] = current;
            }
        }
        exactAt[b] = exact;
        if (noteFacts)
            factsAt[b] = noted;
    };
    // The walk waits for memory more than for arithmetic: more threads than usual pay.
    if (!RunInThreadedBlocks(blocks, 1, run, 1, 12))
        for (size_t b = 0; b < blocks; ++b)
            run(b);
    plan.marked = false;
    MarkLayersChanged(plan.layers, plan.movable > 0);
    return std::all_of(plan.exact.begin(), plan.exact.end(), [](quint8 e) { return e != 0; });
}

template <class Work>
void RunSteps(size_t count, const Work &work)
{
    const size_t blocks = (count + Plan::Block - 1) / Plan::Block;
    std::vector<Layers> layers(blocks);
    std::vector<quint8> changed(blocks, 0);
    const auto run = [&](size_t b) {
        const size_t end = std::min(count, (b + 1) * Plan::Block);
        for (size_t i = b * Plan::Block; i < end; ++i)
            if (work(i, layers[b]))
                changed[b] = 1;
    };
    if (!RunInThreadedBlocks(blocks, 1, run, 1, 12))
        for (size_t b = 0; b < blocks; ++b)
            run(b);
    MarkLayersChanged(layers, std::find(changed.begin(), changed.end(), 1) != changed.end());
}

} // namespace undo_threads
