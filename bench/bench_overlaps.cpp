// Removing the shared edges of a tiling of squares, as the job builder does per layer.
#include "core/shapes/PathShape.h"
#include "geometry/vector/OverlapFinder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Tiles run row by row, all wound the same way, so an edge shared by two neighbours is there
// twice, in opposite directions. For n = 100 the side is 10, and 180 of the 400 edges pair up this
// way.
std::vector<std::unique_ptr<PathShape>> Tiles(int n)
{
    std::vector<std::unique_ptr<PathShape>> out;
    const int side = int(std::ceil(std::sqrt(double(n))));
    for (int i = 0; i < n; ++i) {
        const float x = float(i % side) * 10.0f, y = float(i / side) * 10.0f;
        auto p = std::make_unique<PathShape>();
        const Point2 corners[4] = {{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}};
        for (const Point2 &c : corners) {
            Vert v;
            v.pos = c;
            v.out = v.in = {1.0f, 0.0f};
            p->verts.append(v);
        }
        for (int k = 0; k < 4; ++k)
            p->prims.append({PRIM_LINE, k, (k + 1) % 4});
        out.push_back(std::move(p));
    }
    return out;
}

void BM_RemoveOverlaps(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        // Removing overlaps changes the tiles, so each iteration needs a fresh set; it is made
        // with the clock stopped.
        state.PauseTiming();
        auto tiles = Tiles(n);
        OverlapFinder finder;
        // The finder holds bare pointers; tiles is declared first and so outlives it.
        for (auto &t : tiles)
            finder.shapes.append(t.get());
        state.ResumeTiming();
        finder.RemoveOverlaps(0.01f);
        benchmark::DoNotOptimize(finder.shapes.size());
    }
    state.SetComplexityN(n);
}

} // namespace

BENCHMARK(BM_RemoveOverlaps)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
