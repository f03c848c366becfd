// Scanning whole images into engraving lines at 254 dpi.
#include "core/document/CutSetting.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/PathShape.h"
#include "geometry/raster/ImageScanner.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <memory>

namespace {

// A photo-like grey image at 10 pixels per mm, so that 254 dpi keeps every pixel.
QImage Photo(int side)
{
    QImage img(side, side, QImage::Format_Grayscale8);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            img.scanLine(y)[x] = uchar((x * 31 + y * 17 + (x * y) % 23) & 255);
    img.setDotsPerMeterX(10000);
    img.setDotsPerMeterY(10000);
    return img;
}

// Scans one image again and again with the same scanner and counts the lines it yields. The count
// guards the timing: a scan that produced nothing would look very fast, so a total of zero is
// reported as an error.
void BM_ImageScan(benchmark::State &state, int mode)
{
    const int side = int(state.range(0));
    QImage image = Photo(side);
    CutSetting layer;
    layer.Primary().type = CutType_Image;
    layer.ditherMode = mode;
    BitmapShape bmp;
    bmp.sourceImage = &image;
    // Half the side at 10 pixels per mm: 300 pixels give 15, a picture 30 mm wide. The scan
    // interval below is 25.4 / 254 = 0.1 mm, so one line falls on each pixel row.
    bmp.halfWidth = bmp.halfHeight = float(side) / 20.0f;
    bmp.cutSetting = &layer;
    ImageScanner scanner;
    qint64 segments = 0;
    for (auto _ : state) {
        scanner.Scan({&bmp}, 0.0f, false, 25.4f / 254.0f, 0.5f, true);
        // The caller owns the path, so it is freed within the pass, and that is part of the
        // measured time. A null result counts as no lines.
        std::unique_ptr<PathShape> out(scanner.TakeOutput());
        segments += out ? out->prims.size() : 0;
    }
    // The image is a local of this function, so the pointer is taken back before the shape is
    // destroyed.
    bmp.sourceImage = nullptr;
    if (segments == 0)
        state.SkipWithError("no engraving lines");
    state.counters["prims/scan"] = double(segments) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * qint64(side) * side);
}
BENCHMARK_CAPTURE(BM_ImageScan, threshold, int(Dither_Threshold))
    ->Arg(300)->Arg(949)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImageScan, ordered, int(Dither_Ordered))
    ->Arg(300)->Arg(949)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace

// Bitmaps hold pixmaps, which need a GUI application.
int main(int argc, char **argv)
{
    return benchsupport::RunWithGuiApplication(argc, argv);
}
