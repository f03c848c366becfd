/*
 * Fills the ordering record before a run: which stages to sort by, which flags apply, and the
 * direction, mirroring and work area that both set-ups share. Design ordering ranks its stages by
 * preference, while batch ordering has the score stage alone. Stages and flags are assigned
 * afresh, so a record can be set up again.
 */
#include "jobs/CutOptimizer.h"

#include "core/prefs/Prefs.h"

#include <algorithm>

void CutOptimizer::SetUpCommon(const Prefs &prefs, bool isGalvo, const Point2 &workAreaSize)
{
    weightY = isGalvo ? 1.0f : 1.5f;
    workSize = workAreaSize;
    mirrorX = prefs.MirrorX;
    mirrorY = prefs.MirrorY;
    if (prefs.Optimize_ByDirection) {
        static const Point2 table[4] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
        const int which = prefs.Optimize_WhichDirection;
        // A preference outside 0 to 3 falls back to the positive x direction.
        direction = which >= 0 && which < 4 ? table[which] : Point2(1, 0);
    } else {
        direction = Point2(1, 0);
    }
}

void CutOptimizer::SetUpDesignOrdering(const Prefs &prefs, bool isGalvo,
                                       const Point2 &workAreaSize)
{
    SetUpCommon(prefs, isGalvo, workAreaSize);
    // Stages by rank; equal ranks keep group, layer, priority order.
    std::vector<std::pair<int, qint32>> ranked;
    if (prefs.Optimize_ByGroup >= 0)
        ranked.emplace_back(prefs.Optimize_ByGroup, ByGroup);
    if (prefs.Optimize_ByLayer >= 0)
        ranked.emplace_back(prefs.Optimize_ByLayer, ByLayer);
    if (prefs.Optimize_ByPriority >= 0)
        ranked.emplace_back(prefs.Optimize_ByPriority, ByPriority);
    // A negative rank has already left its stage out. Ranks of group 1, layer 0 and priority 1
    // give layer, group, priority.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    stages.clear();
    for (const auto &r : ranked)
        stages.push_back(r.second);
    flags = 0;
    if (prefs.Optimize_ByDirection)
        flags |= ByDirection;
    if (prefs.Optimize_ReduceTravel)
        flags |= ReduceTravel;
    if (prefs.Optimize_HideBacklash)
        flags |= ReduceTravel | HideBacklash;
}

void CutOptimizer::SetUpBatchOrdering(const Prefs &prefs, bool optimizeOrder, bool isGalvo,
                                      const Point2 &workAreaSize)
{
    SetUpCommon(prefs, isGalvo, workAreaSize);
    stages = {ByScore};
    flags = 0;
    if (!optimizeOrder)
        return;
    // The value 0x1D8 is ReduceTravel, HideBacklash, OptimalEntryPoint, ChooseCorners and
    // AllowReverse together, so hiding backlash turns those on even where their own preferences
    // are off.
    const struct { bool on; quint32 bits; } map[] = {
        {prefs.Optimize_InnerToOuter, InnerToOuter},
        {prefs.Optimize_ByDirection, ByDirection},
        {prefs.Optimize_ReduceTravel, ReduceTravel},
        {prefs.Optimize_HideBacklash, 0x1D8},
        {prefs.Optimize_ReduceDirChanges, ReduceDirChanges},
        {prefs.Optimize_OptimalEntryPoint, OptimalEntryPoint},
        {prefs.Optimize_ChooseCorners, ChooseCorners},
        {prefs.Optimize_AllowReverse, AllowReverse},
    };
    for (const auto &m : map) {
        if (m.on)
            flags |= m.bits;
    }
}
