/*
 * Times ParseSvgPathData on a generated string of path commands and reports the throughput in
 * bytes.
 */
#include "core/shapes/PathShape.h"
#include "geometry/vector/SvgPathData.h"

#include <benchmark/benchmark.h>

namespace {

// Path data of n commands mixing lines, cubics, quadratics and arcs, relative and absolute.
QString PathData(int n)
{
    QString d = QStringLiteral("M0 0");
    for (int i = 0; i < n; ++i) {
        switch (i % 4) {
        // The x step runs from 1 to 7, so the numbers vary: i = 4 gives " l5,-.5".
        case 0: d += QStringLiteral(" l%1,-.5").arg(i % 7 + 1); break;
        case 1: d += QStringLiteral(" c1 2 3 2 4.5 0"); break;
        case 2: d += QStringLiteral(" q1 1 2 0t2 0"); break;
        default: d += QStringLiteral(" a3 2 30 0 1 4 1"); break;
        }
    }
    return d + QStringLiteral("z");
}

void BM_ParsePathData(benchmark::State &state)
{
    const QString d = PathData(int(state.range(0)));
    for (auto _ : state) {
        // A new shape for each pass, so primitives do not pile up from one parse to the next.
        PathShape p;
        ParseSvgPathData(d, p);
        benchmark::DoNotOptimize(p.prims.size());
    }
    // The text is pure ASCII, so its count of QChars equals its count of bytes.
    state.SetBytesProcessed(state.iterations() * d.size());
}

} // namespace

BENCHMARK(BM_ParsePathData)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
