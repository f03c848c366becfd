/*
 * Times three geometry operations on generated outlines: joining loose lines, uniting two polygons
 * and docking a grid of shapes. Line and Polygon return owned paths while the operations take raw
 * pointers, so each benchmark has to settle who frees the shapes. The join consumes its input and
 * gets new pieces for each iteration, built with the clock paused; the union and the docking reuse
 * the same shapes throughout.
 */
#include "core/shapes/PathShape.h"
#include "geometry/vector/BooleanBuilder.h"
#include "geometry/vector/ShapeDocker.h"
#include "geometry/vector/ShapeJoiner.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using benchsupport::V;

std::unique_ptr<PathShape> Line(float x0, float y0, float x1, float y1)
{
    auto p = std::make_unique<PathShape>();
    p->verts.append(V(x0, y0));
    p->verts.append(V(x1, y1));
    p->prims.append({PRIM_LINE, 0, 1});
    return p;
}

// Places n vertices around (cx, cy); the modulo in the last prim closes the ring. wobble varies
// the radius along the way: r = 100 with wobble = 3 keeps it between 97 and 103.
std::unique_ptr<PathShape> Polygon(float cx, float cy, float r, int n, float wobble)
{
    auto p = std::make_unique<PathShape>();
    for (int k = 0; k < n; ++k) {
        const float a = 2.0f * float(M_PI) * float(k) / float(n);
        const float rr = r + wobble * std::sin(37.0f * a);
        p->verts.append(V(cx + rr * std::cos(a), cy + rr * std::sin(a)));
        p->prims.append({PRIM_LINE, k, (k + 1) % n});
    }
    return p;
}

// count loose pieces: the sides of 20-sided outlines scattered over a grid, in an order
// that interleaves the outlines. Joined as an import does, without undo: the run deletes the
// pieces it consumes, so each iteration starts from fresh ones.
void BM_JoinLinePieces(benchmark::State &state)
{
    const int count = int(state.range(0));
    const int outlines = count / 20;
    const int side = int(std::ceil(std::sqrt(double(outlines))));
    auto makePieces = [&]() {
        QVector<Shape *> pieces;
        pieces.reserve(count);
        // With the side number in the outer loop, count 1000 gives 50 outlines whose successive
        // sides lie 50 entries apart in the list.
        for (int k = 0; k < 20; ++k)
            for (int i = 0; i < outlines; ++i) {
                // Radius 5 on a pitch of 12 leaves at least 2 between outlines, far above the
                // tolerance of 0.05, so only sides of the same outline can meet.
                const float cx = 12.0f * float(i % side), cy = 12.0f * float(i / side);
                const float a0 = 2.0f * float(M_PI) * float(k) / 20.0f;
                // The last side ends at a full turn, not at angle 0; the tiny rounding gap this
                // leaves is within the tolerance.
                const float a1 = 2.0f * float(M_PI) * float(k + 1) / 20.0f;
                pieces.append(Line(cx + 5 * std::cos(a0), cy + 5 * std::sin(a0),
                                   cx + 5 * std::cos(a1), cy + 5 * std::sin(a1))
                                  .release());
            }
        return pieces;
    };
    for (auto _ : state) {
        state.PauseTiming();
        const QVector<Shape *> pieces = makePieces();
        state.ResumeTiming();
        ShapeJoiner j;
        j.undoable = false;
        j.tolerance = 0.05f;
        j.SetShapes(pieces);
        j.Run();
        benchmark::DoNotOptimize(j.result.size());
        state.PauseTiming();
        // Run has already deleted some of the shapes in pieces, so the result is freed here and
        // that list must not be.
        qDeleteAll(j.result);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_JoinLinePieces)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Two wobbly outlines of count vertices each, overlapping by half.
void BM_BooleanUnion(benchmark::State &state)
{
    const int count = int(state.range(0));
    auto a = Polygon(0, 0, 100, count, 3);
    auto b = Polygon(100, 0, 100, count, 3);
    for (auto _ : state) {
        // The builder gets bare pointers; a and b keep the ownership and have to outlive the loop.
        BooleanBuilder op;
        op.subject = a.get();
        op.clip = b.get();
        op.Run(Boolean_Union, false, false);
        benchmark::DoNotOptimize(op.TakeResult());
    }
    state.SetItemsProcessed(state.iterations() * count * 2);
}
BENCHMARK(BM_BooleanUnion)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// count small outlines on a grid docked left one by one.
void BM_DockShapes(benchmark::State &state)
{
    const int count = int(state.range(0));
    const int side = int(std::ceil(std::sqrt(double(count))));
    std::vector<std::unique_ptr<PathShape>> owned;
    QVector<Shape *> shapes;
    for (int i = 0; i < count; ++i) {
        // Radius 3 on a pitch of 8 leaves gaps of 2. For count 100 the grid is 10 wide, its last
        // centre is at 82 and the work area is 90 wide.
        owned.push_back(Polygon(10.0f + 8.0f * float(i % side), 10.0f + 8.0f * float(i / side),
                                3, 12, 0));
        shapes.append(owned.back().get());
    }
    size_t listed = 0, passes = 0;
    for (auto _ : state) {
        ShapeDocker d;
        d.workWidth = d.workHeight = 10.0f + 8.0f * float(side);
        d.options.moveAsGroup = false;
        d.Run(shapes, shapes, Dock_MinusX);
        benchmark::DoNotOptimize(d.moves.size());
        passes = d.moves.size();
        // Reset on each pass, so the counters show the last plan and not a sum over the
        // iterations.
        listed = 0;
        for (const DockMove &m : d.moves)
            listed += size_t(m.shapes.size());
    }
    // The plan's size: moves, and shapes listed over all of them.
    state.counters["moves"] = double(passes);
    state.counters["listed"] = double(listed);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DockShapes)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
