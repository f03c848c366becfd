#include "jobs/CutBuilder.h"

#include "core/base/ThreadedBlocks.h"
#include "core/document/CutSetting.h"
#include "core/platform/DebugLog.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/FlatPath.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "jobs/CutPlan.h"

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr float kJoinTolerance = 0.0001f;

bool IsPathOrBitmap(const Shape *s)
{
    return s->Type() == Shape::Type_Path || s->Type() == Shape::Type_Bitmap;
}

// A text on a pass that scans by group keeps its letters together.
bool ScansTextByGroup(const Shape *design)
{
    if (design->Type() != Shape::Type_Text || !design->cutSetting)
        return false;
    const SubLayer &p = design->cutSetting->Primary();
    return p.type != CutType_Cut && p.scanOpt == 1;
}

// A leaf of the flattening walk, in output order, with the link it would carry.
struct FlatLeaf
{
    Shape *design = nullptr;
    Shape *groupLink = nullptr;
    bool path = false; // a path: converted on the worker threads
};

// The flattening walk: groups give their members, arrays their copies (which the plan owns
// from here on, whatever happens to their flat shapes).
void CollectLeaves(CutPlan &plan, Shape *design, Shape *groupLink, std::vector<FlatLeaf> &leaves)
{
    switch (design->Type()) {
    case Shape::Type_Group:
        for (Shape *c = static_cast<GroupShape *>(design)->FirstChild(); c;
             c = GroupShape::NextSibling(c))
            CollectLeaves(plan, c, design, leaves);
        return;
    case Shape::Type_Array: {
        const std::vector<Shape *> copies = static_cast<ArrayShape *>(design)->TakeGeneratedShapes();
        plan.generatedShapes.insert(plan.generatedShapes.end(), copies.begin(), copies.end());
        for (Shape *g : copies) {
            g->InvalidateAll();
            CollectLeaves(plan, g, groupLink, leaves);
        }
        return;
    }
    default:
        leaves.push_back({design, groupLink, design->Type() == Shape::Type_Path});
        return;
    }
}

// The bytes the flat copy of a design path takes at least.
size_t FlatBytes(Shape &design)
{
    PathShape *outline = design.OutlinePath();
    if (!outline)
        return 0;
    return size_t(outline->verts.size()) * sizeof(Vert)
           + size_t(outline->prims.size()) * sizeof(Prim) + 256;
}

// Grows the calling thread's heap by about bytes in large steps. A thread's heap that grows
// list by list changes the memory map at every page, and the kernel makes such changes one
// at a time for all threads; the freed blocks leave the room mapped for the lists.
void GrowThreadHeap(size_t bytes)
{
    constexpr size_t kBlock = 96 * 1024; // below the size malloc maps by itself
    std::vector<void *> blocks;
    blocks.reserve(bytes / kBlock + 1);
    for (size_t got = 0; got < bytes; got += kBlock)
        blocks.push_back(std::malloc(kBlock));
    for (void *b : blocks)
        std::free(b);
}

} // namespace

void CutBuilder::FlattenShape(CutPlan &plan, const QVector<Shape *> &shapes,
                               const XForm &transform, float tolerance)
{
    std::vector<FlatLeaf> leaves;
    for (Shape *s : shapes) {
        if (!s)
            continue;
        s->EffectiveTabs(false, false);
        s->MarkChanged();
        CollectLeaves(plan, s, s->groupLink, leaves);
    }
    // The paths are made here and filled on the threads: each thread reads its design path
    // and writes its own new path alone.
    std::vector<size_t> paths;
    std::vector<std::unique_ptr<PathShape>> made(leaves.size());
    std::vector<char> breaks(leaves.size(), 0);
    size_t bytes = 0;
    for (size_t i = 0; i < leaves.size(); ++i) {
        if (!leaves[i].path)
            continue;
        paths.push_back(i);
        made[i] = std::make_unique<PathShape>();
        bytes += FlatBytes(*leaves[i].design);
    }
    // Each helper thread's heap first grows by its share and half as much again (the threads
    // take blocks as they come); this thread's heap grows in large steps of its own.
    const size_t threads = std::min(std::max(1u, std::thread::hardware_concurrency()), 8u);
    const size_t share = bytes / threads * 3 / 2;
    const std::thread::id caller = std::this_thread::get_id();
    const auto convert = [&](size_t k) {
        static thread_local bool grown = false;
        if (!grown && std::this_thread::get_id() != caller) {
            grown = true;
            GrowThreadHeap(share);
        }
        const size_t i = paths[k];
        PathShape &path = *made[i];
        FlattenInto(*leaves[i].design, tolerance, transform, path);
        breaks[i] = path.HasBreaks();
        if (!breaks[i])
            path.JoinGaps(kJoinTolerance, false);
    };
    if (!RunInThreadedBlocks(paths.size(), 256, convert))
        for (size_t k = 0; k < paths.size(); ++k)
            convert(k);
    // A leaf gives one shape unless its path breaks into runs.
    plan.output.reserve(plan.output.size() + leaves.size());
    plan.sourceOf.reserve(plan.sourceOf.size() + leaves.size());
    for (size_t i = 0; i < leaves.size(); ++i) {
        const FlatLeaf &leaf = leaves[i];
        if (leaf.path)
            AddConvertedPath(plan, std::move(made[i]), leaf.design, leaf.groupLink, breaks[i]);
        else
            FlattenLeaf(plan, leaf.design, transform, tolerance, leaf.groupLink);
    }
}

std::map<int, CutSetting *> &CutBuilder::LayerCopiesFor(CutPlan &plan, const LayerKey &layer)
{
    return plan.settingsByLayer[layer];
}

// A leaf of the walk that is no path (a bitmap, a text, a parametric shape); groupLink is the
// link it carries, passed down instead of written into the design's members.
void CutBuilder::FlattenLeaf(CutPlan &plan, Shape *design, const XForm &transform, float tolerance,
                             Shape *groupLink)
{
    switch (design->Type()) {
    case Shape::Type_Bitmap: {
        std::unique_ptr<Shape> copy(design->Clone());
        copy->groupLink = design->parent;
        XForm xf = design->xform;
        if (design->parent)
            xf = XForm::Multiply(xf, design->parent->FullTransform());
        copy->SetXForm(XForm::Multiply(xf, transform));
        AddFlattenedShape(plan, std::move(copy), design);
        return;
    }
    default:
        break;
    }

    std::unique_ptr<Shape> converted(Shape::ToPathsWith(design, tolerance, transform));
    if (!converted || converted->Type() != Shape::Type_Path)
        return;
    std::unique_ptr<PathShape> path(static_cast<PathShape *>(converted.release()));
    const bool breaks = path->HasBreaks();
    if (!breaks)
        path->JoinGaps(kJoinTolerance, false);
    AddConvertedPath(plan, std::move(path), design, groupLink, breaks);
}

// The converted path of design; without breaks its gaps are already joined.
void CutBuilder::AddConvertedPath(CutPlan &plan, std::unique_ptr<PathShape> path, Shape *design,
                                  Shape *groupLink, bool breaks)
{
    path->groupLink = groupLink;
    if (!breaks) {
        AddFlattenedShape(plan, std::move(path), design);
        return;
    }
    // Automatic tabs of a path outside the project would only regenerate the layer's
    // design shapes; manual ones are snapped onto the converted outline.
    if (path->ActiveTabsManual())
        path->EffectiveTabs(false, false);
    path->SetTabsAuto(true);
    Shape *link = ScansTextByGroup(design) ? design : groupLink;
    QVector<Shape *> runs;
    path->SplitSubpaths(runs);
    path.reset();
    std::vector<std::unique_ptr<Shape>> owned;
    owned.reserve(size_t(runs.size()));
    for (Shape *r : runs)
        owned.emplace_back(r);
    for (std::unique_ptr<Shape> &r : owned) {
        static_cast<PathShape *>(r.get())->JoinGaps(kJoinTolerance, false);
        r->groupLink = link;
        AddFlattenedShape(plan, std::move(r), design);
    }
}

void CutBuilder::AddFlattenedShape(CutPlan &plan, std::unique_ptr<Shape> flat, Shape *design)
{
    if (!flat)
        return;
    if (!IsPathOrBitmap(flat.get())) {
        AppendToDebugLog("Can't add this shape type to flattened paths: "
                         + flat->TypeName().toUtf8() + '\n');
        return;
    }
    CutSetting *layer = flat->cutSetting;
    if (!layer || !layer->doOutput || layer->IsTool())
        return;

    const int priority = layer->priority;
    Shape *s = flat.release();
    plan.sourceOf[s] = design;
    s->orderNumber = qint32(plan.output.size());
    plan.output.push_back(s);

    CutSetting *effective = layer->RefreshLibraryLink();
    plan.AddSourceSetting(effective);

    std::map<int, CutSetting *> &copies = LayerCopiesFor(plan, {priority, layer});
    const int pass = effective->subLayerNumber;
    auto found = copies.find(pass);
    if (found != copies.end()) {
        s->cutSetting = found->second;
        return;
    }

    auto copy = std::make_unique<CutSetting>(*effective);
    auto record = std::make_unique<LayerInfo>(*layer->layer);
    record->owned = true;
    record->useCount = 1;
    copy->SetLayer(record.release());
    copy->useCount = 1;
    copy->priority = priority;
    copy->subLayerNumber = layer->subLayerNumber;
    copy->name = layer->name;
    copy->source = effective;
    CutSetting *raw = plan.AddCutSetting(std::move(copy));
    copies[pass] = raw;
    plan.designLayerOf[raw] = layer;
    s->cutSetting = raw;
}
