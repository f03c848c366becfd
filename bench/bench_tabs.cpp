/*
 * Compares regenerating the tabs of a whole layer with reading tabs that are already up to date. A
 * Layout fills a project with pairs of concentric circles on one shared layer, and the benchmarks
 * then ask a single shape for its tabs. Setting the layer's changed flag before each read is what
 * makes the regenerating cases do the work again.
 */
#include "core/document/CutSetting.h"
#include "core/document/Project.h"
#include "core/shapes/PathShape.h"
#include "tests/support/ScopedSingletons.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// count circles of 64 lines on a grid, each with a smaller circle inside, on one layer.
struct Layout
{
    Project project;
    CutSetting layer;
    // The outer circle of the first pair, through which the tabs are read. It stays null for a
    // count of 0, so the benchmarks need at least one pair.
    Shape *first = nullptr;

    explicit Layout(int count)
    {
        layer.manualTabs = false;
        layer.SetTabsEnabled(true);
        layer.tabSpacing = 5.0f;
        const int side = int(std::ceil(std::sqrt(double(count))));
        for (int i = 0; i < count; ++i) {
            const float cx = 30.0f * float(i % side);
            const float cy = 30.0f * float(i / side);
            // The outer circle comes first, so it is the one kept in first. Outer circles 24 wide
            // on a pitch of 30 never touch, and each inner one lies wholly inside its own.
            for (float r : {12.0f, 5.0f}) {
                auto *p = new PathShape;
                QVector<Vert> vs;
                QVector<Prim> ps;
                for (int k = 0; k < 64; ++k) {
                    const float a = 2.0f * float(M_PI) * float(k) / 64.0f;
                    Vert v;
                    v.pos = Point2(cx + r * std::cos(a), cy + r * std::sin(a));
                    v.out = v.in = Point2(1, 0);
                    vs.append(v);
                    ps.append(Prim{PRIM_LINE, k, (k + 1) % 64});
                }
                p->verts = vs;
                p->prims = ps;
                p->cutSetting = &layer;
                project.AddShape(p, false);
                if (!first)
                    first = p;
            }
        }
    }
};

void RegenerateLayer(benchmark::State &state, bool skipInner)
{
    Layout layout(int(state.range(0)));
    layout.layer.skipInnerTabs = skipInner;
    kxtest::ScopedProject scope(&layout.project);
    for (auto _ : state) {
        // Needed in every pass: without it, passes after the first would time only a copy of the
        // list.
        layout.layer.changed = true;
        benchmark::DoNotOptimize(layout.first->EffectiveTabs(false, false));
    }
    // N is the number of pairs, so the layer holds 2N circles.
    state.SetComplexityN(state.range(0));
}

void BM_TabsEvenSpacing(benchmark::State &state) { RegenerateLayer(state, false); }
void BM_TabsSkipInner(benchmark::State &state) { RegenerateLayer(state, true); }

// Reading tabs that are up to date costs a copy of the list only.
void BM_TabsUpToDate(benchmark::State &state)
{
    Layout layout(int(state.range(0)));
    kxtest::ScopedProject scope(&layout.project);
    // One untimed read brings the tabs up to date, so the loop never includes the first
    // generation.
    layout.first->EffectiveTabs(false, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(layout.first->EffectiveTabs(false, false));
}

} // namespace

// Complexity fits the growth of the time to the N set in RegenerateLayer.
BENCHMARK(BM_TabsEvenSpacing)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_TabsSkipInner)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_TabsUpToDate)->Arg(1000);
