#include "core/shapes/ModelShape.h"
#include "core/shapes/PathShape.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QtGlobal>

#include <cmath>

namespace {

void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// Shapes hold pixmaps, which need an application object.
void EnsureApp()
{
    static int argc = 1;
    static char name[] = "bench_model";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// A height field of n x n vertices in quads, tilted so that few projections coincide.
void MakeTerrain(ModelShape &m, int n)
{
    QVector<Point3> v;
    v.reserve(n * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            v.append({float(i), float(j), std::sin(i * 0.1f) * std::cos(j * 0.1f) * 5});
    QVector<ModelFace> f;
    f.reserve((n - 1) * (n - 1));
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const qint32 a = j * n + i;
            f.append(ModelFace{{a, a + 1, a + n + 1, a + n}, {}});
        }
    m.SetMesh(v, f);
    XForm3d x;
    XForm3d::RotateDegrees(x, {30, 20, 10});
    m.SetXForm3d(x);
}

void BM_ModelWireframe(benchmark::State &state)
{
    EnsureApp();
    qInstallMessageHandler(Quiet);
    ModelShape m;
    MakeTerrain(m, int(state.range(0)));
    for (auto _ : state) {
        m.MarkOutlineDirty();
        benchmark::DoNotOptimize(m.OutlinePath()->prims.size());
    }
    state.SetItemsProcessed(state.iterations() * m.vertices.size());
    qInstallMessageHandler(nullptr);
}
BENCHMARK(BM_ModelWireframe)->Arg(100)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond);

// What every move of a model costs: the projected box and bounds again.
void BM_ModelBoundsAfterMove(benchmark::State &state)
{
    EnsureApp();
    ModelShape m;
    MakeTerrain(m, int(state.range(0)));
    for (auto _ : state) {
        m.Translate({0.5f, 0.0f});
        benchmark::DoNotOptimize(m.Bounds());
    }
    state.SetItemsProcessed(state.iterations() * m.vertices.size());
}
BENCHMARK(BM_ModelBoundsAfterMove)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
