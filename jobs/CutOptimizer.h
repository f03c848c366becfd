#pragma once

#include "core/geometry/Point2.h"

#include <QString>
#include <QtGlobal>

#include <vector>

class PathShape;
class PathTree;
class ProgressSink;
class Shape;
class ShapeLinkGraph;

// The record the job builder fills for one ordering call of CutBuilder::OptimizePlan.
struct CutOptimizer
{
    enum Stage : qint32 { ByGroup = 0, ByLayer = 1, ByPriority = 2, ByScore = 3 };
    enum Flag : quint32 {
        InnerToOuter = 0x1,
        ByDirection = 0x4,
        ReduceTravel = 0x8,
        HideBacklash = 0x10,
        ReduceDirChanges = 0x20,
        OptimalEntryPoint = 0x40,
        ChooseCorners = 0x80,
        AllowReverse = 0x100,
    };
    enum Result { Done, Cancelled, BrokenGraph };

    std::vector<Shape *> items;       // reordered in place
    std::vector<qint32> stages;
    ShapeLinkGraph *graph = nullptr;  // score stage; null: no dependencies
    quint32 flags = 0;
    Point2 direction{1.0f, 0.0f};
    float grid = 25.0f;
    float weightX = 1.0f;
    float weightY = 1.5f;
    Point2 position;
    Point2 exitDirection;
    Point2 mirroredDirection;         // set by OptimizePlan
    Point2 target;                    // set by OptimizePlan
    PathTree *tree = nullptr;         // score stage
    ProgressSink *dialog = nullptr;
    qint32 progressBase = 0;
    qint32 progressSpan = 0;

    // Work area size (the size a reset restores) and the mirror flags of the device.
    Point2 workSize;
    bool mirrorX = false;
    bool mirrorY = false;
    // Score every candidate on every choice even where a spatial search gives the same order.
    bool exhaustive = false;

    Result result = Done;
    QString error;                    // for the user, with BrokenGraph
};
