#include "bench/BenchSupport.h"
#include "core/document/CutSetting.h"
#include "geometry/raster/ImageModes.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using benchsupport::Photo;
using benchsupport::Sizes;

void BM_ImageMode(benchmark::State &state, int mode)
{
    const QImage img = Photo(int(state.range(0)));
    ImageTables tables;
    InitImageTables(tables, 1.0f);
    for (auto _ : state) {
        QImage out = mode == Dither_Halftone ? HalftoneImage(img, 6.0f, 45.0f)
                                             : ApplyImageMode(tables, img, mode, 128);
        benchmark::DoNotOptimize(out.constBits());
    }
    state.SetItemsProcessed(state.iterations() * img.width() * img.height());
}

} // namespace

BENCHMARK_CAPTURE(BM_ImageMode, Threshold, int(Dither_Threshold))->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ImageMode, Ordered, int(Dither_Ordered))->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ImageMode, Newsprint, int(Dither_Newsprint))->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ImageMode, Atkinson, int(Dither_Atkinson))->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ImageMode, FloydSteinberg, int(Dither_Dithered))->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ImageMode, Stucki, int(Dither_Stucki))->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ImageMode, Jarvis, int(Dither_Jarvis))->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ImageMode, Halftone, int(Dither_Halftone))->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ImageMode, Sketch, int(Dither_Sketch))->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ImageMode, Hacktone, int(Dither_Hacktone))->Apply(Sizes);
