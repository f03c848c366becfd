// Galvo job encoding: a plan of many small vector paths, and a grayscale raster, turned
// into board list packets (no board attached: the packets stay queued).
#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/JobOptions.h"
#include "core/document/CutSetting.h"
#include "core/shapes/PathShape.h"
#include "jobs/CutPlan.h"
#include "laser/galvo/Protocol_JCZFiber.h"
#include "laser/galvo/Protocol_JCZFiber_Thread.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

Vert At(float x, float y, float fraction)
{
    Vert v;
    v.pos = Point2(x, y);
    v.out = Point2(fraction, 0);
    return v;
}

struct Rig
{
    Connection_None link;
    Protocol_JCZFiber protocol;
    Rig()
    {
        protocol.SetConnection(&link);
        protocol.Connect();
    }
};

// n closed squares of 1 mm on a grid over the field.
void VectorPlan(CutPlan &plan, int n)
{
    CutSetting *cs = plan.AddCutSetting(std::make_unique<CutSetting>());
    for (int i = 0; i < n; ++i) {
        const float x = float(i % 300) * 0.3f, y = float(i / 300 % 300) * 0.3f;
        auto *p = new PathShape;
        p->verts.append(At(x, y, 1));
        p->verts.append(At(x + 0.2f, y, 1));
        p->verts.append(At(x + 0.2f, y + 0.2f, 1));
        p->verts.append(At(x, y + 0.2f, 1));
        for (int k = 0; k < 4; ++k)
            p->prims.append(Prim{PRIM_LINE, k, (k + 1) % 4});
        p->cutSetting = cs;
        plan.output.push_back(p);
    }
}

// side × side pixels of 0.03 mm, one path per row; the power changes every 3 pixels.
void RasterPlan(CutPlan &plan, int side)
{
    CutSetting *cs = plan.AddCutSetting(std::make_unique<CutSetting>());
    cs->Primary().type = CutType_Image;
    cs->ditherMode = Dither_Grayscale;
    for (int r = 0; r < side; ++r) {
        auto *p = new PathShape;
        const int runs = side / 3;
        for (int i = 0; i <= runs; ++i)
            p->verts.append(At(float(i) * 0.09f, float(r) * 0.03f, float((i + r) % 8) / 8.0f));
        for (int i = 0; i < runs; ++i)
            p->prims.append(Prim{PRIM_LINE, i, i + 1});
        p->cutSetting = cs;
        plan.output.push_back(p);
    }
}

void BM_GalvoVectorJob(benchmark::State &state)
{
    Rig rig;
    CutPlan plan;
    VectorPlan(plan, int(state.range(0)));
    for (auto _ : state) {
        rig.protocol.EncodePlan(&plan, JobOptions(), Point2(50, 50));
        benchmark::DoNotOptimize(rig.protocol.Worker()->packetsQueued.load());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GalvoVectorJob)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The reference: a plain encoder of the same entries (a jump, the marks, a power entry
// where the power changes and the end delay of every path) into 12-byte records, with the
// field transform, no corner or jump-delay words and no packets.
void PlainEncode(const CutPlan &plan, const XForm &xf, const Point2 &origin, std::vector<char> &out)
{
    size_t entries = 0;
    for (const Shape *shape : plan.output)
        entries += 2 * size_t(static_cast<const PathShape *>(shape)->prims.size()) + 2;
    out.resize(entries * 12);
    char *at = out.data();
    auto word = [&at](quint16 code, quint16 a, quint16 b) {
        const quint16 w[6] = {code, a, b, 0, 0, 0};
        for (quint16 v : w) {
            *at++ = char(v & 0xFF);
            *at++ = char(v >> 8);
        }
    };
    auto unit = [](float v) {
        v = std::clamp(v, -32767.0f, 32767.0f);
        return quint16(int(v + (v < 0 ? -0.5f : 0.5f)) + 0x8000);
    };
    for (const Shape *shape : plan.output) {
        const auto *path = static_cast<const PathShape *>(shape);
        const auto &verts = path->verts;
        bool first = true;
        float power = -1.0f;
        for (const Prim &pr : path->prims.Data()) {
            if (verts[pr.start].out.x != power) {
                power = verts[pr.start].out.x;
                word(0x8012, quint16(power * 4095.0f + 0.5f), 0);
            }
            if (first) {
                const Point2 b = xf.Map(verts[pr.start].pos - origin);
                word(0x8001, unit(b.x), unit(b.y));
                first = false;
            }
            const Point2 b = xf.Map(verts[pr.end].pos - origin);
            word(0x8005, unit(b.x), unit(b.y));
        }
        word(0x8004, 10, 0);
    }
}

void BM_PlainVectorEncoder(benchmark::State &state)
{
    Rig rig;
    CutPlan plan;
    VectorPlan(plan, int(state.range(0)));
    std::vector<char> out;
    out.reserve(size_t(state.range(0)) * 6 * 12);
    for (auto _ : state) {
        PlainEncode(plan, rig.protocol.FieldTransform(), Point2(50, 50), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainVectorEncoder)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_GalvoRasterJob(benchmark::State &state)
{
    Rig rig;
    CutPlan plan;
    const int side = int(state.range(0));
    RasterPlan(plan, side);
    for (auto _ : state) {
        rig.protocol.EncodePlan(&plan, JobOptions(), Point2(50, 50));
        benchmark::DoNotOptimize(rig.protocol.Worker()->packetsQueued.load());
    }
    state.SetItemsProcessed(state.iterations() * qint64(side) * side);
}
// 0.09, 0.9 and 9 million pixels.
BENCHMARK(BM_GalvoRasterJob)->Arg(300)->Arg(949)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_PlainRasterEncoder(benchmark::State &state)
{
    Rig rig;
    CutPlan plan;
    const int side = int(state.range(0));
    RasterPlan(plan, side);
    std::vector<char> out;
    for (auto _ : state) {
        PlainEncode(plan, rig.protocol.FieldTransform(), Point2(50, 50), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * qint64(side) * side);
}
BENCHMARK(BM_PlainRasterEncoder)->Arg(300)->Arg(949)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
