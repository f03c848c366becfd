// Offsetting many outlines: a single grow and offset-fill rings with their post-sort; the
// zero-distance offset (union) of many glyph-like outlines through the offset builder, beside
// one direct Clipper call on the same polygons.
#include "bench/BenchSupport.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/OffsetBuilder.h"
#include "core/shapes/PathShape.h"

#include <benchmark/benchmark.h>

#include <clipper.hpp>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// n letter-sized closed outlines (4 mm, 32 vertices) in rows of 100, 5 mm apart.
std::vector<std::unique_ptr<PathShape>> Outlines(int n)
{
    std::vector<std::unique_ptr<PathShape>> out;
    for (int g = 0; g < n; ++g) {
        auto p = std::make_unique<PathShape>();
        const float cx = float(g % 100) * 5.0f, cy = float(g / 100) * 5.0f;
        for (int i = 0; i < 32; ++i) {
            const float a = 6.2831853f * float(i) / 32.0f;
            Vert v;
            v.pos = {cx + 2.0f * std::cos(a) * (1.0f + 0.15f * std::sin(3 * a)),
                     cy + 2.0f * std::sin(a)};
            v.out = v.in = {1.0f, 0.0f};
            p->verts.append(v);
        }
        for (int i = 0; i < 32; ++i)
            p->prims.append({PRIM_LINE, i, (i + 1) % 32});
        out.push_back(std::move(p));
    }
    return out;
}

void BM_Offset(benchmark::State &state, bool repeat)
{
    auto outlines = Outlines(int(state.range(0)));
    QVector<Shape *> list;
    for (auto &p : outlines)
        list.append(p.get());
    qint64 paths = 0;
    std::unique_ptr<Shape> result;
    for (auto _ : state) {
        OffsetBuilder b(repeat ? -0.25f : 0.5f, Offset_Mitered, list);
        b.quiet = !repeat; // kerf compensation runs quiet; offset fill builds the tree
        b.repeat = repeat;
        b.Run(false, false);
        result = std::move(b.result);
        if (result)
            paths += result->IsGroup() ? static_cast<GroupShape *>(result.get())->CountDeep() : 1;
    }
    state.counters["paths/run"] = double(paths) / double(state.iterations());
    state.counters["digest"] = double(benchsupport::GeometryDigest(result.get()) % 1000000u);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_CAPTURE(BM_Offset, grow, false)
    ->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Offset, fillRings, true)
    ->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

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
    std::unique_ptr<Shape> result;
    for (auto _ : state) {
        OffsetBuilder builder(0.0f, Offset_Mitered, {glyphs.get()});
        builder.quiet = true;
        builder.Run(false, false);
        result = std::move(builder.result);
    }
    state.counters["digest"] = double(benchsupport::GeometryDigest(result.get()) % 1000000u);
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
