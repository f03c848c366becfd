// The job preview of a large design through the main window: the job road in preview mode
// (shapes gathered, plan) alone, with the preview dialog set up and drawn once, and until
// the dialog's time estimate is in, on designs of 1 000, 10 000 and 100 000 rings of 100
// vertices.
#include <benchmark/benchmark.h>

#include "bench/PlanDigest.h"
#include "bench/WindowBenchDesign.h"
#include "CoreGui/laser/Protocol_GCode.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/PathShape.h"
#include "core/state/AppState.h"
#include "jobs/CutPlan.h"
#include "ui/machine/PreviewDialog.h"
#include "ui/machine/SimulationWidget.h"
#include "ui/mainwindow/JobController.h"
#include "ui/mainwindow/JobGate.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/PreviewController.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>

#include <cmath>
#include <random>

namespace {

using namespace windowbench;

struct Rig
{
    explicit Rig(int n) : window(Window())
    {
        ProgramWorkArea().SetSizeA(Point2(AreaW, AreaH));
        ProgramWorkArea().SetSizeB(Point2(AreaW, AreaH));
        FillDesign(n);
        // The canvas has drawn the design before anyone presses Preview.
        QApplication::processEvents();
        device.Name = QStringLiteral("GRBL");
        grbl.SetDeviceProfile(&device);
        App().CurrentProtocol = &grbl;
    }
    ~Rig()
    {
        window.Host().Previews().runPreview = nullptr;
        App().CurrentProtocol = nullptr;
        EmptyProject();
    }
    MainWindow &window;
    DeviceProfile device;
    Protocol_GRBL grbl;
};

// The preview road up to the dialog: the job gate and the plan. The label is the digest of
// the first plan.
void BM_PreviewPlanFromWindow(benchmark::State &state)
{
    Rig rig(int(state.range(0)));
    qint64 prims = 0;
    std::string digest;
    rig.window.Host().Previews().runPreview = [&](CutPlan &plan, const Point2 &, qint32 *) {
        for (const Shape *s : plan.output)
            if (s->Type() == Shape::Type_Path)
                prims += static_cast<const PathShape *>(s)->prims.size();
        if (digest.empty()) {
            state.PauseTiming();
            digest = benchsupport::PlanDigest(plan);
            state.ResumeTiming();
        }
        return 0;
    };
    for (auto _ : state)
        if (!rig.window.Host().Job().JobGate(::JobGate::PreviewJob)) {
            state.SkipWithError("the preview did not open");
            break;
        }
    state.counters["prims"] = double(prims) / double(std::max<qint64>(1, state.iterations()));
    state.SetLabel(digest);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The whole road until the preview has been drawn once: the plan, the dialog's set-up and
// its first frame.
void BM_PreviewShowFromWindow(benchmark::State &state)
{
    Rig rig(int(state.range(0)));
    rig.window.Host().Previews().runPreview = [&](CutPlan &plan, const Point2 &anchor, qint32 *) {
        PreviewDialog dialog(&rig.window);
        dialog.resize(900, 700);
        dialog.SetJob(&plan, anchor);
        QImage image(dialog.size(), QImage::Format_ARGB32_Premultiplied);
        dialog.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        return 0;
    };
    for (auto _ : state)
        if (!rig.window.Host().Job().JobGate(::JobGate::PreviewJob)) {
            state.SkipWithError("the preview did not open");
            break;
        }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same until the time estimate, worked out on a worker, has filled in the statistics.
void BM_PreviewEstimateFromWindow(benchmark::State &state)
{
    Rig rig(int(state.range(0)));
    bool filled = true;
    rig.window.Host().Previews().runPreview = [&](CutPlan &plan, const Point2 &anchor, qint32 *) {
        PreviewDialog dialog(&rig.window);
        dialog.resize(900, 700);
        QEventLoop loop;
        QObject::connect(dialog.widget, &SimulationWidget::EstimateReady, &loop, &QEventLoop::quit);
        dialog.SetJob(&plan, anchor);
        QImage image(dialog.size(), QImage::Format_ARGB32_Premultiplied);
        dialog.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        if (dialog.widget->EstimatePending())
            loop.exec();
        filled = filled && dialog.StepCount() > 0;
        return 0;
    };
    for (auto _ : state)
        if (!rig.window.Host().Job().JobGate(::JobGate::PreviewJob) || !filled) {
            state.SkipWithError("the preview or its estimate did not come");
            break;
        }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_PreviewPlanFromWindow)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewShowFromWindow)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewEstimateFromWindow)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(Quiet);
    return benchsupport::RunWithGuiApplication<QApplication>(argc, argv);
}
