/*
 * Times building a PathTree and a ShapeGrid over sets of closed and open outlines. One input is a
 * regular grid of circles nested one deep, the other a random scatter of wavy rings that may
 * overlap. The shapes are made before the timed loop and kept alive by a vector of owners, while
 * tree and grid get a list of plain pointers to them. A new tree or grid is built in each
 * iteration, so nothing carries over from the one before.
 */
#include "core/shapes/PathShape.h"
#include "core/shapes/PathTree.h"
#include "core/shapes/ShapeGrid.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// count paths: cells on a square grid, each a 32-line circle holding a smaller one, plus an
// open stroke in every fourth cell.
struct Layout
{
    std::vector<std::unique_ptr<PathShape>> owned;
    QVector<Shape *> shapes;

    explicit Layout(int count)
    {
        // A cell holds two paths, so the grid needs count / 2 cells: for 100 paths, the root of 50
        // is 7.07 and side becomes 8.
        const int side = int(std::ceil(std::sqrt(double(count) / 2.0)));
        // The loop ends on the number of shapes, not of cells; the test inside stops an odd count
        // after the outer circle of the last cell.
        for (int i = 0; shapes.size() < count; ++i) {
            const float cx = 30.0f * float(i % side), cy = 30.0f * float(i / side);
            // Cells are 30 apart and the outer radius is 12, so neighbours stay 6 apart and never
            // touch; the inner circle lies 7 inside its outer one.
            for (float r : {12.0f, 5.0f}) {
                if (shapes.size() < count)
                    Add(Circle(cx, cy, r, i % 4 == 3 && r < 6.0f));
            }
        }
    }
    static std::unique_ptr<PathShape> Circle(float cx, float cy, float r, bool open)
    {
        auto p = std::make_unique<PathShape>();
        QVector<Vert> vs;
        QVector<Prim> ps;
        for (int k = 0; k < 32; ++k) {
            const float a = 2.0f * float(M_PI) * float(k) / 32.0f;
            Vert v;
            v.pos = Point2(cx + r * std::cos(a), cy + r * std::sin(a));
            v.out = v.in = Point2(1, 0);
            vs.append(v);
            // An open circle leaves out the line from vertex 31 back to 0 and has 31 lines on the
            // same 32 vertices.
            if (k < 31 || !open)
                ps.append(Prim{PRIM_LINE, k, (k + 1) % 32});
        }
        p->verts = vs;
        p->prims = ps;
        return p;
    }
    void Add(std::unique_ptr<PathShape> p)
    {
        // The pointer must be read before the move empties p.
        shapes.append(p.get());
        owned.push_back(std::move(p));
    }
};

void Counts(benchmark::internal::Benchmark *b)
{
    b->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
}

void BM_PathTreeBuild(benchmark::State &state)
{
    Layout layout(int(state.range(0)));
    for (auto _ : state) {
        PathTree tree;
        tree.markPaths = true;
        benchmark::DoNotOptimize(tree.Build(layout.shapes, false, true, true));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// count wavy closed rings of 100 lines, 1 to 6 mm across, scattered over 1200 x 800 mm: the
// more of them, the more overlap and sit inside one another.
void BM_PathTreeBuildScatteredRings(benchmark::State &state)
{
    const int count = int(state.range(0));
    std::vector<std::unique_ptr<PathShape>> owned;
    QVector<Shape *> shapes;
    std::mt19937 rng{unsigned(count)};
    // The widest ring reaches 3 * 1.15 = 3.45 from its centre, less than the margin of 5, so all
    // stay inside the area.
    std::uniform_real_distribution<float> x(5, 1195), y(5, 795), r(0.5f, 3.0f);
    for (int i = 0; i < count; ++i) {
        auto p = std::make_unique<PathShape>();
        QVector<Vert> vs;
        QVector<Prim> ps;
        const float cx = x(rng), cy = y(rng), radius = r(rng);
        for (int k = 0; k < 100; ++k) {
            const float a = float(2 * M_PI) * float(k) / 100.0f;
            const float rr = radius * (1.0f + 0.15f * std::sin(7 * a));
            Vert v;
            v.pos = Point2(cx + rr * std::cos(a), cy + rr * std::sin(a));
            v.out = v.in = v.pos;
            vs.append(v);
            ps.append(Prim{PRIM_LINE, k, (k + 1) % 100});
        }
        p->verts = vs;
        p->prims = ps;
        shapes.append(p.get());
        owned.push_back(std::move(p));
    }
    for (auto _ : state) {
        PathTree tree;
        tree.markPaths = tree.includeOpen = true;
        benchmark::DoNotOptimize(tree.Build(shapes, true, true, false));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ShapeGridBuildAndQuery(benchmark::State &state)
{
    Layout layout(int(state.range(0)));
    QVector<Shape *> out;
    for (auto _ : state) {
        ShapeGrid grid;
        grid.debug = false;
        grid.Build(layout.shapes, ShapeGridMode::Bounds);
        size_t found = 0;
        for (Shape *s : qAsConst(layout.shapes)) {
            grid.QueryIntersecting(s->Bounds(), out);
            // Summing the hits gives the queries a result the optimizer must keep.
            found += size_t(out.size());
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_PathTreeBuild)->Apply(Counts);
BENCHMARK(BM_ShapeGridBuildAndQuery)->Apply(Counts);
BENCHMARK(BM_PathTreeBuildScatteredRings)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
