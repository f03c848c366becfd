// Text layout of a long string: straight, bent glyph by glyph and along a path. Each case
// runs at two lengths; the time per character should stay flat.

#include "bench/BenchSupport.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/OffsetBuilder.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/TextShape.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void EnsureApp()
{
    static std::unique_ptr<QGuiApplication> app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_text";
        static char *argv[] = {name, nullptr};
        return std::make_unique<QGuiApplication>(argc, argv);
    }();
}

// n characters; with lineLength > 0 a newline ends every lineLength characters.
QString LongText(int n, int lineLength = 0)
{
    const QString words = QStringLiteral("The quick brown fox jumps over the lazy dog. ");
    QString s;
    s.reserve(n);
    while (s.size() < n) {
        if (lineLength > 0 && s.size() % (lineLength + 1) == lineLength)
            s += QLatin1Char('\n');
        else
            s += words.at(s.size() % words.size());
    }
    return s;
}

std::unique_ptr<TextShape> MakeText(int n, bool weld = false, int lineLength = 0)
{
    EnsureApp();
    auto t = std::make_unique<TextShape>();
    t->font.Font = QFont(QStringLiteral("DejaVu Sans"));
    t->height = 5.0f;
    t->weld = weld;
    t->SetText(LongText(n, lineLength));
    return t;
}

// Times rebuilding the outline; items are characters.
void TimeLayout(benchmark::State &state, TextShape &t)
{
    for (auto _ : state) {
        t.RebuildOutline();
        benchmark::DoNotOptimize(t.outline);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["digest"] = double(benchsupport::GeometryDigest(t.outline) % 1000000u);
}

void BM_StraightLayout(benchmark::State &state)
{
    auto t = MakeText(int(state.range(0)));
    TimeLayout(state, *t);
}
BENCHMARK(BM_StraightLayout)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BentLayout(benchmark::State &state)
{
    auto t = MakeText(int(state.range(0)));
    t->bend = true;
    t->bendHandleX = 50.0f;
    t->bendHandleY = 10.0f;
    TimeLayout(state, *t);
}
BENCHMARK(BM_BentLayout)->Arg(500)->Arg(5000);

void BM_PathLayout(benchmark::State &state)
{
    auto t = MakeText(int(state.range(0)));
    PathShape guide;
    guide.AddLine({0, 0}, {1e6f, 0});
    t->followedPath = &guide;
    TimeLayout(state, *t);
    t->followedPath = nullptr;
}
BENCHMARK(BM_PathLayout)->Arg(500)->Arg(5000);

} // namespace

namespace {

// Welding glyphs drawn together by a negative spacing: one long line, and lines of 100
// characters.
void BM_WeldOneLine(benchmark::State &state)
{
    auto t = MakeText(int(state.range(0)), true);
    t->letterSpacing = -15.0f;
    TimeLayout(state, *t);
}
BENCHMARK(BM_WeldOneLine)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_WeldManyLines(benchmark::State &state)
{
    auto t = MakeText(int(state.range(0)), true, 100);
    t->letterSpacing = -15.0f;
    TimeLayout(state, *t);
}
BENCHMARK(BM_WeldManyLines)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// Glyphs so close that every line is one chain of overlapping outlines.
void BM_WeldChainedLine(benchmark::State &state)
{
    auto t = MakeText(int(state.range(0)), true);
    t->letterSpacing = -40.0f;
    TimeLayout(state, *t);
}
BENCHMARK(BM_WeldChainedLine)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The outline of n characters in lines of 100 as the layout leaves it unwelded, at the given
// letter spacing.
std::unique_ptr<PathShape> TextOutline(int n, float letterSpacing)
{
    auto t = MakeText(n, false, 100);
    t->letterSpacing = letterSpacing;
    t->RebuildOutline();
    return std::unique_ptr<PathShape>(t->outline->Clone());
}

// The outline's closed runs flattened as the offset builder flattens them, in its integer
// units (2048 a millimetre), one polygon a run.
ClipperLib::Paths FlatPolygons(PathShape &outline)
{
    using namespace ClipperLib;
    QVector<Shape *> flat;
    outline.CollectPaths(flat, std::min(OutputTolerance(), 0.03125f));
    Paths polys;
    for (Shape *s : flat) {
        const auto *path = static_cast<const PathShape *>(s);
        Path poly;
        for (int i = 0; i < path->prims.size(); ++i) {
            const Prim &pr = path->prims[i];
            if (i == 0 || pr.start != path->prims[i - 1].end) {
                if (poly.size() >= 3)
                    polys.push_back(poly);
                poly.clear();
                const Point2 a = path->verts[pr.start].pos;
                poly.emplace_back(cInt(std::llround(a.x * 2048.0)), cInt(std::llround(a.y * 2048.0)));
            }
            const Point2 b = path->verts[pr.end].pos;
            poly.emplace_back(cInt(std::llround(b.x * 2048.0)), cInt(std::llround(b.y * 2048.0)));
        }
        if (poly.size() >= 3)
            polys.push_back(poly);
        delete s;
    }
    return polys;
}

// Groups of polygons whose bounds, grown by margin, touch directly or through others: the
// polygons sorted by left edge and swept.
std::vector<ClipperLib::Paths> NearbyClusters(const ClipperLib::Paths &polys, ClipperLib::cInt margin)
{
    using namespace ClipperLib;
    struct Box { cInt l, t, r, b; };
    std::vector<Box> boxes;
    for (const Path &p : polys) {
        Box b{p[0].X, p[0].Y, p[0].X, p[0].Y};
        for (const IntPoint &q : p) {
            b.l = std::min(b.l, q.X - margin);
            b.r = std::max(b.r, q.X + margin);
            b.t = std::min(b.t, q.Y - margin);
            b.b = std::max(b.b, q.Y + margin);
        }
        boxes.push_back(b);
    }
    std::vector<int> parent(polys.size());
    for (size_t i = 0; i < parent.size(); ++i)
        parent[i] = int(i);
    auto find = [&](int i) {
        while (parent[size_t(i)] != i)
            i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        return i;
    };
    std::vector<int> order(polys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return boxes[size_t(a)].l < boxes[size_t(b)].l; });
    std::vector<int> active;
    for (int i : order) {
        const Box &bi = boxes[size_t(i)];
        size_t kept = 0;
        for (int j : active) {
            const Box &bj = boxes[size_t(j)];
            if (bj.r < bi.l)
                continue;
            active[kept++] = j;
            if (bj.t <= bi.b && bi.t <= bj.b)
                parent[size_t(find(i))] = find(j);
        }
        active.resize(kept);
        active.push_back(i);
    }
    std::vector<Paths> clusters;
    std::vector<int> slot(polys.size(), -1);
    for (size_t i = 0; i < polys.size(); ++i) {
        const int root = find(int(i));
        if (slot[size_t(root)] < 0) {
            slot[size_t(root)] = int(clusters.size());
            clusters.emplace_back();
        }
        clusters[size_t(slot[size_t(root)])].push_back(polys[i]);
    }
    return clusters;
}

const float kFillInterval = 0.25f;

// Offset fill of a text as a job builds it: rings 0.25 mm apart, mitered, until nothing is
// left, post-sorted.
void BM_TextOffsetFill(benchmark::State &state)
{
    auto outline = TextOutline(int(state.range(0)), 0.0f);
    double rings = 0;
    std::unique_ptr<Shape> result;
    for (auto _ : state) {
        OffsetBuilder b(-kFillInterval, Offset_Mitered, {outline.get()});
        b.repeat = true;
        b.Run(false, false);
        result = std::move(b.result);
        if (result)
            rings += result->IsGroup() ? static_cast<GroupShape *>(result.get())->CountDeep() : 1;
    }
    state.counters["rings/run"] = rings / double(state.iterations());
    state.counters["digest"] = double(benchsupport::GeometryDigest(result.get()) % 1000000u);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TextOffsetFill)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The peer: the glyph polygons (flattened once) in clusters of outlines whose bounds touch,
// each cluster offset by ClipperOffset at one interval more a step until nothing is left.
void BM_TextOffsetFillClipperClusters(benchmark::State &state)
{
    using namespace ClipperLib;
    auto outline = TextOutline(int(state.range(0)), 0.0f);
    const Paths polys = FlatPolygons(*outline);
    const double step = kFillInterval * 2048.0;
    double rings = 0;
    for (auto _ : state) {
        for (const Paths &cluster : NearbyClusters(polys, 0)) {
            ClipperOffset offset(3.0, 0.8);
            offset.AddPaths(cluster, jtMiter, etClosedPolygon);
            for (int n = 0;; ++n) {
                Paths solution;
                offset.Execute(solution, -step * n);
                if (solution.empty())
                    break;
                rings += double(solution.size());
            }
        }
    }
    state.counters["rings/run"] = rings / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TextOffsetFillClipperClusters)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The weld alone on a laid-out outline of glyphs drawn together, as the text's weld calls it.
void BM_WeldUnion(benchmark::State &state)
{
    auto outline = TextOutline(int(state.range(0)), -15.0f);
    std::unique_ptr<Shape> result;
    for (auto _ : state) {
        OffsetBuilder b(0.0f, Offset_Mitered, {outline.get()});
        b.quiet = true;
        b.RunLocalUnion(true);
        result = std::move(b.result);
    }
    state.counters["digest"] = double(benchsupport::GeometryDigest(result.get()) % 1000000u);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WeldUnion)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The peer: the same glyph polygons (flattened once) in clusters of touching outlines, each
// united by ClipperOffset at 0.
void BM_WeldClipperOffset(benchmark::State &state)
{
    using namespace ClipperLib;
    auto outline = TextOutline(int(state.range(0)), -15.0f);
    const Paths polys = FlatPolygons(*outline);
    for (auto _ : state) {
        Paths all;
        for (const Paths &cluster : NearbyClusters(polys, 0)) {
            ClipperOffset offset(2.0, 0.25);
            offset.AddPaths(cluster, jtMiter, etClosedPolygon);
            Paths solution;
            offset.Execute(solution, 0.0);
            all.insert(all.end(), solution.begin(), solution.end());
        }
        benchmark::DoNotOptimize(all.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WeldClipperOffset)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
