/*
 * Times cutting tabs, and in one case perforations too, into closed polygons. JobPaths builds the
 * paths once before the timed loop, and the same sources serve every pass. Each pass calls the
 * operation on every path and frees the result straight away, so the cost of the allocations is
 * included. Items are paths, not lines or tabs.
 */
#include <benchmark/benchmark.h>

#include "core/shapes/PathShape.h"

#include <QVector>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A job path: a closed polygon of n lines round a circle, with tabs spread along it.
std::unique_ptr<PathShape> JobCircle(float cx, float radius, int n, int tabCount)
{
    auto p = std::make_unique<PathShape>();
    QVector<Vert> vs(n);
    QVector<Prim> ps(n);
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831855f * float(i) / float(n);
        vs[i].pos = Point2(cx + radius * std::cos(a), radius * std::sin(a));
        vs[i].out = vs[i].in = Point2(1.0f, 0.0f);
        // The modulo closes the ring: with n = 64 the last line runs from vertex 63 back to vertex
        // 0.
        ps[i] = Prim{PRIM_LINE, i, (i + 1) % n};
    }
    p->verts = vs;
    p->prims = ps;
    QVector<Point2> tabs;
    for (int k = 0; k < tabCount; ++k) {
        // The 0.3 keeps the tabs off the vertices: with 4 tabs on 64 lines they fall at 4.8, 20.8,
        // 36.8 and 52.8 line lengths round the ring. They lie on the circle itself, so slightly
        // outside the straight lines.
        const float a = 6.2831855f * (float(k) + 0.3f) / float(tabCount);
        tabs.append(Point2(cx + radius * std::cos(a), radius * std::sin(a)));
    }
    p->tabs = tabs;
    // Clears this one bit and keeps the other flags; the cast is there because ~ yields an int.
    p->editFlags &= quint8(~Shape::Edit_Changed);
    return p;
}

std::vector<std::unique_ptr<PathShape>> JobPaths(int count, int verts, int tabs)
{
    std::vector<std::unique_ptr<PathShape>> out;
    // Centres 30 apart with a radius of 10 leave a gap of 10 between neighbours.
    for (int i = 0; i < count; ++i)
        out.push_back(JobCircle(float(i) * 30.0f, 10.0f, verts, tabs));
    return out;
}

// A layer of small job paths cut at their tabs (args: paths, verts per path, tabs per path).
void BM_ApplyTabs(benchmark::State &state)
{
    auto paths = JobPaths(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    for (auto _ : state) {
        for (auto &p : paths) {
            std::unique_ptr<PathShape> r(p->ApplyTabs(2.0f, 0.0f, 0.05f));
            benchmark::DoNotOptimize(r->prims.size());
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(paths.size()));
}
// Many small paths against few large ones: 64000 lines with 4000 tabs, then 409600 lines with 6400
// tabs.
BENCHMARK(BM_ApplyTabs)->Args({1000, 64, 4})->Args({100, 4096, 64})->Unit(benchmark::kMillisecond);

void BM_ApplyPulsedTabs(benchmark::State &state)
{
    auto paths = JobPaths(int(state.range(0)), 64, 4);
    for (auto _ : state) {
        for (auto &p : paths) {
            // Differs from BM_ApplyTabs only in the second argument, 40 instead of 0.
            std::unique_ptr<PathShape> r(p->ApplyTabs(2.0f, 40.0f, 0.05f));
            benchmark::DoNotOptimize(r->prims.size());
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(paths.size()));
}
BENCHMARK(BM_ApplyPulsedTabs)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ApplyTabsAndPerforate(benchmark::State &state)
{
    auto paths = JobPaths(int(state.range(0)), 64, 4);
    for (auto _ : state) {
        for (auto &p : paths) {
            // The first three arguments match those of BM_ApplyTabs, so the two cases can be
            // compared at 1000 paths of 64 lines.
            std::unique_ptr<PathShape> r(p->ApplyTabsAndPerforate(2.0f, 0.0f, 0.05f, 1.0f, 0.5f, 0.0f));
            benchmark::DoNotOptimize(r->prims.size());
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(paths.size()));
}
BENCHMARK(BM_ApplyTabsAndPerforate)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
