// Layer output of a batch: scan-filled squares, and one image, turned into scan paths.
#include "core/document/CutSetting.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/PathShape.h"
#include "jobs/CutBuilder.h"
#include "jobs/CutPlan.h"
#include "jobs/LayerOutput.h"
#include "jobs/MotionSim.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <memory>
#include <vector>

namespace {

using benchsupport::Square;

// Builds the layer output, then hands the shapes over to plan.output in layer order. The layer
// lists are emptied afterwards so that no shape stays listed in both places, and null entries are
// dropped. A failed build is reported, but the hand-over still takes place.
void Run(CutPlan &plan, benchmark::State &state)
{
    QSet<GroupShape *> groups;
    LayerOutputContext ctx;
    QString error;
    if (!CutBuilder::BuildLayerOutput(plan, ctx, groups, nullptr, &error))
        state.SkipWithError(error.toUtf8().constData());
    for (LayerShapes *ls : plan.layerShapesOrder) {
        for (Shape *s : ls->shapes)
            if (s)
                plan.output.push_back(s);
        ls->shapes.clear();
    }
}

// n squares of 5 mm in rows of 100, 0.1 mm lines: the output grows with n.
void BM_VectorFills(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        // The clock stands still while the plan is set up and again while it is destroyed, so only
        // Run is measured. A fresh plan is needed each time because Run empties the layer lists.
        state.PauseTiming();
        auto plan = std::make_unique<CutPlan>();
        auto layer = std::make_unique<CutSetting>();
        layer->Primary().type = CutType_Scan;
        layer->Primary().interval = 0.1f;
        layer->Primary().scanOpt = 0;
        // The plan takes over the layer, so from here on it is reached through the returned
        // pointer.
        CutSetting *cs = plan->AddCutSetting(std::move(layer));
        LayerShapes &ls = plan->LayerShapesFor(cs, true);
        for (int i = 0; i < n; ++i) {
            // Squares of 5 mm stand 6 mm apart, 100 to a row: number 101 goes to (6, 6).
            ls.shapes.push_back(Square(float(i % 100) * 6.0f, float(i / 100) * 6.0f, 5.0f, cs));
            plan->linkGraph.AddNode(ls.shapes.back(), ShapeLinkGraph::ShapeNode);
        }
        state.ResumeTiming();
        Run(*plan, state);
        state.PauseTiming();
        plan.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// One side × side image at 1 pixel per output line.
void BM_Image(benchmark::State &state)
{
    const int side = int(state.range(0));
    QImage img(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            reinterpret_cast<QRgb *>(img.scanLine(y))[x] =
                ((x / 7 + y / 5) & 1) ? qRgba(0, 0, 0, 255) : qRgba(255, 255, 255, 255);
    // 10000 dots per metre are 254 dpi, the same as the layer's dpi below, which gives one output
    // line per pixel row.
    img.setDotsPerMeterX(10000);
    img.setDotsPerMeterY(10000);
    for (auto _ : state) {
        state.PauseTiming();
        auto plan = std::make_unique<CutPlan>();
        auto layer = std::make_unique<CutSetting>();
        layer->Primary().type = CutType_Image;
        layer->ditherMode = Dither_Threshold;
        layer->dpi = 254.0f;
        CutSetting *cs = plan->AddCutSetting(std::move(layer));
        LayerShapes &ls = plan->LayerShapesFor(cs, true);
        auto *b = new BitmapShape;
        b->SetImage(img, false, false, false);
        b->cutSetting = cs;
        ls.shapes.push_back(b);
        plan->linkGraph.AddNode(b, ShapeLinkGraph::ShapeNode);
        state.ResumeTiming();
        Run(*plan, state);
        state.PauseTiming();
        plan.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

} // namespace

// The whole build of cut and fill squares, then the time estimate of its output.
void BM_BuildAndEstimate(benchmark::State &state)
{
    const int n = int(state.range(0));
    // Declared before the design, whose squares point at these layers, so the layers are destroyed
    // after them.
    CutSetting cut, fill;
    cut.Primary().type = CutType_Cut;
    fill.Primary().type = CutType_Scan;
    fill.Primary().interval = 0.2f;
    fill.priority = 1;
    // design owns the squares, while shapes holds plain pointers to them in the same order for the
    // build. Both must stay unchanged during the timed loop.
    std::vector<std::unique_ptr<PathShape>> design;
    QVector<Shape *> shapes;
    for (int i = 0; i < n; ++i) {
        // Odd squares are filled and even ones cut, so both layers get work. At 10000 squares the
        // last column and row stand at 594, within the work size of 600.
        design.emplace_back(Square(float(i % 100) * 6.0f, float(i / 100) * 6.0f, 4.0f,
                                   (i & 1) ? &fill : &cut));
        shapes.append(design.back().get());
    }
    JobBuildContext context;
    context.workSize = {600, 600};
    for (auto _ : state) {
        // Made and destroyed inside the timed loop, so freeing the plan counts as well. The
        // simulation below takes pointers to the plan's shapes; being declared later, it is
        // destroyed first.
        CutPlan plan;
        plan.SetOption(CutPlan::OptimizeOrder, true);
        if (!CutBuilder::Build(plan, shapes, {0, 0}, context, XForm::Identity)) {
            state.SkipWithError("build failed");
            break;
        }
        MotionSim sim;
        for (Shape *s : plan.output)
            sim.jobList.push_back({s, s->cutSetting});
        benchmark::DoNotOptimize(sim.EstimateJob());
    }
    state.SetComplexityN(n);
}

BENCHMARK(BM_BuildAndEstimate)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorFills)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// The time should follow the pixel count, which grows about tenfold from one size to the next:
// 90000, 902500 and 9 million.
BENCHMARK(BM_Image)->Arg(300)->Arg(950)->Arg(3000)->Unit(benchmark::kMillisecond);

// Bitmaps hold pixmaps, which need a GUI application.
int main(int argc, char **argv)
{
    return benchsupport::RunWithGuiApplication(argc, argv);
}
