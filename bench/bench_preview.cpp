// The job preview on large jobs: the simulation pass when it opens (until its estimate is
// in), one sliced frame of drawing, a scrub back to the middle, and the full drawing of a
// saved image.
#include "BenchSupport.h"

#include "jobs/CutPlan.h"
#include "ui/machine/SimulationWidget.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>

#include <memory>

namespace {

// A plan of one zig-zag path of n short cuts.
std::unique_ptr<CutPlan> ZigZagPlan(int n)
{
    auto plan = std::make_unique<CutPlan>();
    auto *layer = new CutSetting();
    layer->Primary().speed = 200.0f;
    plan->cutSettings.push_back(layer);
    auto *path = new PathShape();
    path->cutSetting = layer;
    path->verts.reserve(n + 1);
    path->prims.reserve(n);
    const int perRow = 1000;
    for (int i = 0; i <= n; ++i) {
        const int row = i / perRow;
        // Even rows run forward and odd rows back, so successive points stay one column apart
        // across a row change: i = 999 gives row 0, column 999, i = 1000 gives row 1, column 1000,
        // and i = 1001 gives column 999.
        const int col = (row & 1) ? perRow - i % perRow : i % perRow;
        path->verts.append(benchsupport::V(float(col) * 0.3f, float(row) * 0.3f + ((i & 1) ? 0.1f : 0.0f)));
        if (i > 0)
            path->prims.append({PRIM_LINE, i - 1, i});
    }
    plan->output.push_back(path);
    return plan;
}

// Simulates and waits for the estimate, which the widget works out on a worker.
void SimulateAndWait(SimulationWidget &widget, CutPlan *plan, bool fitView)
{
    QEventLoop loop;
    QObject::connect(&widget, &SimulationWidget::EstimateReady, &loop, &QEventLoop::quit);
    widget.Simulate(plan, Point2(0, 0), fitView);
    // The loop is entered just when an estimate is still due. Were it already in, its signal would
    // have gone by, quit() on a loop that is not running has no effect, and exec() would wait for
    // ever.
    if (widget.EstimatePending())
        loop.exec();
}

struct Scene
{
    explicit Scene(int n) : plan(ZigZagPlan(n))
    {
        widget.resize(800, 600);
        SimulateAndWait(widget, plan.get(), true);
    }
    // Declared before widget, so it is filled before the constructor body simulates it and is
    // destroyed after the widget that was given the raw pointer.
    std::unique_ptr<CutPlan> plan;
    SimulationWidget widget;
    QImage target{800, 600, QImage::Format_ARGB32_Premultiplied};
};

void BM_PreviewSimulate(benchmark::State &state)
{
    Scene scene(int(state.range(0)));
    for (auto _ : state)
        SimulateAndWait(scene.widget, scene.plan.get(), false);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PreviewFirstFrame(benchmark::State &state)
{
    Scene scene(int(state.range(0)));
    for (auto _ : state) {
        // Without the reset, an iteration would start from what the previous one had drawn.
        scene.widget.ResetDrawing();
        scene.widget.render(&scene.target);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PreviewScrubBack(benchmark::State &state)
{
    Scene scene(int(state.range(0)));
    const int end = scene.widget.StepCount();
    for (auto _ : state) {
        // The previous iteration left the widget at end / 2, so the step goes to the end first to
        // make the next move a backward one. Both moves and the frame are timed.
        scene.widget.SetCurrentStep(end);
        scene.widget.SetCurrentStep(end / 2);
        scene.widget.render(&scene.target);
    }
}

void BM_PreviewSaveImage(benchmark::State &state)
{
    Scene scene(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.widget.RenderImage(false));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_PreviewSimulate)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewFirstFrame)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewScrubBack)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewSaveImage)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char **argv)
{
    // Installed before the application object exists, so that messages from its start are dropped
    // too.
    qInstallMessageHandler(Quiet);
    return benchsupport::RunWithGuiApplication<QApplication>(argc, argv);
}
