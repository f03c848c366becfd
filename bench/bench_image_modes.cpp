#include "core/document/CutSetting.h"
#include "geometry/raster/ImageModes.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A photo-like grey image: a diagonal gradient with ripples.
QImage Photo(int side)
{
    QImage img(side, side, QImage::Format_Grayscale8);
    for (int y = 0; y < side; ++y) {
        uchar *row = img.scanLine(y);
        for (int x = 0; x < side; ++x) {
            const double v = 127.5 * (double(x + y) / double(2 * side))
                             + 60.0 * std::sin(x * 0.05) * std::cos(y * 0.03) + 64.0;
            row[x] = uchar(std::min(255.0, std::max(0.0, v)));
        }
    }
    return img;
}

// Sides of about 160 000, 1.6 million and 16 million pixels.
void Sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(400)->Arg(1265)->Arg(4000)->Unit(benchmark::kMillisecond);
}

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
