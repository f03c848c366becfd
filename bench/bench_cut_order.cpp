#include "core/document/CutSetting.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PathTree.h"
#include "jobs/CutBuilder.h"
#include "jobs/CutOptimizer.h"
#include "jobs/ShapeLinkGraph.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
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

// The peer the orders are read against: a plain greedy nearest-neighbour order over the same
// paths, as a developer would first write it. Each step takes the waiting path with the end
// nearest the head (its first vertex forward, its last one backwards) and moves the head to
// its other end; the place and the turn go into the path. grid: the ends are filed in square
// cells about one path wide and read ring by ring out from the head, until no ring left can
// hold a nearer one; otherwise every waiting path is read on every step.
class PlainGreedy
{
public:
    void Run(std::vector<std::unique_ptr<PathShape>> &paths, bool grid)
    {
        const int n = int(paths.size());
        ends.resize(2 * size_t(n));
        for (int i = 0; i < n; ++i) {
            const PathShape &p = *paths[size_t(i)];
            const int last = p.prims.size() - 1;
            ends[2 * size_t(i)] = last < 0 ? Point2() : p.StartPoint(0);
            ends[2 * size_t(i) + 1] = last < 0 ? Point2() : p.EndPoint(last);
        }
        if (grid) {
            FileEnds();
        } else {
            waiting.resize(size_t(n));
            placeOf.resize(size_t(n));
            for (int i = 0; i < n; ++i)
                waiting[size_t(i)] = placeOf[size_t(i)] = i;
        }
        head = Point2();
        for (int step = 0; step < n; ++step) {
            const int e = grid ? NearestInGrid() : NearestInList(n - step);
            const int i = e / 2;
            head = ends[size_t(e ^ 1)];
            PathShape &p = *paths[size_t(i)];
            p.orderGroup = step;
            if (e & 1)
                p.Reverse();
            if (grid) {
                TakeOut(2 * i);
                TakeOut(2 * i + 1);
            } else {
                const int at = placeOf[size_t(i)];
                waiting[size_t(at)] = waiting[size_t(n - step - 1)];
                placeOf[size_t(waiting[size_t(at)])] = at;
            }
        }
    }
    Point2 Head() const { return head; }

private:
    float Dist2(int e) const
    {
        const float dx = ends[size_t(e)].x - head.x, dy = ends[size_t(e)].y - head.y;
        return dx * dx + dy * dy;
    }

    int NearestInList(int left)
    {
        int bestEnd = -1;
        float best = std::numeric_limits<float>::infinity();
        for (int at = 0; at < left; ++at) {
            const int i = waiting[size_t(at)];
            for (int e : {2 * i, 2 * i + 1}) {
                const float d = Dist2(e);
                if (d < best) {
                    best = d;
                    bestEnd = e;
                }
            }
        }
        return bestEnd;
    }

    int CellAt(float v, float from, int count) const
    {
        return std::clamp(int((v - from) / cell), 0, count - 1);
    }

    void FileEnds()
    {
        float x0 = ends[0].x, y0 = ends[0].y, x1 = x0, y1 = y0;
        for (const Point2 &q : ends) {
            x0 = std::min(x0, q.x);
            y0 = std::min(y0, q.y);
            x1 = std::max(x1, q.x);
            y1 = std::max(y1, q.y);
        }
        ox = x0;
        oy = y0;
        const float span = std::max({x1 - x0, y1 - y0, 1.0f});
        const int across = std::max(1, int(std::sqrt(float(ends.size() / 2))));
        cell = span / float(across);
        gx = std::max(1, int((x1 - x0) / cell) + 1);
        gy = std::max(1, int((y1 - y0) / cell) + 1);
        cellOf.resize(ends.size());
        first.assign(size_t(gx) * size_t(gy) + 1, 0);
        for (size_t e = 0; e < ends.size(); ++e) {
            cellOf[e] = CellAt(ends[e].y, oy, gy) * gx + CellAt(ends[e].x, ox, gx);
            ++first[size_t(cellOf[e]) + 1];
        }
        for (size_t c = 1; c < first.size(); ++c)
            first[c] += first[c - 1];
        live.assign(size_t(gx) * size_t(gy), 0);
        waiting.resize(ends.size());
        placeOf.resize(ends.size());
        for (size_t e = 0; e < ends.size(); ++e) {
            const size_t c = size_t(cellOf[e]);
            const int at = first[c] + live[c]++;
            waiting[size_t(at)] = int(e);
            placeOf[e] = at;
        }
    }

    // The end e leaves its cell: the cell's last waiting end takes its place.
    void TakeOut(int e)
    {
        const size_t c = size_t(cellOf[size_t(e)]);
        const int at = placeOf[size_t(e)], last = first[c] + --live[c];
        waiting[size_t(at)] = waiting[size_t(last)];
        placeOf[size_t(waiting[size_t(at)])] = at;
    }

    int NearestInGrid()
    {
        const int hx = CellAt(head.x, ox, gx), hy = CellAt(head.y, oy, gy);
        int bestEnd = -1;
        float best = std::numeric_limits<float>::infinity();
        auto read = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= gx || y >= gy)
                return;
            const size_t c = size_t(y) * size_t(gx) + size_t(x);
            for (int at = first[c], end = first[c] + live[c]; at < end; ++at) {
                const int e = waiting[size_t(at)];
                const float d = Dist2(e);
                if (d < best || (d == best && e < bestEnd)) {
                    best = d;
                    bestEnd = e;
                }
            }
        };
        const int rings = std::max(gx, gy);
        for (int r = 0; r <= rings; ++r) {
            if (r == 0) {
                read(hx, hy);
            } else {
                for (int x = hx - r; x <= hx + r; ++x) {
                    read(x, hy - r);
                    read(x, hy + r);
                }
                for (int y = hy - r + 1; y < hy + r; ++y) {
                    read(hx - r, y);
                    read(hx + r, y);
                }
            }
            // Every cell of the rings beyond is at least r cells from the head.
            const float reach = float(r) * cell;
            if (bestEnd >= 0 && best <= reach * reach)
                break;
        }
        return bestEnd;
    }

    std::vector<Point2> ends;   // per path: its first vertex, then its last
    std::vector<int> waiting;   // list: the waiting paths; grid: the waiting ends by cell
    std::vector<int> placeOf;   // where each path (list) or end (grid) is in waiting
    std::vector<int> cellOf, first, live;
    float ox = 0.0f, oy = 0.0f, cell = 1.0f;
    int gx = 1, gy = 1;
    Point2 head;
};

void PlainGreedyOrder(benchmark::State &state, bool grid)
{
    const int n = int(state.range(0));
    QByteArray digest;
    for (auto _ : state) {
        state.PauseTiming();
        auto batch = std::make_unique<Batch>(n);
        PlainGreedy greedy;
        state.ResumeTiming();
        greedy.Run(batch->paths, grid);
        state.PauseTiming();
        CutOptimizer o;
        for (auto &p : batch->paths)
            o.items.push_back(p.get());
        std::stable_sort(o.items.begin(), o.items.end(), [](const Shape *a, const Shape *b) {
            return a->orderGroup < b->orderGroup;
        });
        o.position = greedy.Head();
        digest = DigestOf(o);
        batch.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetLabel(digest.toStdString());
}

// Every waiting path read on every step: quadratic, kept to the smaller sizes.
void BM_PlainGreedyOrder(benchmark::State &state)
{
    PlainGreedyOrder(state, false);
}
BENCHMARK(BM_PlainGreedyOrder)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PlainGreedyOrderGrid(benchmark::State &state)
{
    PlainGreedyOrder(state, true);
}
BENCHMARK(BM_PlainGreedyOrderGrid)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
