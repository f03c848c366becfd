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
