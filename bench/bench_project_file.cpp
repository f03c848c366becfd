/*
 * Times the opening and saving of generated projects, with one driver for each that takes the file
 * name, whose extension is all that sets the formats apart. A guard object makes the layer tables
 * current before a project is built and withdraws them at the end, and the project being saved is
 * made the current one around the save. Files go to a temporary directory that lives as long as
 * the run. A separate benchmark opens ring projects and reports the memory they take besides the
 * time.
 */
#include <benchmark/benchmark.h>

#include "bench/BenchProjects.h"

#include "core/document/CurrentProject.h"
#include "core/document/LayerTables.h"
#include "core/projectio/ProjectFile.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/RectShape.h"

#include <QTemporaryDir>

#include <memory>

namespace {

// count rectangles and ellipses; every ten ellipses are the sources of one array.
std::unique_ptr<Project> MakeProject(int count)
{
    auto p = std::make_unique<Project>();
    // Steps in tens, so count should be a multiple of ten: 200 gives 20 arrays, 200 ellipses and
    // 200 rectangles, while 205 would give 210 ellipses and 210 rectangles.
    for (int i = 0; i < count; i += 10) {
        auto *array = new ArrayShape;
        array->builder.columns = 2;
        QVector<Shape *> sources;
        for (int k = 0; k < 10; ++k) {
            auto *e = new EllipseShape;
            e->cutSetting = CutSettingForLayer(k % 30, false);
            e->radiusX = 1 + k;
            e->radiusY = 2;
            e->xform = XForm(1, 0, 0, 1, float(i), float(k));
            p->AddShape(e, true);
            auto *r = new RectShape;
            r->cutSetting = CutSettingForLayer(k % 30, false);
            r->halfWidth = r->halfHeight = 1;
            p->AddShape(r, true);
            sources.append(e);
        }
        p->AddShape(array, true);
        array->AddSources(sources);
    }
    return p;
}

struct Tables
{
    Tables()
    {
        tables.Build();
        LayerTables::SetCurrent(&tables);
    }
    // The pointer is cleared before the member it points to is destroyed.
    ~Tables() { LayerTables::SetCurrent(nullptr); }
    LayerTables tables;
};

// The whole file of the given name: checked, read, links and arrays resolved.
void OpenFile(benchmark::State &state, const char *name)
{
    Tables tables;
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(name));
    {
        auto p = MakeProject(int(state.range(0)));
        CurrentProject() = p.get();
        QString error;
        SaveProjectFile(*p, path, &error);
        // Cleared while p is still alive, so no dangling pointer is left for the opening below.
        CurrentProject() = nullptr;
    }
    for (auto _ : state) {
        QString error;
        // The project is also destroyed inside the loop, so that cost is part of the time, unlike
        // in BM_OpenRingProject.
        auto p = OpenProjectFile(path, &error);
        benchmark::DoNotOptimize(p.get());
    }
    // Two per count, an ellipse and a rectangle; the arrays are left out.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

void SaveFile(benchmark::State &state, const char *name)
{
    Tables tables;
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(name));
    auto p = MakeProject(int(state.range(0)));
    CurrentProject() = p.get();
    for (auto _ : state) {
        QString error;
        benchmark::DoNotOptimize(SaveProjectFile(*p, path, &error));
    }
    CurrentProject() = nullptr;
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

// count closed rings of 100 distinct vertices each, saved as a project file.
void WriteRings(const QString &path, int count)
{
    benchsupport::SaveRingProject(path, count);
}

// Opening rings of 100 vertices; the counters give what the opened project holds.
void BM_OpenRingProject(benchmark::State &state)
{
    Tables tables;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rings.kxpt2"));
    const int count = int(state.range(0));
    // Built and saved in a child process, so that the memory this takes does not enter the figures
    // measured here.
    benchsupport::InChildProcess([&] { WriteRings(path, count); });
    double heap = 0, resident = 0;
    for (auto _ : state) {
        const double before = benchsupport::HeapBytes();
        QString error;
        auto p = OpenProjectFile(path, &error);
        if (!p) {
            state.SkipWithError("not opened");
            break;
        }
        // Both figures are taken while p still holds the project: heap is the growth since before,
        // resident the total of the process. The counters show the last iteration.
        heap = benchsupport::HeapBytes() - before;
        resident = benchsupport::ResidentBytes();
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
    }
    state.counters["heap_MB"] = heap / 1e6;
    // For 1000 rings the divisor is 100000 vertices, so 8 MB of growth reads as 80 bytes a vertex.
    state.counters["heap_per_vertex"] = heap / (double(count) * 100.0);
    state.counters["rss_MB"] = resident / 1e6;
    state.SetItemsProcessed(state.iterations() * count * 100);
}

void BM_OpenProjectFile(benchmark::State &state) { OpenFile(state, "bench.kxpt2"); }
// The same design in the legacy form.
void BM_OpenLegacyProjectFile(benchmark::State &state) { OpenFile(state, "bench.kxpt"); }
void BM_SaveProjectFile(benchmark::State &state) { SaveFile(state, "bench.kxpt2"); }
// The same design as a JSON project file.
void BM_OpenJsonProjectFile(benchmark::State &state) { OpenFile(state, "bench.kxptx"); }
void BM_SaveJsonProjectFile(benchmark::State &state) { SaveFile(state, "bench.kxptx"); }
BENCHMARK(BM_OpenRingProject)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenProjectFile)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLegacyProjectFile)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveProjectFile)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenJsonProjectFile)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveJsonProjectFile)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
