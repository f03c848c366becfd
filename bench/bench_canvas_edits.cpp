// The everyday edit commands of the main window on a large design: each action triggered as
// the user does it, then the canvas's repaint waited for, on designs of 1 000, 10 000 and
// 100 000 rings of 100 vertices. Each edit is taken back by Undo between the timed steps;
// the undo's own time with its repaint is the "undo_ms" counter, and the edit's time before
// its repaint "action_ms"; "action_median_ms" and "repaint_median_ms" are the medians of the
// edit alone and of its repaint alone. The label is a digest of the document after the edit (top-level
// shapes, all shapes, locked shapes, an MD5 of the bounds) and whether its undo gave back
// the design it started from (the same shapes with the same transforms).
#include <benchmark/benchmark.h>

#include "bench/WindowBenchDesign.h"
#include "core/shapes/GroupShape.h"
#include "core/undo/UndoStack.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <time.h>

namespace {

using namespace windowbench;

struct Digest
{
    int top = 0, all = 0, locked = 0;
    std::string bounds;
    std::string xforms; // the transforms, which an undo puts back exactly (a shifted bounds
                        // rectangle shifted back may differ in its last bits)
    bool operator==(const Digest &o) const
    {
        return top == o.top && all == o.all && locked == o.locked && bounds == o.bounds;
    }
    bool SameShapes(const Digest &o) const
    {
        return top == o.top && all == o.all && locked == o.locked && xforms == o.xforms;
    }
    std::string Text() const
    {
        return "shapes=" + std::to_string(top) + " all=" + std::to_string(all) + " locked="
               + std::to_string(locked) + " bounds=" + bounds;
    }
};

void AddShape(Shape *s, QCryptographicHash &md5, QCryptographicHash &xf, Digest &d)
{
    ++d.all;
    if (s->IsLocked())
        ++d.locked;
    const Rect2 &r = s->Bounds();
    const qint32 type = s->Type();
    md5.addData(reinterpret_cast<const char *>(&type), sizeof type);
    md5.addData(reinterpret_cast<const char *>(&r), sizeof r);
    xf.addData(reinterpret_cast<const char *>(&type), sizeof type);
    xf.addData(reinterpret_cast<const char *>(&s->xform), sizeof s->xform);
    if (s->IsGroup())
        for (Shape *c = static_cast<GroupShape *>(s)->FirstChild(); c; c = GroupShape::NextSibling(c))
            AddShape(c, md5, xf, d);
}

// The document in draw order: kinds and bounds of every shape, groups' children in theirs.
Digest DocumentDigest()
{
    Digest d;
    QCryptographicHash md5(QCryptographicHash::Md5), xf(QCryptographicHash::Md5);
    for (Shape *s = CurrentProject()->FirstShape(); s; s = static_cast<Shape *>(static_cast<MinNode *>(s)->next)) {
        ++d.top;
        AddShape(s, md5, xf, d);
    }
    d.bounds = md5.result().toHex().left(16).toStdString();
    d.xforms = xf.result().toHex().left(16).toStdString();
    return d;
}

struct Rig
{
    explicit Rig(int n) : window(Window()), form(window.Form())
    {
        ProgramWorkArea().SetSizeA(Point2(AreaW, AreaH));
        FillDesign(n);
        ProgramUndoStack().Clear();
        canvas().ZoomToRect(Point2(0, 0), Point2(AreaW, AreaH));
        canvas().setFocus();
        QCoreApplication::processEvents();
        canvas().repaint();
    }
    ~Rig()
    {
        Escape();
        ProgramUndoStack().Clear();
        // A copy left on the clipboard keeps half of this design's lists alive: the next
        // design would be laid out in the gaps around them and walk slower.
        QApplication::clipboard()->clear();
        EmptyProject();
        QCoreApplication::processEvents();
    }
    EditWindow &canvas() { return *form.ewEdit; }
    void Key(int key) { windowbench::SendKey(canvas(), key); }
    void Escape() { Key(Qt::Key_Escape); }
    void SelectAll() { form.actionSelect_All->trigger(); }
    // The first half of the design in draw order, as a drag over part of it would leave it.
    void SelectHalf()
    {
        QVector<Shape *> half;
        const int count = CurrentProject()->ShapeCount() / 2;
        for (Shape *s = CurrentProject()->FirstShape(); s && half.size() < count;
             s = static_cast<Shape *>(static_cast<MinNode *>(s)->next))
            half.push_back(s);
        window.Host().Core().SetSelection(half);
    }
    // What the user waits for: the queued events handled, which draws the canvas again; a
    // step that asked for no drawing is drawn here, so that every step counts one frame.
    void Show()
    {
        canvas().shapesDrawn = -1;
        QCoreApplication::processEvents();
        if (canvas().shapesDrawn < 0)
            canvas().repaint();
    }
    // The undo's time without its repaint is added to undoActionMs.
    void Undo()
    {
        QElapsedTimer clock;
        clock.start();
        form.actionUndo->trigger();
        undoActionMs += clock.nsecsElapsed() / 1e6;
        Show();
    }
    double undoActionMs = 0;
    MainWindow &window;
    Ui_MainWindow &form;
};

// The CPU time of the process so far, every thread's, in ms.
double ProcessCpuMs()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Times `edit` (with its repaint) after an untimed `prepare`; `restore` takes the edit back
// untimed and is timed aside as undo_ms (undo_action_ms: without its repaint). cpu_ms is the
// CPU time of the edit with its repaint on all threads, which a loaded machine has to find.
// The label digests the document after one more edit.
void RunEdit(benchmark::State &state, Rig &rig, const std::function<void()> &prepare,
             const std::function<void()> &edit, const std::function<void()> &restore)
{
    prepare();
    rig.Show();
    const Digest before = DocumentDigest();
    double undoMs = 0, actionMs = 0, cpuMs = 0;
    std::vector<double> actions, repaints;
    rig.undoActionMs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        const double cpuBefore = ProcessCpuMs();
        clock.start();
        edit();
        const double action = clock.nsecsElapsed() / 1e6;
        actionMs += action;
        actions.push_back(action);
        rig.Show();
        repaints.push_back(clock.nsecsElapsed() / 1e6 - action);
        cpuMs += ProcessCpuMs() - cpuBefore;
        state.PauseTiming();
        clock.start();
        restore();
        undoMs += clock.nsecsElapsed() / 1e6;
        prepare();
        rig.Show();
        state.ResumeTiming();
    }
    state.counters["undo_ms"] = benchmark::Counter(undoMs, benchmark::Counter::kAvgIterations);
    state.counters["action_ms"] = benchmark::Counter(actionMs, benchmark::Counter::kAvgIterations);
    state.counters["undo_action_ms"] = benchmark::Counter(rig.undoActionMs, benchmark::Counter::kAvgIterations);
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
    // Medians: an edit now and then meets the machine's other work, which the mean spreads
    // over the rest.
    state.counters["action_median_ms"] = Median(actions);
    state.counters["repaint_median_ms"] = Median(repaints);
    edit();
    rig.Show();
    const Digest after = DocumentDigest();
    restore();
    const bool undone = DocumentDigest().SameShapes(before);
    state.SetLabel(after.Text() + (after == before ? " unchanged" : "") + (undone ? " undo=same" : " undo=DIFFERS"));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Trigger(QAction *action) { action->trigger(); }

void BM_DeleteAll(benchmark::State &state)
{
    Rig rig(int(state.range(0)));
    RunEdit(state, rig, [&] { rig.SelectAll(); }, [&] { Trigger(rig.form.actionDelete); }, [&] { rig.Undo(); });
}

void BM_DuplicateHalf(benchmark::State &state)
{
    Rig rig(int(state.range(0)));
    RunEdit(state, rig, [&] { rig.SelectHalf(); }, [&] { Trigger(rig.form.actionDuplicate); }, [&] { rig.Undo(); });
}

void BM_GroupAll(benchmark::State &state)
{
    Rig rig(int(state.range(0)));
    RunEdit(state, rig, [&] { rig.SelectAll(); }, [&] { Trigger(rig.form.actionGroup); }, [&] { rig.Undo(); });
}

// Ungroup of one group of the whole design; the undo groups it again.
void BM_UngroupAll(benchmark::State &state)
{
    Rig rig(int(state.range(0)));
    rig.SelectAll();
    rig.form.actionGroup->trigger();
    rig.Show();
    RunEdit(state, rig, [&] { rig.SelectAll(); }, [&] { Trigger(rig.form.actionUngroup); }, [&] { rig.Undo(); });
}

void BM_CutHalf(benchmark::State &state)
{
    Rig rig(int(state.range(0)));
    RunEdit(state, rig, [&] { rig.SelectHalf(); }, [&] { Trigger(rig.form.actionCut); }, [&] { rig.Undo(); });
}

// Copy changes no shape: its "undo" is nothing.
void BM_CopyHalf(benchmark::State &state)
{
    Rig rig(int(state.range(0)));
    RunEdit(state, rig, [&] { rig.SelectHalf(); }, [&] { Trigger(rig.form.actionCopy); }, [] {});
}

void BM_PasteInPlaceHalf(benchmark::State &state)
{
    Rig rig(int(state.range(0)));
    rig.SelectHalf();
    rig.form.actionCopy->trigger();
    rig.Show();
    RunEdit(state, rig, [&] { rig.SelectHalf(); }, [&] { Trigger(rig.form.actionPaste_in_place); }, [&] { rig.Undo(); });
}

void BM_Rotate90All(benchmark::State &state)
{
    Rig rig(int(state.range(0)));
    RunEdit(state, rig, [&] { rig.SelectAll(); }, [&] { Trigger(rig.form.actionRotate_90_Clockwise); },
            [&] { rig.Undo(); });
}

void BM_FlipHorizontalAll(benchmark::State &state)
{
    Rig rig(int(state.range(0)));
    RunEdit(state, rig, [&] { rig.SelectAll(); }, [&] { Trigger(rig.form.actionFlip_Horizontal); }, [&] { rig.Undo(); });
}

void BM_AlignLeftAll(benchmark::State &state)
{
    Rig rig(int(state.range(0)));
    RunEdit(state, rig, [&] { rig.SelectAll(); }, [&] { Trigger(rig.form.actionAlign_Left); }, [&] { rig.Undo(); });
}

void BM_LockAll(benchmark::State &state)
{
    Rig rig(int(state.range(0)));
    RunEdit(state, rig, [&] { rig.SelectAll(); }, [&] { Trigger(rig.form.actionLock_Selected_Shapes); },
            [&] { rig.Undo(); });
}

// Unlock of a locked design; the undo locks it again.
void BM_UnlockAll(benchmark::State &state)
{
    Rig rig(int(state.range(0)));
    rig.SelectAll();
    rig.form.actionLock_Selected_Shapes->trigger();
    rig.Show();
    RunEdit(state, rig, [&] { rig.SelectAll(); }, [&] { Trigger(rig.form.actionUnlock_Selected_Shapes); },
            [&] { rig.Undo(); });
}

// Escape on the canvas with the whole design selected; "undo_ms" here is nothing.
void BM_DeselectAll(benchmark::State &state)
{
    Rig rig(int(state.range(0)));
    RunEdit(state, rig, [&] { rig.SelectAll(); }, [&] { rig.Escape(); }, [] {});
}

#define EDIT_SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_DeleteAll) EDIT_SIZES;
BENCHMARK(BM_DuplicateHalf) EDIT_SIZES;
BENCHMARK(BM_GroupAll) EDIT_SIZES;
BENCHMARK(BM_UngroupAll) EDIT_SIZES;
BENCHMARK(BM_CutHalf) EDIT_SIZES;
BENCHMARK(BM_CopyHalf) EDIT_SIZES;
BENCHMARK(BM_PasteInPlaceHalf) EDIT_SIZES;
BENCHMARK(BM_Rotate90All) EDIT_SIZES;
BENCHMARK(BM_FlipHorizontalAll) EDIT_SIZES;
BENCHMARK(BM_AlignLeftAll) EDIT_SIZES;
BENCHMARK(BM_LockAll) EDIT_SIZES;
BENCHMARK(BM_UnlockAll) EDIT_SIZES;
BENCHMARK(BM_DeselectAll) EDIT_SIZES;

void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(Quiet);
    return benchsupport::RunWithGuiApplication<QApplication>(argc, argv);
}
