#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/XForm.h"
#include "jobs/LayerOutput.h"

#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class CutPlan;
struct LayerKey;
class GroupShape;
class PathShape;
class PreflightUi;
struct CutOptimizer;
struct FinishContext;
struct LayerOutputContext;
struct OptimizationSettings;
struct Point2;
class CutSetting;
class PathTree;
class Prefs;
class ProgressSink;
class Project;
class Shape;
struct JobProtocolInfo;

class DeviceProfile;


// What a whole build reads beside the plan and the shapes.
struct JobBuildContext
{
    const JobProtocolInfo *protocol = nullptr; // the current protocol's answers
    const DeviceProfile *profile = nullptr;
    const OptimizationSettings *optimization = nullptr; // the project's; null: defaults
    const Prefs *prefs = nullptr;
    const Project *project = nullptr;
    PreflightUi *ui = nullptr;     // the pre-flight questions; null: default answers
    ProgressSink *progress = nullptr;
    float tolerance = 0.025f;      // curve flattening (the preference "OutputTolerance")
    Point2 workSize;               // the work area (the size a reset restores)
    bool mirrorX = false;
    bool mirrorY = false;
    FinishContext finish;          // cylinder correction and preferences of the finishing
};

// The stages of a job build that turn design shapes into the flat, per-pass shapes of a
// CutPlan and tie them together in its link graph.
class CutBuilder
{
public:
    // --- flattening ---
    // Flattens each design shape and everything inside it into plan.output in order,
    // curves at tolerance, in the output space of transform; each shape's tabs are brought
    // up to date and it is marked changed first, its geometry is not changed. Paths are
    // converted on a few threads.
    static void FlattenShape(CutPlan &plan, const QVector<Shape *> &shapes,
                              const XForm &transform, float tolerance);
    // Adds a flat path or bitmap to the plan with the plan copy of its layer's settings, or
    // drops it (other kinds, no layer, a layer without output, a tool layer).
    static void AddFlattenedShape(CutPlan &plan, std::unique_ptr<Shape> flat, Shape *design);
    // The plan copies of a design layer by pass number, made empty when absent.
    static std::map<int, CutSetting *> &LayerCopiesFor(CutPlan &plan, const LayerKey &layer);

    // --- passes and layer preparation ---
    // Gives every shape of the batch (plan.output) one entry per pass it is cut with and
    // fills the batch records; shapes with no pass leave the batch (and the tree).
    static void ExpandSubLayers(CutPlan &plan, PathTree *tree);
    // Adapts the plan copies to the device and the preferences. Null protocol, prefs or
    // project: the steps that need them are skipped.
    static void PrepareLayerSettings(CutPlan &plan, const JobProtocolInfo *protocol,
                                     const Prefs *prefs, const Project *project);
    static void ReducePasses(CutPlan &plan);
    // Layer priorities become 0, 1, 2 ... in their order.
    static void RenumberPriorities(CutPlan &plan);

    // --- link graph ---
    // Rebuilds the graph from the batch records (pass after pass of each layer) and refills
    // plan.output with the records' shapes in record order.
    static void LinkLayerShapes(CutPlan &plan);
    // Nests the output shapes of each layer's last pass again in tree and makes every
    // enclosing shape wait for the shapes inside it. False when progress was cancelled.
    static bool LinkNesting(CutPlan &plan, PathTree &tree, bool sameLayerOnly,
                            ProgressSink *progress = nullptr, int progressFrom = 0,
                            int progressTo = 0);

    // --- pre-flight checks (questions go through ui; without one the default answer) ---
    // Counts open paths on fill passes (they stay in the output and get no fill) and asks
    // whether to go on. False to stop the build; "Show me" also sets showProblemShapes.
    static bool RemoveOpenFillShapes(CutPlan &plan, PreflightUi *ui);
    // Collects warnings about settings that make no sense into plan.warnings and asks whether
    // to go on when there are any. False to stop the build.
    static bool CheckLayerSettings(CutPlan &plan, const JobProtocolInfo *protocol,
                                   PreflightUi *ui);

    // --- cut order ---
    // Runs the optimizer's stages over its items: each stage numbers runs of equal
    // order-group number, then the items are sorted stably by that number. The result (also
    // in optimizer.result) is BrokenGraph, with optimizer.error set, when the dependencies
    // leave paths that can never be placed.
    static int OptimizePlan(CutOptimizer &optimizer);
    static void OrderByGroup(CutOptimizer &optimizer, int first, int end);
    static void OrderByLayer(CutOptimizer &optimizer, int first, int end);
    static void OrderByPriority(CutOptimizer &optimizer, int first, int end);
    static int OptimizeByScore(CutOptimizer &optimizer, int first, int end);
    // The start and end points of one primitive of a path.
    struct LineEnds
    {
        Point2 start, end;
    };
    // Signs of the direction of a path (its count primitives' ends) leaving (forward) and
    // arriving at (backward) the start vertex of primitive, looking past vertices closer than
    // 2 mm on either axis.
    static void EntryDirections(const LineEnds *lines, int count, int primitive,
                                Point2 &forward, Point2 &backward);

    // --- layer output ---
    static bool IsFillShape(const Shape *shape);
    // Replaces every fill, offset-fill and image shape of the batch records by its scan or
    // offset output in place, keeping the link graph and the tree keyed to the outputs.
    // False with *error for a layer whose interval, resolution or speed is not above 0, or
    // when progress was cancelled (plan.cancelled set). Out-of-memory scans are reported in
    // plan.warnings and leave that shape's output out.
    static bool BuildLayerOutput(CutPlan &plan, const LayerOutputContext &context,
                                 QSet<GroupShape *> &fillGroups, PathTree *tree,
                                 QString *error);

    // --- finishing ---
    // Kerf and leads, overlap removal, tabs with perforation and dots, the galvo global
    // repeat, cylinder correction and fast-pause splitting of plan.output, in place. False,
    // with plan.cancelled set, when progress was cancelled during the tab stage, and also
    // with *error when the cylinder correction settings cannot warp any design.
    static bool FinishCutPaths(CutPlan &plan, const FinishContext &context,
                               QString *error = nullptr);
    // A cut path of a Cut, Scan+Cut or Tool pass (not a fill).
    static bool IsLineShape(const Shape *shape);
    // The point of path (its prims taken as chords) nearest p and closer than limit; limit
    // becomes that distance. Earlier prims win ties.
    static bool FindNearestPathPoint(const Point2 &p, const PathShape &path, float &limit,
                                     int &prim, float &parameter, Point2 &point);

    // --- build pipeline ---
    // Stages of the first ordering pass by the project's ranks (0 group, 1 layer,
    // 2 priority); ranks outside 0 to 2 leave their stage out, equal ranks list group
    // before layer before priority.
    static std::vector<int> FirstPassStages(const OptimizationSettings &o);
    // Optimiser flag bits of the first (batches) and second (score) ordering pass.
    static int FirstPassFlags(const OptimizationSettings &o);
    static int ScorePassFlags(const OptimizationSettings &o);
    // The "Optimize_WhichDirection" vector; values outside 0 to 3 give (1, 0).
    static Point2 OrderDirection(int which);
    // Global repeat counts, single-pass output flags and the nesting need of every plan
    // setting; true when some layer needs the nesting tree.
    static bool SetLayerFlags(CutPlan &plan, const JobProtocolInfo *protocol, int byLayerRank);
    // One batch (plan.output) from nesting to layer output: the tree, the passes, fill
    // grouping, the link graph and the scan and offset output; plan.output then holds the
    // batch's output in record order, ready for the score ordering pass. False with *error
    // when a stage fails, or when progress was cancelled (plan.cancelled set).
    static bool BuildBatch(CutPlan &plan, const LayerOutputContext &context, const Prefs *prefs,
                           const Project *project, bool firstBatch, bool needsTree,
                           PathTree &tree, QString *error);
    // 1 plus the number of neighbouring pending shapes whose order groups differ.
    static int CountBatches(const std::vector<Shape *> &pending);
    // The whole build of shapes into plan (option bits set by the caller): flattening and
    // pre-flight, batches, layer output and ordering per batch, finishing. False, with
    // plan.cancelled set, when the user refused or cancelled, and with *error when a stage
    // failed (a broken link graph, settings that cannot be engraved).
    static bool Build(CutPlan &plan, const QVector<Shape *> &shapes, const Point2 &start,
                      const JobBuildContext &context, const XForm &transform,
                      QString *error = nullptr);

private:
    static void FlattenLeaf(CutPlan &plan, Shape *design, const XForm &transform, float tolerance,
                            Shape *groupLink);
    static void AddConvertedPath(CutPlan &plan, std::unique_ptr<PathShape> path, Shape *design,
                                 Shape *groupLink, bool breaks);
    static CutSetting *PassCopy(CutPlan &plan, CutSetting *layer, int position);
};

// Number of times a set of angled passes repeats: the passes of anglePerPass degrees come
// back to their first angle after passes / AnglePassDivisor(...) of them. 1 when the total
// angle is no whole number of turns or rounds to none.
int AnglePassDivisor(float totalAngle, int passes);
