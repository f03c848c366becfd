// Bitmap image processing: tone curve, enhancement (blur + unsharp mask) and mask painting.
#include "core/shapes/BitmapImagingMask.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/PathShape.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>


namespace {

QImage Photo(int w, int h)
{
    QImage img(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.scanLine(y)[x] = uchar((x * 31 + y * 17 + (x * y) % 23) & 255);
    img.setDotsPerMeterX(10000);
    img.setDotsPerMeterY(10000);
    return img;
}

// A bitmap holding the image directly; the stages run without the preview pixmaps.
struct Bench
{
    explicit Bench(int side) : image(Photo(side, side))
    {
        bmp.sourceImage = &image;
        bmp.halfWidth = bmp.halfHeight = side / 20.0f;
    }
    ~Bench() { bmp.sourceImage = nullptr; }
    QImage image;
    BitmapShape bmp;
};

void BM_ToneCurve(benchmark::State &state)
{
    Bench b(int(state.range(0)));
    b.bmp.gamma = 1.4f;
    b.bmp.contrast = 0.3f;
    for (auto _ : state) {
        b.bmp.lastGamma = 1e26f; // force the stage
        b.bmp.adjustDirty = true;
        benchmark::DoNotOptimize(b.bmp.AdjustedImage());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_ToneCurve)->Arg(320)->Arg(1012)->Arg(3200);

// What a peer would call for the same table on a grey image.
void BM_ToneCurveCvLut(benchmark::State &state)
{
    const int side = int(state.range(0));
    const QImage img = Photo(side, side);
    uchar table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uchar(255 - i);
    const cv::Mat lut(1, 256, CV_8UC1, table);
    const cv::Mat src(side, side, CV_8UC1, const_cast<uchar *>(img.constBits()), size_t(img.bytesPerLine()));
    for (auto _ : state) {
        cv::Mat dst;
        cv::LUT(src, lut, dst);
        benchmark::DoNotOptimize(dst.data);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_ToneCurveCvLut)->Arg(320)->Arg(1012)->Arg(3200);

void BM_Enhance(benchmark::State &state)
{
    Bench b(int(state.range(0)));
    b.bmp.enhanceRadius = 5;
    b.bmp.enhanceAmount = 1.0f;
    b.bmp.enhanceDenoise = 4;
    for (auto _ : state) {
        b.bmp.lastGamma = 1e26f;
        b.bmp.lastEnhanceRadius = -1;
        b.bmp.adjustDirty = b.bmp.blurDirty = true;
        benchmark::DoNotOptimize(b.bmp.AdjustedImage());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_Enhance)->Arg(320)->Arg(1012)->Arg(3200);

// The same unsharp mask with a noise threshold from OpenCV calls: blur, difference,
// threshold mask, weighted blend.
void BM_EnhanceOpenCV(benchmark::State &state)
{
    const int side = int(state.range(0));
    const QImage img = Photo(side, side);
    const cv::Mat src(side, side, CV_8UC1, const_cast<uchar *>(img.constBits()), size_t(img.bytesPerLine()));
    const double amount = 1.0;
    for (auto _ : state) {
        cv::Mat blurred, diff, mask, sharp;
        cv::GaussianBlur(src, blurred, cv::Size(9, 9), 0.0);
        cv::absdiff(src, blurred, diff);
        cv::threshold(diff, mask, 4, 255, cv::THRESH_BINARY);
        cv::addWeighted(src, 1.0 + amount, blurred, -amount, 0.0, sharp);
        cv::Mat out = src.clone();
        sharp.copyTo(out, mask);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_EnhanceOpenCV)->Arg(320)->Arg(1012)->Arg(3200);

// A masked bitmap's image rendered again after each change of its mask: a closed circle
// over most of the image, painted over the former result as the bitmap does.
void BM_MaskRender(benchmark::State &state)
{
    Bench b(int(state.range(0)));
    PathShape circle;
    const float r = state.range(0) / 25.0f;
    circle.AddArc({r, 0}, {-r, 0}, {0, 0}, r, 0.0f, 3.14159265f, false);
    circle.AddArc({-r, 0}, {r, 0}, {0, 0}, r, 3.14159265f, 6.2831853f, false);
    // One closed run: the second arc starts on the first one's end and ends on its start.
    for (int i = 1; i < circle.prims.size(); ++i)
        circle.prims.At(i).start = circle.prims[i - 1].end;
    circle.prims.At(circle.prims.size() - 1).end = circle.prims[0].start;
    circle.stateFlags |= Shape::State_ClosedDirty;
    QImage last;
    for (auto _ : state) {
        BitmapData data;
        data.texture = b.image;
        data.shapes = &circle;
        data.bitmap = &b.bmp;
        data.target = std::move(last);
        last = RenderShapesToMaskImage(data, false);
        benchmark::DoNotOptimize(last.constBits());
    }
    if (!circle.IsClosed() || qAlpha(last.pixel(last.width() / 2, last.height() / 2)) != 255)
        state.SkipWithError("the circle painted nothing");
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_MaskRender)->Arg(320)->Arg(1012)->Arg(3200);

} // namespace

// Bitmaps hold pixmaps, which need a GUI application.
int main(int argc, char **argv)
{
    return benchsupport::RunWithGuiApplication(argc, argv);
}
