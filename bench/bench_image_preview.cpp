// The image adjustment preview: an edited photo rendered and converted by its layer's image
// mode at the layer's interval, with its display copies.
#include "bench/BenchSupport.h"
#include "core/document/CutSetting.h"
#include "core/shapes/BitmapShape.h"
#include "ui/design/ImagePreviewRunner.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using benchsupport::Photo;
using benchsupport::Sizes; // the output has as many pixels

// A photo of side pixels on an image layer of the dither mode, one image pixel per output
// pixel, with gamma, contrast and brightness changed as a user would.
struct Adjusted
{
    Adjusted(int side, int mode)
    {
        layer.Primary().type = CutType_Image;
        layer.Primary().interval = 0.1f;
        layer.ditherMode = mode;
        bitmap.SetImage(Photo(side), false, false, false);
        bitmap.halfWidth = bitmap.halfHeight = float(side) * 0.05f;
        bitmap.cutSetting = &layer;
        bitmap.gamma = 1.3f;
        bitmap.contrast = 0.1f;
        bitmap.brightness = -0.05f;
        bitmap.InvalidateAll();
    }
    CutSetting layer;
    BitmapShape bitmap;
};

void BM_ImagePreview(benchmark::State &state, int mode)
{
    const int side = int(state.range(0));
    Adjusted photo(side, mode);
    CutSetting &layer = photo.layer;
    BitmapShape &bitmap = photo.bitmap;
    for (auto _ : state) {
        ImagePreviewInput input(bitmap, layer, nullptr);
        input.pitch = layer.Primary().interval;
        input.half = true;
        const ImagePreviewResult r = ImagePreviewRunner::Compute(input);
        if (r.processed.isNull())
            state.SkipWithError("no preview");
        benchmark::DoNotOptimize(r.half.constBits());
    }
    state.SetItemsProcessed(state.iterations() * qint64(side) * side);
}

// The quick stand-in the dialog shows first, for a view of 1000 pixels: what a slider move
// waits for before the photo changes on screen.
void BM_ImageQuickPreview(benchmark::State &state, int mode)
{
    const int side = int(state.range(0));
    Adjusted photo(side, mode);
    CutSetting &layer = photo.layer;
    BitmapShape &bitmap = photo.bitmap;
    for (auto _ : state) {
        state.PauseTiming();
        ImagePreviewInput quick(bitmap, layer, nullptr); // stands for the runner's copy
        ImagePreviewInput input(bitmap, layer, nullptr);
        input.pitch = layer.Primary().interval;
        input.half = true;
        input.quickSide = 1000;
        input.quickBitmap = quick.bitmap;
        quick.bitmap = nullptr;
        state.ResumeTiming();
        const ImagePreviewResult r = ImagePreviewRunner::ComputeQuick(input);
        if (r.processed.isNull())
            state.SkipWithError("no quick preview");
        benchmark::DoNotOptimize(r.half.constBits());
    }
    state.SetItemsProcessed(state.iterations() * qint64(side) * side);
}

} // namespace

BENCHMARK_CAPTURE(BM_ImagePreview, Stucki, int(Dither_Stucki))->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ImagePreview, Grayscale, int(Dither_Grayscale))->Apply(Sizes);
// Photos of about 2.4, 24 and 240 million pixels.
static void QuickSizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1550)->Arg(4900)->Arg(15500)->Unit(benchmark::kMillisecond);
}
BENCHMARK_CAPTURE(BM_ImageQuickPreview, Stucki, int(Dither_Stucki))->Apply(QuickSizes);
BENCHMARK_CAPTURE(BM_ImageQuickPreview, Grayscale, int(Dither_Grayscale))->Apply(QuickSizes);

int main(int argc, char **argv)
{
    return benchsupport::RunWithGuiApplication(argc, argv);
}
