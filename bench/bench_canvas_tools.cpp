// Hovering with the canvas tools over large designs: the pointer moves of the selection,
// measure, text and node editing tools at 1 000, 10 000 and 100 000 paths. A hover looks
// at the shapes near the pointer only, so its cost follows the density of the design, not
// its size. Also the selection combining of a band over a large selection.
#include "CanvasBenchScene.h"

#include "core/document/MainWindowCore.h"
#include "core/undo/UndoStack.h"
#include "ui/canvas/ShapeIndex.h"
#include "ui/canvas/tools/MeasureTools.h"
#include "ui/canvas/tools/ToolSupport.h"
#include "ui/canvas/tools/UITool.h"

#include <QApplication>

#include <random>

namespace {

using namespace canvasbench;

struct NullReadout : MeasureReadout
{
    void ShowLine(const Point2 &, const Point2 &) override {}
    void ShowSegment(Shape *, int) override {}
    void ShowShape(Shape *) override {}
};

// The window part whose selection the tools read: everything for the node editor, else
// nothing.
MainWindowCore &Core()
{
    static auto *core = new MainWindowCore;
    core->undoStack = &ProgramUndoStack();
    MainWindowCore::SetCurrent(core);
    return *core;
}

void Hover(benchmark::State &state, int mode, bool selectAll)
{
    Scene &s = SceneOf(int(state.range(0)));
    MainWindowCore &core = Core();
    core.project = &s.design.project;
    QVector<Shape *> all;
    if (selectAll)
        for (MinNode *n = s.design.project.shapes.head; n; n = n->next)
            all.push_back(static_cast<Shape *>(n));
    core.SetSelection(all);
    s.canvas.ZoomToRect(Point2(500, 300), Point2(560, 340));
    s.canvas.UpdateViewTransform();
    s.canvas.SetTool(mode);
    NullReadout readout;
    if (auto *measure = dynamic_cast<MeasureTool *>(s.canvas.Tool()))
        measure->SetDialog(&readout);
    DocumentShapeIndex();
    SelectionShapeIndex();
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> x(0, AreaW), y(0, AreaH);
    for (auto _ : state)
        s.canvas.Tool()->MouseMove(Point2(x(rng), y(rng)));
    s.canvas.SetTool(0);
    core.SetSelection({});
}

void BM_SelectionToolHover(benchmark::State &state) { Hover(state, 1, false); }
void BM_MeasureToolHover(benchmark::State &state) { Hover(state, 19, false); }
void BM_TextToolHover(benchmark::State &state) { Hover(state, 6, false); }
void BM_NodeEditHoverAllSelected(benchmark::State &state) { Hover(state, 11, true); }

// Ctrl-toggling a band's worth of shapes into a large selection: linear in both lists.
void BM_CombineSelectionToggle(benchmark::State &state)
{
    Scene &s = SceneOf(int(state.range(0)));
    QVector<Shape *> all;
    for (MinNode *n = s.design.project.shapes.head; n; n = n->next)
        all.push_back(static_cast<Shape *>(n));
    const QVector<Shape *> selection = all.mid(0, all.size() / 2);
    const QVector<Shape *> picked = all.mid(all.size() / 4, all.size() / 2);
    for (auto _ : state) {
        const CombinedSelection r = CombineSelection(selection, picked, Qt::ControlModifier);
        benchmark::DoNotOptimize(r.shapes.size());
    }
    state.SetItemsProcessed(state.iterations() * (selection.size() + picked.size()));
}

BENCHMARK(BM_CombineSelectionToggle)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectionToolHover)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeasureToolHover)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextToolHover)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NodeEditHoverAllSelected)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    const int result = benchsupport::RunWithGuiApplication<QApplication>(argc, argv);
    CurrentProject() = nullptr;
    MainWindowCore::SetCurrent(nullptr);
    return result;
}
