/*
 * Times pushing, undoing and redoing moves of a large selection. MoveFixture fills the
 * program-wide slots for project, layer tables and undo clock, and its destructor empties them, so
 * only one fixture may exist at a time. The benchmark advances the clock by hand through benchNow,
 * which makes the grouping of pushes independent of the machine's speed.
 */
#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/shapes/PathShape.h"
#include "core/undo/UndoClock.h"
#include "core/undo/UndoStack.h"
#include "core/undo/UndoTransform.h"

#include <benchmark/benchmark.h>

#include <QVector>

#include <memory>

namespace {

qint32 benchNow = 0;
qint32 BenchClock() { return benchNow; }

// A project of n small closed squares, all of them the moved selection.
struct MoveFixture
{
    explicit MoveFixture(int n)
    {
        tables.Build();
        LayerTables::SetCurrent(&tables);
        CurrentProject() = &project;
        shapes.reserve(n);
        for (int i = 0; i < n; ++i) {
            auto *p = new PathShape;
            // 1000 shapes to a row, 4 wide on a pitch of 5: i = 2003 lands at x = 15, y = 10.
            const float x = float(i % 1000) * 5, y = float(i / 1000) * 5;
            p->verts = QVector<Vert>{{{x, y}, {1, 0}, {1, 0}, 0}, {{x + 4, y}, {1, 0}, {1, 0}, 0},
                                     {{x + 4, y + 4}, {1, 0}, {1, 0}, 0}};
            p->prims = QVector<Prim>{{PRIM_LINE, 0, 1}, {PRIM_LINE, 1, 2}, {PRIM_LINE, 2, 0}};
            p->cutSetting = CutSettingForLayer(0, false);
            project.AddShape(p, true);
            shapes.append(p);
        }
        SetUndoClockSource(&BenchClock);
    }
    ~MoveFixture()
    {
        // Emptied while the project and the tables are still in place, since the entries were made
        // from the project's shapes.
        stack.Clear();
        SetUndoClockSource(nullptr);
        CurrentProject() = nullptr;
        LayerTables::SetCurrent(nullptr);
    }

    LayerTables tables;
    Project project;
    UndoStack stack;
    QVector<Shape *> shapes;
};

// A drag of ten steps within the merge window, then undo and redo of the merged move.
void BM_MoveUndoRedo(benchmark::State &state)
{
    MoveFixture f(int(state.range(0)));
    for (auto _ : state) {
        for (int step = 0; step < 10; ++step) {
            benchNow += 20;
            f.stack.Push(new UndoMoveShapes(f.shapes, {0.5f, 0.25f}));
        }
        // The ten pushes add up to a move of (5, 2.5), which this single Undo takes back once they
        // have merged.
        f.stack.Undo();
        f.stack.Redo();
        benchNow += 1000; // the next drag starts a new step
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_MoveUndoRedo)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
