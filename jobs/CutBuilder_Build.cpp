// The whole job build: flattening and pre-flight, the first ordering pass into batches, each
// batch from nesting to its score ordering, and the finishing stages.
#include "core/base/ProgressSink.h"
#include "core/document/CutSetting.h"
#include "core/document/ProjectSettings.h"
#include "core/geometry/DebugFlag.h"
#include "core/shapes/PathTree.h"
#include "core/shapes/Shape.h"
#include "jobs/CutBuilder.h"
#include "jobs/CutOptimizer.h"
#include "jobs/CutPlan.h"
#include "jobs/JobProtocolInfo.h"
#include "jobs/LayerOutput.h"

#include <QDebug>
#include <QElapsedTimer>

namespace {

// Fills in what both ordering passes have in common. Without a protocol the weights are those of a
// machine that is not galvo.
void SetUpOptimizer(CutOptimizer &o, const JobBuildContext &c)
{
    o.weightX = 1.0f;
    o.weightY = c.protocol && c.protocol->isGalvo ? 1.0f : 1.5f;
    o.workSize = c.workSize;
    o.mirrorX = c.mirrorX;
    o.mirrorY = c.mirrorY;
}

} // namespace

// All shapes pass through one ordering that splits them into batches. Each batch is then built and
// ordered by itself, its result is added to plan.orderedShapes, and the finishing works on the
// joined list. The stages hand over through plan.output, which is emptied and refilled between
// them, so their order cannot be changed freely.
bool CutBuilder::Build(CutPlan &plan, const QVector<Shape *> &shapes, const Point2 &start,
                       const JobBuildContext &c, const XForm &transform, QString *error)
{
    const OptimizationSettings defaults;
    const OptimizationSettings &opt = c.optimization ? *c.optimization : defaults;
    ProgressSink *progress = c.progress;
    // Failures set plan.cancelled too, so a caller tells them from a refusal by the error text,
    // which a refusal leaves untouched.
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        plan.cancelled = true;
        return false;
    };

    // Flattening and pre-flight.
    plan.ClearGeneratedShapes();
    QElapsedTimer timer;
    timer.start();
    plan.cancelled = false;
    plan.showProblemShapes = false;
    plan.sourceOf.clear();
    FlattenShape(plan, shapes, transform, c.tolerance);
    if (!RemoveOpenFillShapes(plan, c.ui)) {
        plan.cancelled = true;
        return false;
    }
    const bool needsTree = SetLayerFlags(plan, c.protocol, opt.byLayer);
    plan.SetOption(CutPlan::ByLayer, opt.byLayer >= 0);

    // First ordering pass: the batches.
    {
        CutOptimizer first;
        first.items = plan.output;
        SetUpOptimizer(first, c);
        // Without OptimizeOrder no stage is added here, and neither flags nor a direction are set.
        if (plan.HasOption(CutPlan::OptimizeOrder)) {
            for (int stage : FirstPassStages(opt))
                first.stages.push_back(stage);
            first.flags = quint32(FirstPassFlags(opt));
            if (opt.byDirection)
                first.direction = OrderDirection(opt.whichDirection);
        }
        first.position = start;
        if (OptimizePlan(first) == CutOptimizer::BrokenGraph)
            return fail(first.error);
        plan.pendingShapes = first.items;
        plan.output.clear();
    }
    const int batches = CountBatches(plan.pendingShapes);
    // Each batch owns 5000 progress units: layer output starts at its base and the score ordering
    // takes the last 1000. For the third batch (k = 2) that is 10000 to 15000, with ordering from
    // 14000.
    if (progress)
        progress->SetRange(0, batches * 5000);
    plan.batchStart = start;
    plan.batchDirection = Point2();

    // The batches.
    size_t next = 0;
    for (int k = 0; next < plan.pendingShapes.size(); ++k) {
        const int base = k * 5000;
        plan.output.clear();
        // A batch is a run of neighbours with equal orderGroup. The first entry matches its own
        // group and null entries are stepped over, so every turn consumes at least one entry and
        // the loop ends.
        const qint32 group = plan.pendingShapes[next] ? plan.pendingShapes[next]->orderGroup : 0;
        while (next < plan.pendingShapes.size()
               && (!plan.pendingShapes[next] || plan.pendingShapes[next]->orderGroup == group)) {
            if (plan.pendingShapes[next])
                plan.output.push_back(plan.pendingShapes[next]);
            // The entry is cleared as its shape moves to plan.output, so that the shape is not
            // left in both lists.
            plan.pendingShapes[next++] = nullptr;
        }
        PathTree tree;
        tree.logTime = tree.markPaths = tree.includeOpen = true;
        LayerOutputContext layerContext;
        layerContext.protocol = c.protocol;
        layerContext.profile = c.profile;
        layerContext.mirrorYPreference = c.mirrorY;
        layerContext.progress = progress;
        layerContext.progressBase = base;
        QString stageError;
        if (!BuildBatch(plan, layerContext, c.prefs, c.project, k == 0, needsTree, tree,
                        &stageError)) {
            // A cancelled batch without a text is the user's doing and returns quietly; anything
            // else is passed on as an error.
            if (plan.cancelled && stageError.isEmpty())
                return false;
            return fail(stageError);
        }

        CutOptimizer second;
        second.items = plan.output;
        second.graph = &plan.linkGraph;
        second.tree = &tree;
        SetUpOptimizer(second, c);
        plan.linkGraph.CollectReady();
        second.stages.push_back(CutOptimizer::ByScore);
        if (plan.HasOption(CutPlan::OptimizeOrder)) {
            second.flags = quint32(ScorePassFlags(opt));
            if (opt.byDirection)
                second.direction = OrderDirection(opt.whichDirection);
        }
        // The head goes on from where the batch before ended, in position and direction; the
        // values are stored again after this batch's ordering.
        second.position = plan.batchStart;
        second.exitDirection = plan.batchDirection;
        second.dialog = progress;
        second.progressBase = base + 4000;
        second.progressSpan = 1000;
        const int result = OptimizePlan(second);
        if (result == CutOptimizer::BrokenGraph)
            return fail(second.error);
        // Progress is asked once more, since a cancel may have come without the optimizer
        // returning Cancelled.
        if (result == CutOptimizer::Cancelled || (progress && progress->WasCancelled())) {
            plan.cancelled = true;
            return false;
        }
        plan.output.clear();
        plan.orderedShapes.insert(plan.orderedShapes.end(), second.items.begin(),
                                  second.items.end());
        plan.batchStart = second.position;
        plan.batchDirection = second.exitDirection;
        plan.ClearLayerShapes();
    }

    // Finishing.
    ReducePasses(plan);
    // Runs after ReducePasses; from here on a plan setting has at most one sub-layer, and the
    // finishing reads its pass values through Primary().
    for (CutSetting *s : plan.cutSettings)
        if (s->subLayers.size() > 1)
            s->subLayers.resize(1);
    plan.output = plan.orderedShapes;
    plan.orderedShapes.clear();
    if (!CheckLayerSettings(plan, c.protocol, c.ui)) {
        plan.cancelled = true;
        return false;
    }
    // The caller's context is const, so a copy takes the values that belong to this build.
    FinishContext finish = c.finish;
    finish.protocol = c.protocol;
    finish.profile = c.profile;
    finish.overlapDistance = opt.overlapDist;
    finish.byLayerRank = opt.byLayer;
    finish.progress = progress;
    // 500 units before the end of the range, for example 9500 of 10000 with two batches.
    finish.cylinderProgress = batches * 5000 - 500;
    QString finishError;
    // FinishCutPaths has already set plan.cancelled; an empty text means the user cancelled.
    if (!FinishCutPaths(plan, finish, &finishError))
        return finishError.isEmpty() ? false : fail(finishError);
    RenumberPriorities(plan);
    if (progress)
        progress->SetValue(batches * 5000);
    // Reached only by a successful build, once ordering and finishing are done with these shapes.
    for (Shape *s : plan.generatedShapes)
        delete s;
    plan.generatedShapes.clear();
    qCDebug(lcKerfXpert) << "CutBuilder took:" << timer.elapsed() << "ms";
    qCDebug(lcKerfXpert) << "------------------------------";
    return true;
}
