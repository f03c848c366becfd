// Time estimate of a job: a long zig-zag of short cuts, planned through every corner.
#include "core/document/CutSetting.h"
#include "core/shapes/PathShape.h"
#include "jobs/MotionSim.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// The zig-zag climbs and falls 0.3 over each 0.5 step in x, so the direction changes at every
// inner vertex.
void BM_EstimateJob(benchmark::State &state)
{
    const int n = int(state.range(0));
    PathShape path;
    for (int i = 0; i <= n; ++i) {
        Vert v;
        v.pos = {float(i) * 0.5f, (i & 1) ? 0.3f : 0.0f};
        v.out = v.in = {1.0f, 0.0f};
        path.verts.append(v);
        // Vertex 0 has no line behind it, so n + 1 vertices give n lines, the number reported as
        // items.
        if (i > 0)
            path.prims.append({PRIM_LINE, i - 1, i});
    }
    CutSetting layer;
    layer.Primary().speed = 200.0f;
    MotionSim sim;
    // The list takes bare pointers, so path and layer are declared before sim and outlive it.
    sim.jobList.push_back({&path, &layer});
    for (auto _ : state)
        benchmark::DoNotOptimize(sim.EstimateJob());
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}

// The estimate of many rings of 100 vertices over four layers, as one run (range 1: 1) or
// in stretches on threads (0); the label is the total time, the same both ways.
void BM_EstimateRings(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::vector<std::unique_ptr<PathShape>> paths;
    CutSetting layers[4];
    // The four layers run at 20, 60, 100 and 140.
    for (int i = 0; i < 4; ++i)
        layers[i].Primary().speed = 20.0f + 40.0f * float(i);
    MotionSim sim;
    // Seeding with n gives both run modes of one size the same rings, so their labels can be
    // compared.
    std::mt19937 rng{unsigned(n)};
    std::uniform_real_distribution<float> at(5, 495), size(0.5f, 3.0f);
    for (int i = 0; i < n; ++i) {
        auto p = std::make_unique<PathShape>();
        const float cx = at(rng), cy = at(rng), r = size(rng);
        for (int k = 0; k < 100; ++k) {
            const float a = 6.2831853f * float(k) / 100.0f;
            // The radius swings 15% either way in seven lobes.
            const float rr = r * (1.0f + 0.15f * std::sin(7.0f * a));
            Vert v;
            v.pos = {cx + rr * std::cos(a), cy + rr * std::sin(a)};
            v.out = v.in = {1.0f, 0.0f};
            p->verts.append(v);
            p->prims.append({PRIM_LINE, k, (k + 1) % 100});
        }
        // The pointer is taken before p is moved; the move hands over ownership and leaves the
        // shape at its address.
        sim.jobList.push_back({p.get(), &layers[i % 4]});
        paths.push_back(std::move(p));
    }
    const int runs = int(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(sim.EstimateJobInRuns(runs));
    // The label is read after the loop, from the time the last estimate left in sim.
    state.SetLabel(MotionSim::FormatTime(sim.time).toStdString());
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(BM_EstimateRings)->Args({10000, 1})->Args({10000, 0})->Args({100000, 1})->Args({100000, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EstimateJob)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();
