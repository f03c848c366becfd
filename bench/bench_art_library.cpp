/*
 * Times loading, saving and renaming in an ArtLibrary at 100, 1000 and 10,000 entries. Each
 * benchmark first writes a synthetic library file into its own temporary directory, outside the
 * timed loop. Loading uses a fresh library per pass, while the other two load one library and keep
 * it for the whole loop.
 */
#include <benchmark/benchmark.h>

#include "core/document/ArtLibrary.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <random>

namespace {

// A library file of count entries (a small thumbnail and a small document each), its
// index in shuffled order, written directly so that setting up 10,000 stays cheap.
QString WriteLibrary(const QTemporaryDir &dir, int count)
{
    const QString path = dir.filePath(QStringLiteral("art.kxart"));
    const QByteArray thumb(600, 'p');
    const QByteArray data = ArtLibrary::Compress(QByteArray(4000, 'x'));
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[size_t(i)] = i;
    // The fixed seed repeats the same order on each run, which keeps timings comparable.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QDataStream out(&f);
    const quint32 blob = quint32(thumb.size() + data.size());
    // Two 32-bit words make the 8-byte header: index offset, then entry count. Three entries of B
    // bytes put the index at 8 + 3B.
    out << quint32(8 + blob * quint32(count)) << quint32(count);
    for (int i = 0; i < count; ++i) {
        out.writeRawData(thumb.constData(), thumb.size());
        out.writeRawData(data.constData(), data.size());
    }
    for (int i : order) {
        const QString name = QStringLiteral("Graphic %1").arg(i);
        // Names take a fixed kNameUnits 16-bit units, padded with zeros and cut if longer.
        for (int u = 0; u < ArtLibrary::kNameUnits; ++u)
            out << quint16(u < name.size() ? name.at(u).unicode() : 0);
        // Blobs lie in number order, so the offset follows i and not the index position: entry 2
        // starts at 8 + 2B, its document 600 bytes later.
        const quint32 at = 8 + blob * quint32(i);
        out << at << quint32(thumb.size()) << at + quint32(thumb.size()) << quint32(data.size()) << 10.0 << 20.0;
    }
    return path;
}

void BM_ArtLibraryLoad(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = WriteLibrary(dir, int(state.range(0)));
    for (auto _ : state) {
        // Built inside the loop so that no pass inherits entries; its destruction is timed too.
        ArtLibrary lib;
        benchmark::DoNotOptimize(lib.Load(path));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ArtLibrarySave(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = WriteLibrary(dir, int(state.range(0)));
    ArtLibrary lib;
    lib.Load(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(lib.Save());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Renaming one graphic to the end of the order and back, as the dock does, then saving.
void BM_ArtLibraryRenameAndSave(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = WriteLibrary(dir, int(state.range(0)));
    ArtLibrary lib;
    lib.Load(path);
    for (auto _ : state) {
        lib.RenameEntry(lib.IndexOf(QStringLiteral("Graphic 0")), QStringLiteral("Zz"));
        // Restores the name, so the next pass finds "Graphic 0" again.
        lib.RenameEntry(lib.IndexOf(QStringLiteral("Zz")), QStringLiteral("Graphic 0"));
        benchmark::DoNotOptimize(lib.Save());
    }
    // Items are library entries, not renames.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_ArtLibraryLoad)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArtLibrarySave)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArtLibraryRenameAndSave)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
