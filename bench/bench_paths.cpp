/*
 * Times the basic operations on one large path: bounds, hit tests that miss, the snap point
 * search, hashing the vertices and editing a pooled vertex list. All of them work on the same wavy
 * ring, whose share of cubics is the benchmark's argument where curves matter to the comparison.
 * The ring is built before the timed loop.
 */
#include <benchmark/benchmark.h>

#include "core/shapes/PathDataCache.h"
#include "core/shapes/PathShape.h"

#include <QVector>

#include <cmath>
#include <memory>

namespace {

// A closed wavy ring of n vertices; every cubicEvery-th prim is a cubic (0: all straight).
std::unique_ptr<PathShape> Ring(int n, int cubicEvery)
{
    auto p = std::make_unique<PathShape>();
    QVector<Vert> vs(n);
    QVector<Prim> ps(n);
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831855f * float(i) / float(n);
        // The radius stays between 95 and 105, which leaves the middle empty for the hit tests
        // that must miss.
        const float r = 100.0f + 5.0f * std::sin(float(i) * 0.37f);
        Vert &v = vs[i];
        v.pos = Point2(r * std::cos(a), r * std::sin(a));
        v.out = v.pos + Point2(-std::sin(a), std::cos(a)) * 0.01f;
        v.in = v.pos - Point2(-std::sin(a), std::cos(a)) * 0.01f;
        // With cubicEvery 4, prims 0, 4, 8 and so on are cubics, a quarter of them; with 1 all
        // are. Zero is tested first, since the modulo would divide by it.
        ps[i] = Prim{cubicEvery > 0 && i % cubicEvery == 0 ? PRIM_CUBIC : PRIM_LINE, i,
                     (i + 1) % n};
    }
    p->verts = vs;
    p->prims = ps;
    return p;
}

void BM_PathBounds(benchmark::State &state)
{
    auto p = Ring(100000, int(state.range(0)));
    for (auto _ : state) {
        p->UpdateBounds();
        benchmark::DoNotOptimize(p->bounds);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_PathBounds)->Arg(0)->Arg(4)->Arg(1);

// A point inside the bounds but off the outline: every prim is examined.
void BM_PathHitPointMiss(benchmark::State &state)
{
    auto p = Ring(100000, int(state.range(0)));
    // Asked once before the loop, so that work done on a first call is not timed.
    p->Bounds();
    for (auto _ : state)
        benchmark::DoNotOptimize(p->HitTestPoint(Point2(0, 0), 0.1f, nullptr, true));
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_PathHitPointMiss)->Arg(0)->Arg(4);

void BM_PathHitRectMiss(benchmark::State &state)
{
    auto p = Ring(100000, int(state.range(0)));
    // The rectangle sits around the centre, far within the vertices, which are at least 95 away.
    for (auto _ : state)
        benchmark::DoNotOptimize(p->HitTestRect(Rect2(-10, -10, 20, 20), true));
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_PathHitRectMiss)->Arg(0)->Arg(4);

void BM_PathSnapPoints(benchmark::State &state)
{
    auto p = Ring(100000, 4);
    p->Bounds();
    QVector<SnapPoint> out;
    for (auto _ : state) {
        out.clear();
        // Vertex 0 has angle 0 and radius 100, so the search point falls exactly on it.
        p->FindSnapPoints(Point2(100, 0), 0.5f, out, 0);
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_PathSnapPoints);

void BM_HashVertices(benchmark::State &state)
{
    auto p = Ring(100000, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(HashVertices(p->verts.Data()));
    state.SetBytesProcessed(state.iterations() * 100000 * 25);
}
BENCHMARK(BM_HashVertices);

// Editing every vertex of a pooled, shared list one after another: one copy, then cheap
// in-place writes, so the cost grows linearly with the list.
void BM_PooledVertexEdits(benchmark::State &state)
{
    const int n = int(state.range(0));
    auto source = Ring(n, 0);
    PathDataCache pool;
    source->verts.Intern(&pool, -1);
    for (auto _ : state) {
        // Starting again from the source list makes each iteration pay for its own copy.
        VertexArray edited = source->verts;
        edited.Intern(&pool, -1);
        for (int i = 0; i < n; ++i)
            edited.At(i).pos.x += 1.0f;
        benchmark::DoNotOptimize(edited.constData());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_PooledVertexEdits)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

} // namespace
