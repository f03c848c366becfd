// Editing a large design through the main window's canvas: select all, an arrow-key nudge
// of the whole selection, and its undo and redo, each followed by the canvas's repaint, on
// designs of 1 000, 10 000 and 100 000 rings of 100 vertices.
#include <benchmark/benchmark.h>

#include "bench/WindowBenchDesign.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

namespace {

using namespace windowbench;

struct Rig
{
    explicit Rig(int n) : window(Window()), form(window.Form())
    {
        ProgramWorkArea().SetSizeA(Point2(AreaW, AreaH));
        FillDesign(n);
        canvas().ZoomToRect(Point2(0, 0), Point2(AreaW, AreaH));
        canvas().setFocus();
        QCoreApplication::processEvents();
        canvas().repaint();
    }
    ~Rig()
    {
        form.actionSelect_All->trigger(); // leaves nothing selected behind the next design
        Escape();
        EmptyProject();
        QCoreApplication::processEvents();
    }
    EditWindow &canvas() { return *form.ewEdit; }
    void Key(int key) { windowbench::SendKey(canvas(), key); }
    void Escape() { Key(Qt::Key_Escape); }
    // What the user waits for: the queued events handled, which draws the canvas again; a
    // step that asked for no drawing is drawn here, so that every step counts one frame.
    void Show()
    {
        canvas().shapesDrawn = -1;
        QCoreApplication::processEvents();
        if (canvas().shapesDrawn < 0)
            canvas().repaint();
    }
    // Of the outlines of the last frame, those mapped anew and those shifted; whether it was
    // the selection's kept picture shifted (the exact frame follows once the edits pause).
    void Count(benchmark::State &state)
    {
        state.counters["mapped"] = canvas().outlinesMade;
        state.counters["shifted"] = canvas().outlinesShifted;
        state.counters["picture"] = canvas().frameShifted;
    }
    MainWindow &window;
    Ui_MainWindow &form;
};

// "action_ms": the command's own time, before its repaint.
void BM_SelectAllRepaint(benchmark::State &state)
{
    Rig rig(int(state.range(0)));
    double actionMs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        rig.form.actionSelect_All->trigger();
        actionMs += clock.nsecsElapsed() / 1e6;
        rig.Show();
        state.PauseTiming();
        rig.Escape();
        rig.Show();
        state.ResumeTiming();
    }
    state.counters["action_ms"] = benchmark::Counter(actionMs, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    rig.Count(state);
}

// One arrow-key press on a selection of the whole design.
void BM_NudgeRepaint(benchmark::State &state)
{
    Rig rig(int(state.range(0)));
    rig.form.actionSelect_All->trigger();
    rig.Show();
    int step = 0;
    for (auto _ : state) {
        rig.Key((step++ & 1) ? Qt::Key_Left : Qt::Key_Right);
        rig.Show();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    rig.Count(state);
}

// Undo of a nudge and its redo, each with its repaint: two operations per iteration.
void BM_UndoRedoNudgeRepaint(benchmark::State &state)
{
    Rig rig(int(state.range(0)));
    rig.form.actionSelect_All->trigger();
    rig.Key(Qt::Key_Right);
    rig.Show();
    for (auto _ : state) {
        rig.form.actionUndo->trigger();
        rig.Show();
        rig.form.actionRedo->trigger();
        rig.Show();
    }
    state.SetItemsProcessed(state.iterations() * 2);
    rig.Count(state);
}

BENCHMARK(BM_SelectAllRepaint)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NudgeRepaint)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRedoNudgeRepaint)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(Quiet);
    return benchsupport::RunWithGuiApplication<QApplication>(argc, argv);
}
