/*
 * Turns input shapes into smoothed and fitted copies and swaps those in on the undo stack. Run
 * takes back its previous step, passes flattened copies through Smooth when a smoothing amount is
 * given, then clones each outline, bakes its transform and fits arcs and lines to the clone.
 * Smoothed paths stay cached between runs, so a change of fitting tolerance alone repeats just the
 * cloning and fitting. The undo has to come first and the recording last, because a repeated run
 * must find its inputs back in the document.
 */
#include "geometry/vector/SmoothOptimize.h"

#include "core/geometry/Distance.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/PathFitting.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PathWalker.h"
#include "core/shapes/ShapeList.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// More samples than this would make no visible difference and cost without bound.
constexpr double kMaxSamples = 4.0e6;

// The sum does not depend on the order of the slots, so a caller can overwrite the oldest sample
// in place and never shift the ring.
Point2 Mean(const Point2 (&ring)[8])
{
    Point2 sum(0.0f, 0.0f);
    for (const Point2 &p : ring)
        sum += p;
    return sum * 0.125f;
}

} // namespace

SmoothOptimize::SmoothOptimize() = default;
SmoothOptimize::~SmoothOptimize() = default;

QString SmoothOptimize::UndoName()
{
    return QStringLiteral("Smooth / Optimize shapes");
}

// Walks the path in steps of an eighth of the window and replaces it by the running mean of eight
// samples. The path has to be one continuous run, since its ends are read from the first and last
// prim.
void SmoothOptimize::Smooth(PathShape &path, float s)
{
    // The negated comparison also refuses a NaN amount.
    if (path.prims.isEmpty() || !(s > 0.0f))
        return;
    const float length = float(path.Length(&XForm::Identity));
    if (!(length > 0.01f) || !std::isfinite(length))
        return;
    // With the window held to a third of the length there are at least 24 samples, so n - 8 below
    // stays positive.
    float w = std::min(s, length / 3.0f);
    // A length of 10000 with a window of 0.01 would take 8 million samples; the window grows to
    // 0.02, which gives 4 million.
    if (double(length) / double(w) * 8.0 > kMaxSamples)
        w = float(double(length) * 8.0 / kMaxSamples);
    // Length 30 and window 2 give 120 samples, 0.25 apart.
    const int n = int(length / w * 8.0f + 0.5f);
    const float d = w / 8.0f;
    const Point2 first = path.verts[path.prims.first().start].pos;
    const Point2 last = path.verts[path.prims.last().end].pos;
    const bool isClosed = first.x == last.x && first.y == last.y;

    PathWalker walker;
    walker.Attach(&path);
    Point2 ring[8];
    if (!isClosed) {
        // Eight copies of the first point make the first mean fall on the start itself, so an open
        // path keeps its start.
        std::fill(std::begin(ring), std::end(ring), first);
    } else {
        // A closed path is not padded: seven samples from near the end of the loop go into slots 1
        // to 7, and the main loop fills slot 0 before it takes its first mean.
        walker.AdvanceLinear(float(n - 8) * d, true);
        for (int k = 1; k < 8; ++k) {
            ring[k] = walker.Position();
            walker.AdvanceLinear(d);
        }
    }
    QVector<Point2> out;
    out.reserve(n + 8);
    for (int i = 0; i < n; ++i) {
        ring[i % 8] = walker.Position();
        const Point2 p = Mean(ring);
        // When the new mean lies on the line through the last two kept points, the later of them
        // is dropped, so a straight stretch shrinks towards its two end points.
        if (i >= 2 && out.size() >= 2 &&
            PointLineDistance(p, out[out.size() - 2], out.last()) < 0.00005f)
            out.removeLast();
        out.append(p);
        walker.AdvanceLinear(d);
    }
    if (!isClosed) {
        // The last point pushes the older samples out one by one; the eighth of these means is the
        // end point itself.
        for (int i = n; i < n + 8; ++i) {
            ring[i % 8] = last;
            out.append(Mean(ring));
        }
    }
    if (out.size() <= 2)
        return;
    QVector<Vert> verts;
    QVector<Prim> prims;
    verts.reserve(out.size());
    for (const Point2 &p : out) {
        Vert v;
        v.pos = p;
        v.out = v.in = Point2(1.0f, 0.0f);
        verts.append(v);
    }
    for (int i = 0; i + 1 < verts.size(); ++i)
        prims.append({PRIM_LINE, i, i + 1});
    if (isClosed)
        prims.append({PRIM_LINE, verts.size() - 1, 0});
    path.verts = verts;
    path.prims = prims;
    path.InvalidateAll();
}

// The checks come after the undo, so a refused run has still taken back the earlier result and
// emptied the list.
bool SmoothOptimize::Run(float s, float b, float c)
{
    lastRun.UndoIfNewest();
    results.clear();
    error.clear();
    if (inputs.isEmpty())
        return false;
    for (float v : {s, b, c}) {
        if (!(v >= 0.0f) || !std::isfinite(v)) {
            error = QCoreApplication::translate("SmoothOptimize",
                                                "Smoothing and fitting amounts must not be negative.");
            return false;
        }
    }
    if (!std::all_of(inputs.begin(), inputs.end(), HasFiniteCoordinates)) {
        error = QCoreApplication::translate("SmoothOptimize",
                                            "A shape to smooth has invalid coordinates.");
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    qint64 smoothTime = 0, copyTime = 0, bakeTime = 0, arcTime = 0, lineTime = 0;
    // Run(2, 0.1, 0) followed by Run(2, 0.3, 0) reuses the smoothed paths. A run with smoothing 0
    // sets cachedSmoothing to 0, so the next run at 2 smooths again.
    if (s != 0.0f && (s != cachedSmoothing || smoothed.empty())) {
        smoothed.clear();
        const float tol = OutputTolerance() * 0.5f;
        QSet<Shape *> seen;
        for (Shape *input : inputs) {
            if (!input || seen.contains(input))
                continue;
            seen.insert(input);
            QVector<Shape *> flat;
            input->CollectPaths(flat, tol);
            for (Shape *f : flat) {
                // The flattened paths belong to this function from here on; the cache takes them
                // over below.
                std::unique_ptr<PathShape> p(static_cast<PathShape *>(f));
                Smooth(*p, s);
                p->arrayUser = input->arrayUser;
                smoothed.push_back({std::move(p), input});
            }
        }
        smoothTime = timer.nsecsElapsed() / 1000;
    }
    // A locked input could not be deleted for its result, so it takes no part.
    QSet<Shape *> live;
    // Filtering on each run, not while the cache is built, lets a lock set between two runs count
    // without smoothing again.
    for (Shape *in : TopLevelInDocument(inputs))
        if (!in->IsLocked())
            live.insert(in);
    // Each shape to fit with the input it replaces.
    QVector<std::pair<Shape *, Shape *>> work;
    if (s != 0.0f) {
        for (auto &p : smoothed)
            if (live.contains(p.source))
                work.append(std::pair<Shape *, Shape *>(p.path.get(), p.source));
    } else {
        for (Shape *in : inputs)
            if (live.remove(in)) // once each
                work.append(std::make_pair(in, in));
    }
    cachedSmoothing = s;
    std::vector<std::unique_ptr<Shape>> made;
    QVector<Shape *> replaced;
    QSet<Shape *> replacedSet;
    for (const auto &item : work) {
        Shape *shape = item.first;
        PathShape *outline = shape->OutlinePath();
        if (!outline || outline->prims.isEmpty())
            continue;
        timer.restart();
        std::unique_ptr<PathShape> clone(outline->Clone());
        // The full transform already contains the parents' share, so the clone is detached before
        // it takes that transform and bakes it into its points.
        clone->parent = nullptr;
        copyTime += timer.nsecsElapsed() / 1000;
        timer.restart();
        clone->SetXForm(outline->FullTransform());
        clone->BakeTransform(0);
        bakeTime += timer.nsecsElapsed() / 1000;
        timer.restart();
        if (b > 0.0f)
            clone->FitArcs(b);
        arcTime += timer.nsecsElapsed() / 1000;
        timer.restart();
        if (c > 0.0f)
            LineFit(clone.get(), c);
        lineTime += timer.nsecsElapsed() / 1000;
        clone->arrayUser = shape->arrayUser;
        made.push_back(std::move(clone));
        // Several smoothed paths can come from one input, which must be deleted only once.
        if (!replacedSet.contains(item.second)) {
            replacedSet.insert(item.second);
            replaced.append(item.second);
        }
    }
    qCDebug(lcKerfXpert).noquote() << "Smooth:" << smoothTime << "uS  Copy:" << copyTime << "uS  Bake:"
                       << bakeTime << "uS  Arc:" << arcTime << "uS  Line:" << lineTime << "uS";
    // Nothing made: the inputs stay and nothing is pushed.
    if (made.empty())
        return false;

    // One add per array owner (no owner is one of them), in order of first appearance.
    QVector<ArrayShape *> owners;
    for (const auto &m : made)
        if (!owners.contains(m->arrayUser))
            owners.append(m->arrayUser);
    // Ownership leaves the unique pointers here and passes to the undo commands pushed below.
    for (auto &m : made)
        results.append(m.release());
    UndoStack &stack = undoStack ? *undoStack : ProgramUndoStack();
    {
        UndoGroupScope group(stack, UndoName());
        // Results with owners none, A, none give two adds: the first and third shape together,
        // then the second.
        for (ArrayShape *owner : owners) {
            QVector<Shape *> mine;
            for (Shape *r : results)
                if (r->arrayUser == owner)
                    mine.append(r);
            stack.Push(new UndoAddNewShapes(mine, owner));
        }
        stack.Push(new UndoChangeSelection(results));
        stack.Push(new UndoDeleteShapes(replaced, false));
    }
    // Recorded after the scope has ended, when the group is complete on the stack.
    lastRun.Record(stack, UndoName());
    return true;
}
