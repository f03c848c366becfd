// Filling glyph-sized outlines with scan lines: crossings and plain line output.
#include "core/document/CutSetting.h"
#include "core/shapes/PathShape.h"
#include "geometry/raster/RasterScanner.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// n letter-sized outlines (5 mm, 40 vertices, each with a hole) in rows of 50.
std::vector<std::unique_ptr<PathShape>> Glyphs(int n, CutSetting *layer)
{
    std::vector<std::unique_ptr<PathShape>> out;
    for (int g = 0; g < n; ++g) {
        auto p = std::make_unique<PathShape>();
        // An outline stays under 6 wide and is 7 high, so this spacing keeps neighbours apart: g =
        // 51 is centred at (6, 8).
        const float cx = float(g % 50) * 6.0f, cy = float(g / 50) * 8.0f;
        for (int ring = 0; ring < 2; ++ring) {
            // Taken before the ring's vertices are appended, so its prims index its own vertices:
            // the hole has base 40, and its last prim runs from 79 back to 40.
            const int base = p->verts.size();
            const float r = ring ? 1.2f : 2.5f;
            for (int i = 0; i < 40; ++i) {
                const float a = 6.2831853f * float(i) / 40.0f;
                Vert v;
                v.pos = {cx + r * std::cos(a) * (1.0f + 0.2f * std::sin(5 * a)),
                         cy + r * 1.4f * std::sin(a)};
                v.out = v.in = {1.0f, 0.0f};
                p->verts.append(v);
            }
            for (int i = 0; i < 40; ++i)
                p->prims.append({PRIM_LINE, base + i, base + (i + 1) % 40});
        }
        p->cutSetting = layer;
        out.push_back(std::move(p));
    }
    return out;
}

void BM_FillGlyphs(benchmark::State &state)
{
    CutSetting layer;
    layer.Primary().type = CutType_Scan;
    auto glyphs = Glyphs(int(state.range(0)), &layer);
    QVector<Shape *> list;
    for (auto &g : glyphs)
        list.append(g.get());
    RasterScanner scanner;
    qint64 spans = 0;
    for (auto _ : state) {
        scanner.Scan(list, 0.0f, 0.1f, 0.0f, true, false, 0.0f);
        // The output is owned here and freed in each iteration, within the timing. A null output
        // adds no spans.
        std::unique_ptr<PathShape> out(scanner.TakeOutput());
        spans += out ? out->prims.size() : 0;
    }
    // spans already sums over the iterations, so it is not multiplied by their number. The
    // complexity fit uses the glyph count instead.
    state.SetItemsProcessed(spans);
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_FillGlyphs)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();
