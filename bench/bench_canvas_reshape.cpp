// The reshaping canvas tools on large designs: the shape maker's crossing search over
// 100, 1 000 and 10 000 overlapping rings, a trim of one line against 1 000, 10 000 and
// 100 000 paths, and the start-point and fillet hover searches over a selection of 1 000,
// 10 000 and 100 000 paths.
#include "BenchSupport.h"

#include "core/document/CurrentProject.h"
#include "core/document/CutSetting.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/undo/UndoStack.h"
#include "ui/canvas/CanvasView.h"
#include "ui/canvas/ShapeIndex.h"
#include "ui/canvas/tools/FilletTool.h"
#include "ui/canvas/tools/NodeHitTests.h"
#include "ui/canvas/tools/PathTrim.h"
#include "ui/canvas/tools/ShapeMakerTool.h"
#include "ui/canvas/tools/StartPointsTool.h"

#include <QApplication>

#include <cmath>
#include <map>
#include <memory>
#include <random>

namespace {

// n rings of 24 vertices on a square whose side grows with sqrt(n): the same density, and
// so the same crossings per ring, at every size.
std::vector<std::unique_ptr<PathShape>> Rings(int n)
{
    std::vector<std::unique_ptr<PathShape>> out;
    // Each ring gets 100 square mm on average: 100 rings lie on a side of 100 mm, 10,000 on one of
    // 1,000 mm.
    const float side = 10.0f * std::sqrt(float(n));
    // Seeded by the count, so a given size yields the same rings on every call.
    std::mt19937 rng{unsigned(n)};
    std::uniform_real_distribution<float> at(0, side), r(2.0f, 6.0f);
    for (int i = 0; i < n; ++i) {
        auto p = std::make_unique<PathShape>();
        const float cx = at(rng), cy = at(rng), radius = r(rng);
        for (int k = 0; k < 24; ++k) {
            const float a = float(2 * M_PI) * float(k) / 24;
            p->verts.append(benchsupport::V(cx + radius * std::cos(a), cy + radius * std::sin(a)));
            // The modulo closes the ring: the last line, k = 23, runs from vertex 23 back to
            // vertex 0.
            p->prims.append(Prim{PRIM_LINE, k, (k + 1) % 24});
        }
        out.push_back(std::move(p));
    }
    return out;
}

// One document with everything selected. Its parts point at each other (shapes to cut, cut to
// layer, window to project), so a Design has to stay at one address; DesignOf holds it through a
// unique_ptr.
struct Design
{
    explicit Design(int n)
    {
        layer.owned = false;
        cut.SetLayer(&layer);
        for (auto &p : Rings(n)) {
            p->cutSetting = &cut;
            // The pointer is noted before release() empties p on the next line.
            selection.append(p.get());
            project.AddShape(p.release(), false);
        }
        window.project = &project;
        window.undoStack = &ProgramUndoStack();
    }
    LayerInfo layer;
    CutSetting cut;
    Project project;
    MainWindowCore window;
    QVector<Shape *> selection;
};

Design &DesignOf(int n)
{
    static Prefs prefs;
    Prefs::SetSingleton(&prefs);
    // Allocated once and not deleted, so the designs outlive main and no shape is torn down during
    // exit.
    static auto *designs = new std::map<int, std::unique_ptr<Design>>;
    // Each size is built on first use and then kept, so repeated runs of a benchmark share one
    // design.
    auto &d = (*designs)[n];
    if (!d)
        d = std::make_unique<Design>(n);
    // Set on every call, not just after a build, because the call before may have made another
    // size current.
    CurrentProject() = &d->project;
    MainWindowCore::SetCurrent(&d->window);
    d->window.SetSelection(d->selection);
    MmPerPixel = 0.1f;
    return *d;
}

void BM_ShapeMakerCrossings(benchmark::State &state)
{
    const auto rings = Rings(int(state.range(0)));
    std::vector<PathShape *> paths;
    for (const auto &p : rings)
        paths.push_back(p.get());
    size_t found = 0;
    for (auto _ : state)
        found = ShapeMakerTool::FindCrossings(paths).size();
    state.counters["crossings"] = double(found);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The line grows with the side, so the rings it meets grow with sqrt(n), at about 0.8 * sqrt(n):
// some 25 of 1,000 and 250 of 100,000.
void BM_TrimCrossings(benchmark::State &state)
{
    DesignOf(int(state.range(0))); // the current project, whose shapes are cut against
    // A line across the middle of the design, cut against everything near it.
    PathShape line;
    // Must match the side used in Rings, or the line would not span the design.
    const float side = 10.0f * std::sqrt(float(state.range(0)));
    line.AddLine(Point2(0, side * 0.5f), Point2(side, side * 0.5f));
    std::vector<Shape *> cutters;
    Rect2 area = line.Bounds();
    // A level line has bounds without height; the margin turns them into an area that can take in
    // nearby shapes.
    Rect2::Inflate(area, TrimMargin);
    int count = 0;
    for (auto _ : state) {
        cutters.clear();
        CollectTrimCutters(area, cutters);
        CrossingTable table;
        // Table and count start afresh on each pass, so the counter reports the crossings of one
        // trim and not a running total.
        count = 0;
        for (Shape *s : cutters)
            count += CollectCrossings(s, &line, 0, table);
    }
    state.counters["crossings"] = count;
}

void BM_HoverSearches(benchmark::State &state)
{
    // Called mainly for its effect: the searches below are given no design and work on the current
    // selection.
    Design &d = DesignOf(int(state.range(0)));
    // Asked for ahead of the loop, so that an index built on first use is not timed as part of a
    // hover.
    SelectionShapeIndex();
    const float side = 10.0f * std::sqrt(float(state.range(0)));
    // The fixed seed repeats the same sequence of pointer positions in every run.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> at(0, side);
    for (auto _ : state) {
        const Point2 p(at(rng), at(rng));
        Shape *shape = nullptr;
        int vertex = -1;
        StartPointsTool::FindVertex(p, shape, vertex);
        SelectedNode node;
        SegmentHit hit;
        FindNearestNode(p, node, 6, true);
        FindNearestSegment(p, hit, 6, true, false);
        benchmark::DoNotOptimize(vertex);
    }
    (void)d;
}

BENCHMARK(BM_ShapeMakerCrossings)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrimCrossings)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoverSearches)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::RunWithGuiApplication<QApplication>(argc, argv);
}
