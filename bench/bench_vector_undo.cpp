/*
 * Times an undoable join of loose lines together with one undo and one redo. PiecesProject puts
 * its own layer tables, project and window part into the program-wide slots, adds the pieces and
 * selects them; its destructor empties the slots again. The benchmark hands the fixture's stack
 * and pieces to a ShapeJoiner. Because the join changes the project, each iteration builds and
 * drops a fixture with the clock paused.
 */
#include "core/document/CurrentProject.h"
#include "core/document/LayerTables.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/shapes/PathShape.h"
#include "core/undo/UndoStack.h"
#include "geometry/vector/ShapeJoiner.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QVector>

#include <cmath>
#include <memory>

namespace {

using benchsupport::V;

// A project holding count loose pieces, the sides of 20-sided outlines on a grid, all
// selected, with the window part and an undo stack of its own.
struct PiecesProject
{
    explicit PiecesProject(int count)
    {
        tables.Build();
        LayerTables::SetCurrent(&tables);
        CurrentProject() = &project;
        window.project = &project;
        window.undoStack = &stack;
        MainWindowCore::SetCurrent(&window);
        const int outlines = count / 20;
        const int side = int(std::ceil(std::sqrt(double(outlines))));
        // All first sides come before any second side: with count 1000, successive sides of an
        // outline are 50 entries apart, and consecutive pieces do not touch.
        for (int k = 0; k < 20; ++k)
            for (int i = 0; i < outlines; ++i) {
                const float cx = 12.0f * float(i % side), cy = 12.0f * float(i / side);
                const float a0 = 2.0f * float(M_PI) * float(k) / 20.0f;
                const float a1 = 2.0f * float(M_PI) * float(k + 1) / 20.0f;
                auto *p = new PathShape;
                p->verts.append(V(cx + 5 * std::cos(a0), cy + 5 * std::sin(a0)));
                p->verts.append(V(cx + 5 * std::cos(a1), cy + 5 * std::sin(a1)));
                p->prims.append({PRIM_LINE, 0, 1});
                p->cutSetting = CutSettingForLayer(0, false);
                project.AddShape(p, true);
                pieces.append(p);
            }
        window.SetSelection(pieces);
    }
    ~PiecesProject()
    {
        // The selection and the undo entries concern the project's shapes, so both are cleared
        // while the project and the slots are still valid.
        window.Selection().Clear();
        stack.Clear();
        MainWindowCore::SetCurrent(nullptr);
        CurrentProject() = nullptr;
        LayerTables::SetCurrent(nullptr);
    }

    // window points at project and stack; being declared after them, it is destroyed before them.
    LayerTables tables;
    Project project;
    UndoStack stack;
    MainWindowCore window;
    QVector<Shape *> pieces;
};

// The Auto-Join step on count selected pieces: the join and its undo group, then undo and
// redo of that group.
void BM_JoinLinePiecesUndoable(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<PiecesProject>(count);
        state.ResumeTiming();
        ShapeJoiner j;
        j.undoStack = &f->stack;
        j.tolerance = 0.05f;
        j.SetShapes(f->pieces);
        j.Run();
        // The join is one undo group, so a single Undo reverts it, and Redo leaves the project
        // joined again.
        f->stack.Undo();
        f->stack.Redo();
        benchmark::DoNotOptimize(j.joinedCount);
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_JoinLinePiecesUndoable)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
