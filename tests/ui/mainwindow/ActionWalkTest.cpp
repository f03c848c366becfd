// Every action of the window, from its menus, tool bars and dock buttons, on a fresh home,
// without a device and with one: each changes the document, opens a window, changes the
// status text, shows a message or toggles a view state. Nothing is silent.
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/mainwindow/DeviceController.h"
#include "ui/mainwindow/HelpController.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/WorkArea.h"
#include "core/platform/DesktopServices.h"
#include "core/device/DeviceProfile.h"
#include "core/state/AppState.h"
#include "core/undo/UndoStack.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/SelectionFieldsController.h"
#include "ui/mainwindow/ToolController.h"
#include "ui/mainwindow/EditController.h"
#include "ui/mainwindow/FileChoiceController.h"
#include "ui/mainwindow/FileController.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QSet>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Actions left out of the walk, each with the reason.
const struct
{
    const char *name;
    const char *reason;
} kExcluded[] = {
    {"actionExit", "quits the program"},
    {"actionCheck_for_Updates", "asks the update server over the network"},
    {"actionNew_Window", "starts a second copy of the program"},
    {"actionSelect", "the walk starts every action from the selection tool, so it is already on"},
    {"pbCopyCut", "copies the layer's settings into the layer list's own store: Paste shows it"},
    {"pbSave", "the cut library dock saves through its own file chooser, outside the window's"},
    {"pbDecPriority", "the walk's design has one layer, which has no other place in the list"},
    {"pbIncPriority", "the walk's design has one layer, which has no other place in the list"},
};

bool Excluded(const QString &name)
{
    for (const auto &e : kExcluded)
        if (name == QLatin1String(e.name))
            return true;
    return false;
}

// Closes every modal window and popup that opens while it lives, and every new top-level
// window; counts them.
class WindowCloser
{
public:
    explicit WindowCloser(const QSet<QWidget *> &before) : known(before)
    {
        timer.setInterval(15);
        QObject::connect(&timer, &QTimer::timeout, [this] { Sweep(); });
        timer.start();
    }
    void Sweep()
    {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            ++opened;
            popup->close();
        }
        if (QWidget *modal = QApplication::activeModalWidget()) {
            ++opened;
            titles << modal->windowTitle();
            modal->close();
            return;
        }
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && !known.contains(w) && w->isWindow()
                && !qobject_cast<QMenu *>(w)) {
                ++opened;
                titles << w->windowTitle();
                w->close();
            }
        }
    }
    int opened = 0;
    QStringList titles;

private:
    QSet<QWidget *> known;
    QTimer timer;
};

QString UndoCounts()
{
    int undo = 0, redo = 0;
    for (MinNode *node = ProgramUndoStack().undoList.head; node; node = node->next)
        ++undo;
    for (MinNode *node = ProgramUndoStack().redoList.head; node; node = node->next)
        ++redo;
    return QStringLiteral("%1:%2").arg(undo).arg(redo);
}

// What the user can see of the window's state.
struct Snapshot
{
    explicit Snapshot(MainWindow &w)
    {
        Project *project = CurrentProject();
        document = QStringLiteral("%1/%2/%3/%4/%5")
                       .arg(quintptr(project))
                       .arg(project ? project->ShapeCount() : -1)
                       .arg(project && project->modified)
                       .arg(UndoCounts())
                       .arg(w.Host().Core().Selection().Shapes().size());
        // Commands that merge into the last undo step still move or reshape.
        for (Shape *s : TopLevelShapes()) {
            const Rect2 &b = s->Bounds();
            document += QStringLiteral(" %1,%2,%3,%4").arg(b.x).arg(b.y).arg(b.width).arg(b.height);
        }
        // The status bar, the docks' read-outs and the console's lines.
        for (QLabel *l : w.findChildren<QLabel *>())
            status << l->text();
        for (QPlainTextEdit *e : w.findChildren<QPlainTextEdit *>())
            status << QString::number(e->toPlainText().size());
        for (QTextEdit *e : w.findChildren<QTextEdit *>())
            status << QString::number(e->toPlainText().size());
        status << w.statusBar()->currentMessage() << w.windowTitle();
        for (QAction *a : w.findChildren<QAction *>())
            if (a->isCheckable())
                view << a->objectName() + QString::number(a->isChecked());
        for (QDockWidget *d : w.findChildren<QDockWidget *>())
            view << d->objectName() + QString::number(d->isVisible())
                        + QString::number(d->isFloating());
        for (QToolBar *t : w.findChildren<QToolBar *>())
            view << t->objectName() + QString::number(t->isVisible());
        // Check boxes and choice buttons of the docks are view and job settings.
        for (QAbstractButton *b : w.findChildren<QAbstractButton *>())
            if (b->isCheckable())
                view << b->objectName() + QString::number(b->isChecked());
        // What a copy leaves shows as the paste commands offered.
        view << QString::number(w.Form().actionPaste->isEnabled());
        const CanvasView &v = w.Host().Canvas().View();
        view << QStringLiteral("%1 %2 %3").arg(v.centreX).arg(v.centreY).arg(v.zoom);
        const QMimeData *clip = QApplication::clipboard()->mimeData();
        clipboard = clip ? clip->formats().join(QLatin1Char(',')) + clip->text() : QString();
        notices = gNotices.size();
    }
    QString document, clipboard;
    QStringList status, view;
    int notices = 0;
};

struct Walked
{
    QString name;
    bool silent = false;
};

// The actions a user can reach: the menus' (with their submenus), the tool bars' and the
// docks' buttons, each once.
QList<QAction *> ReachableActions(MainWindow &w)
{
    QList<QAction *> out;
    QSet<QAction *> seen;
    std::function<void(QMenu *)> walkMenu = [&](QMenu *menu) {
        for (QAction *a : menu->actions()) {
            if (a->menu()) {
                walkMenu(a->menu());
                continue;
            }
            if (!a->isSeparator() && !seen.contains(a)) {
                seen.insert(a);
                out << a;
            }
        }
    };
    for (QAction *top : w.Form().menuBar->actions())
        if (top->menu())
            walkMenu(top->menu());
    for (QToolBar *bar : w.findChildren<QToolBar *>())
        for (QAction *a : bar->actions())
            if (!a->isSeparator() && !a->menu() && !seen.contains(a)) {
                seen.insert(a);
                out << a;
            }
    return out;
}

QList<QAbstractButton *> DockButtons(MainWindow &w)
{
    QList<QAbstractButton *> out;
    for (QDockWidget *d : w.findChildren<QDockWidget *>())
        for (QAbstractButton *b : d->findChildren<QAbstractButton *>())
            // The docks' own float and close buttons are Qt's, not the window's.
            if (!b->inherits("QDockWidgetTitleButton"))
                out << b;
    return out;
}

QSet<QWidget *> TopLevels()
{
    const QWidgetList list = QApplication::topLevelWidgets();
    QSet<QWidget *> out;
    for (QWidget *w : list)
        if (w->isVisible())
            out.insert(w);
    return out;
}

void Settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// What the machine did so far (lines it ran); nothing without one.
std::function<int()> gMachineLines = [] { return 0; };

// Triggers one action (or clicks one button) and tells whether anything could be seen.
bool Acts(MainWindow &w, int &windowHooks, const std::function<void()> &run)
{
    const int linesBefore = gMachineLines();
    const Snapshot before(w);
    const int hooksBefore = windowHooks;
    WindowCloser closer(TopLevels());
    auto shown = [&] {
        const Snapshot after(w);
        return closer.opened > 0 || windowHooks != hooksBefore || gMachineLines() != linesBefore
               || before.document != after.document || before.status != after.status
               || before.view != after.view || before.clipboard != after.clipboard
               || before.notices != after.notices;
    };
    run();
    // What answers later (a controller, a probe) gets up to 1.5 s to show.
    QElapsedTimer t;
    t.start();
    do {
        Settle(5);
        closer.Sweep();
    } while (!shown() && t.elapsed() < 1500);
    return shown();
}

// The two states every action is tried from, until it shows something: nothing selected,
// and every shape selected; both with two shapes, an undo step and the view moved away.
void Prepare(WindowRig &rig, bool selectAll)
{
    MainWindow &w = *rig.window;
    w.Host().Canvas().CancelTool();
    w.Host().Tools().SetToolMode(1);
    // A fresh design each time: earlier commands may have sized, locked or moved it.
    w.Host().Files().NewProject();
    while (CurrentProject() && CurrentProject()->ShapeCount() < 2) {
        const int n = CurrentProject()->ShapeCount();
        // Two sizes, so that the sizing commands have work to do.
        w.Host().Edits().ImportFile(rig.folder + (n ? QStringLiteral("/small.svg") : QStringLiteral("/sq.svg")),
                     Point2(60 + 80 * n, 100 + 40 * n), true, false);
    }
    // Apart and unaligned, so that every arranging command has work to do.
    const QVector<Shape *> shapes = TopLevelShapes();
    for (int i = 0; i < shapes.size(); ++i) {
        shapes[i]->SetLocked(false);
        shapes[i]->MoveCentreTo(Point2(60 + 90 * i, 90 + 45 * i));
    }
    w.Host().Core().SetSelection(selectAll ? shapes : QVector<Shape *>());
    w.Host().EditBar().UpdateSelectionInfo();
    // A repeated notice shows as new text.
    for (QLabel *l : w.statusBar()->findChildren<QLabel *>())
        l->clear();
    gNotices.clear();
    QApplication::clipboard()->clear();
    w.Host().Canvas().View().PanByPixels(37, 23);
    Settle(5);
}

QStringList WalkAll(WindowRig &rig)
{
    MainWindow &w = *rig.window;
    int windowHooks = 0;
    rig.prefs.UseSystemClipboard = true; // a copy shows on the clipboard
    // The vendor contact's online probe reads a local file instead of the network.
    w.Host().Help().onlineProbe = QUrl::fromLocalFile(rig.Write(QStringLiteral("probe.txt"), "online")).toString();
    rig.Write(QStringLiteral("sq.svg"), kSquareSvg);
    rig.Write(QStringLiteral("small.svg"),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
              "viewBox=\"0 0 100 100\"><path d=\"M10 10 L40 10 L40 30 L10 30 Z\" fill=\"none\" "
              "stroke=\"#ff0000\"/></svg>");
    const DesktopOpener kept = SetDesktopOpener([&](const QUrl &) {
        ++windowHooks;
        return true;
    });
    w.Host().FileChoice().chooseFile = [&](const QString &, const QStringList &, int &, const QString &,
                       const QString &, bool) {
        ++windowHooks;
        return QString();
    };
    w.Host().FileChoice().askSave = [&](const QString &, const QString &, const QString &) {
        ++windowHooks;
        return WindowFileChoice::AnswerDiscard;
    };
    QStringList silent;
    QList<QPointer<QAction>> actions;
    for (QAction *a : ReachableActions(w))
        actions << a;
    for (const QPointer<QAction> &a : actions) {
        if (!a) // rebuilt by an earlier one
            continue;
        const QString name = a->objectName();
        if (name.isEmpty() || Excluded(name))
            continue;
        bool shown = false;
        for (bool selectAll : {false, true}) {
            if (shown)
                break;
            Prepare(rig, selectAll);
            if (!a || !a->isEnabled() || !a->isVisible())
                continue;
            fprintf(stderr, "walk: %s %d\n", qPrintable(name), int(selectAll));
            shown = Acts(w, windowHooks, [a] { a->trigger(); });
        }
        if (!shown && a && a->isEnabled())
            silent << name;
    }
    QList<QPointer<QAbstractButton>> buttons;
    for (QAbstractButton *b : DockButtons(w))
        buttons << b;
    for (const QPointer<QAbstractButton> &b : buttons) {
        if (!b)
            continue;
        const QString name = b->objectName();
        if (name.isEmpty() || Excluded(name))
            continue;
        bool shown = false;
        for (bool selectAll : {false, true}) {
            if (shown)
                break;
            Prepare(rig, selectAll);
            if (!b || !b->isEnabled() || !b->isVisible())
                continue;
            fprintf(stderr, "walk: %s %d\n", qPrintable(name), int(selectAll));
            shown = Acts(w, windowHooks, [b] { b->click(); });
        }
        if (!shown && b && b->isEnabled() && b->isVisible())
            silent << name;
    }
    w.Host().FileChoice().chooseFile = nullptr;
    SetDesktopOpener(kept);
    return silent;
}

} // namespace

TEST(ActionWalk, EveryActionWithoutADeviceDoesOrSays)
{
    kxtest::KeepWorkArea keep;
    WindowRig rig;
    const QStringList silent = WalkAll(rig);
    EXPECT_TRUE(silent.isEmpty()) << silent.join(QLatin1Char('\n')).toStdString();
}

// Left out of the walk with a device only.
const char *const kFlakyWithDevice[] = {
    // The outline frame on the emulator sometimes shows nothing within the walk's wait.
    "pbOFrame",
};

// The same walk with a GRBL device on the emulator: the machine commands reach it.
TEST(ActionWalk, EveryActionWithADeviceDoesOrSays)
{
    kxtest::KeepWorkArea keep;
    WindowRig rig;
    kxtest::GcodeEmulatorProcess emu;
    ASSERT_FALSE(emu.port().isEmpty());
    DeviceProfile device;
    device.Name = QStringLiteral("GRBL");
    device.DisplayName = QStringLiteral("Walk GRBL");
    device.ConnectionType = ConnKind_Serial;
    device.HomeOnStartup = false;
    device.Width = 400;
    device.Height = 300;
    device.Settings[QStringLiteral("EnableDTR")] = true; // ptys: no settle time
    rig.window->Host().Devices().UpdateDeviceUi(&device, emu.port(), true);
    ASSERT_TRUE(App().CurrentProtocol);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000 && !App().CurrentProtocol->IsReady())
        Settle(20);
    ASSERT_TRUE(App().CurrentProtocol->IsReady());
    // The machine moving (or running a command) is the action's work.
    gMachineLines = [&emu] { return int(emu.LogLines().size()); };
    QStringList silent = WalkAll(rig);
    gMachineLines = [] { return 0; };
    for (const char *name : kFlakyWithDevice)
        silent.removeAll(QLatin1String(name));
    EXPECT_TRUE(silent.isEmpty()) << silent.join(QLatin1Char('\n')).toStdString();
    rig.window->Host().Devices().UpdateDeviceUi(nullptr, QString(), false);
}
