// The design canvas with large designs: a full repaint, a repaint with nothing changed, one
// pan step while zoomed in, and the snapping that runs on every pointer move, at 1 000,
// 10 000 and 100 000 paths of 100 vertices each.
#include "CanvasBenchScene.h"

#include "core/base/WorkArea.h"
#include "core/document/CurrentProject.h"
#include "core/document/CutSetting.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/ShapeIndex.h"
#include "ui/canvas/tools/UITool.h"

#include <QApplication>
#include <QImage>

#include <cmath>
#include <ctime>
#include <limits>
#include <map>
#include <memory>
#include <random>

namespace {

using namespace canvasbench;

void Render(Scene &s)
{
    s.canvas.render(&s.image);
}

// The processor time of the whole process, all threads, in milliseconds.
double ProcessCpuMs()
{
    return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

// Repaints of the whole design; keptPicture false draws every outline of every frame, as a
// frame after an edit does. "cpu_ms": the processor time of a frame over all the threads that
// draw it, which is what the user waits for on a machine whose other cores are busy.
void Repaints(benchmark::State &state, bool keptPicture)
{
    Scene &s = SceneOf(int(state.range(0)));
    s.canvas.ZoomToRect(Point2(0, 0), Point2(AreaW, AreaH));
    const int was = s.canvas.keptPictureFromPoints;
    if (!keptPicture)
        s.canvas.keptPictureFromPoints = std::numeric_limits<int>::max();
    Render(s);
    const double cpu0 = ProcessCpuMs();
    for (auto _ : state)
        Render(s);
    state.counters["cpu_ms"] =
        benchmark::Counter(ProcessCpuMs() - cpu0, benchmark::Counter::kAvgIterations);
    state.counters["points"] = s.canvas.pointsDrawn;
    state.counters["reused"] = s.canvas.pictureReused;
    s.canvas.keptPictureFromPoints = was;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FullRepaint(benchmark::State &state)
{
    Repaints(state, false);
}

// A repaint with nothing changed (a window uncovered, the full-span cursor moved): the
// outlines' picture of the frame before is taken where it is large.
void BM_RepaintUnchanged(benchmark::State &state)
{
    Repaints(state, true);
}

void BM_PanStepZoomedIn(benchmark::State &state)
{
    Scene &s = SceneOf(int(state.range(0)));
    s.canvas.ZoomToRect(Point2(500, 300), Point2(560, 340));
    Render(s);
    int step = 0;
    for (auto _ : state) {
        s.canvas.PanByPixels(QPointF((step++ & 1) ? -7 : 7, 3));
        Render(s);
    }
    state.counters["shapes"] = s.canvas.shapesDrawn;
}

void BM_PointerMoveSnap(benchmark::State &state)
{
    Scene &s = SceneOf(int(state.range(0)));
    s.canvas.ZoomToRect(Point2(500, 300), Point2(560, 340));
    s.canvas.UpdateViewTransform();
    DocumentShapeIndex(); // built by the paint before the pointer moves
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> x(0, AreaW), y(0, AreaH);
    for (auto _ : state) {
        Point2 p(x(rng), y(rng));
        SnapResult r;
        UITool::SnapPoint(p, true, true, nullptr, -1, -1, &r, 0, false);
        benchmark::DoNotOptimize(p);
    }
}

BENCHMARK(BM_FullRepaint)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintUnchanged)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanStepZoomedIn)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointerMoveSnap)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    const int result = benchsupport::RunWithGuiApplication<QApplication>(argc, argv);
    CurrentProject() = nullptr;
    return result;
}
