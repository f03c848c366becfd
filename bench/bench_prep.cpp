#include <benchmark/benchmark.h>

#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"

#include <QVector>

#include <cmath>
#include <memory>

namespace {

// A closed job path: n straight prims round a 200 mm square, power factors in the handles.
std::unique_ptr<PathShape> JobRing(int n)
{
    auto p = std::make_unique<PathShape>();
    QVector<Vert> vs(n);
    QVector<Prim> ps(n);
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831855f * float(i) / float(n);
        Vert &v = vs[i];
        v.pos = Point2(100.0f * std::cos(a), 100.0f * std::sin(a));
        v.out = v.in = Point2(1.0f, 0.0f);
        ps[i] = Prim{PRIM_LINE, i, (i + 1) % n};
    }
    p->verts = vs;
    p->prims = ps;
    return p;
}

// Fast pausing at 100 mm/s: pieces of at most 10 mm, about 60 per line here.
void BM_SubdivideLines(benchmark::State &state)
{
    const auto source = JobRing(int(state.range(0)));
    const float maxLength = 600.0f / float(state.range(0)) / 60.0f;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<PathShape> p(source->Clone());
        state.ResumeTiming();
        p->SubdivideLines(maxLength);
        benchmark::DoNotOptimize(p->prims.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 60);
}
BENCHMARK(BM_SubdivideLines)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Nearest-first order of a group of n small squares scattered over 500 mm.
void BM_OrderChildrenByNearest(benchmark::State &state)
{
    const int n = int(state.range(0));
    GroupShape group;
    unsigned seed = 12345u;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return float((seed >> 8) % 50000u) * 0.01f;
    };
    for (int i = 0; i < n; ++i) {
        auto *sq = new PathShape;
        const float x = next(), y = next();
        sq->AddLine(Point2(x, y), Point2(x + 2, y));
        sq->AddLine(Point2(x + 2, y), Point2(x + 2, y + 2));
        group.AddChild(sq, false);
    }
    for (auto _ : state) {
        group.OrderChildrenByNearest(-1.0f, -1.0f);
        benchmark::DoNotOptimize(group.children.head);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_OrderChildrenByNearest)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
