// G-code text of a grayscale raster job: rows of short burn segments of varying power, as
// the scanner leaves them. Counts heap allocations per written line.
#include "bench/BenchSupport.h"
#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/Protocol_GCode.h"
#include "core/base/DisplayUnits.h"
#include "core/base/ThreadHandOff.h"
#include "core/document/CutSetting.h"
#include "core/shapes/PathShape.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
}

// ThreadSanitizer's runtime brings its own operators: no count there.

#ifndef KX_THREAD_SANITIZER
void *operator new(std::size_t n)
{
    ++allocations;
    if (void *p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

using benchsupport::BuildRaster;

// Writes the job text of the raster over and over; counts lines and heap allocations.
void RunRasterJob(benchmark::State &state, PathShape &path)
{
    SetDisplayUnits(0);
    CutSetting layer;
    benchsupport::SetRasterLayer(layer);
    layer.Primary().minPower = 5.0f;
    path.cutSetting = &layer;
    JobOptions options;
    options.startFrom = 2;
    Protocol_GRBL grbl;
    QByteArray out;
    long lines = 0, allocs = 0;
    for (auto _ : state) {
        out.clear();
        const long before = allocations;
        grbl.BuildJobFromShapes({&path}, options, out);
        allocs += allocations - before;
        lines += out.count('\n');
        benchmark::DoNotOptimize(out.constData());
    }
    path.cutSetting = nullptr;
    state.SetItemsProcessed(lines);
    state.SetBytesProcessed(state.iterations() * out.size());
    state.counters["allocations/line"] = double(allocs) / double(std::max(1L, lines));
}

void BM_GCodeRasterJob(benchmark::State &state)
{
    PathShape path;
    const int perRow = 100;
    BuildRaster(path, std::max(1, int(state.range(0)) / perRow), perRow);
    RunRasterJob(state, path);
    state.SetComplexityN(state.range(0));
}

// A square grayscale image of side × side pixels.
void BM_GCodeImageJob(benchmark::State &state)
{
    PathShape path;
    const int side = int(state.range(0));
    BuildRaster(path, side, side);
    RunRasterJob(state, path);
    state.SetComplexityN(state.range(0) * state.range(0));
}

} // namespace

BENCHMARK(BM_GCodeRasterJob)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();
// Pixel counts ten times apart, up to a 3000 x 3000 image.
BENCHMARK(BM_GCodeImageJob)->Arg(300)->Arg(949)->Arg(3000)->Unit(benchmark::kMillisecond)->Complexity();
