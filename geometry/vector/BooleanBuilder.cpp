/*
 * Flattens a subject and a clip shape to line paths, runs them through the polygon library as
 * scaled integer polygons and rebuilds the solution as new paths. Run needs subject and clip set;
 * it fills the path lists through Prepare, counts layers while converting, and leaves its answer
 * in result. TakeResult and Commit both move that answer out, so one Run serves one of them.
 * CombineSelection chains the whole sequence for the first two selected shapes. The flattened
 * copies stay allocated until the next Prepare or the destructor clears them.
 */
#include "geometry/vector/BooleanBuilder.h"

#include "core/base/ProgressSink.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/document/LayerTables.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PathTree.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"

#include <QCoreApplication>

#include <clipper.hpp>

#include <cmath>
#include <exception>

using namespace ClipperLib;

namespace {

// Runs of line prims as integer polygons; a line not starting at the previous one's end
// starts a new run. Other prim kinds are skipped. False for a coordinate that is not finite
// or too large for the library.
bool AddRuns(const PathShape &path, Paths &out)
{
    Path run;
    // No vertex has index -1, so the first line prim is sure to start a run.
    int previousEnd = -1;
    // Half the library's range leaves headroom; the test is made on doubles, before llround could
    // overflow on a huge value.
    const double limit = double(hiRange) / 2.0;
    bool ok = true;
    auto point = [&](int v) {
        const Point2 p = path.verts[v].pos;
        const double x = double(p.x) * BooleanBuilder::kScale;
        const double y = double(p.y) * BooleanBuilder::kScale;
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > limit ||
            std::fabs(y) > limit) {
            ok = false;
            // A placeholder that lets the loop finish; ok is already false, and Run then drops all
            // polygons.
            return IntPoint(0, 0);
        }
        // Rounds to a grid of 1/4096 of a unit: 1.5 becomes 6144.
        return IntPoint(cInt(std::llround(x)), cInt(std::llround(y)));
    };
    for (const Prim &p : path.prims) {
        if (p.kind != PRIM_LINE)
            continue;
        if (p.start != previousEnd) {
            if (!run.empty())
                out.push_back(run);
            run.clear();
            run.push_back(point(p.start));
        }
        run.push_back(point(p.end));
        previousEnd = p.end;
    }
    if (!run.empty())
        out.push_back(run);
    return ok;
}

// Winds each path by its nesting depth: even depths end up with a non-negative area, odd depths
// (holes) with a negative one. The range from..to is the share of the progress scale this build
// reports on.
void Orient(QVector<Shape *> &paths, ProgressSink *progress, int from, int to)
{
    PathTree tree;
    tree.logTime = true;
    tree.markPaths = true;
    tree.includeOpen = true;
    tree.Build(paths, false, false, true, progress, from, to);
    for (PathTreeNode *node : tree.nodes) {
        if (!node || !node->path)
            continue;
        const bool odd = node->depth % 2 == 1;
        // An area of 5 at depth 1 is reversed, and so is -5 at depth 0; a zero area is reversed
        // only at odd depths.
        if ((odd && node->area >= 0.0f) || (!odd && node->area < 0.0f))
            node->path->Reverse();
    }
}

} // namespace

BooleanBuilder::BooleanBuilder() = default;

BooleanBuilder::~BooleanBuilder()
{
    Clear();
}

QString BooleanBuilder::UndoName()
{
    return QStringLiteral("Weld shapes");
}

QString BooleanBuilder::ImportName()
{
    return QStringLiteral("Weld");
}

std::unique_ptr<Shape> BooleanBuilder::TakeResult()
{
    // Leaves result null, so a second call without another Run returns null.
    return std::move(result);
}

ArrayShape *BooleanBuilder::ResultArray(const Shape *a, const Shape *b, int op)
{
    ArrayShape *first = a ? a->arrayUser : nullptr;
    ArrayShape *second = b ? b->arrayUser : nullptr;
    // Settles four cases at once: no array gives null, a single one gives that one, and a shared
    // one gives itself. Only two different arrays get past here.
    if (!first || !second || first == second)
        return first ? first : second;
    return op == Boolean_Difference ? first : nullptr;
}

bool BooleanBuilder::CombineSelection(UndoStack &stack, const QVector<Shape *> &selection, int op)
{
    if (selection.size() < 2) {
        error = QCoreApplication::translate("BooleanBuilder", "Select two shapes to combine.");
        return false;
    }
    // Selection order matters: for a difference the first shape is the one cut from, the second
    // the one cut away.
    subject = selection[0];
    clip = selection[1];
    ArrayShape *array = ResultArray(subject, clip, op);
    if (!Run(op, false, true))
        return false;
    return Commit(stack, selection, array);
}

bool BooleanBuilder::Commit(UndoStack &stack, const QVector<Shape *> &selected, ArrayShape *array)
{
    if (!result)
        return false;
    // A locked operand would stay beside the result and be cut twice.
    if ((subject && subject->IsLocked()) || (clip && clip->IsLocked())) {
        // result is not released yet, so it survives this refusal and Commit can be called again
        // once the shapes are unlocked.
        error = QCoreApplication::translate("BooleanBuilder", "Unlock the shapes to combine them.");
        return false;
    }
    Shape *made = result.release();
    UndoGroupScope group(stack, UndoName());
    // The import comes before the deletion and the selection last, so the step ends with the new
    // shape selected. The three pushes share the group that the scope object holds open until
    // return.
    stack.Push(new UndoImportShape(made, ImportName(), array));
    if (!selected.isEmpty())
        stack.Push(new UndoDeleteShapes(selected, false));
    stack.Push(new UndoChangeSelection(made));
    return true;
}

void BooleanBuilder::Clear()
{
    // Frees the flattened copies first; the lists must be emptied right after, or the next call
    // would delete the same pointers again. result is left alone.
    qDeleteAll(subjectPaths);
    qDeleteAll(clipPaths);
    subjectPaths.clear();
    clipPaths.clear();
    layerCounts.clear();
}

// Gives the path's layer one vote towards the layer of the result. Paths without a cut setting or
// layer do not vote, and a negative index votes for layer 0.
void BooleanBuilder::CountLayer(const PathShape *path)
{
    if (!path->cutSetting || !path->cutSetting->layer)
        return;
    const int layer = qMax(path->cutSetting->layer->index, 0);
    // Grows on demand with zeros: a first vote for layer 3 gives {0, 0, 0, 1}.
    if (layerCounts.size() <= layer)
        layerCounts.resize(layer + 1);
    ++layerCounts[layer];
}

// The layer with the most votes. The strict comparison lets the lowest index win a tie, so {1, 3,
// 3} gives 1; with no votes the answer is 0.
int BooleanBuilder::OutputLayer() const
{
    int best = 0;
    for (int i = 1; i < layerCounts.size(); ++i) {
        if (layerCounts[i] > layerCounts[best])
            best = i;
    }
    return best;
}

// Must run before the lists are read. Clearing first also resets the layer votes, so a repeated
// Run does not add to the old counts.
void BooleanBuilder::Prepare()
{
    Clear();
    const float tol = coarse ? 0.15f : 0.025f;
    subject->CollectPaths(subjectPaths, tol);
    clip->CollectPaths(clipPaths, tol);
    // Progress counts paths: with 3 subject and 2 clip paths the first build covers 0 to 3 and the
    // second 3 to 5.
    const int c = subjectPaths.size();
    const int t = c + clipPaths.size();
    if (progress)
        progress->SetValue(0);
    Orient(subjectPaths, progress, 0, c);
    if (progress)
        progress->SetValue(c);
    Orient(clipPaths, progress, c, t);
    if (progress)
        progress->SetValue(t);
}

bool BooleanBuilder::Run(int op, bool runCoarse, bool runFitArcs)
{
    error.clear();
    result.reset();
    if (!subject || !clip) {
        error = QCoreApplication::translate("BooleanBuilder", "Select two shapes to combine.");
        return false;
    }
    coarse = runCoarse;
    fitArcs = runFitArcs;
    Prepare();

    Paths subjectPolys, clipPolys;
    bool inRange = true;
    for (Shape *s : subjectPaths) {
        auto *p = static_cast<PathShape *>(s);
        CountLayer(p);
        // AddRuns stands left of && so that it is called for every path; one failure keeps inRange
        // false for the rest.
        inRange = AddRuns(*p, subjectPolys) && inRange;
    }
    for (Shape *s : clipPaths) {
        auto *p = static_cast<PathShape *>(s);
        CountLayer(p);
        inRange = AddRuns(*p, clipPolys) && inRange;
    }
    if (!inRange) {
        error = QCoreApplication::translate("BooleanBuilder", "The shapes lie too far out to be combined.");
        return false;
    }

    const ClipType type = op == Boolean_Intersection ? ctIntersection
                          : op == Boolean_Union      ? ctUnion
                          : op == Boolean_Xor        ? ctXor
                                                     : ctDifference;
    Paths solution;
    try {
        Clipper clipper;
        clipper.AddPaths(subjectPolys, ptSubject, true);
        clipper.AddPaths(clipPolys, ptClip, true);
        // Both operands are added as closed polygons, so an open run is closed by a straight edge.
        // Under the even-odd rule a path inside another of the same operand is a hole.
        clipper.Execute(type, solution, pftEvenOdd, pftEvenOdd);
    } catch (const std::exception &) {
        // The library reports errors such as a range overflow by throwing; the exception must not
        // leave Run.
        error = QCoreApplication::translate("BooleanBuilder", "The shapes could not be combined.");
        return false;
    }

    CutSetting *cut = CutSettingForLayer(OutputLayer(), false);
    std::vector<std::unique_ptr<PathShape>> paths;
    // Arc fitting gets a quarter of the output tolerance, which leaves the rest for later steps.
    const float fitTolerance = OutputTolerance() * 0.25f;
    for (const Path &points : solution) {
        auto path = std::make_unique<PathShape>();
        path->cutSetting = cut;
        QVector<Vert> verts;
        QVector<Prim> prims;
        Point2 previous;
        for (const IntPoint &ip : points) {
            const Point2 q(float(double(ip.X) / kScale), float(double(ip.Y) / kScale));
            Vert v;
            v.out = v.in = Point2(1.0f, 0.0f);
            if (verts.isEmpty()) {
                v.pos = q;
                verts.append(v);
                previous = q;
            } else if (std::fabs(q.x - previous.x) < kMergeDistance &&
                       std::fabs(q.y - previous.y) < kMergeDistance) {
                // Kept as the established behaviour: the vertex goes half a step past q.
                v.pos = q + (q - previous) * 0.5f;
                verts.last() = v;
                previous = v.pos;
            } else {
                v.pos = q;
                verts.append(v);
                // Joins the previous vertex to the new one: the third vertex makes the size 3 and
                // the prim 1-2.
                prims.append({PRIM_LINE, verts.size() - 2, verts.size() - 1});
                previous = q;
            }
        }
        // A lone point has no outline to cut: it is dropped with the empty ones.
        if (prims.isEmpty())
            continue;
        // The library's polygons do not repeat their first point, so the closing edge is added
        // here.
        prims.append({PRIM_LINE, verts.size() - 1, 0});
        path->verts = verts;
        path->prims = prims;
        if (!coarse && fitArcs)
            path->FitArcs(fitTolerance);
        paths.push_back(std::move(path));
    }
    if (paths.size() == 1) {
        // One path stands alone and several are grouped, so callers handle a single shape either
        // way.
        result = std::move(paths.front());
    } else if (paths.size() > 1) {
        auto group = std::make_unique<GroupShape>();
        for (auto &p : paths)
            group->AddChild(p.release(), false);
        result = std::move(group);
    } else {
        error = op == Boolean_Intersection ? QCoreApplication::translate("BooleanBuilder", "The shapes have no area in common: nothing is left to keep.")
                                           : QCoreApplication::translate("BooleanBuilder", "Combining the shapes leaves nothing.");
    }
    // An empty answer also ends here, with error set but result null; callers must test result, as
    // Commit does, and not the return value alone.
    return true;
}
