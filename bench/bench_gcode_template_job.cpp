// G-code text of a grayscale raster job written through the templates of the "Custom
// GCode" device: every segment renders a block, so this is the template engine's hot path.
#include "bench/BenchSupport.h"
#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/Protocol_GCode_Generic.h"
#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/shapes/PathShape.h"
#include "jobs/CutPlan.h"

#include <benchmark/benchmark.h>

namespace {

void BM_TemplateRasterJob(benchmark::State &state)
{
    SetDisplayUnits(0);
    CutSetting layer;
    benchsupport::SetRasterLayer(layer);
    const int perRow = 100;
    auto *path = new PathShape; // the plan owns it
    benchsupport::BuildRaster(*path, std::max(1, int(state.range(0)) / perRow), perRow);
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
