/*
 * Times writing a cut library to a file in a temporary directory and reading it back, at 100 to 10
 * 000 entries filled in before the timed loop starts.
 */
#include <benchmark/benchmark.h>

#include "core/document/CutLibrary.h"

#include <QTemporaryDir>

namespace {

// count entries over count / 10 materials, three thicknesses each.
void Fill(CutLibrary &lib, int count)
{
    CutSetting s;
    s.Primary().type = CutType_Cut;
    // Entry 25 goes under Material 2 with thickness 2; the setting is the same for all.
    for (int i = 0; i < count; ++i)
        lib.AddEntry(QStringLiteral("Material %1").arg(i / 10), float(1 + i % 3),
                     QStringLiteral("Entry %1").arg(i), {}, s, false);
}

void BM_CutLibrarySave(benchmark::State &state)
{
    QTemporaryDir dir;
    CutLibrary lib;
    Fill(lib, int(state.range(0)));
    const QString path = dir.filePath(QStringLiteral("lib.ckx"));
    for (auto _ : state)
        benchmark::DoNotOptimize(lib.Save(path));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CutLibraryLoad(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lib.ckx"));
    {
        // This library ends with its block, so the loop below gets the entries from the file
        // alone.
        CutLibrary lib;
        Fill(lib, int(state.range(0)));
        lib.Save(path);
    }
    for (auto _ : state) {
        // A fresh library per pass keeps entries from piling up; its construction and destruction
        // are timed too.
        CutLibrary lib;
        benchmark::DoNotOptimize(lib.Load(path));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_CutLibrarySave)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutLibraryLoad)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
