// Opening a project of many paths in the main window and showing it, saving it again, and
// saving its job as a G-code file through the window.
#include <benchmark/benchmark.h>

#include "bench/BenchProjects.h"
#include "CoreGui/laser/Protocol_GCode.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CurrentProject.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/projectio/ProjectFile.h"
#include "core/shapes/PathShape.h"
#include "core/prefs/Prefs.h"
#include "core/state/AppState.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/FileController.h"
#include "ui/mainwindow/JobController.h"
#include "ui/mainwindow/FileChoiceController.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

// A project file of count small closed paths in rows.
QString WriteProject(const QTemporaryDir &dir, int count)
{
    const QString path = dir.filePath(QStringLiteral("paths-%1.kxpt2").arg(count));
    benchsupport::SaveProjectOfPaths(path, count, [](PathShape &s, int i) {
        const float x = float(i % 250) * 1.5f, y = float(i / 250) * 1.5f;
        s.AddLine(Point2(x, y), Point2(x + 1, y));
        s.AddLine(Point2(x + 1, y), Point2(x + 1, y + 1));
        s.AddLine(Point2(x + 1, y + 1), Point2(x, y));
    });
    return path;
}

MainWindow &Window()
{
    // Never destroyed: the widgets must not outlive the application, which main ends first.
    static Prefs *prefs = [] {
        auto *p = new Prefs;
        Prefs::SetSingleton(p);
        return p;
    }();
    static MainWindow *window = [] {
        auto *w = new MainWindow;
        w->Host().FileChoice().askSave = [](const QString &, const QString &, const QString &) {
            return WindowFileChoice::AnswerDiscard;
        };
        w->resize(1200, 800);
        w->show();
        return w;
    }();
    (void)prefs;
    return *window;
}

void BM_OpenAndShowProject(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = WriteProject(dir, int(state.range(0)));
    MainWindow &w = Window();
    for (auto _ : state) {
        w.Host().Files().OpenProject(path, false, false);
        w.repaint();
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// count closed rings of 100 distinct vertices each.
QString WriteRings(const QTemporaryDir &dir, int count)
{
    const QString path = dir.filePath(QStringLiteral("rings-%1.kxpt2").arg(count));
    benchsupport::SaveRingProject(path, count);
    return path;
}

// count rings written in a child process (its memory stays out of the counters), beside a
// one-shape project to open between iterations.
struct RingFiles
{
    QTemporaryDir dir;
    QString rings, small;
    explicit RingFiles(int count)
    {
        benchsupport::InChildProcess([&] { WriteRings(dir, count); });
        rings = dir.filePath(QStringLiteral("rings-%1.kxpt2").arg(count));
        small = WriteProject(dir, 1);
    }
};

// Opening and showing rings of 100 vertices; the counters give what the window holds for
// the design beyond a one-shape project, and the process's resident memory after.
void BM_OpenRingsInWindow(benchmark::State &state)
{
    const int count = int(state.range(0));
    const RingFiles files(count);
    const QString &path = files.rings, &small = files.small;
    MainWindow &w = Window();
    double heap = 0, resident = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.Host().Files().OpenProject(small, false, false);
        QCoreApplication::processEvents();
        const double before = benchsupport::HeapBytes();
        state.ResumeTiming();
        w.Host().Files().OpenProject(path, false, false);
        w.repaint();
        QCoreApplication::processEvents();
        heap = benchsupport::HeapBytes() - before;
        resident = benchsupport::ResidentBytes();
    }
    state.counters["heap_MB"] = heap / 1e6;
    state.counters["heap_per_vertex"] = heap / (double(count) * 100.0);
    state.counters["rss_MB"] = resident / 1e6;
    state.SetItemsProcessed(state.iterations() * count * 100);
}

// A project named at start: read ahead while the splash stays up (not timed), then what the
// window's open takes once it shows, with the repaint.
void BM_OpenReadAheadInWindow(benchmark::State &state)
{
    const int count = int(state.range(0));
    const RingFiles files(count);
    const QString &path = files.rings, &small = files.small;
    MainWindow &w = Window();
    for (auto _ : state) {
        state.PauseTiming();
        w.Host().Files().OpenProject(small, false, false);
        QCoreApplication::processEvents();
        w.Host().Files().ReadProjectAhead(path, QDeadlineTimer(QDeadlineTimer::Forever));
        state.ResumeTiming();
        w.Host().Files().OpenProject(path, false, false);
        w.repaint();
        QCoreApplication::processEvents();
    }
    if (!CurrentProject() || CurrentProject()->shapes.count != count)
        state.SkipWithError("the project was not opened");
    state.SetItemsProcessed(state.iterations() * count * 100);
}

void BM_SaveOpenedProject(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = WriteProject(dir, int(state.range(0)));
    MainWindow &w = Window();
    w.Host().Files().OpenProject(path, false, false);
    const QString target = dir.filePath(QStringLiteral("saved.kxpt2"));
    for (auto _ : state)
        benchmark::DoNotOptimize(w.Host().Files().SaveProjectAs(target));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The window's job road in save mode: shapes gathered, bounds, plan, G-code, file.
void BM_SaveJobFromWindow(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = WriteProject(dir, int(state.range(0)));
    MainWindow &w = Window();
    ProgramWorkArea().SetSizeB(Point2(400, 400));
    w.Host().Files().OpenProject(path, false, false);
    DeviceProfile device;
    device.Name = QStringLiteral("GRBL");
    Protocol_GRBL grbl;
    grbl.SetDeviceProfile(&device);
    App().CurrentProtocol = &grbl;
    const QString target = dir.filePath(QStringLiteral("job.gc"));
    w.Host().FileChoice().chooseFile = [&](const QString &, const QStringList &, int &, const QString &,
                       const QString &, bool) { return target; };
    qint64 bytes = 0;
    for (auto _ : state) {
        if (!w.Host().Job().JobGate(3)) {
            state.SkipWithError("the job was not saved");
            break;
        }
        bytes += w.Host().Job().Jobs().lastJob.size();
    }
    App().CurrentProtocol = nullptr;
    w.Host().FileChoice().chooseFile = nullptr;
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(bytes);
}

BENCHMARK(BM_OpenAndShowProject)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenRingsInWindow)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenReadAheadInWindow)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOpenedProject)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveJobFromWindow)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::RunWithGuiApplication<QApplication>(argc, argv);
}
