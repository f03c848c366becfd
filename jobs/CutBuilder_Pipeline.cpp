#include "jobs/CutBuilder.h"

#include "core/document/CutSetting.h"
#include "core/document/ProjectSettings.h"
#include "core/geometry/Point2.h"
#include "core/shapes/Shape.h"
#include "jobs/CutPlan.h"
#include "jobs/JobProtocolInfo.h"

std::vector<int> CutBuilder::FirstPassStages(const OptimizationSettings &o)
{
    std::vector<int> stages;
    bool listed[3] = {false, false, false};
    const int ranks[3] = {o.byGroup, o.byLayer, o.byPriority};
    for (int r = 0; r <= 2; ++r)
        for (int stage = 0; stage < 3; ++stage)
            if (ranks[stage] == r && !listed[stage]) {
                listed[stage] = true;
                stages.push_back(stage);
            }
    return stages;
}

int CutBuilder::FirstPassFlags(const OptimizationSettings &o)
{
    int flags = 0;
    if (o.byDirection)
        flags |= 4;
    if (o.reduceTravel)
        flags |= 8;
    if (o.hideBacklash)
        flags |= 0x18;
    return flags;
}

int CutBuilder::ScorePassFlags(const OptimizationSettings &o)
{
    int flags = 0;
    if (o.byDirection)
        flags |= 4;
    if (o.innerToOuter)
        flags |= 1;
    if (o.reduceTravel)
        flags |= 8;
    if (o.hideBacklash)
        flags |= 0x1D8;
    if (o.reduceDirChanges)
        flags |= 0x20;
    if (o.optimalEntryPoint)
        flags |= 0x40;
    if (o.chooseCorners)
        flags |= 0x80;
    if (o.allowReverse)
        flags |= 0x100;
    return flags;
}

Point2 CutBuilder::OrderDirection(int which)
{
    switch (which) {
    case 0: return {0.0f, 1.0f};
    case 1: return {0.0f, -1.0f};
    case 2: return {-1.0f, 0.0f};
    default: return {1.0f, 0.0f};
    }
}

bool CutBuilder::SetLayerFlags(CutPlan &plan, const JobProtocolInfo *protocol, int byLayerRank)
{
    const bool galvo = protocol && protocol->isGalvo;
    bool anyNeedsTree = false;
    for (CutSetting *s : plan.cutSettings) {
        if (!s || s->subLayers.empty())
            continue;
        if (!(galvo && s->Primary().type != CutType_Image && byLayerRank != -1))
            s->globalRepeat = 1;
        if (s->subLayers.size() == 1)
            s->subLayers.front().suboutput = true;
        s->needsNesting = false;
        const size_t n = s->subLayers.size();
        for (size_t i = 0; i < n; ++i) {
            const SubLayer &sub = s->subLayers[i];
            if (!sub.suboutput)
                continue;
            const bool needs = (sub.type == CutType_Cut && sub.kerf != 0.0f)
                               || (i == n - 1 && sub.type == CutType_Cut
                                   && plan.HasOption(CutPlan::InnerToOuter))
                               || sub.type == CutType_Offset
                               || (sub.type == CutType_Scan && (sub.floodFill || sub.scanOpt != 2));
            if (needs)
                s->needsNesting = true;
        }
        anyNeedsTree = anyNeedsTree || s->needsNesting;
    }
    return anyNeedsTree;
}

int CutBuilder::CountBatches(const std::vector<Shape *> &pending)
{
    int batches = 1;
    for (size_t i = 1; i < pending.size(); ++i)
        if (pending[i - 1] && pending[i] && pending[i - 1]->orderGroup != pending[i]->orderGroup)
            ++batches;
    return batches;
}

#include "core/base/ProgressSink.h"
#include "core/base/ThreadedBlocks.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PathTree.h"
#include "jobs/FillGrouping.h"
#include "jobs/LayerOutput.h"

#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <unordered_set>

namespace {

void Label(ProgressSink *progress, const char *text, int value)
{
    if (!progress)
        return;
    progress->SetLabelText(QCoreApplication::translate("CutBuilder", text));
    progress->SetValue(value);
}

// Fill grouping over the batch records of fill layers, written back into them; the records
// of other layers only lose their empty entries.
void GroupFills(CutPlan &plan, bool byLayer, const PathTree &tree, QSet<GroupShape *> &groups)
{
    std::vector<LayerShapes *> fills;
    for (LayerShapes *ls : plan.layerShapesOrder) {
        if (FillGrouping::GroupsLayer(ls->setting))
            fills.push_back(ls);
        else
            ls->shapes.erase(std::remove(ls->shapes.begin(), ls->shapes.end(), nullptr),
                             ls->shapes.end());
    }
    if (fills.empty())
        return;
    std::vector<std::unique_ptr<FillLayerShapes>> owned;
    QHash<CutSetting *, FillLayerShapes *> records;
    QVector<CutSetting *> settings;
    for (LayerShapes *ls : fills) {
        auto f = std::make_unique<FillLayerShapes>();
        f->cutSetting = ls->setting;
        for (Shape *s : ls->shapes)
            f->shapes.append(s);
        for (const auto &kv : ls->sourceOf) {
            f->batchShapeOf.insert(kv.first, kv.second);
            f->shapeOfBatch.insert(kv.second, kv.first);
        }
        records.insert(ls->setting, f.get());
        owned.push_back(std::move(f));
    }
    for (CutSetting *s : plan.cutSettings)
        if (records.contains(s))
            settings.append(s);
    std::unordered_set<Shape *> before;
    for (LayerShapes *ls : fills)
        before.insert(ls->shapes.begin(), ls->shapes.end());
    FillGrouping::GroupFillShapes(settings, records, byLayer, tree, groups);
    std::unordered_set<Shape *> after;
    std::function<void(Shape *)> keep = [&](Shape *s) {
        after.insert(s);
        if (auto *g = dynamic_cast<GroupShape *>(s))
            for (Shape *c = g->FirstChild(); c; c = GroupShape::NextSibling(c))
                keep(c);
    };
    for (LayerShapes *ls : fills) {
        const FillLayerShapes *f = records.value(ls->setting);
        ls->shapes.assign(f->shapes.begin(), f->shapes.end());
        ls->shapes.erase(std::remove(ls->shapes.begin(), ls->shapes.end(), nullptr),
                         ls->shapes.end());
        for (Shape *s : ls->shapes)
            keep(s);
    }
    // Paths merged away were deleted: they leave the batch's output too.
    plan.output.erase(std::remove_if(plan.output.begin(), plan.output.end(),
                                     [&](Shape *s) { return before.count(s) && !after.count(s); }),
                      plan.output.end());
}

// The bounds and closedness the nesting tree asks of each path, worked out beforehand on a
// few threads, each path on one.
void PreparePathsForTree(const QVector<Shape *> &list)
{
    std::vector<PathShape *> paths;
    for (Shape *s : list)
        if (s && s->Type() == Shape::Type_Path)
            paths.push_back(static_cast<PathShape *>(s));
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    RunInThreadedBlocks(paths.size(), 512, [&](size_t i) {
        paths[i]->Bounds();
        paths[i]->IsClosed();
    });
}

} // namespace

bool CutBuilder::BuildBatch(CutPlan &plan, const LayerOutputContext &context, const Prefs *prefs,
                            const Project *project, bool firstBatch, bool needsTree,
                            PathTree &tree, QString *error)
{
    ProgressSink *progress = context.progress;
    const int base = context.progressBase;
    const bool byLayer = plan.HasOption(CutPlan::ByLayer);
    auto cancelled = [&]() {
        plan.cancelled = true;
        return false;
    };

    Label(progress, "Computing Inner/Outer shapes...", base + 1);
    tree.markPaths = true;
    if (needsTree) {
        const QVector<Shape *> list(plan.output.begin(), plan.output.end());
        PreparePathsForTree(list);
        if (!tree.Build(list, byLayer, true, false, progress, base + 1, base + 499)
            || (progress && progress->WasCancelled()))
            return cancelled();
    }
    if (firstBatch) {
        for (CutSetting *s : plan.cutSettings) {
            if (s->Primary().type != CutType_Image || s->subLayers.size() <= 1)
                continue;
            if (context.protocol && context.protocol->isGalvo && s->ditherMode == Dither_3DSlice)
                continue;
            s->subLayers.resize(1);
        }
    }
    ExpandSubLayers(plan, needsTree ? &tree : nullptr);
    plan.SortCutSettingsByPriority();
    if (firstBatch)
        PrepareLayerSettings(plan, context.protocol, prefs, project);

    QSet<GroupShape *> groups;
    GroupFills(plan, byLayer, tree, groups);
    for (GroupShape *g : qAsConst(groups))
        g->OrderChildrenByNearest(-1.0f, -1.0f);

    LinkLayerShapes(plan);
    plan.SortOutputBySequence();
    if (needsTree) {
        Label(progress, "Computing Inner/Outer shapes...", base + 500);
        if (!LinkNesting(plan, tree, byLayer, progress, base + 500, base + 999))
            return cancelled();
    }
    Label(progress, "Rasterizing vectors / images...", base + 1000);
    if (progress && progress->WasCancelled())
        return cancelled();
    plan.output.clear();
    const bool built = BuildLayerOutput(plan, context, groups, needsTree ? &tree : nullptr, error);
    // The records' shapes go back to output, which owns them: the outputs, groups the stage
    // did not turn into output, and what a refused or cancelled stage left unscanned.
    plan.output.clear();
    for (LayerShapes *ls : plan.layerShapesOrder)
        plan.output.insert(plan.output.end(), ls->shapes.begin(), ls->shapes.end());
    plan.output.erase(std::remove(plan.output.begin(), plan.output.end(), nullptr),
                      plan.output.end());
    for (LayerShapes *ls : plan.layerShapesOrder)
        ls->shapes.clear();
    if (!built)
        return false;
    if (progress && progress->WasCancelled())
        return cancelled();
    Label(progress, "Optimizing cut plan...", base + 4000);
    return true;
}
