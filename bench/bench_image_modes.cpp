/*
 * Times the conversion of a grey test photo by each image mode, beside a hand-written threshold
 * loop that serves as the yardstick. The mode is bound when a benchmark is registered, and the
 * shared size list sets the side of the photo. The photo and the lookup tables are made before the
 * timed loop, while each pass allocates its own output image. Speeds are reported per input pixel.
 */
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
        // Halftone has its own function and uses neither the tables nor the threshold of 128 that
        // the other modes are called with.
        QImage out = mode == Dither_Halftone ? HalftoneImage(img, 6.0f, 45.0f)
                                             : ApplyImageMode(tables, img, mode, 128);
        benchmark::DoNotOptimize(out.constBits());
    }
    state.SetItemsProcessed(state.iterations() * img.width() * img.height());
}

// The peer of the threshold mode: a plain loop packing eight grey pixels a byte into a new
// MonoLSB image, rows padded with zero bits.
void BM_ThresholdPlainLoop(benchmark::State &state)
{
    const QImage img = Photo(int(state.range(0)));
    const int w = img.width(), h = img.height();
    for (auto _ : state) {
        QImage out(w, h, QImage::Format_MonoLSB);
        // Bit 0 shows as black and bit 1 as white, so a set bit means a pixel of 128 or more.
        out.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        for (int y = 0; y < h; ++y) {
            const uchar *in = img.constScanLine(y);
            uchar *row = out.scanLine(y);
            // Runs over the padding bytes too, since a new QImage is not initialized. At width 10
            // a row has 4 bytes: byte 1 holds pixels 8 and 9 in its two lowest bits, and bytes 2
            // and 3 become 0.
            for (int b = 0; b < out.bytesPerLine(); ++b) {
                unsigned byte = 0;
                for (int k = 0; k < 8; ++k) {
                    const int x = 8 * b + k;
                    // The width test must come first: it stops the read of in[x] past the end of
                    // the row.
                    byte |= unsigned(x < w && in[x] >= 128) << k;
                }
                row[b] = uchar(byte);
            }
        }
        benchmark::DoNotOptimize(out.constBits());
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}

} // namespace

BENCHMARK(BM_ThresholdPlainLoop)->Apply(Sizes);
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
