/*
 * Times four geometry kernels: flattening cubics, mapping points through a transform, intersecting
 * pairs of cubics and measuring the distance from a point to a cubic. The curves come from one
 * generator with a fixed seed per data set, so runs of the same build work on the same input.
 * Input is built before the timed loop, and each result is handed to the benchmark library so that
 * the work can't be optimized away.
 */
#include <benchmark/benchmark.h>

#include "core/geometry/CubicBezier.h"
#include "core/geometry/CubicCurve.h"
#include "core/geometry/XForm.h"

#include <QVector>

#include <random>

namespace {

QVector<CubicBezier> RandomCubics(int n, float span, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-span, span);
    QVector<CubicBezier> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        const Point2 base(d(rng) * 4, d(rng) * 4);
        // The control points are offsets of at most span per axis from a base that itself ranges
        // over four times span. With span 30 the bases lie within ±120 and each curve stays small
        // beside that spread.
        out.append({base, base + Point2(d(rng), d(rng)), base + Point2(d(rng), d(rng)),
                    base + Point2(d(rng), d(rng))});
    }
    return out;
}

// Output-tolerance flattening of design-sized curves (a few to tens of millimetres).
void BM_FlattenCubics(benchmark::State &state)
{
    const QVector<CubicBezier> cubics = RandomCubics(int(state.range(0)), 30.0f, 1);
    QVector<Point2> pts;
    // Room for 40 points a curve up front, so that growing the list weighs less in the timing.
    pts.reserve(cubics.size() * 40);
    for (auto _ : state) {
        pts.clear();
        for (const CubicBezier &c : cubics)
            FlattenCubic(c.p0, c.c1, c.c2, c.p3, 0.05f, pts);
        benchmark::DoNotOptimize(pts.data());
    }
    state.SetItemsProcessed(state.iterations() * cubics.size());
    // The list is cleared at the start of each pass, so this counts the points of the last pass
    // only.
    state.counters["points/cubic"] = double(pts.size()) / cubics.size();
}
BENCHMARK(BM_FlattenCubics)->Arg(10000);

void BM_MapPointsCopy(benchmark::State &state)
{
    QVector<Point2> src(int(state.range(0)));
    for (int i = 0; i < src.size(); ++i)
        src[i] = Point2(float(i % 1000), float(i / 1000));
    QVector<Point2> dst(src.size());
    const XForm x(0.9f, 0.2f, -0.2f, 0.9f, 3, 4);
    for (auto _ : state) {
        // Both pointers are fetched once per pass, which keeps the container's sharing check out
        // of the inner loop.
        const Point2 *s = src.constData();
        Point2 *d = dst.data();
        for (int i = 0, n = src.size(); i < n; ++i)
            d[i] = x.Map(s[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * src.size());
}
BENCHMARK(BM_MapPointsCopy)->Arg(1 << 20);

void BM_IntersectCubicCubic(benchmark::State &state)
{
    // Pairs that overlap in space, so most calls recurse to the leaves.
    const QVector<CubicBezier> a = RandomCubics(1000, 30.0f, 2);
    QVector<CubicBezier> b = RandomCubics(1000, 30.0f, 3);
    for (int i = 0; i < b.size(); ++i) {
        // Moves b's start to a's start plus (5, -5). The shift is worked out before b[i] is
        // replaced, so all four points move by the same amount and the curve keeps its shape.
        const Point2 shift = a[i].p0 - b[i].p0 + Point2(5, -5);
        b[i] = {b[i].p0 + shift, b[i].c1 + shift, b[i].c2 + shift, b[i].p3 + shift};
    }
    QVector<Point2> pts;
    QVector<float> ts;
    for (auto _ : state) {
        pts.clear();
        ts.clear();
        for (int i = 0; i < a.size(); ++i)
            CubicBezier::IntersectCubic(a[i], b[i], 0.05f, pts, ts);
        benchmark::DoNotOptimize(pts.data());
    }
    state.SetItemsProcessed(state.iterations() * a.size());
    state.counters["hits/pair"] = double(pts.size()) / a.size();
}
BENCHMARK(BM_IntersectCubicCubic);

void BM_DistanceToCubic(benchmark::State &state)
{
    const QVector<CubicBezier> cubics = RandomCubics(1000, 30.0f, 4);
    float sum = 0;
    for (auto _ : state) {
        for (const CubicBezier &c : cubics) {
            float t;
            sum += DistanceToCubic({1, 2}, c.p0, c.c1, c.c2, c.p3, t);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * cubics.size());
}
BENCHMARK(BM_DistanceToCubic);

} // namespace
