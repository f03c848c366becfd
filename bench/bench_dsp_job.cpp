// DSP job encoding: a grayscale raster (rows of pixels, each its own power) and a vector job
// of many small closed paths, at three sizes ten times apart. Time per pixel or per path
// should stay flat.
#include "BenchSupport.h"
#include "CoreGui/laser/JobOptions.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "jobs/CutPlan.h"
#include "laser/dsp/Protocol_Ruida.h"
#include "laser/dsp/Protocol_Topwisdom.h"
#include "laser/dsp/Protocol_Trocen.h"

#include <cmath>
#include <memory>

namespace {

// The plan takes ownership of the setting through the unique_ptr, and the returned pointer is what
// the paths keep in cutSetting. Raster and Squares each call this once per plan, so all paths of a
// plan share one setting.
CutSetting *Layer(CutPlan &plan, int type)
{
    auto s = std::make_unique<CutSetting>();
    s->layer->index = 0;
    s->layer->color = Qt::black;
    s->Primary().type = type;
    return plan.AddCutSetting(std::move(s));
}

// side x side pixels of 0.1 mm, rows run back and forth.
void Raster(CutPlan &plan, int side)
{
    auto *path = new PathShape;
    path->cutSetting = Layer(plan, CutType_Image);
    path->SetJobMark(PathShape::Mark_FillShape, true);
    QVector<Vert> &verts = path->verts.Writable();
    QVector<Prim> &prims = path->prims.Writable();
    // A row of side pixels needs side + 1 vertices: side 300 reserves 90,300 vertices and 90,000
    // prims.
    verts.reserve(side * (side + 1));
    prims.reserve(side * side);
    for (int r = 0; r < side; ++r) {
        // The row's prims count from this index, so no prim joins the end of one row to the start
        // of the next.
        const int first = verts.size();
        for (int i = 0; i <= side; ++i) {
            // Odd rows count x down from side to 0. With side 300, row 1 starts at x = 300, the
            // column where row 0 ended.
            const int x = (r & 1) ? side - i : i;
            Vert v = benchsupport::V(x * 0.1f, r * 0.1f);
            // The pixel's power is carried in the x of both handles as a fraction from 0 to 1. For
            // x = 10 and r = 2 it is (70 + 6) % 256 = 76, and 76 / 255 is about 0.298. One step in
            // x shifts the level by 7 modulo 256, so neighbouring vertices of a row never have
            // equal values.
            v.out.x = v.in.x = float((x * 7 + r * 3) % 256) / 255.0f;
            verts.append(v);
        }
        for (int i = 0; i < side; ++i)
            prims.append({PRIM_LINE, first + i, first + i + 1});
    }
    path->UpdateBounds();
    plan.output.push_back(path);
}

void Squares(CutPlan &plan, int count)
{
    CutSetting *s = Layer(plan, CutType_Cut);
    // One column more than the truncated root keeps the grid close to square. A count of 1000
    // gives 32 columns, and the last path, i = 999, lands in row 31, column 7.
    const int perRow = int(std::sqrt(double(count))) + 1;
    for (int i = 0; i < count; ++i) {
        auto *p = new PathShape;
        p->cutSetting = s;
        // Squares 2 wide at a pitch of 3 leave a gap of 1, so no two of them touch or share an
        // edge.
        const float x = float(i % perRow) * 3.0f, y = float(i / perRow) * 3.0f;
        QVector<Vert> &v = p->verts.Writable();
        v = {benchsupport::V(x, y), benchsupport::V(x + 2, y), benchsupport::V(x + 2, y + 2),
             benchsupport::V(x, y + 2)};
        p->prims.Writable() = {{PRIM_LINE, 0, 1}, {PRIM_LINE, 1, 2}, {PRIM_LINE, 2, 3},
                               {PRIM_LINE, 3, 0}};
        p->UpdateBounds();
        plan.output.push_back(p);
    }
}

// Only GenerateCuts and the handling of its byte array are timed; the protocol and options are
// made once and reused by each pass. The caller's items value is also the N of the complexity fit,
// so a raster must pass its pixel count, not its side, for a linear fit to mean a flat time per
// pixel.
template <typename P>
void Encode(benchmark::State &state, CutPlan &plan, qint64 items)
{
    P protocol;
    JobOptions options;
    options.startFrom = 2;
    for (auto _ : state) {
        QByteArray out;
        protocol.GenerateCuts(&plan, options, out, false);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * items);
    state.SetComplexityN(items);
}

// side 300, 949, 3000: 0.09, 0.9 and 9 million pixels.
void BM_RuidaRaster(benchmark::State &state)
{
    CutPlan plan;
    const int side = int(state.range(0));
    Raster(plan, side);
    Encode<Protocol_Ruida>(state, plan, qint64(side) * side);
}
BENCHMARK(BM_RuidaRaster)->Arg(300)->Arg(949)->Arg(3000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// N is the number of paths, each of four lines, and the plan is built the same way for each
// protocol, so their times can be compared size by size.
template <typename P>
void BM_Vector(benchmark::State &state)
{
    CutPlan plan;
    Squares(plan, int(state.range(0)));
    Encode<P>(state, plan, state.range(0));
}
BENCHMARK_TEMPLATE(BM_Vector, Protocol_Ruida)->Arg(1000)->Arg(10000)->Arg(100000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_TEMPLATE(BM_Vector, Protocol_Trocen)->Arg(1000)->Arg(10000)->Arg(100000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_TEMPLATE(BM_Vector, Protocol_Topwisdom)->Arg(1000)->Arg(10000)->Arg(100000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::RunWithGuiApplication(argc, argv);
}
