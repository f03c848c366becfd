// Zero-distance offset (union) of many glyph-like outlines through the offset builder,
// beside one direct Clipper call on the same polygons.

#include "core/shapes/OffsetBuilder.h"
#include "core/shapes/PathShape.h"

#include <benchmark/benchmark.h>

#include <clipper.hpp>

#include <cmath>
#include <memory>

namespace {

// A ring: square of side 4 with a square hole of side 2, sides at the given centre.
void AddRing(PathShape &path, float cx, float cy)
{
    auto square = [&](float h, bool reverse) {
        const Point2 c[4] = {{cx - h, cy - h}, {cx + h, cy - h}, {cx + h, cy + h}, {cx - h, cy + h}};
        for (int k = 0; k < 4; ++k) {
            const int a = reverse ? 3 - k : k;
            const int b = reverse ? (6 - k) % 4 : (k + 1) % 4;
            path.AddLine(c[a], c[b]);
        }
    };
    square(2.0f, false);
    square(1.0f, true);
}

// n rings in rows of 100, each overlapping its right neighbour.
std::unique_ptr<PathShape> Glyphs(int n)
{
    auto path = std::make_unique<PathShape>();
    for (int k = 0; k < n; ++k)
        AddRing(*path, float(k % 100) * 3.5f, float(k / 100) * 6.0f);
    return path;
}

void BM_OffsetBuilderUnion(benchmark::State &state)
{
    auto glyphs = Glyphs(int(state.range(0)));
    for (auto _ : state) {
        OffsetBuilder builder(0.0f, Offset_Mitered, {glyphs.get()});
        builder.quiet = true;
        builder.Run(false, false);
        std::unique_ptr<Shape> result(builder.result);
        benchmark::DoNotOptimize(result.get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OffsetBuilderUnion)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same polygons straight into Clipper's offset at distance 0.
void BM_ClipperUnion(benchmark::State &state)
{
    using namespace ClipperLib;
    const int n = int(state.range(0));
    Paths polys;
    for (int k = 0; k < n; ++k) {
        const double cx = double(k % 100) * 3.5 * 2048.0;
        const double cy = double(k / 100) * 6.0 * 2048.0;
        for (const double h : {2.0 * 2048.0, 1.0 * 2048.0}) {
            Path p = {IntPoint(cInt(cx - h), cInt(cy - h)), IntPoint(cInt(cx + h), cInt(cy - h)),
                      IntPoint(cInt(cx + h), cInt(cy + h)), IntPoint(cInt(cx - h), cInt(cy + h))};
            if (h < 3000.0)
                ReversePath(p);
            polys.push_back(p);
        }
    }
    for (auto _ : state) {
        ClipperOffset offset(2.0, 0.25);
        offset.AddPaths(polys, jtMiter, etClosedPolygon);
        Paths solution;
        offset.Execute(solution, 0.0);
        benchmark::DoNotOptimize(solution.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ClipperUnion)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
