#include "core/document/CutSetting.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PathTree.h"
#include "jobs/CutBuilder.h"
#include "jobs/CutOptimizer.h"
#include "jobs/ShapeLinkGraph.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include <memory>
#include <random>
#include <vector>

namespace {

// FNV-1a over the order a run left: per path in the final list, its place and its first
// line's end points (they show where it is entered and which way it runs), then the head.
class OrderDigest
{
public:
    void Add(const void *data, size_t n)
    {
        const auto *b = static_cast<const unsigned char *>(data);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    }
    void Add(float v) { Add(&v, sizeof v); }
    void Add(qint32 v) { Add(&v, sizeof v); }
    quint64 Value() const { return h; }

private:
    quint64 h = 14695981039346656037ull;
};

QByteArray DigestOf(const CutOptimizer &o)
{
    OrderDigest d;
    for (const Shape *s : o.items) {
        const auto *p = static_cast<const PathShape *>(s);
        d.Add(p->orderGroup);
        if (!p->prims.isEmpty()) {
            const Point2 a = p->StartPoint(0), b = p->EndPoint(0);
            d.Add(a.x);
            d.Add(a.y);
            d.Add(b.x);
            d.Add(b.y);
        }
    }
    d.Add(o.position.x);
    d.Add(o.position.y);
    d.Add(qint32(o.result));
    char text[32];
    std::snprintf(text, sizeof text, "order %016llx", static_cast<unsigned long long>(d.Value()));
    return QByteArray(text);
}

// n small closed squares and open strokes scattered over a square area sized to keep the
// density constant, each its own node of the dependency graph and of a nesting tree. With
// round, every third shape is a 24-sided circle of 2 to 8 mm instead of a square: it has no
// corner, so the entry search's no-corner bonus makes its score lower than its bounds.
struct Batch
{
    CutSetting layer;
    std::vector<std::unique_ptr<PathShape>> paths;
    ShapeLinkGraph graph;
    PathTree tree;

    explicit Batch(int n, bool round = false)
    {
        std::mt19937 rng(42);
        const float side = 10.0f * std::sqrt(float(n));
        std::uniform_real_distribution<float> pos(0.0f, side);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < n; ++i) {
            const float x = pos(rng), y = pos(rng);
            auto p = std::make_unique<PathShape>();
            p->cutSetting = &layer;
            const bool closed = (i % 3) != 0;
            std::vector<Point2> pts = {{x, y}, {x + 3, y}, {x + 3, y + 3}, {x, y + 3}};
            if (round && i % 3 == 1) {
                pts.clear();
                const float r = 1.0f + 3.0f * unit(rng), a0 = 6.2831853f * unit(rng);
                for (int k = 0; k < 24; ++k) {
                    const float a = a0 + 6.2831853f * float(k) / 24.0f;
                    pts.push_back({x + r * std::cos(a), y + r * std::sin(a)});
                }
            }
            for (const Point2 &pt : pts) {
                Vert v;
                v.pos = pt;
                v.out = v.in = {1.0f, 0.0f};
                p->verts.append(v);
            }
            const int m = int(pts.size());
            for (int k = 0; k + 1 < m; ++k)
                p->prims.append({PRIM_LINE, k, k + 1});
            if (closed)
                p->prims.append({PRIM_LINE, m - 1, 0});
            graph.AddNode(p.get(), ShapeLinkGraph::ShapeNode);
            paths.push_back(std::move(p));
        }
        QVector<Shape *> list;
        for (auto &p : paths)
            list.push_back(p.get());
        tree.Build(list, false, false, true);
        graph.CollectReady();
    }
};

// tree: the batch's nesting tree, which the entry search needs to see closed outlines. The
// label is the digest of the order made, the same on every run of the same setting and size.
void Order(benchmark::State &state, quint32 flags, bool exhaustive, bool round = false,
           bool tree = true)
{
    const int n = int(state.range(0));
    QByteArray digest;
    for (auto _ : state) {
        state.PauseTiming();
        auto batch = std::make_unique<Batch>(n, round);
        CutOptimizer o;
        for (auto &p : batch->paths)
            o.items.push_back(p.get());
        o.stages = {CutOptimizer::ByScore};
        o.graph = &batch->graph;
        o.tree = tree ? &batch->tree : nullptr;
        o.flags = flags;
        o.exhaustive = exhaustive;
        const float side = 10.0f * std::sqrt(float(n));
        o.workSize = Point2(side, side);
        state.ResumeTiming();
        CutBuilder::OptimizePlan(o);
        benchmark::DoNotOptimize(o.position);
        state.PauseTiming();
        digest = DigestOf(o);
        batch.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetLabel(digest.toStdString());
}

void BM_CutOrderTravelReverse(benchmark::State &state)
{
    Order(state, CutOptimizer::ReduceTravel | CutOptimizer::AllowReverse, false, false, false);
}
BENCHMARK(BM_CutOrderTravelReverse)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CutOrderDirectionTravel(benchmark::State &state)
{
    Order(state, CutOptimizer::ByDirection | CutOptimizer::ReduceTravel, false, false, false);
}
BENCHMARK(BM_CutOrderDirectionTravel)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Every candidate scored on every choice: quadratic, kept to the smaller sizes.
void BM_CutOrderTravelReverseExhaustive(benchmark::State &state)
{
    Order(state, CutOptimizer::ReduceTravel | CutOptimizer::AllowReverse, true, false, false);
}
BENCHMARK(BM_CutOrderTravelReverseExhaustive)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Travel with the optimal entry point.
void BM_CutOrderEntryPoint(benchmark::State &state)
{
    Order(state, CutOptimizer::ReduceTravel | CutOptimizer::OptimalEntryPoint, false);
}
BENCHMARK(BM_CutOrderEntryPoint)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Entry search with direction changes.
void BM_CutOrderDirChanges(benchmark::State &state)
{
    Order(state, 0x68, false);
}
BENCHMARK(BM_CutOrderDirChanges)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The hide-backlash set (entry search, corners, reversal).
void BM_CutOrderBacklash(benchmark::State &state)
{
    Order(state, 0x1D8, false);
}
BENCHMARK(BM_CutOrderBacklash)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The full batch flag set (hide backlash with entry search, corners, direction changes).
void BM_CutOrderAllFlags(benchmark::State &state)
{
    Order(state, 0x1FD, false);
}
BENCHMARK(BM_CutOrderAllFlags)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The hide-backlash set over circles and squares: the scan in list order decides.
void BM_CutOrderBacklashRound(benchmark::State &state)
{
    Order(state, 0x1D9, false, true);
}
BENCHMARK(BM_CutOrderBacklashRound)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Every candidate scored on every choice, with the entry search: quadratic.
void BM_CutOrderBacklashExhaustive(benchmark::State &state)
{
    Order(state, 0x1D8, true);
}
BENCHMARK(BM_CutOrderBacklashExhaustive)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CutOrderBacklashRoundExhaustive(benchmark::State &state)
{
    Order(state, 0x1D9, true, true);
}
BENCHMARK(BM_CutOrderBacklashRoundExhaustive)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CutOrderListOrder(benchmark::State &state)
{
    Order(state, 0, false, false, false);
}
BENCHMARK(BM_CutOrderListOrder)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The floor under every order: one read of each path's first vertex and prim count, in list
// order. Its cost per path grows with the batch as the paths stop fitting in the caches, with
// no other work to blame.
void BM_CutOrderTouchEachPath(benchmark::State &state)
{
    const Batch batch(int(state.range(0)));
    for (auto _ : state) {
        float sum = 0.0f;
        for (const auto &p : batch.paths)
            sum += p->verts.Data()[0].pos.x + float(p->prims.size());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CutOrderTouchEachPath)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
