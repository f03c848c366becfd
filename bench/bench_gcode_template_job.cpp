// G-code text of a grayscale raster job written through the templates of the "Custom
// GCode" device: every segment renders a block, so this is the template engine's hot path.
#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/Protocol_GCode_Generic.h"
#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/shapes/PathShape.h"
#include "jobs/CutPlan.h"

#include <benchmark/benchmark.h>

namespace {

// Rows of perRow pixels of 0.1 mm, every pixel its own power, each row run backwards.
PathShape *Raster(int rows, int perRow)
{
    auto *path = new PathShape;
    for (int r = 0; r < rows; ++r) {
        const bool back = r & 1;
        for (int i = 0; i <= perRow; ++i) {
            Vert v;
            const int col = back ? perRow - i : i;
            v.pos = {float(col) * 0.1f, float(r) * 0.1f};
            const float power = float((col * 7 + r * 3) % 11) / 10.0f;
            v.out = v.in = {power, 0.0f};
            path->verts.append(v);
            if (i > 0) {
                const int at = path->verts.size() - 1;
                path->prims.append({PRIM_LINE, at - 1, at});
            }
        }
    }
    return path;
}

void BM_TemplateRasterJob(benchmark::State &state)
{
    SetDisplayUnits(0);
    CutSetting layer;
    layer.name = QStringLiteral("C01");
    layer.Primary().type = CutType_Image;
    layer.ditherMode = Dither_Grayscale;
    layer.Primary().speed = 200.0f;
    layer.Primary().maxPower = 60.0f;
    const int perRow = 100;
    PathShape *path = Raster(std::max(1, int(state.range(0)) / perRow), perRow);
    path->cutSetting = &layer;
    CutPlan plan;
    plan.output.push_back(path);
    DeviceProfile profile;
    Protocol_GCode_Generic generic;
    generic.SetDeviceProfile(&profile);
    generic.LoadDeviceSettings();
    JobOptions options;
    options.startFrom = 2;
    QByteArray out;
    long lines = 0;
    for (auto _ : state) {
        out.clear();
        generic.GenerateCuts(&plan, options, out, true);
        lines += out.count('\n');
        benchmark::DoNotOptimize(out.constData());
    }
    state.SetItemsProcessed(lines);
    state.SetBytesProcessed(state.iterations() * out.size());
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_TemplateRasterJob)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity();
