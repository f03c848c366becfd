#include "ui/canvas/EditWindow.h"

#include "core/base/ThreadedBlocks.h"
#include "core/document/CurrentProject.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/prefs/ConstantTables.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapeList.h"
#include "core/shapes/ShapePrefetch.h"
#include "core/undo/UndoTransform.h"
#include "ui/canvas/CanvasPrefs.h"
#include "ui/canvas/KeptOutlines.h"
#include "ui/canvas/ScreenOutliner.h"
#include "ui/canvas/ShapeIndex.h"
#include "ui/canvas/tools/DrawShapeTabs.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

bool IsToolLayer(const CutSetting *cs)
{
    return CutSettingTypeOf(cs) == CutType_Tool;
}

bool IsImageLayer(const CutSetting *cs)
{
    return CutSettingTypeOf(cs) == CutType_Image;
}

bool OutputOn(const CutSetting *cs)
{
    return !cs || cs->doOutput;
}

QTransform PaintTransform(const XForm &full, const QTransform &view)
{
    return XForm::ToQTransform(full) * view;
}

QPen PenOf(QRgb colour, const QVector<double> *dash, qreal offset)
{
    QPen pen(QColor::fromRgba(colour), 0);
    if (dash) {
        pen.setDashPattern(*dash);
        pen.setDashOffset(offset);
    }
    return pen;
}

// Temporarily switches antialiasing off, and back on when it was on.
class AntialiasOff
{
public:
    AntialiasOff(QPainter &p, bool off) : painter(p), was(p.testRenderHint(QPainter::Antialiasing))
    {
        if (off && was)
            painter.setRenderHint(QPainter::Antialiasing, false);
    }
    ~AntialiasOff() { painter.setRenderHint(QPainter::Antialiasing, was); }

private:
    QPainter &painter;
    bool was;
};

// Calls visit(source, inherited) for every copy of every source of the array, the sources'
// own place left out; inherited is the transform above the source's own.
template <typename Visit> void ForEachArrayCopy(ArrayShape *array, Visit visit)
{
    array->Rebuild(false);
    bool first = true;
    for (const auto &row : array->CellTransforms()) {
        for (const XForm &cell : row) {
            if (first) {
                first = false;
                continue;
            }
            for (Shape *source : qAsConst(array->sources)) {
                if (!source)
                    continue;
                const XForm parentFull =
                    source->parent ? source->parent->FullTransform() : XForm::Identity;
                visit(source, parentFull * cell);
            }
        }
    }
}

// A paint of many shapes waits mostly for memory: each shape, its vertex and primitive lists
// and its kept outline lie apart from the others'. The lines the drawing of shape i will
// read are asked for some shapes ahead: the shape's own first (its fields, the lists'
// pointers), then, once those have come, the blocks the lists point to.
constexpr size_t DrawPrefetchDistance = 16;
// Members ahead of the expansion of groups whose memory is asked for.
constexpr size_t ExpandPrefetchDistance = 32;
// Frames of fewer shapes make their outlines one by one as they draw them.
constexpr size_t MinShapesAhead = 4096;
// Or at least this many whose kept outline is of another list (MayShareInto).
constexpr size_t MinStaleAhead = 512;
// Shapes a frame's walk draws before it judges whether an edit changed most of them; if it
// made most of their outlines anew, the rest are made on threads ahead of it.
constexpr size_t ProbeShapes = 1024;
// The bytes of a path's own fields that drawing reads (its two lists and its direction),
// after those of every shape.
constexpr size_t PathFieldsBytes = 40;

// Shapes of a frame's walk a thread looks at ahead of it, at least, and at a time (far more
// than the prefetch distance, which a block's first shapes go without).
constexpr size_t MinShapesPerWalkThread = 2048;
constexpr size_t WalkBlock = 512;
// Steps of the walk a thread gathers at a time.
constexpr size_t GatherBlock = 2048;
// The work waits mostly for the shapes' memory.
constexpr unsigned MaxWalkThreads = 16;
// Children of a group, at least, whose walk entries are written on threads from the list the
// group keeps of them.
constexpr size_t MinListedInThreads = 4096;

// Appends children (none a group, in their order) to shapes and as many copies of leaf to
// leaves, on threads; false, with nothing appended, when some child is a group or no threads
// were free.
template <class Leaf>
bool AppendListedLeaves(const std::vector<Shape *> &children, const Leaf &leaf,
                        std::vector<Shape *> &shapes, std::vector<Leaf> &leaves)
{
    const size_t at = shapes.size(), count = children.size();
    shapes.resize(at + count);
    leaves.resize(at + count);
    std::atomic<bool> group{false};
    const auto append = [&](size_t block) {
        const size_t begin = block * WalkBlock, end = std::min(count, begin + WalkBlock);
        for (size_t i = begin; i < end; ++i) {
            if (i + DrawPrefetchDistance < end)
                Prefetch(children[i + DrawPrefetchDistance]);
            Shape *child = children[i];
            if (child->Type() == Shape::Type_Group) {
                group.store(true, std::memory_order_relaxed);
                return;
            }
            shapes[at + i] = child;
            leaves[at + i] = leaf;
        }
    };
    const size_t blocks = (count + WalkBlock - 1) / WalkBlock;
    if (!RunInThreadedBlocks(blocks, MinShapesPerWalkThread / WalkBlock, append, 1, MaxWalkThreads)
        || group.load(std::memory_order_relaxed)) {
        shapes.resize(at);
        leaves.resize(at);
        return false;
    }
    return true;
}

void PrefetchForDrawing(const std::vector<Shape *> &shapes, size_t i)
{
    if (i + 2 * DrawPrefetchDistance < shapes.size()) {
        const Shape *far = shapes[i + 2 * DrawPrefetchDistance];
        PrefetchShape(far);
        // A path's lists and direction follow the shape's fields.
        const char *own = reinterpret_cast<const char *>(far) + sizeof(Shape);
        Prefetch(own);
        Prefetch(own + PathFieldsBytes - 1);
    }
    if (i + DrawPrefetchDistance < shapes.size()) {
        Shape *near = shapes[i + DrawPrefetchDistance];
        if (near->Type() == Shape::Type_Path) {
            const auto *path = static_cast<const PathShape *>(near);
            for (const PathListStorage *block : {path->verts.Storage(), path->prims.Storage()}) {
                if (!block)
                    continue;
                Prefetch(&block->id);
                Prefetch(reinterpret_cast<const char *>(&block->writes) + sizeof(quint64) - 1);
            }
        }
    }
}

} // namespace

QColor EditWindow::LayerColour(const Shape *shape) const
{
    const CutSetting *cs = shape->cutSetting;
    if (!cs || !cs->layer || !cs->layer->color.isValid())
        return QColor(0, 0, 0);
    return cs->layer->color;
}

QColor EditWindow::Faded(const QColor &c) const
{
    const int g = 2 * backgroundGrey;
    return QColor((c.red() + g) / 3, (c.green() + g) / 3, (c.blue() + g) / 3, c.alpha());
}

bool EditWindow::LayerFlashed(const Shape *shape) const
{
    return flashedLayer && shape->cutSetting == flashedLayer;
}

void EditWindow::DrawWireView(QPainter &painter)
{
    // Kept from frame to frame: a list of many shapes made anew would fault its pages in
    // each time.
    std::vector<Shape *> &top = drawnShapes;
    earlierWalked.swap(lastWalked);
    lastWalked.swap(lastWalkExpanded ? leafShapes : drawnShapes);
    // After a walk of half the shapes of the one before or fewer (a delete or a cut of them),
    // that one is the likely one: an undo walks those shapes again.
    DocumentShapesToDraw(visibleDoc, top,
                         2 * lastWalked.size() <= earlierWalked.size() ? &earlierWalked : &lastWalked);
    outlinesMadeBeforeWalk = 0;
    batchOutlines = !DebugDrawing;
    const MainWindowCore *core = MainWindowCore::Current();
    layersPossible = batchOutlines && core && !core->Selection().IsEmpty();
    // A few top-level groups of many members: the walk goes over the members.
    bool expanded = ExpandGroups(top);
    const std::vector<WalkLeaf> *leaves = expanded ? &walkLeaves : nullptr;
    size_t missing = 0;
    bool prepared = PrepareWalk(expanded ? leafShapes : top, missing, leaves);
    if (!prepared && expanded) {
        expanded = false;
        leaves = nullptr;
    }
    const std::vector<Shape *> &shapes = expanded ? leafShapes : top;
    lastWalkExpanded = expanded;
    const size_t count = shapes.size();
    // Only the last paint's picture may be taken (or those a paint of nothing left): the
    // outlines it drew may change after it.
    const bool carriedLost = picturesCarried && keptOutlines->PointsLetGo();
    picturesCarried = false;
    const bool pictureKept = keptPicture->valid && !carriedLost;
    keptPicture->valid = false;
    // The points the paints before the last drew are all there as they were, unless the last
    // let some go (letting go of outlines that shared their points with others leaves them).
    const bool earlierKept = earlierPicture->valid && !keptOutlines->PointsLetGo();
    earlierPicture->valid = false;
    const bool olderKept = olderPicture->valid && !keptOutlines->PointsLetGo();
    olderPicture->valid = false;
    drawnAside = false;
    if (!prepared) {
        MakeOutlinesAhead(shapes);
    } else {
        aheadView = view.view;
        // Many paths with no outline kept (a first frame, a paste), or with one of another
        // list: theirs are made (or taken) on threads first, and the walk then finds them made.
        if (missing >= MinShapesAhead || staleKept >= MinStaleAhead) {
            MakeOutlinesAhead(shapes, 0, true, leaves);
            KeepUndrawnApart(count);
            prepared = PrepareWalk(shapes, missing, leaves, true);
        }
    }
    const int madeBeforeWalk = outlinesMade;
    // The sets of the last reused outline's pen, while no drawing of a shape came between.
    OutlineSets *sets = nullptr;
    OutlinePen pen;
    for (size_t i = prepared && GatherWalk(count) ? count : 0; i < count; ++i) {
        if (i == ProbeShapes && count >= MinShapesAhead && !expanded
            && size_t(outlinesMade - madeBeforeWalk) > ProbeShapes / 2)
            MakeOutlinesAhead(shapes, i);
        if (prepared) {
            const WalkStep &step = walkSteps[i];
            if (step.what == WalkStep::Skip)
                continue;
            if (step.what == WalkStep::Reuse || step.what == WalkStep::Point) {
                if (!sets || !(step.pen == pen)) {
                    sets = &OutlinesFor(step.pen);
                    pen = step.pen;
                }
                ++shapesDrawn;
                if (step.what == WalkStep::Point) {
                    sets->own.points.push_back(step.at);
                    sets->own.ends.push_back(int(sets->own.points.size()));
                    ++pointsDrawn;
                    continue;
                }
                keptOutlines->Reuse(*step.kept);
                if (step.changed)
                    sets->changed = true;
                if (step.runs == 1)
                    sets->Add(step.run, step.points, step.top, step.bottom);
                else
                    sets->Add(*step.kept);
                pointsDrawn += step.points;
                continue;
            }
        }
        sets = nullptr;
        PrefetchForDrawing(shapes, i);
        if (expanded)
            DrawWireShape(painter, shapes[i], walkLeaves[i].inherited, walkLeaves[i].depth,
                          walkLeaves[i].selected, false, true);
        else
            DrawWireShape(painter, shapes[i], XForm::Identity, 0, false, false, true);
    }
    FlushLastOutlines(painter, pictureKept, earlierKept, olderKept);
    batchOutlines = false;
}

bool EditWindow::GatherWalk(size_t count)
{
    // Each block counts what it gives each pen, in the order the pens first come in it; the
    // pens' sets are then sized, in the order they first come in the walk, and each block
    // writes its share in its place.
    struct Share
    {
        OutlinePen pen;
        size_t runs = 0, points = 0, spots = 0; // spots: points of their own
        bool changed = false;
        OutlineSets *sets = nullptr;
        size_t runAt = 0, spotAt = 0;
    };
    struct Block
    {
        std::vector<Share> shares;
        size_t reused = 0, reusedAt = 0;
        int shapes = 0, points = 0;
        bool other = false;
    };
    const size_t blocks = (count + GatherBlock - 1) / GatherBlock;
    std::vector<Block> parts(blocks);
    // The share of step's pen in part, from the last one found on.
    const auto shareOf = [](Block &part, const WalkStep &step, size_t &last) -> Share & {
        if (last < part.shares.size() && part.shares[last].pen == step.pen)
            return part.shares[last];
        for (last = 0; last < part.shares.size(); ++last)
            if (part.shares[last].pen == step.pen)
                return part.shares[last];
        part.shares.emplace_back();
        part.shares.back().pen = step.pen;
        return part.shares.back();
    };
    const auto measure = [&](size_t b) {
        Block &part = parts[b];
        size_t last = 0;
        for (size_t i = b * GatherBlock, end = std::min(count, i + GatherBlock); i < end; ++i) {
            const WalkStep &step = walkSteps[i];
            if (step.what == WalkStep::Skip)
                continue;
            if (step.what != WalkStep::Reuse && step.what != WalkStep::Point) {
                part.other = true;
                return;
            }
            Share &share = shareOf(part, step, last);
            ++part.shapes;
            if (step.what == WalkStep::Point) {
                ++share.spots;
                ++part.points;
                continue;
            }
            ++part.reused;
            if (step.runs == 1) {
                ++share.runs;
                share.points += size_t(step.points);
            } else {
                share.runs += step.kept->runs.ends.size();
                share.points += step.kept->runs.points.size();
            }
            share.changed = share.changed || step.changed;
            part.points += step.points;
        }
    };
    if (!RunInThreadedBlocks(blocks, 2, measure, 1, MaxWalkThreads))
        return false;
    if (std::any_of(parts.begin(), parts.end(), [](const Block &p) { return p.other; }))
        return false;
    size_t reused = 0;
    for (Block &part : parts) {
        part.reusedAt = reused;
        reused += part.reused;
        shapesDrawn += part.shapes;
        pointsDrawn += part.points;
        for (Share &share : part.shares) {
            OutlineSets &sets = OutlinesFor(share.pen);
            share.sets = &sets;
            share.runAt = sets.kept.size();
            sets.kept.resize(share.runAt + share.runs);
            sets.keptPoints += share.points;
            share.spotAt = sets.own.points.size();
            sets.own.points.resize(share.spotAt + share.spots);
            sets.own.ends.resize(share.spotAt + share.spots);
            sets.changed = sets.changed || share.changed;
        }
    }
    std::vector<KeptOutline *> &kept = gatheredKept;
    kept.resize(reused);
    const auto fill = [&](size_t b) {
        Block &part = parts[b];
        size_t last = 0, at = part.reusedAt;
        for (size_t i = b * GatherBlock, end = std::min(count, i + GatherBlock); i < end; ++i) {
            const WalkStep &step = walkSteps[i];
            if (step.what == WalkStep::Skip)
                continue;
            Share &share = shareOf(part, step, last);
            OutlineSets &sets = *share.sets;
            if (step.what == WalkStep::Point) {
                sets.own.points[share.spotAt] = step.at;
                sets.own.ends[share.spotAt] = int(share.spotAt + 1);
                ++share.spotAt;
                continue;
            }
            kept[at++] = step.kept;
            if (step.runs == 1) {
                sets.kept[share.runAt++] = OutlineSets::Run{step.run, step.points, step.top, step.bottom};
                continue;
            }
            OutlineSets::PutRuns(*step.kept, sets.kept.data() + share.runAt);
            share.runAt += step.kept->runs.ends.size();
        }
    };
    if (!RunInThreadedBlocks(blocks, 2, fill, 1, MaxWalkThreads))
        for (size_t b = 0; b < blocks; ++b)
            fill(b);
    keptOutlines->Reuse(kept);
    return true;
}

bool EditWindow::ExpandGroups(const std::vector<Shape *> &top)
{
    leafShapes.clear();
    walkLeaves.clear();
    if (!batchOutlines || WalkAheadOff || top.size() >= MinShapesAhead
        || std::none_of(top.begin(), top.end(),
                        [](const Shape *s) { return s->Type() == Shape::Type_Group; }))
        return false;
    for (Shape *s : top)
        ExpandInto(s, XForm::Identity, 0, false, &lastWalked);
    return leafShapes.size() >= MinShapesAhead;
}

void EditWindow::ExpandInto(Shape *shape, const XForm &inherited, int depth, bool selected,
                            const std::vector<Shape *> *likely)
{
    // The members lie apart: those the last frame walked some places on are asked for ahead.
    if (leafShapes.size() + ExpandPrefetchDistance < likely->size())
        Prefetch((*likely)[leafShapes.size() + ExpandPrefetchDistance]);
    if (shape->Type() != Shape::Type_Group) {
        leafShapes.push_back(shape);
        walkLeaves.push_back({inherited, depth, selected});
        return;
    }
    // As DrawWireShape goes through a group: one off screen is left out whole.
    if (!Rect2::Intersects(shape->Bounds(), visibleDoc))
        return;
    const XForm full = shape->xform * inherited;
    const bool sel = selected || shape->IsSelected();
    // Many children listed by the group, none a group: their entries are written on threads.
    const std::vector<Shape *> *listed = static_cast<GroupShape *>(shape)->ListedChildren();
    if (listed && listed->size() >= MinListedInThreads
        && AppendListedLeaves(*listed, WalkLeaf{full, depth + 1, sel}, leafShapes, walkLeaves))
        return;
    for (MinNode *n = static_cast<GroupShape *>(shape)->children.head; n; n = n->next)
        ExpandInto(static_cast<Shape *>(n), full, depth + 1, sel, likely);
}

bool EditWindow::PrepareWalk(const std::vector<Shape *> &shapes, size_t &missing,
                             const std::vector<WalkLeaf> *leaves, bool newOnly)
{
    missing = 0;
    if (!batchOutlines || WalkAheadOff || shapes.size() < MinShapesAhead)
        return false;
    // Only grown: a frame of fewer shapes between two of many (an undo of a paste) leaves the
    // steps of the rest, which every walk writes before it reads them.
    if (walkSteps.size() < shapes.size())
        walkSteps.resize(shapes.size());
    const size_t blocks = (shapes.size() + WalkBlock - 1) / WalkBlock;
    if (!newOnly)
        newInBlock.assign(blocks, 0);
    const QTransform &v = view.view;
    std::atomic<size_t> unkept{0}, remade{0}, moved{0}, stale{0}, takenBack{0}, undrawn{0};
    // What DrawWireShape and DrawShapeWireframe do with a path: what they would write is the
    // path's bounds and its kept outline, which no other thread touches (a member's bounds
    // read its groups' transforms, and those of groups were made before).
    const auto prepare = [&](size_t block) {
        const size_t begin = block * WalkBlock, end = std::min(shapes.size(), begin + WalkBlock);
        // Where the last frame drew the next shape: one place on for each shape it drew.
        size_t last = begin, blockUnkept = 0, blockRemade = 0, blockShifted = 0, blockStale = 0,
               blockTakenBack = 0, blockUndrawn = 0;
        // The last shape was looked up (a copy, a shape the last frame did not draw): the
        // next are likely to be too, and their slots and outlines are asked for ahead.
        bool lookedUp = false;
        for (size_t i = begin; i < end; ++i) {
            WalkStep &step = walkSteps[i];
            if (newOnly && step.what != WalkStep::New)
                continue;
            // A New step's entry, when MakeOutlinesAhead gave it one.
            KeptOutline *const entry = newOnly ? step.kept : nullptr;
            PrefetchForDrawing(shapes, i);
            keptOutlines->PrefetchLast(last + 2 * DrawPrefetchDistance);
            if (lookedUp) {
                if (i + 2 * DrawPrefetchDistance < end)
                    keptOutlines->PrefetchSlot(shapes[i + 2 * DrawPrefetchDistance]);
                if (i + DrawPrefetchDistance < end)
                    keptOutlines->PrefetchFound(shapes[i + DrawPrefetchDistance]);
            }
            step.what = WalkStep::Draw;
            step.kept = nullptr;
            step.changed = false;
            Shape *shape = shapes[i];
            if (shape->Type() != Shape::Type_Path)
                continue;
            const WalkLeaf *leaf = leaves ? &(*leaves)[i] : nullptr;
            const Rect2 &b = shape->Bounds();
            if (!Rect2::Intersects(b, visibleDoc)) {
                step.what = WalkStep::Skip;
                continue;
            }
            PathShape *outline = shape->OutlinePath();
            if (!outline)
                continue;
            if (shape->IsLayerHidden()) {
                step.what = WalkStep::Skip;
                continue;
            }
            const bool selected = (leaf && leaf->selected) || shape->IsSelected();
            const bool inGroup = leaf && leaf->depth > 0;
            if (!selected && (shape->editFlags & (Shape::Edit_Linked | Shape::Edit_HasLinked)))
                continue;
            const float w = b.width * PixelsPerMm;
            const float h = b.height * PixelsPerMm;
            if (w <= 1.0f && h <= 1.0f) {
                step.pen = WirePen(shape, *outline, inGroup, selected, false);
                step.at = view.WorldToScreen(b.Centre());
                step.what = WalkStep::Point;
                continue;
            }
            const CutSetting *cs = shape->cutSetting;
            const XForm full = shape->xform * (leaf ? leaf->inherited : XForm::Identity);
            if (cs && cs->HasTabsEnabled() && (w > 3.0f || h > 3.0f) && full == shape->FullTransform())
                continue;
            lookedUp = !entry && !keptOutlines->AtLast(shape, last);
            KeptOutline *k = entry ? keptOutlines->Found(*entry, last) : keptOutlines->Find(shape, last);
            if (!k) {
                step.what = WalkStep::New;
                ++blockUnkept;
                continue;
            }
            const QTransform paint = PaintTransform(full, v);
            const bool subdivide = w > 2.0f && h > 2.0f;
            switch (KeptOutlines::Judge(*k, *outline, paint, toleranceSquared, subdivide, visibleWidget)) {
            case KeptOutlines::Shift:
                // A move taken back (an undo) finds the outline drawn before the move.
                if (KeptOutlines::MoveNow(*k, paint, visibleWidget)) {
                    ++blockTakenBack;
                    ++blockRemade;
                } else {
                    ++blockShifted;
                    step.changed = true;
                }
                break;
            case KeptOutlines::Remake:
                // Left to MakeAhead, which may give it the outline of a shape of its list.
                if (keptOutlines->MayShareInto(*k, *outline)) {
                    step.what = WalkStep::New;
                    ++blockUnkept;
                    ++blockStale;
                    continue;
                }
                // An outline taken back as it lay changes no point a picture may show.
                if (KeptOutlines::MakeAgain(*k, *outline, paint, toleranceSquared, subdivide, visibleWidget))
                    ++blockTakenBack;
                else
                    step.changed = true;
                ++blockRemade;
                break;
            case KeptOutlines::Keep:
                blockUndrawn += !keptOutlines->DrawnLast(*k);
                break;
            }
            step.pen = WirePen(shape, *outline, inGroup, selected, false);
            step.kept = k;
            step.runs = int(k->runs.ends.size());
            step.points = int(k->runs.points.size());
            step.run = k->runs.points.data();
            step.top = float(k->box.top());
            step.bottom = float(k->box.bottom());
            step.what = WalkStep::Reuse;
        }
        if (!newOnly)
            newInBlock[block] = blockUnkept;
        unkept += blockUnkept;
        stale += blockStale;
        undrawn += blockUndrawn;
        remade += blockRemade;
        takenBack += blockTakenBack;
        moved += blockShifted;
    };
    if (!RunInThreadedBlocks(blocks, MinShapesPerWalkThread / WalkBlock, prepare, 1, MaxWalkThreads)) {
        newInBlock.clear();
        return false;
    }
    missing = unkept;
    staleKept = stale;
    if (!newOnly)
        keptUndrawn = undrawn;
    keptOutlines->made += int(remade);
    keptOutlines->takenBack += int(takenBack);
    outlinesMade += int(remade);
    outlinesTakenBack += int(takenBack);
    outlinesMadeAhead += int(remade);
    keptOutlines->shifted += int(moved);
    outlinesShifted += int(moved);
    return true;
}

void EditWindow::KeepUndrawnApart(size_t count)
{
    // Shapes of a paste that found entries of freed shapes of their lists keep those outlines:
    // a paste again wants them as much as those made.
    if (!keptUndrawn || !keptOutlines->ApartRemade())
        return;
    std::vector<KeptOutline *> outlines;
    for (size_t i = 0; i < count && outlines.size() < keptUndrawn; ++i) {
        const WalkStep &step = walkSteps[i];
        if (step.what == WalkStep::Reuse && step.kept && !keptOutlines->DrawnLast(*step.kept))
            outlines.push_back(step.kept);
    }
    keptOutlines->KeepApartToo(outlines);
}

void EditWindow::MakeOutlinesAhead(const std::vector<Shape *> &shapes, size_t from, bool newOnly,
                                   const std::vector<WalkLeaf> *leaves)
{
    const QTransform &v = view.view;
    const bool newScale = v.m11() != aheadView.m11() || v.m12() != aheadView.m12()
                          || v.m21() != aheadView.m21() || v.m22() != aheadView.m22();
    aheadView = v;
    // Only where most outlines are to be made: a first frame of a large design, a new zoom,
    // or (from a shape on) after an edit that changed most shapes.
    if (!batchOutlines || OutlinesAheadOff || shapes.size() < MinShapesAhead
        || (from == 0 && !newOnly && !newScale && keptOutlines->Count() >= shapes.size() / 2))
        return;
    std::vector<KeptOutlines::Ahead> &wanted = keptOutlines->wantedRoom;
    // Gives put what the shapes from begin to end want, in their order.
    const auto want = [&](size_t begin, size_t end, const auto &put) {
        for (size_t i = begin; i < end; ++i) {
            if (newOnly && walkSteps[i].what != WalkStep::New)
                continue;
            PrefetchForDrawing(shapes, i);
            Shape *shape = shapes[i];
            // The paths of the top level (or the members) that DrawWireShape and
            // DrawShapeWireframe would give to the kept outlines, with the same transform and
            // flattening.
            if (shape->Type() != Shape::Type_Path || !Rect2::Intersects(shape->Bounds(), visibleDoc))
                continue;
            PathShape *outline = shape->OutlinePath();
            if (!outline || shape->IsLayerHidden())
                continue;
            const Rect2 &b = shape->Bounds();
            const float w = b.width * PixelsPerMm;
            const float h = b.height * PixelsPerMm;
            const CutSetting *cs = shape->cutSetting;
            const XForm full = shape->xform * (leaves ? (*leaves)[i].inherited : XForm::Identity);
            if ((w <= 1.0f && h <= 1.0f)
                || (cs && cs->HasTabsEnabled() && (w > 3.0f || h > 3.0f) && full == shape->FullTransform()))
                continue;
            put(KeptOutlines::Ahead{shape, outline, PaintTransform(full, v), w > 2.0f && h > 2.0f, i});
        }
    };
    const auto append = [&] {
        wanted.clear();
        wanted.reserve(shapes.size() - from);
        want(from, shapes.size(), [&](KeptOutlines::Ahead &&a) { wanted.push_back(std::move(a)); });
    };
    // The shapes PrepareWalk found with no outline have their bounds and outline paths made
    // by it: on threads they are only read. Each of its blocks wants one for each of its New
    // steps, written from that block's place on.
    const size_t blocks = (shapes.size() + WalkBlock - 1) / WalkBlock;
    if (newOnly && from == 0 && newInBlock.size() == blocks) {
        std::vector<size_t> at(blocks + 1, 0);
        for (size_t b = 0; b < blocks; ++b)
            at[b + 1] = at[b] + newInBlock[b];
        wanted.resize(at[blocks]);
        std::atomic<bool> other{false};
        const auto wantBlock = [&](size_t b) {
            size_t next = at[b];
            const size_t begin = b * WalkBlock;
            want(begin, std::min(shapes.size(), begin + WalkBlock), [&](KeptOutlines::Ahead &&a) {
                if (next < at[b + 1])
                    wanted[next] = std::move(a);
                ++next;
            });
            if (next != at[b + 1])
                other.store(true, std::memory_order_relaxed);
        };
        if (!RunInThreadedBlocks(blocks, MinShapesPerWalkThread / WalkBlock, wantBlock, 1, MaxWalkThreads)
            || other.load(std::memory_order_relaxed))
            append();
    } else {
        append();
    }
    const int made = keptOutlines->made, taken = keptOutlines->takenBack;
    keptOutlines->MakeAhead(wanted, toleranceSquared, visibleWidget, newOnly ? &aheadEntries : nullptr);
    // The steps of the shapes given to the kept outlines know their entries from now on; each
    // is one shape's.
    if (newOnly) {
        const auto enter = [&](size_t j) { walkSteps[wanted[j].step].kept = aheadEntries[j]; };
        if (!RunInThreadedBlocks(wanted.size(), MinShapesPerWalkThread, enter, 256, MaxWalkThreads))
            for (size_t j = 0; j < wanted.size(); ++j)
                enter(j);
    }
    outlinesTakenBack += keptOutlines->takenBack - taken;
    outlinesMadeBeforeWalk += keptOutlines->made - made - (keptOutlines->takenBack - taken);
    outlinesMadeAhead += keptOutlines->made - made;
    outlinesMade += keptOutlines->made - made;
}

OutlineSets &EditWindow::OutlinesFor(const OutlinePen &pen)
{
    for (size_t i = 0; i < outlineBatchesUsed; ++i)
        if (outlineBatches[i].first == pen)
            return *outlineBatches[i].second;
    if (outlineBatchesUsed == outlineBatches.size())
        outlineBatches.emplace_back(pen, std::make_unique<OutlineSets>());
    auto &batch = outlineBatches[outlineBatchesUsed++];
    batch.first = pen;
    batch.second->Clear();
    return *batch.second;
}

void EditWindow::FlushOutlines(QPainter &painter)
{
    layersPossible = false;
    drawnAside = true;
    keptOutlines->ApplyShifts();
    std::vector<PenSets> pens;
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    for (size_t i = 0; i < outlineBatchesUsed; ++i) {
        const OutlinePen &key = outlineBatches[i].first;
        const OutlineSets &sets = *outlineBatches[i].second;
        if (!sets.Empty())
            pens.push_back({PenOf(key.colour, key.dash, key.dashOffset),
                            antialiased && !key.aliased, &sets});
    }
    DrawOutlineSets(painter, pens);
    ClearOutlineBatches();
}

void EditWindow::FlushLastOutlines(QPainter &painter, bool pictureKept, bool earlierKept,
                                   bool olderKept)
{
    // A frame of few points is drawn again faster than its layers would be kept.
    const bool layered = layersPossible && pointsDrawn >= shiftedFramesFromPoints
                         && !backBuffer.isNull() && painter.device() == &backBuffer;
    // The waiting outlines are all the wire view drew of the design, straight onto the frame.
    const bool ontoFrame = !drawnAside && !backBuffer.isNull() && painter.device() == &backBuffer;
    const bool keep = ontoFrame && pointsDrawn >= keptPictureFromPoints;
    if (!keep) {
        if (CarryPictures(pictureKept, earlierKept, olderKept))
            return;
        // A frame of too few points to keep (a cut of half the design) still leaves the
        // pictures of the frames before it, one frame older, to an undo that draws one again.
        if (ontoFrame && !OutlinePointsWritten() && pictureKept) {
            AgePictures(true, earlierKept);
            keptPicture->Drop();
        } else {
            keptPicture->Drop();
            earlierPicture->Drop();
            olderPicture->Drop();
        }
    }
    keptOutlines->ApplyShifts();
    std::vector<PenSets> pens;
    size_t split = 0;
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    if (keep) {
        // In the order they are drawn: those of the selection last when it has a layer.
        for (int selected = 0; selected < 2; ++selected) {
            for (size_t i = 0; i < outlineBatchesUsed; ++i) {
                const OutlinePen &key = outlineBatches[i].first;
                const OutlineSets &sets = *outlineBatches[i].second;
                if (!sets.Empty() && (!layered || key.selected == bool(selected)))
                    pens.push_back({PenOf(key.colour, key.dash, key.dashOffset),
                                    antialiased && !key.aliased, &sets});
            }
            if (!layered)
                break;
            if (!selected)
                split = pens.size();
        }
        if (!layered)
            split = pens.size();
        // Nothing made or moved this frame: the points the runs point to are those of the
        // last frame's runs at the same places.
        if (pictureKept && !OutlinePointsWritten() && keptPicture->Same(pens, layered, split, backBuffer)) {
            keptPicture->Restore(backBuffer);
            keptPicture->valid = true;
            earlierPicture->valid = earlierKept;
            olderPicture->valid = olderKept;
            pictureReused = true;
            layersPossible = false;
            if (layered && keptPicture->selectionLayer)
                MarkLayersKept();
            ClearOutlineBatches();
            return;
        }
        if (RestoreEarlierPicture(pens, layered, split, pictureKept, earlierKept, olderKept))
            return;
    }
    // The pens under the selection drew the same outlines over the same picture the frame
    // before (or, while this frame changes no outline either, the frame before that): their
    // picture is taken and only the pens after them are drawn.
    size_t first = 0;
    bool layerSame = false;
    if (keep) {
        const bool unchanged = !OutlinePointsWritten();
        const KeptPicture *from = nullptr;
        if (pictureKept && outlinesMadeBeforeWalk == 0) {
            first = keptPicture->SameFirst(pens, backBuffer);
            from = keptPicture.get();
        }
        if (first == 0 && earlierKept && unchanged) {
            first = earlierPicture->SameFirst(pens, backBuffer);
            from = earlierPicture.get();
            earlierPensReused = first > 0;
        }
        if (first > split) // into the selection, which has a layer of its own now
            first = 0;
        // The selection's layer holds the outlines of the same pens at the same places.
        layerSame = layered && pictureKept && unchanged && layers.selection.size() == backBuffer.size()
                    && keptPicture->SameLast(pens, split);
        // This paint's is kept in the room of the older.
        if (pictureKept)
            AgePictures(unchanged, unchanged && earlierKept);
        if (first > 0) {
            from->RestoreFirst(backBuffer);
            // What lies under the pens is that picture's.
            if (from != keptPicture.get())
                keptPicture->under = from->under;
            keptPicture->Keep(pens, layered, split, keptPicture->under);
        } else {
            keptPicture->Keep(pens, layered, split, backBuffer);
        }
        pensReused = int(first);
        earlierPensReused = earlierPensReused && first > 0;
    }
    if (!layered) {
        if (first == 0) {
            FlushOutlines(painter);
        } else {
            layersPossible = false;
            drawnAside = true;
            DrawOutlineSets(painter, std::vector<PenSets>(pens.begin() + long(first), pens.end()));
            ClearOutlineBatches();
        }
        if (keep)
            keptPicture->Made(backBuffer);
        return;
    }
    layersPossible = false;
    std::vector<PenSets> others, selected;
    for (size_t i = 0; i < outlineBatchesUsed; ++i) {
        const OutlinePen &key = outlineBatches[i].first;
        const OutlineSets &sets = *outlineBatches[i].second;
        if (!sets.Empty())
            (key.selected ? selected : others)
                .push_back({PenOf(key.colour, key.dash, key.dashOffset),
                            antialiased && !key.aliased, &sets});
    }
    // others are pens' first split, in their order.
    DrawOutlineSets(painter, std::vector<PenSets>(others.begin() + long(first), others.end()));
    // Of no pens under the selection, under is the picture.
    if (keep && split > 0 && split < pens.size())
        keptPicture->MadeFirst(backBuffer);
    if (layers.under.size() != backBuffer.size() || layers.under.format() != backBuffer.format())
        layers.under = QImage(backBuffer.size(), backBuffer.format());
    if (layers.selection.size() != backBuffer.size())
        layers.selection = QImage(backBuffer.size(), QImage::Format_ARGB32_Premultiplied);
    if (!layers.under.isNull() && !layers.selection.isNull()) {
        CopyPictureBytes(layers.under, backBuffer);
        if (layerSame) {
            selectionLayerReused = true;
        } else {
            FillPicture(layers.selection, 0);
            QPainter own(&layers.selection);
            own.setRenderHint(QPainter::Antialiasing, antialiased);
            DrawOutlineSets(own, selected);
        }
        if (keep)
            keptPicture->selectionLayer = true;
        DrawPictureOver(painter, layers.selection);
        MarkLayersKept();
    } else {
        DrawOutlineSets(painter, selected);
        if (keep)
            keptPicture->Drop(); // not drawn as kept: in one pass
    }
    if (keep && keptPicture->under.size() == backBuffer.size())
        keptPicture->Made(backBuffer);
    ClearOutlineBatches();
}

void EditWindow::AgePictures(bool lastValid, bool earlierValid)
{
    // The last paint's becomes the earlier one and the earlier the older.
    std::swap(earlierPicture, olderPicture);
    olderPicture->valid = earlierValid;
    std::swap(keptPicture, earlierPicture);
    earlierPicture->valid = lastValid;
}

void EditWindow::ClearOutlineBatches()
{
    for (size_t i = 0; i < outlineBatchesUsed; ++i)
        outlineBatches[i].second->Clear();
    outlineBatchesUsed = 0;
}

bool EditWindow::CarryPictures(bool pictureKept, bool earlierKept, bool olderKept)
{
    // A frame that drew no outline at all (a delete of every shape drawn) leaves the pictures
    // of the frames before it to the next: an undo draws one of them again.
    keptOutlines->ApplyShifts();
    if (drawnAside || pointsDrawn != 0 || shapesDrawn != 0 || outlinesMade != 0
        || outlinesShifted != 0 || outlineBatchesUsed != 0 || (!pictureKept && !earlierKept && !olderKept))
        return false;
    keptPicture->valid = pictureKept;
    earlierPicture->valid = earlierKept;
    olderPicture->valid = olderKept;
    picturesCarried = true;
    return true;
}

bool EditWindow::RestoreEarlierPicture(const std::vector<PenSets> &pens, bool layered, size_t split,
                                       bool pictureKept, bool earlierKept, bool olderKept)
{
    // The outlines of the frame before the last (or the one before that), none changed since,
    // with the same pens over the same picture: the frame is that picture (an undo of a
    // grouping, of a delete, of a cut).
    if (OutlinePointsWritten())
        return false;
    const bool earlier = earlierKept && earlierPicture->Same(pens, layered, split, backBuffer);
    if (!earlier && !(olderKept && olderPicture->Same(pens, layered, split, backBuffer)))
        return false;
    // The one taken becomes the last's, and those after it one frame older.
    if (earlier) {
        std::swap(keptPicture, earlierPicture);
        olderPicture->valid = olderKept;
    } else {
        std::swap(keptPicture, olderPicture);
        std::swap(earlierPicture, olderPicture);
        olderPicture->valid = earlierKept;
    }
    keptPicture->Restore(backBuffer);
    keptPicture->valid = true;
    // The selection's layer is the last frame's.
    keptPicture->selectionLayer = false;
    earlierPicture->valid = pictureKept;
    earlierPictureReused = true;
    layersPossible = false;
    ClearOutlineBatches();
    return true;
}

void EditWindow::MarkLayersKept()
{
    const MainWindowCore *core = MainWindowCore::Current();
    const ShapeMoveLog &log = ShapeMoves();
    layers.valid = core != nullptr;
    layers.key = CurrentSceneKey();
    layers.shapes = core ? core->Selection().Shapes() : QVector<Shape *>();
    layers.listSerial = ShapeList::editSerial;
    layers.moves = log.moves;
    layers.total = log.total;
    layers.dashPhase = animationCounter;
    // The counts of the frame as drawn so far: the marks and the tool add none.
    layers.shapesDrawn = shapesDrawn;
    layers.pointsDrawn = pointsDrawn;
}

void EditWindow::DrawWireShape(QPainter &painter, Shape *shape, const XForm &inherited,
                               int depth, bool selected, bool arrayCopy, bool cull)
{
    if (cull && !Rect2::Intersects(shape->Bounds(), visibleDoc))
        return;
    const XForm full = shape->xform * inherited;
    const bool sel = !arrayCopy && (selected || shape->IsSelected());
    switch (shape->Type()) {
    case Shape::Type_Group:
        for (MinNode *n = static_cast<GroupShape *>(shape)->children.head; n; n = n->next)
            DrawWireShape(painter, static_cast<Shape *>(n), full, depth + 1, sel, arrayCopy,
                          cull && !arrayCopy);
        break;
    case Shape::Type_Bitmap:
        FlushOutlines(painter); // a picture covers what was drawn before it
        DrawBitmapShape(painter, shape, full, depth > 0, sel, arrayCopy, false);
        break;
    case Shape::Type_Array:
        DrawArrayCopies(painter, shape);
        break;
    default:
        DrawShapeWireframe(painter, shape, full, depth > 0, sel, false);
        if (arrayCopy)
            DrawShapeWireframe(painter, shape, full, depth > 0, false, true);
        break;
    }
    if (DebugDrawing && DebugBoundingBox)
        DrawDebugBounds(painter, shape);
}

void EditWindow::DrawArrayCopies(QPainter &painter, Shape *shape)
{
    // Each copy's contrast dashes go over its own outline, so copies are drawn at once.
    FlushOutlines(painter);
    const bool batching = batchOutlines;
    batchOutlines = false;
    ForEachArrayCopy(static_cast<ArrayShape *>(shape), [&](Shape *source, const XForm &inherited) {
        DrawWireShape(painter, source, inherited, 1, false, true, false);
    });
    batchOutlines = batching;
}

void EditWindow::DrawDebugBounds(QPainter &painter, Shape *shape)
{
    const Rect2 &b = shape->Bounds();
    const QRectF r = view.view.mapRect(QRectF(b.x, b.y, b.width, b.height));
    painter.setPen(QPen(QColor(192, 0, 192, 128), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
    const QString text = shape->cutOrderPriority != 0
                             ? QString::asprintf("%d (%x)", shape->orderNumber, shape->cutOrderPriority)
                             : QString::asprintf("%d", shape->orderNumber);
    painter.drawText(r.center(), text);
}

EditWindow::OutlinePen EditWindow::WirePen(const Shape *shape, const PathShape &outline,
                                           bool inGroup, bool selected, bool contrast) const
{
    const CutSetting *cs = shape->cutSetting;
    const bool toolLayer = IsToolLayer(cs);
    const QColor layerColour = LayerColour(shape);
    OutlinePen key;
    if (contrast) {
        key.colour = ContrastOutlineColor(layerColour).rgba();
        key.dash = &DashContrast();
    } else {
        if (LayerFlashed(shape))
            key.colour = QColor((flashCount & 1) ? Qt::black : Qt::white).rgba();
        else if (toolLayer || OutputOn(cs))
            key.colour = layerColour.rgba();
        else
            key.colour = Faded(layerColour).rgba();
        if (toolLayer)
            key.dash = &DashToolLayer();
        if (selected) {
            key.dash = &MarkedOutlineDash(toolLayer ? CutType_Tool : CutType_Cut, inGroup);
            key.dashOffset = outline.direction == 1 ? animationCounter : -animationCounter;
        }
    }
    key.aliased = !contrast && toolLayer && CanvasPrefs().Antialiasing;
    key.selected = selected && !contrast;
    return key;
}

void EditWindow::DrawShapeWireframe(QPainter &painter, Shape *shape, const XForm &full,
                                    bool inGroup, bool selected, bool contrast)
{
    PathShape *outline = shape->OutlinePath();
    if (!outline || shape->IsLayerHidden())
        return;
    const CutSetting *cs = shape->cutSetting;
    const OutlinePen key = WirePen(shape, *outline, inGroup, selected, contrast);
    // A shape linked to another (a text laid on a path) follows it when it moves: it cannot
    // stay in the picture of what a move of the selection leaves in place.
    if (!selected && (shape->editFlags & (Shape::Edit_Linked | Shape::Edit_HasLinked)))
        layersPossible = false;
    ++shapesDrawn;

    const Rect2 &b = shape->Bounds();
    const float w = b.width * PixelsPerMm;
    const float h = b.height * PixelsPerMm;
    // Tabs belong to the shape in its own place, not to the copies an array shows of it.
    const bool tabs = !contrast && cs && cs->HasTabsEnabled() && (w > 3.0f || h > 3.0f)
                      && full == shape->FullTransform();
    if (batchOutlines && !contrast && !tabs) {
        OutlineSets &sets = OutlinesFor(key);
        OutlineRuns &runs = sets.own;
        if (w <= 1.0f && h <= 1.0f) {
            runs.points.push_back(view.WorldToScreen(b.Centre()));
            runs.ends.push_back(int(runs.points.size()));
            ++pointsDrawn;
            return;
        }
        const QTransform paint = PaintTransform(full, view.view);
        const bool subdivide = w > 2.0f && h > 2.0f;
        const int made = keptOutlines->made, shifted = keptOutlines->shifted,
                  taken = keptOutlines->takenBack;
        if (const KeptOutline *k = keptOutlines->Get(shape, *outline, paint, toleranceSquared,
                                                      subdivide, visibleWidget)) {
            outlinesMade += keptOutlines->made - made;
            outlinesTakenBack += keptOutlines->takenBack - taken;
            outlinesShifted += keptOutlines->shifted - shifted;
            if (keptOutlines->made - made != keptOutlines->takenBack - taken
                || keptOutlines->shifted != shifted)
                sets.changed = true;
            sets.Add(*k);
            pointsDrawn += int(k->runs.points.size());
            return;
        }
        ScreenOutliner outliner(&runs);
        outliner.transform = paint;
        outliner.toleranceSquared = toleranceSquared;
        outliner.visible = visibleWidget;
        outliner.Outline(*outline, subdivide, true);
        pointsDrawn += outliner.pointsDrawn;
        ++outlinesMade;
        return;
    }

    layersPossible = false; // drawn now, among the waiting outlines
    drawnAside = true;
    AntialiasOff aa(painter, key.aliased);
    painter.setPen(PenOf(key.colour, key.dash, key.dashOffset));
    painter.setBrush(Qt::NoBrush);
    if (w <= 1.0f && h <= 1.0f) {
        painter.drawPoint(view.WorldToScreen(b.Centre()));
        ++pointsDrawn;
        return;
    }
    ScreenOutliner outliner(&painter, nullptr);
    outliner.transform = PaintTransform(full, view.view);
    outliner.toleranceSquared = toleranceSquared;
    outliner.visible = visibleWidget;
    outliner.markCurveEnds = DebugDrawing && DebugBezierPoints;
    outliner.Outline(*outline, w > 2.0f && h > 2.0f, true);
    pointsDrawn += outliner.pointsDrawn;
    if (tabs)
        DrawShapeTabs(painter, view.view, visibleDoc, shape);
    if (outliner.markCurveEnds || (DebugDrawing && DebugClosingPrim)) {
        painter.setPen(QPen(QColor(255, 0, 255, 128), 3));
        for (const QPointF &p : qAsConst(outliner.curveEnds))
            painter.drawPoint(p);
        if (DebugClosingPrim) {
            for (const Prim &prim : outline->prims) {
                if (prim.end == prim.start + 1)
                    continue;
                const Point2 a = outline->verts[prim.start].pos, e = outline->verts[prim.end].pos;
                painter.drawLine(outliner.transform.map(QPointF(a.x, a.y)),
                                 outliner.transform.map(QPointF(e.x, e.y)));
            }
        }
    }
}

void EditWindow::DrawShapeOutline(QPainterPath &path, Shape *shape, const XForm &full)
{
    PathShape *outline = shape->OutlinePath();
    if (!outline || shape->IsLayerHidden())
        return;
    const Rect2 &b = shape->Bounds();
    if (!printing && b.width * PixelsPerMm <= 2.0f && b.height * PixelsPerMm <= 2.0f)
        return;
    ScreenOutliner outliner(nullptr, &path);
    outliner.transform = PaintTransform(full, view.view);
    outliner.toleranceSquared = toleranceSquared;
    outliner.visible = visibleWidget;
    outliner.Outline(*outline, true, false);
    pointsDrawn += outliner.pointsDrawn;
}

void EditWindow::PrintShapeOutline(QPainter &painter, Shape *shape, const XForm &full)
{
    PathShape *outline = shape->OutlinePath();
    if (!outline || shape->IsLayerHidden())
        return;
    ScreenOutliner outliner(&painter, nullptr);
    outliner.transform = PaintTransform(full, view.view);
    outliner.toleranceSquared = toleranceSquared;
    outliner.visible = visibleWidget;
    outliner.Outline(*outline, true, false);
    pointsDrawn += outliner.pointsDrawn;
    ++shapesDrawn;
}

void EditWindow::DrawBitmapShape(QPainter &painter, Shape *shape, const XForm &full,
                                 bool inGroup, bool selected, bool arrayCopy, bool forPrint)
{
    auto *bitmap = static_cast<BitmapShape *>(shape);
    PathShape *outline = shape->OutlinePath();
    if (!outline || shape->IsLayerHidden() || !bitmap->sourceImage
        || bitmap->sourceImage->isNull())
        return;
    if (bitmap->previewDirty)
        bitmap->RebuildPreviews();
    const QTransform paint = PaintTransform(full, view.view);
    const QImage &image = *bitmap->sourceImage;
    const double pixelW = 2.0 * bitmap->halfWidth / std::max(1, image.width());
    const double pixelH = 2.0 * bitmap->halfHeight / std::max(1, image.height());
    const double dx = std::hypot(paint.m11(), paint.m12()) * pixelW;
    const double dy = std::hypot(paint.m21(), paint.m22()) * pixelH;
    const QPixmap *pixmap = &bitmap->preview;
    bool full_ = true;
    if (dx <= 0.25 || dy < 0.25) {
        full_ = false;
        pixmap = dx < 0.125 || dy < 0.125 ? &bitmap->previewEighth : &bitmap->previewQuarter;
    }
    if (pixmap->isNull())
        pixmap = &bitmap->preview;
    const CutSetting *cs = shape->cutSetting;
    painter.save();
    QTransform t = QTransform(1, 0, 0, -1, 0, 0) * paint;
    if (forPrint) {
        t = QTransform().rotate(1e-5) * t;
    } else {
        painter.setOpacity(OutputOn(cs) ? (arrayCopy ? 0.5 : 1.0) : 0.2);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, full_ && (dx < 1 || dy < 1));
    }
    painter.setTransform(t);
    if (forPrint || !LayerFlashed(shape) || (flashCount & 1))
        painter.drawPixmap(QRectF(-bitmap->halfWidth, -bitmap->halfHeight, 2 * bitmap->halfWidth,
                                  2 * bitmap->halfHeight),
                           *pixmap, QRectF(pixmap->rect()));
    painter.restore();
    ++shapesDrawn;
    if (selected && !forPrint) {
        QPen pen(LayerFlashed(shape) ? ((flashCount & 1) ? Qt::black : Qt::white) : LayerColour(shape), 0);
        pen.setStyle(inGroup ? Qt::DashDotLine : Qt::DashLine);
        pen.setDashOffset(animationCounter);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        ScreenOutliner outliner(&painter, nullptr);
        outliner.transform = paint;
        outliner.toleranceSquared = toleranceSquared;
        outliner.visible = visibleWidget;
        outliner.Outline(*outline, false, false);
        pointsDrawn += outliner.pointsDrawn;
    }
}

void EditWindow::CollectLayers(Shape *shape, const XForm &inherited, quint8 flags, bool cull)
{
    if (cull && !Rect2::Intersects(shape->Bounds(), visibleDoc))
        return;
    const XForm full = shape->xform * inherited;
    quint8 own = flags;
    if (shape->IsSelected() && !(flags & ShapeDrawEntry::ArrayCopy))
        own |= ShapeDrawEntry::Selected;
    switch (shape->Type()) {
    case Shape::Type_Group:
        for (MinNode *n = static_cast<GroupShape *>(shape)->children.head; n; n = n->next)
            CollectLayers(static_cast<Shape *>(n), full, own | ShapeDrawEntry::InGroup,
                          cull && !(flags & ShapeDrawEntry::ArrayCopy));
        return;
    case Shape::Type_Array:
        ForEachArrayCopy(static_cast<ArrayShape *>(shape), [&](Shape *source, const XForm &inherited) {
            CollectLayers(source, inherited, ShapeDrawEntry::ArrayCopy, false);
        });
        return;
    default:
        break;
    }
    layerShapes[shape->cutSetting].push_back({shape, own, full});
}

void EditWindow::DrawLayerPasses(QPainter &painter, bool forPrint, bool colour)
{
    Prefs &prefs = CanvasPrefs();
    std::vector<CutSetting *> order;
    for (const auto &entry : layerShapes)
        order.push_back(entry.first);
    std::stable_sort(order.begin(), order.end(), [](const CutSetting *a, const CutSetting *b) {
        const int pa = a ? a->priority : -1, pb = b ? b->priority : -1;
        return pa < pb;
    });
    for (CutSetting *cs : order) {
        const std::vector<ShapeDrawEntry> &entries = layerShapes[cs];
        const bool image = IsImageLayer(cs);
        const bool fill = cs && cs->HasFill();
        const bool line = !cs || cs->HasCut();
        const QColor layerColour = cs && cs->layer && cs->layer->color.isValid()
                                       ? cs->layer->color
                                       : QColor(0, 0, 0);
        auto closed = [](Shape *s) {
            if (s->IsClosed())
                return true;
            PathShape *outline = s->OutlinePath();
            return outline && outline->UpdateClosed();
        };
        if (forPrint) {
            if (fill && !image) {
                QPainterPath path;
                for (const ShapeDrawEntry &e : entries) {
                    if (closed(e.shape))
                        DrawShapeOutline(path, e.shape, e.transform);
                }
                painter.fillPath(path, colour ? layerColour : QColor(Qt::black));
            }
            if (line && !image) {
                painter.setPen(colour ? QPen(layerColour, 0) : QPen(Qt::black, 1));
                painter.setBrush(Qt::NoBrush);
                for (const ShapeDrawEntry &e : entries)
                    PrintShapeOutline(painter, e.shape, e.transform);
            }
            if (image) {
                for (const ShapeDrawEntry &e : entries)
                    DrawBitmapShape(painter, e.shape, e.transform, false, false, false, true);
            }
            continue;
        }
        auto outlineAll = [&]() {
            batchOutlines = !DebugDrawing;
            for (const ShapeDrawEntry &e : entries)
                DrawShapeWireframe(painter, e.shape, e.transform, e.flags & ShapeDrawEntry::InGroup,
                                   e.flags & ShapeDrawEntry::Selected, false);
            FlushOutlines(painter);
            batchOutlines = false;
        };
        if (fill && !image) {
            {
                AntialiasOff aa(painter, prefs.Antialiasing);
                QPainterPath normal, copies;
                for (const ShapeDrawEntry &e : entries) {
                    if (closed(e.shape))
                        DrawShapeOutline((e.flags & ShapeDrawEntry::ArrayCopy) ? copies : normal,
                                         e.shape, e.transform);
                }
                QColor fillColour = layerColour;
                if (flashedLayer && cs == flashedLayer)
                    fillColour = (flashCount & 1) ? Qt::black : Qt::white;
                else if (!OutputOn(cs))
                    fillColour = Faded(layerColour);
                painter.fillPath(normal, fillColour);
                painter.fillPath(copies, Faded(layerColour));
            }
            outlineAll();
        }
        if (!image && (line || IsToolLayer(cs) || (prefs.Antialiasing && fill)))
            outlineAll();
        for (const ShapeDrawEntry &e : entries) {
            if (e.flags & ShapeDrawEntry::ArrayCopy)
                DrawShapeWireframe(painter, e.shape, e.transform, e.flags & ShapeDrawEntry::InGroup,
                                   false, true);
        }
        if (image) {
            for (const ShapeDrawEntry &e : entries)
                DrawBitmapShape(painter, e.shape, e.transform, e.flags & ShapeDrawEntry::InGroup,
                                e.flags & ShapeDrawEntry::Selected,
                                e.flags & ShapeDrawEntry::ArrayCopy, false);
        }
    }
    layerShapes.clear();
}

void EditWindow::DrawFilledView(QPainter &painter)
{
    std::vector<Shape *> shapes;
    DocumentShapesToDraw(visibleDoc, shapes);
    for (Shape *s : shapes)
        CollectLayers(s, XForm::Identity, 0, true);
    DrawLayerPasses(painter, false, false);
}

void EditWindow::DrawShapes(QPainter &painter, const std::vector<Shape *> &shapes, bool colour)
{
    for (Shape *s : shapes)
        CollectLayers(s, XForm::Identity, 0, false);
    DrawLayerPasses(painter, true, colour);
}
