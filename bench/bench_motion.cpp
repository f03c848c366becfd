// Time estimate of a job: a long zig-zag of short cuts, planned through every corner.
#include "core/document/CutSetting.h"
#include "core/shapes/PathShape.h"
#include "jobs/MotionSim.h"

#include <benchmark/benchmark.h>

namespace {

void BM_EstimateJob(benchmark::State &state)
{
    const int n = int(state.range(0));
    PathShape path;
    for (int i = 0; i <= n; ++i) {
        Vert v;
        v.pos = {float(i) * 0.5f, (i & 1) ? 0.3f : 0.0f};
        v.out = v.in = {1.0f, 0.0f};
        path.verts.append(v);
        if (i > 0)
            path.prims.append({PRIM_LINE, i - 1, i});
    }
    CutSetting layer;
    layer.Primary().speed = 200.0f;
    MotionSim sim;
    sim.jobList.push_back({&path, &layer});
    for (auto _ : state)
        benchmark::DoNotOptimize(sim.EstimateJob());
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}

} // namespace

BENCHMARK(BM_EstimateJob)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();
