/*
 * Times the rendering of a grid of closed shapes into a QImage, once for each of two render modes.
 * A Design builds the shapes and keeps them alive along with the one cut setting they share, and
 * it is built before the timed loop, so the loop holds only Render and the freeing of its image.
 */
#include "core/document/CutSetting.h"
#include "core/shapes/PathShape.h"
#include "geometry/raster/ShapeBitmapRenderer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// n closed shapes (circles of cubics and squares) on a grid of 12 mm cells, on a fill layer.
struct Design
{
    // Every shape points at this member, so a Design has to stay where it was built; moving it
    // would leave the shapes pointing at the old place.
    CutSetting fill;
    std::vector<std::unique_ptr<PathShape>> shapes;
    QVector<Shape *> list;

    explicit Design(int n)
    {
        fill.Primary().type = CutType_Scan;
        // The smallest square grid that holds n: 1000 shapes give 32 columns, and shape 33 lands
        // in column 1, row 1, at (12, 12).
        const int side = int(std::ceil(std::sqrt(double(n))));
        for (int i = 0; i < n; ++i) {
            auto p = std::make_unique<PathShape>();
            const float x = float(i % side) * 12.0f, y = float(i / side) * 12.0f;
            if (i % 2) {
                p->AddArc(Point2(x + 10, y + 5), Point2(x + 10, y + 5.0001f), Point2(x + 5, y + 5), 5,
                          0, 6.2831f, false);
            } else {
                p->AddLine({x, y}, {x + 10, y});
                p->AddLine({x + 10, y}, {x + 10, y + 10});
                p->AddLine({x + 10, y + 10}, {x, y + 10});
                p->AddLine({x, y + 10}, {x, y});
            }
            p->cutSetting = &fill;
            list.append(p.get());
            shapes.push_back(std::move(p));
        }
    }
};

void BM_ShapesToBitmap(benchmark::State &state, int mode)
{
    Design d(int(state.range(0)));
    ShapeBitmapRenderer r; // 254 dpi
    r.renderMode = mode;
    for (auto _ : state) {
        QImage img = r.Render(d.list);
        // constBits does not detach the image, so no copy of the pixels enters the timing.
        benchmark::DoNotOptimize(img.constBits());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

// The image grows with the design: about 1.4, 15 and 144 million pixels (the last in the
// 16-bit format).
BENCHMARK_CAPTURE(BM_ShapesToBitmap, Outlines, int(ShapeBitmapRenderer::NoFill))
    ->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShapesToBitmap, Filled, int(ShapeBitmapRenderer::UseCuts))
    ->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
