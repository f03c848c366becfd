// The canvas's kept screen outlines of 1 000, 10 000 and 100 000 wavy rings of 100 vertices
// (the canvas benchmarks' design under the canvas's view of the whole work area), frame
// after frame: every outline made again for a new zoom, taken back from the one made before
// (a turn and its undo), and pasted copies whose lists are new but equal to their sources'.
// "cpu_ms" is the processor time of a frame over all its threads.
#include "CanvasBenchScene.h"

#include "core/base/ThreadedBlocks.h"
#include "core/shapes/PathShape.h"
#include "ui/canvas/KeptOutlines.h"

#include <QTransform>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

using canvasbench::AreaH;
constexpr float Tolerance = 0.0625f;
const QRectF Visible(0, 0, 1000, 700);

double ProcessCpuMs()
{
    return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

struct Rings
{
    explicit Rings(int n)
    {
        canvasbench::RingMaker rings(n);
        for (int i = 0; i < n; ++i) {
            auto path = std::make_unique<PathShape>();
            rings.Next(*path);
            paths.push_back(std::move(path));
        }
    }
    std::vector<std::unique_ptr<PathShape>> paths;
};

Rings &RingsOf(int n)
{
    static std::map<int, std::unique_ptr<Rings>> all;
    std::unique_ptr<Rings> &r = all[n];
    if (!r)
        r = std::make_unique<Rings>(n);
    return *r;
}

// The canvas's view of the whole area at scale (pixels per mm), y up.
QTransform View(double scale)
{
    return QTransform(scale, 0, 0, -scale, 10, 10 + AreaH * scale);
}

// One frame as the canvas draws many paths: the kept outlines looked at on threads and made
// again or moved where they changed, the paths with none made ahead, then each one drawn.
// Outlines made again by the frames' looks (not counted in KeptOutlines::made).
std::atomic<int> remade{0};

void Frame(KeptOutlines &kept, std::vector<PathShape *> &paths, const QTransform &t)
{
    constexpr size_t Block = 512;
    const float tol2 = Tolerance * Tolerance;
    kept.BeginFrame();
    std::vector<KeptOutline *> found(paths.size(), nullptr);
    const auto look = [&](size_t block) {
        size_t last = block * Block;
        for (size_t i = block * Block; i < std::min(paths.size(), (block + 1) * Block); ++i) {
            kept.PrefetchLast(last + 32);
            KeptOutline *k = kept.Find(paths[i], last);
            if (!k)
                continue;
            switch (KeptOutlines::Judge(*k, *paths[i], t, tol2, true, Visible)) {
            case KeptOutlines::Shift:
                KeptOutlines::ShiftNow(*k, t);
                break;
            case KeptOutlines::Remake:
                KeptOutlines::MakeAgain(*k, *paths[i], t, tol2, true, Visible);
                remade.fetch_add(1, std::memory_order_relaxed);
                break;
            case KeptOutlines::Keep:
                break;
            }
            found[i] = k;
        }
    };
    const size_t blocks = (paths.size() + Block - 1) / Block;
    if (!RunInThreadedBlocks(blocks, 4, look, 1, 16))
        for (size_t b = 0; b < blocks; ++b)
            look(b);
    std::vector<KeptOutlines::Ahead> wanted;
    for (size_t i = 0; i < paths.size(); ++i)
        if (!found[i])
            wanted.push_back({paths[i], paths[i], t, true});
    kept.MakeAhead(wanted, tol2, Visible);
    for (size_t i = 0; i < paths.size(); ++i) {
        if (found[i])
            kept.Reuse(*found[i]);
        else
            benchmark::DoNotOptimize(kept.Get(paths[i], *paths[i], t, tol2, true, Visible));
    }
    kept.EndFrame(true);
}

std::vector<PathShape *> PathsOf(Rings &rings)
{
    std::vector<PathShape *> paths;
    for (auto &p : rings.paths)
        paths.push_back(p.get());
    return paths;
}

void Report(benchmark::State &state, KeptOutlines &kept, double cpu0, int made0, int shared0)
{
    state.counters["cpu_ms"] = benchmark::Counter(ProcessCpuMs() - cpu0, benchmark::Counter::kAvgIterations);
    state.counters["made"] = benchmark::Counter(kept.made + remade.exchange(0) - made0, benchmark::Counter::kAvgIterations);
    state.counters["shared"] = benchmark::Counter(kept.shared - shared0, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Three zooms in turn: no outline is ever taken back, every one is made from its vertices.
void BM_OutlinesMadeForNewZoom(benchmark::State &state)
{
    std::vector<PathShape *> paths = PathsOf(RingsOf(int(state.range(0))));
    KeptOutlines kept;
    const QTransform zooms[] = {View(0.8), View(0.75), View(0.7)};
    Frame(kept, paths, zooms[0]);
    const double cpu0 = ProcessCpuMs();
    const int made0 = kept.made, shared0 = kept.shared;
    remade = 0;
    size_t step = 0;
    for (auto _ : state)
        Frame(kept, paths, zooms[++step % 3]);
    Report(state, kept, cpu0, made0, shared0);
}

// A turn of every path and its undo in turn: each outline comes back to the one before.
void BM_OutlinesTurnedAndBack(benchmark::State &state)
{
    std::vector<PathShape *> paths = PathsOf(RingsOf(int(state.range(0))));
    KeptOutlines kept;
    const QTransform placed = View(0.8);
    const QTransform turned = QTransform(0, -1, 1, 0, 0, AreaH) * placed;
    Frame(kept, paths, placed);
    Frame(kept, paths, turned);
    const double cpu0 = ProcessCpuMs();
    const int made0 = kept.made, shared0 = kept.shared;
    remade = 0;
    size_t step = 0;
    for (auto _ : state)
        Frame(kept, paths, ++step % 2 ? placed : turned);
    Report(state, kept, cpu0, made0, shared0);
}

// Copies of the first half with lists of their own (equal to their sources') drawn over the
// design, then taken away, in turn: the copies' outlines are made, or found, every other
// frame.
void BM_OutlinesOfPastedCopies(benchmark::State &state)
{
    std::vector<PathShape *> sources = PathsOf(RingsOf(int(state.range(0))));
    KeptOutlines kept;
    const QTransform placed = View(0.8);
    Frame(kept, sources, placed);
    double cpu = 0;
    const int made0 = kept.made, shared0 = kept.shared;
    remade = 0;
    std::vector<std::unique_ptr<PathShape>> copies;
    for (auto _ : state) {
        state.PauseTiming();
        copies.clear();
        std::vector<PathShape *> all = sources;
        for (size_t i = 0; i < sources.size() / 2; ++i) {
            auto copy = std::make_unique<PathShape>();
            copy->verts = QVector<Vert>(sources[i]->verts.begin(), sources[i]->verts.end());
            copy->prims = QVector<Prim>(sources[i]->prims.begin(), sources[i]->prims.end());
            all.push_back(copy.get());
            copies.push_back(std::move(copy));
        }
        state.ResumeTiming();
        const double cpu0 = ProcessCpuMs();
        Frame(kept, all, placed);
        Frame(kept, sources, placed);
        cpu += ProcessCpuMs() - cpu0;
    }
    Report(state, kept, ProcessCpuMs() - cpu, made0, shared0);
}

#define OUTLINE_SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_OutlinesMadeForNewZoom) OUTLINE_SIZES;
BENCHMARK(BM_OutlinesTurnedAndBack) OUTLINE_SIZES;
BENCHMARK(BM_OutlinesOfPastedCopies) OUTLINE_SIZES;

} // namespace
