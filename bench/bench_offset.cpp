// Offsetting many outlines: a single grow, and offset-fill rings with their post-sort.
#include "core/shapes/GroupShape.h"
#include "core/shapes/OffsetBuilder.h"
#include "core/shapes/PathShape.h"

#include <benchmark/benchmark.h>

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
    for (auto _ : state) {
        OffsetBuilder b(repeat ? -0.25f : 0.5f, Offset_Mitered, list);
        b.quiet = !repeat; // kerf compensation runs quiet; offset fill builds the tree
        b.repeat = repeat;
        b.Run(false, false);
        std::unique_ptr<Shape> result(b.result);
        if (result)
            paths += result->IsGroup() ? static_cast<GroupShape *>(result.get())->CountDeep() : 1;
    }
    state.counters["paths/run"] = double(paths) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_CAPTURE(BM_Offset, grow, false)
    ->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Offset, fillRings, true)
    ->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
