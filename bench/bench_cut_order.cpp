#include "core/document/CutSetting.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PathTree.h"
#include "jobs/CutBuilder.h"
#include "jobs/CutOptimizer.h"
#include "jobs/ShapeLinkGraph.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

// n small closed squares and open strokes scattered over a square area sized to keep the
// density constant, each its own node of the dependency graph.
struct Batch
{
    CutSetting layer;
    std::vector<std::unique_ptr<PathShape>> paths;
    ShapeLinkGraph graph;

    explicit Batch(int n)
    {
        std::mt19937 rng(42);
        const float side = 10.0f * std::sqrt(float(n));
        std::uniform_real_distribution<float> pos(0.0f, side);
        for (int i = 0; i < n; ++i) {
            const float x = pos(rng), y = pos(rng);
            auto p = std::make_unique<PathShape>();
            p->cutSetting = &layer;
            const bool closed = (i % 3) != 0;
            const Point2 pts[4] = {{x, y}, {x + 3, y}, {x + 3, y + 3}, {x, y + 3}};
            for (const Point2 &pt : pts) {
                Vert v;
                v.pos = pt;
                v.out = v.in = {1.0f, 0.0f};
                p->verts.append(v);
            }
            for (int k = 0; k < 3; ++k)
                p->prims.append({PRIM_LINE, k, k + 1});
            if (closed)
                p->prims.append({PRIM_LINE, 3, 0});
            graph.AddNode(p.get(), ShapeLinkGraph::ShapeNode);
            paths.push_back(std::move(p));
        }
        graph.CollectReady();
    }
};

void Order(benchmark::State &state, quint32 flags, bool exhaustive)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto batch = std::make_unique<Batch>(n);
        CutOptimizer o;
        for (auto &p : batch->paths)
            o.items.push_back(p.get());
        o.stages = {CutOptimizer::ByScore};
        o.graph = &batch->graph;
        o.flags = flags;
        o.exhaustive = exhaustive;
        const float side = 10.0f * std::sqrt(float(n));
        o.workSize = Point2(side, side);
        state.ResumeTiming();
        CutBuilder::OptimizePlan(o);
        benchmark::DoNotOptimize(o.position);
        state.PauseTiming();
        batch.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_CutOrderTravelReverse(benchmark::State &state)
{
    Order(state, CutOptimizer::ReduceTravel | CutOptimizer::AllowReverse, false);
}
BENCHMARK(BM_CutOrderTravelReverse)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CutOrderDirectionTravel(benchmark::State &state)
{
    Order(state, CutOptimizer::ByDirection | CutOptimizer::ReduceTravel, false);
}
BENCHMARK(BM_CutOrderDirectionTravel)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Every candidate scored on every choice: quadratic, kept to the smaller sizes.
void BM_CutOrderTravelReverseExhaustive(benchmark::State &state)
{
    Order(state, CutOptimizer::ReduceTravel | CutOptimizer::AllowReverse, true);
}
BENCHMARK(BM_CutOrderTravelReverseExhaustive)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The full batch flag set (hide backlash with entry search, corners, direction changes).
void BM_CutOrderAllFlags(benchmark::State &state)
{
    Order(state, 0x1FD, false);
}
BENCHMARK(BM_CutOrderAllFlags)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CutOrderListOrder(benchmark::State &state)
{
    Order(state, 0, false);
}
BENCHMARK(BM_CutOrderListOrder)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
