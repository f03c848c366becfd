// The main window's tool bars on the real window: an edit and its undo change the state of
// many of their actions and lay out neither a bar nor the window, while every button shows
// its action; a change that can move a button lays its bar out as a new bar would be.
#include "tests/ui/mainwindow/CommandRig.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

struct LayoutRequests : QObject
{
    std::map<QObject *, int> count;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++count[watched];
        return false;
    }
};

QList<QToolBar *> Bars(QMainWindow &window)
{
    return window.findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly);
}

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

QToolButton *ButtonOf(QToolBar &bar, QAction *a)
{
    auto *b = qobject_cast<QToolButton *>(bar.widgetForAction(a));
    return b && b->defaultAction() == a ? b : nullptr;
}

// Every action's button in every bar shows the action's state.
void ExpectButtonsShowTheirActions(QMainWindow &window)
{
    int buttons = 0;
    for (QToolBar *bar : Bars(window))
        for (QAction *a : bar->actions()) {
            QToolButton *b = ButtonOf(*bar, a);
            if (!b)
                continue;
            ++buttons;
            SCOPED_TRACE(bar->objectName().toStdString() + " " + a->objectName().toStdString());
            EXPECT_EQ(b->isEnabled(), a->isEnabled());
            EXPECT_EQ(b->isCheckable(), a->isCheckable());
            EXPECT_EQ(b->isChecked(), a->isChecked());
            EXPECT_EQ(b->toolTip(), a->toolTip());
            EXPECT_EQ(b->statusTip(), a->statusTip());
            EXPECT_EQ(b->icon().cacheKey(), a->icon().cacheKey());
        }
    EXPECT_GT(buttons, 50);
}

// What the bars' actions say: enabled, checked and tool tip of each.
QStringList ActionStates(QMainWindow &window)
{
    QStringList out;
    for (QToolBar *bar : Bars(window))
        for (QAction *a : bar->actions())
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(a->objectName())
                       .arg(a->isEnabled())
                       .arg(a->isChecked())
                       .arg(a->toolTip());
    return out;
}

// Where each action's widget sits in the bar, hidden ones apart, and how the bar looks.
struct BarPicture
{
    QRect bar;
    std::map<QAction *, QRect> shown;
    QImage image;
};

BarPicture Picture(QToolBar &bar)
{
    BarPicture p;
    p.bar = bar.geometry();
    for (QAction *a : bar.actions()) {
        QWidget *w = bar.widgetForAction(a);
        if (w && !w->isHidden())
            p.shown[a] = w->geometry();
    }
    p.image = bar.grab().toImage();
    return p;
}

// A new bar with the same actions in the place of `bar` in the window.
BarPicture FreshPicture(QMainWindow &window, QToolBar &bar)
{
    QToolBar fresh;
    fresh.setObjectName(bar.objectName());
    fresh.setIconSize(bar.iconSize());
    fresh.setToolButtonStyle(bar.toolButtonStyle());
    fresh.setFont(bar.font());
    fresh.addActions(bar.actions());
    window.insertToolBar(&bar, &fresh);
    window.removeToolBar(&bar);
    fresh.show();
    Settle();
    BarPicture p = Picture(fresh);
    // The kept bar back in its place.
    window.insertToolBar(&fresh, &bar);
    window.removeToolBar(&fresh);
    bar.show();
    Settle();
    return p;
}

} // namespace

TEST(ToolBarLayout, EditsAndUndosLayOutNeitherABarNorTheWindow)
{
    CommandRig rig;
    Ui_MainWindow &f = rig.window->Form();
    rig.Square(10, 10, 10);
    rig.Square(40, 10, 10);
    rig.Run("actionSelect_All");
    QTest::qWait(100);
    Settle();

    LayoutRequests requests;
    rig.window->installEventFilter(&requests);
    for (QToolBar *bar : Bars(*rig.window))
        bar->installEventFilter(&requests);
    const struct
    {
        const char *name;
        std::function<void()> step;
    } steps[] = {
        {"lock", [&] { rig.Run("actionLock_Selected_Shapes"); }},
        {"undo", [&] { rig.Run("actionUndo"); }},
        {"redo", [&] { rig.Run("actionRedo"); }},
        {"undo again", [&] { rig.Run("actionUndo"); }},
        {"deselect", [&] { QTest::keyClick(f.ewEdit, Qt::Key_Escape); }},
        {"select all", [&] { rig.Run("actionSelect_All"); }},
        {"cut", [&] { rig.Run("actionCut"); }},
        {"undo the cut", [&] { rig.Run("actionUndo"); }},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.name);
        const QStringList states = ActionStates(*rig.window);
        requests.count.clear();
        s.step();
        Settle();
        ExpectButtonsShowTheirActions(*rig.window);
        for (const auto &c : requests.count)
            EXPECT_EQ(c.second, 0) << c.first->objectName().toStdString();
        // Each step changes what the bars show.
        EXPECT_NE(ActionStates(*rig.window), states);
    }
}

// Changes that move or resize buttons: the bar looks as a new bar with the same actions.
TEST(ToolBarLayout, ChangesThatMoveButtonsLayTheBarOutAsNew)
{
    const struct
    {
        const char *name;
        std::function<void(QMainWindow &, Ui_MainWindow &, QToolBar &)> change;
        bool moves; // whether the buttons end elsewhere than they started
    } cases[] = {
        {"hidden", [](QMainWindow &, Ui_MainWindow &f, QToolBar &) { f.actionCut->setVisible(false); }, true},
        {"hidden and shown",
         [](QMainWindow &, Ui_MainWindow &f, QToolBar &) {
             f.actionCut->setVisible(false);
             Settle();
             f.actionCut->setVisible(true);
         },
         false},
        {"new text beside the icon",
         [](QMainWindow &, Ui_MainWindow &f, QToolBar &bar) {
             bar.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
             Settle();
             f.actionUndo->setText(QStringLiteral("Undo a step with a long name"));
         },
         true},
        {"text under the icon",
         [](QMainWindow &, Ui_MainWindow &, QToolBar &bar) { bar.setToolButtonStyle(Qt::ToolButtonTextUnderIcon); },
         true},
        {"icon size", [](QMainWindow &, Ui_MainWindow &, QToolBar &bar) { bar.setIconSize(QSize(40, 40)); }, true},
        {"bigger font beside the icon",
         [](QMainWindow &window, Ui_MainWindow &, QToolBar &bar) {
             bar.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
             Settle();
             window.setStyleSheet(window.styleSheet() + QStringLiteral("\nQToolButton { font-size: 20px; }"));
         },
         true},
        {"style sheet",
         [](QMainWindow &window, Ui_MainWindow &, QToolBar &) {
             window.setStyleSheet(window.styleSheet() + QStringLiteral("\nQToolButton { padding: 7px; }"));
         },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CommandRig rig;
        Ui_MainWindow &f = rig.window->Form();
        QToolBar &bar = *f.tbMain;
        QTest::qWait(50);
        Settle();
        const BarPicture before = Picture(bar);
        c.change(*rig.window, f, bar);
        Settle();
        const BarPicture kept = Picture(bar);
        const BarPicture fresh = FreshPicture(*rig.window, bar);
        EXPECT_EQ(kept.shown != before.shown, c.moves);
        EXPECT_EQ(kept.bar, fresh.bar);
        EXPECT_EQ(kept.shown, fresh.shown);
        EXPECT_TRUE(kept.image == fresh.image);
        ExpectButtonsShowTheirActions(*rig.window);
    }
}
