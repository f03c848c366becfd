// The main form against its golden table (data/main_form.txt): actions, menus, tool bars,
// docks and dock widgets, then the running window's wiring of every action.
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/mainwindow/ShapePropertiesController.h"
#include "ui/mainwindow/DesignToolsController.h"

#include "core/undo/UndoStack.h"
#include "ui/camera/CameraControlWidget.h"
#include "ui/design/ShapePropertiesWidget.h"
#include "ui/design/VariableTextWidget.h"
#include "ui/library/ArtBrowser.h"
#include "ui/library/CutLibraryWidget.h"
#include "ui/machine/ConsoleWidget.h"
#include "ui/machine/LaserFilesWidget.h"
#include "ui/machine/MoveLaserWidget.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/CameraController.h"
#include "ui/mainwindow/DockLayoutController.h"
#include "ui/mainwindow/MachineDocksController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/StatusController.h"
#include "ui/mainwindow/ArtLibraryController.h"
#include "ui/mainwindow/LibraryController.h"
#include "ui/widgets/NumericFields.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextDocument>
#include <QTranslator>
#include <QToolBar>
#include <QTreeWidget>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// The expected form as text rows, one list of rows for each kind of object. The kind word is
// already taken off, so column 0 is the object's name in each row that describes a single object.
struct Golden
{
    // Columns read by the checks: actions hold name, text, shortcut, flags, off icon, on icon,
    // tool tip, status tip; menus hold name, title, icon, entries; tool bars hold name, title,
    // area, icon edge, allowed areas, entries; widgets hold name, class and key=value pairs. Docks
    // have name and title in 0 and 1, minimum width and height in 3 and 4.
    QVector<QStringList> actions, menus, toolbars, docks, widgets;
    // The window row holds name, title, width, height and icon edge, in that order.
    QStringList menuBar, tabOrder, withoutSlot, window;
};

// Each row of the table is one line, so a line break inside a text is written there as a backslash
// and an n.
QString Unescape(QString s)
{
    return s.replace(QLatin1String("\\n"), QLatin1String("\n"));
}

Golden ReadGolden()
{
    Golden g;
    QFile file(QStringLiteral(KX_TEST_DATA_DIR "/main_form.txt"));
    // An ASSERT can only be used in a function returning void, so a failed open is recorded and an
    // empty table comes back; the size checks of the callers then stop on it.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Splitting keeps empty fields, so a blank column does not shift those after it.
        // Unescaping comes after the split, on single fields.
        QStringList f = line.split(QLatin1Char('\t'));
        for (QString &s : f)
            s = Unescape(s);
        // Taking the kind off makes f[0] the object name, the column numbering used by all the
        // checks.
        const QString kind = f.takeFirst();
        if (kind == QLatin1String("action"))
            g.actions << f;
        else if (kind == QLatin1String("menu"))
            g.menus << f;
        else if (kind == QLatin1String("toolbar"))
            g.toolbars << f;
        else if (kind == QLatin1String("dock"))
            g.docks << f;
        else if (kind == QLatin1String("widget"))
            g.widgets << f;
        else if (kind == QLatin1String("window"))
            g.window = f;
        else if (kind == QLatin1String("menubar"))
            g.menuBar = f.value(0).split(QLatin1Char(','));
        else if (kind == QLatin1String("taborder"))
            g.tabOrder = f.value(0).split(QLatin1Char(','));
        else if (kind == QLatin1String("noslot"))
            g.withoutSlot = f.value(0).split(QLatin1Char(','));
    }
    return g;
}

QStringList Split(const QString &list)
{
    // Splitting an empty string gives a list with one empty entry, which would never equal the
    // empty list of a menu or bar without entries.
    return list.isEmpty() ? QStringList() : list.split(QLatin1Char(','));
}

QString IconPath(const QString &file)
{
    // A name that begins with a colon is already a full resource path; others are file names in
    // the icon folder.
    return file.startsWith(QLatin1Char(':')) ? file : QStringLiteral(":/res/icons/") + file;
}

QImage Picture(const QIcon &icon, QIcon::State state)
{
    // QIcon has no comparison of its own, so icons are compared as pixels; one size and one format
    // for both sides keep equal pictures equal.
    return icon.pixmap(QSize(32, 32), QIcon::Normal, state).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage FilePicture(const QString &file)
{
    // An icon made from one file has a single picture, so the Off state is enough for it.
    return Picture(QIcon(IconPath(file)), QIcon::Off);
}

// Entries of a menu or tool bar as object names, "-" for a separator, ">" and the menu's
// name for a sub-menu; widgets the window places in a tool bar are left out.
QStringList Entries(const QWidget *w)
{
    QStringList out;
    for (QAction *a : w->actions()) {
        if (qobject_cast<QWidgetAction *>(a))
            continue;
        // Separators are tested first because they are written as a bare dash, whatever their
        // object name.
        if (a->isSeparator())
            out << QStringLiteral("-");
        else if (a->menu())
            out << QStringLiteral(">") + a->menu()->objectName();
        else
            out << a->objectName();
    }
    return out;
}

QString AreaName(Qt::ToolBarArea area)
{
    switch (area) {
    case Qt::TopToolBarArea: return QStringLiteral("top");
    case Qt::BottomToolBarArea: return QStringLiteral("bottom");
    case Qt::LeftToolBarArea: return QStringLiteral("left");
    case Qt::RightToolBarArea: return QStringLiteral("right");
    // An area the table has no word for, such as that of a bar not placed in the window, becomes
    // "none".
    default: return QStringLiteral("none");
    }
}

// What the table says of each action, checked on a window built by the form alone.
void CheckActions(QMainWindow &window, const Golden &g)
{
    // children() lists objects in the order they were added to the window, so this compares the
    // order of creation as well as the set of names. The prefix leaves out other actions owned by
    // the window.
    QStringList order;
    for (QObject *child : window.children())
        if (qobject_cast<QAction *>(child) && child->objectName().startsWith(QLatin1String("action")))
            order << child->objectName();
    QStringList expectedOrder;
    for (const QStringList &a : g.actions)
        expectedOrder << a[0];
    EXPECT_EQ(order, expectedOrder);
    // Keeps a short or unread table from passing with little or nothing checked. A failed ASSERT
    // leaves only this function; the calling test goes on.
    ASSERT_EQ(expectedOrder.size(), 289);

    for (const QStringList &a : g.actions) {
        SCOPED_TRACE(a[0].toStdString());
        auto *action = window.findChild<QAction *>(a[0], Qt::FindDirectChildrenOnly);
        ASSERT_NE(action, nullptr);
        // Flag letters are case-sensitive: c checkable, C checked at the start, d disabled, r no
        // menu role, m icon shown in menus. "cC" is an action that can be checked and starts
        // checked.
        const QString flags = a[3];
        EXPECT_EQ(action->text(), a[1]);
        // The table's shortcut text is read in the platform's own notation, not in the portable
        // one.
        EXPECT_EQ(action->shortcut(), QKeySequence(a[2], QKeySequence::NativeText));
        EXPECT_EQ(action->isCheckable(), flags.contains(QLatin1Char('c')));
        EXPECT_EQ(action->isChecked(), flags.contains(QLatin1Char('C')));
        EXPECT_EQ(action->isEnabled(), !flags.contains(QLatin1Char('d')));
        EXPECT_EQ(action->menuRole() == QAction::NoRole, flags.contains(QLatin1Char('r')));
        // Checked one way only: a row without m says nothing about the icon in menus, while the
        // other flags must match in both directions.
        if (flags.contains(QLatin1Char('m'))) {
            EXPECT_TRUE(action->isIconVisibleInMenu());
        }
        // Where the table has no tool tip, the action has to show its text without the mnemonic
        // mark, so "&New" gives "New".
        QString plain = a[1];
        plain.remove(QLatin1Char('&'));
        EXPECT_EQ(action->toolTip(), a[6].isEmpty() ? plain : a[6]);
        EXPECT_EQ(action->statusTip(), a[7]);
        const QString off = a[4], on = a[5];
        if (off.isEmpty() && on.isEmpty()) {
            EXPECT_TRUE(action->icon().isNull());
            // With both names empty there is no file to compare with; the action must simply have
            // no icon.
            continue;
        }
        // If only one of the two files is given, it has to serve both states: with just an on
        // icon, the Off picture is compared with that file too.
        EXPECT_EQ(Picture(action->icon(), QIcon::Off), FilePicture(off.isEmpty() ? on : off));
        EXPECT_EQ(Picture(action->icon(), QIcon::On), FilePicture(on.isEmpty() ? off : on));
    }
}

// Runs on a window with only the form and on the complete main window. With running set, it allows
// for entries the main window adds at run time and for the icon size taken from the preferences.
void CheckMenusAndToolBars(QMainWindow &window, const Golden &g, bool running)
{
    // Also used below to tell the top menus, which belong to the menu bar, from sub-menus.
    QStringList bar;
    for (QAction *a : window.menuBar()->actions())
        bar << (a->menu() ? a->menu()->objectName() : a->objectName());
    EXPECT_EQ(bar, g.menuBar);
    for (const QStringList &m : g.menus) {
        SCOPED_TRACE(m[0].toStdString());
        auto *menu = window.findChild<QMenu *>(m[0]);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), m[1]);
        if (!m[2].isEmpty()) {
            EXPECT_EQ(Picture(menu->icon(), QIcon::Off), FilePicture(m[2]));
        }
        QStringList entries = Entries(menu);
        const QStringList expected = Split(m[3]);
        // The running window adds its recent-files menu to File, its show/hide entries to
        // the end of Window and the USB device finder to the end of Laser Tools.
        if (running) {
            // The recent-files menu has no object name, so Entries() writes it as a bare ">".
            entries.removeAll(QStringLiteral(">"));
            // Only the form's own entries at the head are compared here; the show/hide entries
            // after them are checked in TheRunningWindowWiresEveryActionOnce.
            if (m[0] == QLatin1String("menuWindow"))
                entries = entries.mid(0, expected.size());
            if (m[0] == QLatin1String("menuLaser_Tools")) {
                // The added tail must be exactly a separator and the finder before it is cut off,
                // so any other extra entry still fails.
                EXPECT_EQ(entries.mid(expected.size()), (QStringList{QStringLiteral("-"), QStringLiteral("usbDeviceFinder")}));
                entries = entries.mid(0, expected.size());
            }
        }
        EXPECT_EQ(entries, expected);
        if (!bar.contains(m[0]))
            EXPECT_TRUE(qobject_cast<QMenu *>(menu->parent())) << "a sub-menu's parent is its menu";
        else
            EXPECT_EQ(menu->parent(), window.menuBar());
    }

    // The order of creation is collected first and compared after the loop, when the expected
    // names have been gathered from the rows.
    QStringList barOrder, expectedBars;
    for (QObject *child : window.children())
        if (qobject_cast<QToolBar *>(child))
            barOrder << child->objectName();
    for (const QStringList &t : g.toolbars) {
        SCOPED_TRACE(t[0].toStdString());
        expectedBars << t[0];
        auto *tb = window.findChild<QToolBar *>(t[0], Qt::FindDirectChildrenOnly);
        ASSERT_NE(tb, nullptr);
        EXPECT_EQ(tb->windowTitle(), t[1]);
        EXPECT_EQ(AreaName(window.toolBarArea(tb)), t[2]);
        // The running window gives every bar the preferences' icon size step.
        const int edge = running && Prefs::Singleton()
                             ? DockLayoutController::ToolBarIconPixels(Prefs::Singleton()->ToolButtonSize)
                             : t[3].toInt();
        EXPECT_EQ(tb->iconSize(), QSize(edge, edge));
        if (t[4] == QLatin1String("top,bottom"))
            EXPECT_EQ(tb->allowedAreas(), Qt::TopToolBarArea | Qt::BottomToolBarArea);
        else
            EXPECT_EQ(tb->allowedAreas(), Qt::AllToolBarAreas);
        EXPECT_EQ(Entries(tb), Split(t[5]));
    }
    EXPECT_EQ(barOrder, expectedBars);
    // The break puts the numeric edits at the start of the top area's second row.
    EXPECT_TRUE(window.toolBarBreak(window.findChild<QToolBar *>(QStringLiteral("tbNumericEdits"))));
}

QString Direction(const QWidget *w)
{
    return w->layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
}

// Checks one widget row: its class first, then each key=value pair of column 2. Properties a row
// does not name are not checked.
void CheckWidget(QMainWindow &window, const QStringList &w)
{
    SCOPED_TRACE(w[0].toStdString());
    auto *widget = window.findChild<QWidget *>(w[0]);
    ASSERT_NE(widget, nullptr);
    // inherits() goes by the class name in the meta-object, which a class has only with its own
    // Q_OBJECT; for EditWindow and QNumEntry the C++ type is accepted as well.
    const bool kind = widget->inherits(w[1].toLatin1().constData())
                      || (w[1] == QLatin1String("EditWindow") && dynamic_cast<EditWindow *>(widget))
                      || (w[1] == QLatin1String("QNumEntry") && dynamic_cast<QNumEntry *>(widget));
    EXPECT_TRUE(kind) << widget->metaObject()->className();
    for (const QString &pair : w.value(2).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Splits at the first equals sign, so a value may contain more of them, but no semicolon,
        // since that ends the pair.
        const int eq = pair.indexOf(QLatin1Char('='));
        const QString key = pair.left(eq), value = pair.mid(eq + 1);
        SCOPED_TRACE(key.toStdString());
        // Each cast is null for a widget of another kind. A row may therefore use a key only on a
        // widget that has the property: decimals on a QDoubleSpinBox, checked on a button, min and
        // max on one of the two spin boxes.
        auto *button = qobject_cast<QAbstractButton *>(widget);
        auto *dspin = qobject_cast<QDoubleSpinBox *>(widget);
        auto *spin = qobject_cast<QSpinBox *>(widget);
        if (key == QLatin1String("text")) {
            if (button)
                EXPECT_EQ(button->text(), value);
            else
                EXPECT_EQ(qobject_cast<QLabel *>(widget)->text(), value);
        } else if (key == QLatin1String("toolTip")) {
            EXPECT_EQ(widget->toolTip(), value);
        } else if (key == QLatin1String("enabled")) {
            EXPECT_EQ(widget->isEnabled(), value == QLatin1String("1"));
        } else if (key == QLatin1String("checked")) {
            EXPECT_EQ(button->isChecked(), value == QLatin1String("1"));
        } else if (key == QLatin1String("checkable")) {
            EXPECT_EQ(button->isCheckable(), value == QLatin1String("1"));
        } else if (key == QLatin1String("minW")) {
            EXPECT_EQ(widget->minimumWidth(), value.toInt());
        } else if (key == QLatin1String("minH")) {
            EXPECT_EQ(widget->minimumHeight(), value.toInt());
        } else if (key == QLatin1String("maxH")) {
            EXPECT_EQ(widget->maximumHeight(), value.toInt());
        } else if (key == QLatin1String("direction")) {
            EXPECT_EQ(Direction(widget), value);
        } else if (key == QLatin1String("pointSize")) {
            EXPECT_EQ(widget->font().pointSize(), value.toInt());
        } else if (key == QLatin1String("contextMenu")) {
            // The key's presence is what counts, here and for mouseTracking; the value is not
            // read.
            EXPECT_EQ(widget->contextMenuPolicy(), Qt::CustomContextMenu);
        } else if (key == QLatin1String("mouseTracking")) {
            EXPECT_TRUE(widget->hasMouseTracking());
        } else if (key == QLatin1String("focus")) {
            // Only two policies are told apart: "click" means click focus and any other value
            // means wheel focus.
            EXPECT_EQ(widget->focusPolicy(), value == QLatin1String("click") ? Qt::ClickFocus : Qt::WheelFocus);
        } else if (key == QLatin1String("decimals")) {
            EXPECT_EQ(dspin->decimals(), value.toInt());
        } else if (key == QLatin1String("min")) {
            // An integer spin box's limit is converted to double, so one comparison serves both
            // kinds of box.
            EXPECT_DOUBLE_EQ(dspin ? dspin->minimum() : spin->minimum(), value.toDouble());
        } else if (key == QLatin1String("max")) {
            EXPECT_DOUBLE_EQ(dspin ? dspin->maximum() : spin->maximum(), value.toDouble());
        } else if (key == QLatin1String("step")) {
            EXPECT_DOUBLE_EQ(dspin ? dspin->singleStep() : spin->singleStep(), value.toDouble());
        } else if (key == QLatin1String("value")) {
            EXPECT_DOUBLE_EQ(dspin ? dspin->value() : spin->value(), value.toDouble());
        } else if (key == QLatin1String("columns")) {
            EXPECT_EQ(qobject_cast<QTreeWidget *>(widget)->columnCount(), value.toInt());
        } else if (key == QLatin1String("header")) {
            QStringList header;
            QTreeWidgetItem *item = qobject_cast<QTreeWidget *>(widget)->headerItem();
            for (int i = 0; i < item->columnCount(); ++i)
                header << item->text(i);
            EXPECT_EQ(header, Split(value));
        } else if (key == QLatin1String("count")) {
            EXPECT_EQ(qobject_cast<QStackedWidget *>(widget)->count(), value.toInt());
        } else if (key == QLatin1String("current")) {
            // The same key means the page of a stacked widget or the selected entry of a combo
            // box.
            if (auto *stack = qobject_cast<QStackedWidget *>(widget))
                EXPECT_EQ(stack->currentIndex(), value.toInt());
            else
                EXPECT_EQ(qobject_cast<QComboBox *>(widget)->currentIndex(), value.toInt());
        } else if (key == QLatin1String("currentText")) {
            EXPECT_EQ(qobject_cast<QComboBox *>(widget)->currentText(), value);
        } else {
            // A misspelt key in the table fails here instead of being passed over unchecked.
            ADD_FAILURE() << "unknown key";
        }
    }
}

void CheckDocksAndWidgets(QMainWindow &window, const Golden &g)
{
    // Guards the indexes below against a missing or short window row.
    ASSERT_EQ(g.window.size(), 5);
    EXPECT_EQ(window.windowTitle(), g.window[1]);
    EXPECT_EQ(window.iconSize(), QSize(g.window[4].toInt(), g.window[4].toInt()));
    EXPECT_TRUE(window.acceptDrops());
    for (const QStringList &d : g.docks) {
        SCOPED_TRACE(d[0].toStdString());
        auto *dock = window.findChild<QDockWidget *>(d[0], Qt::FindDirectChildrenOnly);
        ASSERT_NE(dock, nullptr);
        EXPECT_EQ(dock->windowTitle(), d[1]);
        EXPECT_EQ(window.dockWidgetArea(dock), Qt::RightDockWidgetArea);
        EXPECT_EQ(dock->minimumSize(), QSize(d[3].toInt(), d[4].toInt()));
    }
    for (const QStringList &w : g.widgets)
        CheckWidget(window, w);
    // Tab moves through the docks' widgets in the listed order.
    for (int i = 1; i < g.tabOrder.size(); ++i) {
        SCOPED_TRACE(g.tabOrder[i].toStdString());
        auto *from = window.findChild<QWidget *>(g.tabOrder[i - 1]);
        auto *to = window.findChild<QWidget *>(g.tabOrder[i]);
        ASSERT_TRUE(from && to);
        // The focus chain also passes through a widget's inner children, such as the line edit of
        // a spin box, so those are stepped over. The chain is a ring and a widget is not its own
        // ancestor, so the loop ends at the latest on coming back to from.
        QWidget *next = from->nextInFocusChain();
        while (next != to && from->isAncestorOf(next))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, to);
    }
}

// Receivers of a signal: QObject keeps the count protected.
struct SignalPeek : QObject
{
    // receivers() is protected, but a derived class may take its address under its own name, and
    // the pointer then works on any QObject. The signal must be given in the form the SIGNAL macro
    // makes.
    static int Receivers(const QObject *object, const char *signal)
    {
        // Through a member pointer: no cast of the object to a type it is not.
        int (QObject::*count)(const char *) const = &SignalPeek::receivers;
        return (object->*count)(signal);
    }
};

} // namespace

TEST(MainForm, BuildsEveryObjectOfItsTables)
{
    // Uses a plain QMainWindow with only the form on it, so what is found here comes from setupUi
    // and not from the main window's controllers.
    const Golden g = ReadGolden();
    QMainWindow window;
    Ui_MainWindow form;
    form.setupUi(&window);
    EXPECT_EQ(window.objectName(), g.window.value(0));
    EXPECT_EQ(window.size(), QSize(g.window.value(2).toInt(), g.window.value(3).toInt()));
    CheckActions(window, g);
    CheckMenusAndToolBars(window, g, false);
    CheckDocksAndWidgets(window, g);

    int checked = 0;
    for (QAction *a : window.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
        checked += a->isChecked();
    // Together with the next line this proves that Lock Aspect is the only action that starts
    // checked.
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(form.actionLock_Aspect->isChecked());

    // Hover help: the status bar shows a menu entry's status tip; formatted tool tips.
    form.actionBreak_apart->showStatusText(&window);
    EXPECT_EQ(window.statusBar()->currentMessage(),
              QStringLiteral("Shatter the selected shapes into individual lines and curve. For example, "
                             "a rectangle becomes four lines."));
    EXPECT_TRUE(Qt::mightBeRichText(form.actionRectangle->toolTip()));
    EXPECT_FALSE(Qt::mightBeRichText(form.actionCopy->toolTip()));
    // The number of passes is held to 1 through 1000: 0 becomes 1 and 1001 becomes 1000.
    form.sbNumberOfPasses->setValue(0);
    EXPECT_EQ(form.sbNumberOfPasses->value(), 1);
    form.sbNumberOfPasses->setValue(1001);
    EXPECT_EQ(form.sbNumberOfPasses->value(), 1000);
    // Set back to 1 because the widgets are compared with the table again below.
    form.sbNumberOfPasses->setValue(1);

    // A second text pass leaves the form as the first left it.
    form.retranslateUi(&window);
    CheckActions(window, g);
    CheckMenusAndToolBars(window, g, false);
    CheckDocksAndWidgets(window, g);
}

TEST(MainForm, TheRunningWindowWiresEveryActionOnce)
{
    const Golden g = ReadGolden();
    WindowRig rig;
    MainWindow &w = *rig.window;
    CheckMenusAndToolBars(w, g, true);
    // Its own show/hide entries end the Window menu, docks and tool bars in one order.
    const QList<QAction *> windowEntries = w.Form().menuWindow->actions();
    const Ui_MainWindow &f = w.Form();
    const QList<QAction *> toggles = {
        w.Host().ArtLibraries().Browser()->toggleViewAction(),         f.tbArrangement->toggleViewAction(),
        f.tbArrangeLong->toggleViewAction(),     f.tbBoolTools->toggleViewAction(),
        w.Host().Cameras().Dock()->toggleViewAction(),      w.Host().MachineDocks().ConsolePanel()->toggleViewAction(),
        f.dwCuts->toggleViewAction(),            f.tbCutPalette->toggleViewAction(),
        f.tbDocking->toggleViewAction(),         w.Host().MachineDocks().FilesPanel()->toggleViewAction(),
        f.dwLaser->toggleViewAction(),           w.Host().Library().LibraryDock()->toggleViewAction(),
        f.tbMain->toggleViewAction(),            f.tbModes->toggleViewAction(),
        w.Host().MachineDocks().MovePanel()->toggleViewAction(),       f.tbNumericEdits->toggleViewAction(),
        w.Host().Properties().ShapeProperties()->toggleViewAction(), f.tbText->toggleViewAction(),
        f.tbTools->toggleViewAction(),           w.Host().DesignTools().VariableTextPanel()->toggleViewAction()};
    // Without enough entries, the start position computed for mid() on the next line would be
    // negative.
    ASSERT_GE(windowEntries.size(), toggles.size());
    EXPECT_EQ(windowEntries.mid(windowEntries.size() - toggles.size()), toggles);

    std::set<QString> formNames;
    for (const QStringList &a : g.actions)
        formNames.insert(a[0]);
    // Searches the whole tree below the window, not just its direct children, so an action created
    // deeper down that the table does not list would show up too. A set is enough, as the order
    // was checked on the bare form.
    std::set<QString> seen;
    for (QAction *a : w.findChildren<QAction *>())
        if (a->objectName().startsWith(QLatin1String("action"))
            && a->parent() != w.Host().Cameras().Dock()) // the camera dock's form has two of its own
            seen.insert(a->objectName());
    EXPECT_EQ(seen, formNames);

    // Menus and tool bars listen to their actions too: count what the window adds to that.
    QMainWindow bare;
    Ui_MainWindow bareForm;
    bareForm.setupUi(&bare);
    for (const QStringList &a : g.actions) {
        SCOPED_TRACE(a[0].toStdString());
        auto *action = w.findChild<QAction *>(a[0], Qt::FindDirectChildrenOnly);
        ASSERT_NE(action, nullptr);
        const QAction *plain = bare.findChild<QAction *>(a[0], Qt::FindDirectChildrenOnly);
        // The same action in the bare form gives the base count: with 3 receivers in the running
        // window and 2 in the bare form, the window has added one.
        const int triggered = SignalPeek::Receivers(action, SIGNAL(triggered(bool)))
                              - SignalPeek::Receivers(plain, SIGNAL(triggered(bool)));
        const int toggled = SignalPeek::Receivers(action, SIGNAL(toggled(bool)))
                            - SignalPeek::Receivers(plain, SIGNAL(toggled(bool)));
        // Actions listed as having no slot must have neither an added receiver nor a slot that
        // could be found by their name.
        if (g.withoutSlot.contains(a[0])) {
            EXPECT_EQ(triggered, 0);
            EXPECT_FALSE(w.HasSlotByName(a[0]));
        } else if (a[0] == QLatin1String("actionEnable_Debug_Log")) {
            // This one acts on toggled, so a connection to triggered as well would make it react
            // twice to one click.
            EXPECT_EQ(toggled, 1);
            EXPECT_EQ(triggered, 0);
        } else {
            // None would be a dead menu entry, and two would carry out the command twice.
            EXPECT_EQ(triggered, 1);
        }
    }
    // Building and inspecting the window must leave no trace: no shapes, no undo step and no
    // notice to the user.
    EXPECT_EQ(rig.Shapes(), 0);
    EXPECT_FALSE(ProgramUndoStack().CanUndo());
    EXPECT_TRUE(gNotices.isEmpty());
}

namespace {

// A language that renames New and moves its key.
class Renaming : public QTranslator
{
public:
    // No translation file is loaded, so the base class would call this translator empty; its texts
    // come from translate() instead.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // A null string means no translation here, so Qt falls back to the source text. That keeps
        // the other contexts, and all but three texts of this one, unchanged.
        if (qstrcmp(context, "MainWindow") != 0)
            return QString();
        // Shortcuts go through translation like other texts, so a language can move a key.
        if (qstrcmp(source, "Ctrl+N") == 0)
            return QStringLiteral("Ctrl+M");
        if (qstrcmp(source, "&New") == 0)
            return QStringLiteral("&Neu");
        if (qstrcmp(source, "Cuts / Layers") == 0)
            return QStringLiteral("Schnitte");
        return QString();
    }
};

} // namespace

TEST(MainForm, TheTextPassFollowsTheLanguage)
{
    QMainWindow window;
    Ui_MainWindow form;
    form.setupUi(&window);
    Renaming language;
    // Installed after setupUi, so the form first has its source texts and the pass below has to
    // replace them.
    QCoreApplication::installTranslator(&language);
    form.retranslateUi(&window);
    // Removed before the checks: texts already set stay until the next pass, and no failing check
    // can leave a local object installed.
    QCoreApplication::removeTranslator(&language);
    EXPECT_EQ(form.action_New->text(), QStringLiteral("&Neu"));
    EXPECT_EQ(form.action_New->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
    EXPECT_EQ(form.dwCuts->windowTitle(), QStringLiteral("Schnitte"));
    // With the translator gone, another pass must bring back the original key, so nothing of the
    // earlier language sticks.
    form.retranslateUi(&window);
    EXPECT_EQ(form.action_New->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
}
