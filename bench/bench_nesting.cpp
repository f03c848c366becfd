#include "core/shapes/PathShape.h"
#include "core/shapes/PathTree.h"
#include "core/shapes/ShapeGrid.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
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
        const int side = int(std::ceil(std::sqrt(double(count) / 2.0)));
        for (int i = 0; shapes.size() < count; ++i) {
            const float cx = 30.0f * float(i % side), cy = 30.0f * float(i / side);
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
            if (k < 31 || !open)
                ps.append(Prim{PRIM_LINE, k, (k + 1) % 32});
        }
        p->verts = vs;
        p->prims = ps;
        return p;
    }
    void Add(std::unique_ptr<PathShape> p)
    {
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
            found += size_t(out.size());
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_PathTreeBuild)->Apply(Counts);
BENCHMARK(BM_ShapeGridBuildAndQuery)->Apply(Counts);
