// Camera frames: undistortion through the lens model's maps, the overhead overlay's warp and
// crop, and one head-camera frame painted into the mosaic; frames of 0.1, 1 and 10 million
// pixels.
#include "geometry/camera/CameraOverlay.h"
#include "geometry/camera/CameraSettings.h"
#include "geometry/camera/LensCalibrator.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cmath>

namespace {

// Times three camera image steps on pictures made up in memory, so no camera or image file is
// needed. Frame paints the patterned picture that two of the benchmarks use, while the overlay
// warps a plain coloured matrix. Each benchmark prepares its inputs before the timed loop and
// counts pixels as items, so the sizes compare as pixels per second.
QImage Frame(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255);
    }
    return img;
}

// Widths of 4:3 frames of about 0.1, 1 and 10 million pixels.
int Height(int w)
{
    // Multiplies before dividing, and the remainder is dropped: 1155 gives 3465 / 4 = 866, a frame
    // of 1,000,230 pixels.
    return w * 3 / 4;
}

void BM_UndistortFrame(benchmark::State &state)
{
    const int w = int(state.range(0)), h = Height(w);
    LensCalibrator lens;
    SetBuiltInLens(lens);
    lens.SetCalibrated(true);
    const QImage frame = Frame(w, h);
    cv::Mat out;
    lens.UndistortFrame(frame, out, true, false); // the maps are built once per size
    for (auto _ : state) {
        lens.UndistortFrame(frame, out, true, false);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(state.iterations() * qint64(w) * h);
}
BENCHMARK(BM_UndistortFrame)->Arg(364)->Arg(1155)->Arg(3651)->Unit(benchmark::kMillisecond);

void BM_OverheadOverlay(benchmark::State &state)
{
    const int w = int(state.range(0)), h = Height(w);
    cv::Mat frame(h, w, CV_8UC4, cv::Scalar(90, 120, 150, 255));
    // Close to the identity, with a slight perspective term: at (3651, 2738) the divisor is still
    // about 0.998.
    const cv::Mat perspective = (cv::Mat_<double>(3, 3) << 1.02, 0.03, -5, -0.02, 0.99, 4, 1e-6, -2e-6, 1);
    cv::Mat workspace;
    for (auto _ : state) {
        const QImage image = OverheadOverlayImage(frame, &perspective, 1.0f, true, 400.0f, 300.0f, &workspace);
        // constBits reads the pixels without detaching; bits could add a deep copy to the timing.
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * qint64(w) * h);
}
BENCHMARK(BM_OverheadOverlay)->Arg(364)->Arg(1155)->Arg(3651)->Unit(benchmark::kMillisecond);

void BM_MosaicAddFrame(benchmark::State &state)
{
    const int w = int(state.range(0)), h = Height(w);
    HeadCameraMosaic mosaic;
    mosaic.resolution = Point2(float(w), float(h));
    // Pixels per mm grow with the width, so the field stays the same: 364 pixels give 3.64, and
    // the 273 rows span 75 mm.
    mosaic.scale = Point2(float(w) / 100.0f, float(w) / 100.0f); // a 100 mm wide field
    mosaic.offset = Point2(0, 0);
    mosaic.workWidth = 300;
    mosaic.workHeight = 200;
    mosaic.Layout(Rect2(0, 0, 300, 200), 16.0f);
    // Converted here so that the loop does not time the format change.
    const QImage frame = Frame(w, h).convertToFormat(QImage::Format_ARGB32);
    for (auto _ : state)
        mosaic.AddFrame(frame, Point2(150, 100), true, true);
    state.SetItemsProcessed(state.iterations() * qint64(w) * h);
}
BENCHMARK(BM_MosaicAddFrame)->Arg(364)->Arg(1155)->Arg(3651)->Unit(benchmark::kMillisecond);

} // namespace
