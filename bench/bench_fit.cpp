// Path simplifiers on flattened-import-sized polylines.

#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "core/shapes/PathFitting.h"
#include "core/shapes/PathShape.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Straight prims through pts, closing back to the first point when closed. The handles sit
// on their points, or at (1, 0) unless handlesOnPoints.
void SetPolyline(PathShape &path, const QVector<Point2> &pts, bool closed, bool handlesOnPoints)
{
    const int n = pts.size();
    QVector<Vert> verts;
    QVector<Prim> prims;
    verts.reserve(n);
    prims.reserve(n);
    for (int i = 0; i < n; ++i) {
        Vert v;
        v.pos = pts[i];
        v.out = v.in = handlesOnPoints ? v.pos : Point2(1.0f, 0.0f);
        verts.append(v);
        if (closed || i > 0) {
            Prim p;
            p.start = closed ? i : i - 1;
            p.end = closed ? (i + 1) % n : i;
            prims.append(p);
        }
    }
    path.verts = VertexArray(verts);
    path.prims = PrimitiveArray(prims);
}

// A closed polyline of n points around a wobbly circle, with a little noise.
void FillWobblyLoop(PathShape &path, int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-0.005f, 0.005f);
    QVector<Point2> pts;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831855f * i / n;
        const float r = 40.0f + 5.0f * std::sin(3.0f * a);
        pts.append(Point2(r * std::cos(a) + noise(rng), r * std::sin(a) + noise(rng)));
    }
    SetPolyline(path, pts, true, false);
}

// An open polyline of n points along a gentle wave, with noise below the tolerance.
void FillNoisyLine(PathShape &path, int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-0.01f, 0.01f);
    QVector<Point2> pts;
    pts.reserve(n);
    for (int i = 0; i < n; ++i) {
        const float x = 0.01f * float(i);
        pts.append(Point2(x + noise(rng), 3.0f * std::sin(0.01f * x) + noise(rng)));
    }
    SetPolyline(path, pts, false, false);
}

// Fits a copy of the generated path on every iteration. The digest is of one more fit's
// output (points, handles, prims and start vertex), made outside the timing.
template <typename Fill, typename Fit>
void RunFit(benchmark::State &state, Fill fill, unsigned seed, Fit fit)
{
    PathShape source;
    fill(source, int(state.range(0)), seed);
    int kept = 0;
    for (auto _ : state) {
        PathShape path;
        path.verts = source.verts;
        path.prims = source.prims;
        benchmark::DoNotOptimize(fit(path));
        kept = path.prims.size();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["prims"] = kept;
    PathShape check;
    check.verts = source.verts;
    check.prims = source.prims;
    const bool changed = fit(check);
    const quint32 digest = benchsupport::GeometryDigest(&check) * 31u + quint32(check.startVertex + 1)
                           + (changed ? 7u : 0u);
    state.counters["digest"] = double(digest % 1000000u);
}

bool LineFitAt(PathShape &path) { return LineFit(&path, 0.05f); }
// What RunFit spends beside the fit: the path made, given the source's lists (shared, not
// copied) and dropped.
bool NoFit(PathShape &path) { return path.prims.size() > 0; }

// The reference line: OpenCV's Douglas-Peucker on the same points at the same tolerance.
template <typename Fill>
void RunApproxPolyDP(benchmark::State &state, Fill fill, unsigned seed, bool closed)
{
    PathShape source;
    fill(source, int(state.range(0)), seed);
    std::vector<cv::Point2f> pts;
    pts.reserve(size_t(source.verts.size()));
    for (const Vert &v : source.verts.Data())
        pts.emplace_back(v.pos.x, v.pos.y);
    std::vector<cv::Point2f> out;
    for (auto _ : state) {
        cv::approxPolyDP(pts, out, 0.05, closed);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["prims"] = double(out.size()) - (closed ? 0 : 1);
}
// What the reference pairs leave out of their timing: the points taken out of the path into
// OpenCV's list, which a path's points need before approxPolyDP can read them.
template <typename Fill>
void RunPointList(benchmark::State &state, Fill fill, unsigned seed)
{
    PathShape source;
    fill(source, int(state.range(0)), seed);
    for (auto _ : state) {
        std::vector<cv::Point2f> pts;
        pts.reserve(size_t(source.verts.size()));
        for (const Vert &v : source.verts.Data())
            pts.emplace_back(v.pos.x, v.pos.y);
        benchmark::DoNotOptimize(pts.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
bool FitArcsAt(PathShape &path) { return path.FitArcs(0.05f); }

void BM_LineFitNoisyLine(benchmark::State &state) { RunFit(state, FillNoisyLine, 4, LineFitAt); }
BENCHMARK(BM_LineFitNoisyLine)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
void BM_ApproxPolyDPNoisyLine(benchmark::State &state) { RunApproxPolyDP(state, FillNoisyLine, 4, false); }
BENCHMARK(BM_ApproxPolyDPNoisyLine)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_FitArcsNoisyLine(benchmark::State &state) { RunFit(state, FillNoisyLine, 5, FitArcsAt); }
BENCHMARK(BM_FitArcsNoisyLine)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LineFit(benchmark::State &state) { RunFit(state, FillWobblyLoop, 1, LineFitAt); }
BENCHMARK(BM_LineFit)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
void BM_ApproxPolyDPWobblyLoop(benchmark::State &state) { RunApproxPolyDP(state, FillWobblyLoop, 1, true); }
BENCHMARK(BM_ApproxPolyDPWobblyLoop)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
void BM_LineFitInputOnly(benchmark::State &state) { RunFit(state, FillWobblyLoop, 1, NoFit); }
BENCHMARK(BM_LineFitInputOnly)->Arg(10000)->Arg(100000)->Arg(1000000);
void BM_ApproxPolyDPInputOnly(benchmark::State &state) { RunPointList(state, FillWobblyLoop, 1); }
BENCHMARK(BM_ApproxPolyDPInputOnly)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_FitArcs(benchmark::State &state) { RunFit(state, FillWobblyLoop, 2, FitArcsAt); }
BENCHMARK(BM_FitArcs)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The wobbly loop sampled ever more finely: the fit should reduce it as it does the coarse one.
void BM_FitArcsDenseLoop(benchmark::State &state) { RunFit(state, FillWobblyLoop, 1, FitArcsAt); }
BENCHMARK(BM_FitArcsDenseLoop)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A long, gently curved open polyline (radius 8 m): every run fails the radius limit.
void FillGentleCurve(PathShape &path, int n, unsigned)
{
    QVector<Point2> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 1.5 + 0.0001 * i;
        pts.append(Point2(float(8000.0 * std::cos(a)), float(8000.0 * std::sin(a) - 7980.0)));
    }
    SetPolyline(path, pts, false, false);
}

void BM_FitArcsGentleCurve(benchmark::State &state) { RunFit(state, FillGentleCurve, 0, FitArcsAt); }
BENCHMARK(BM_FitArcsGentleCurve)->Arg(3000);

// A closed circle of radius 50 sampled by n points, clean or with noise of a fifth of the
// point spacing: four long quarter-turn runs.
void FillDenseCircle(PathShape &path, int n, unsigned seed, bool noisy)
{
    std::mt19937 rng(seed);
    const float spacing = float(2.0 * 3.14159265358979 * 50.0 / n);
    std::uniform_real_distribution<float> noise(-0.2f * spacing, 0.2f * spacing);
    QVector<Point2> pts;
    pts.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * 3.14159265358979 * i / n;
        Point2 p(float(50.0 * std::cos(a)), float(50.0 * std::sin(a)));
        if (noisy)
            p += Point2(noise(rng), noise(rng));
        pts.append(p);
    }
    SetPolyline(path, pts, true, true);
}

void FillCleanCircle(PathShape &path, int n, unsigned seed) { FillDenseCircle(path, n, seed, false); }
void FillNoisyCircle(PathShape &path, int n, unsigned seed) { FillDenseCircle(path, n, seed, true); }

void BM_FitArcsDenseCircle(benchmark::State &state) { RunFit(state, FillCleanCircle, 6, FitArcsAt); }
BENCHMARK(BM_FitArcsDenseCircle)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_FitArcsNoisyArcs(benchmark::State &state) { RunFit(state, FillNoisyCircle, 7, FitArcsAt); }
BENCHMARK(BM_FitArcsNoisyArcs)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The straight-run merge on the same dense circles.
void BM_LineFitDenseCircle(benchmark::State &state) { RunFit(state, FillNoisyCircle, 8, LineFitAt); }
BENCHMARK(BM_LineFitDenseCircle)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
void BM_ApproxPolyDPDenseCircle(benchmark::State &state) { RunApproxPolyDP(state, FillNoisyCircle, 8, true); }
BENCHMARK(BM_ApproxPolyDPDenseCircle)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

bool ReduceNodesAt(PathShape &path) { return path.ReduceNodes(0.0025f); }

void BM_ReduceNodes(benchmark::State &state) { RunFit(state, FillWobblyLoop, 3, ReduceNodesAt); }
BENCHMARK(BM_ReduceNodes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
