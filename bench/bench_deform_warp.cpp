/*
 * Times bending shapes with the deformer, which moves points of a control grid, and with the
 * warper, which moves the corners of a box. Each benchmark sets up its sources and one fixed
 * distortion before the loop, then repeats only the recalculation. Bitmap runs count pixels as
 * items and the path run counts shapes, so the rates of the two kinds can't be compared directly.
 */
#include "core/shapes/BitmapShape.h"
#include "core/shapes/PathShape.h"
#include "geometry/vector/ShapeDeformer.h"
#include "geometry/vector/ShapeWarper.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A square bitmap of side pixels (pixel counts ten times apart: 64, 202, 640).
std::unique_ptr<BitmapShape> Bitmap(int side)
{
    QImage img(side, side, QImage::Format_ARGB32);
    // The colours repeat every 256 pixels, and every pixel is opaque.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            img.setPixel(x, y, qRgba(x & 255, y & 255, (x ^ y) & 255, 255));
    auto b = std::make_unique<BitmapShape>();
    b->SetImage(img, false, true, false);
    return b;
}

std::unique_ptr<PathShape> Square(float x, float y, float size)
{
    auto p = std::make_unique<PathShape>();
    for (Point2 q : {Point2(x, y), Point2(x + size, y), Point2(x + size, y + size),
                     Point2(x, y + size)}) {
        Vert v;
        v.pos = q;
        v.out = v.in = Point2(1, 0);
        p->verts.append(v);
    }
    // The modulo closes the outline: the last line runs from vertex 3 back to vertex 0.
    for (int i = 0; i < 4; ++i)
        p->prims.append({PRIM_LINE, i, (i + 1) % 4});
    return p;
}

void BM_DeformBitmap(benchmark::State &state)
{
    auto b = Bitmap(int(state.range(0)));
    ShapeDeformer d;
    d.sourceArea = b->Bounds();
    d.Reset();
    // The shift is added to the position the point has after the reset, so it has to follow it. It
    // scales with the bitmap, which keeps the distortion alike at each size.
    d.P(1, 2) += Point2(d.sourceArea.width * 0.2f, -d.sourceArea.height * 0.3f);
    d.sources = {b.get()};
    for (auto _ : state) {
        d.Run(true);
        benchmark::DoNotOptimize(d.results.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_DeformBitmap)->Arg(64)->Arg(202)->Arg(640)->Unit(benchmark::kMillisecond);

void BM_WarpBitmap(benchmark::State &state)
{
    auto b = Bitmap(int(state.range(0)));
    ShapeWarper w;
    const Rect2 box = b->Bounds();
    w.sourceArea = box;
    w.corner00 = {box.x, box.y};
    w.corner01 = {box.x, box.Top()};
    w.corner10 = {box.Right(), box.y};
    // Three corners stay on the box and the fourth moves left by 30% of the width, so the target
    // is no parallelogram and a plain affine map can't produce it.
    w.corner11 = {box.Right() - box.width * 0.3f, box.Top()};
    w.sources = {b.get()};
    for (auto _ : state) {
        w.Rebuild(true);
        benchmark::DoNotOptimize(w.results.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_WarpBitmap)->Arg(64)->Arg(202)->Arg(640)->Unit(benchmark::kMillisecond);

// Many small squares over one patch: the dense paths and their mapping.
void BM_DeformPaths(benchmark::State &state)
{
    const int n = int(state.range(0));
    // The smallest square grid that holds n: 1000 shapes give a side of 32, with 8 shapes in the
    // last row.
    const int side = int(std::ceil(std::sqrt(double(n))));
    std::vector<std::unique_ptr<PathShape>> shapes;
    ShapeDeformer d;
    for (int i = 0; i < n; ++i) {
        shapes.push_back(Square(float(i % side) * 10, float(i / side) * 10, 8));
        // The raw pointer stays valid as the vector grows, since the shapes themselves don't move.
        d.sources.push_back(shapes.back().get());
    }
    d.sourceArea = Rect2(0, 0, float(side) * 10, float(side) * 10);
    d.Reset();
    // With a side of 32 the area is 320 wide and the point moves by (64, 32), a fifth and a tenth
    // of it.
    d.P(2, 1) += Point2(float(side) * 2, float(side));
    for (auto _ : state) {
        d.Run(false);
        benchmark::DoNotOptimize(d.results.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DeformPaths)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

// Bitmaps hold pixmaps, which need a GUI application.
int main(int argc, char **argv)
{
    // The bitmaps are locals of their benchmarks; a static one would outlive the application.
    return benchsupport::RunWithGuiApplication(argc, argv);
}
