// The preferences the window takes over and hands back: icon sizes, font size, docking
// options, the layout, the title and the output controls.
#include "core/device/DeviceProfile.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/prefs/ConstantTables.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/mainwindow/ProjectController.h"
#include "ui/mainwindow/SelectionFieldsController.h"
#include "ui/mainwindow/DockLayoutController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/widgets/NumericFields.h"
#include "ui/mainwindow/PrefsController.h"
#include "ui/mainwindow/EditController.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

// Runs a table of steps through SetToolbarIconSize on one window, so each pass also proves that a
// size replaces the one before it. Two sizes come out of one step: the tool bars' own, and a
// smaller or equal one for the move dock.
TEST(MainWindowPrefs, IconSizeStepsAreClampedAndReachEveryToolBar)
{
    WindowRig rig;
    const struct
    {
        // Step -1 must give what step 0 gives, 12 and 12, and step 9 what step 6 gives, 64 and 40.
        // The two sizes part from step 3 on, 32 against 24, so mixing them up would show.
        int step, bar, moveDock;
    } cases[] = {{-1, 12, 12}, {0, 12, 12}, {3, 32, 24}, {5, 52, 32}, {6, 64, 40}, {9, 64, 40}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        int told = 0;
        // The hook has to be in place before SetToolbarIconSize, since the dock's size is reported
        // through it during that call. It writes to a local of this pass, so every pass installs
        // its own.
        rig.window->Host().DockLayout().moveDockIconSize = [&](int pixels) { told = pixels; };
        rig.window->Host().DockLayout().SetToolbarIconSize(c.step);
        // Fixes the number of bars first: the loop below would pass without checking anything if
        // the list were empty.
        ASSERT_EQ(rig.window->Host().DockLayout().MainToolBars().size(), 10);
        for (QToolBar *bar : rig.window->Host().DockLayout().MainToolBars())
            EXPECT_EQ(bar->iconSize(), QSize(c.bar, c.bar)) << bar->objectName().toStdString();
        EXPECT_EQ(told, c.moveDock);
        EXPECT_EQ(rig.window->Host().DockLayout().MoveDockIconSize(), c.moveDock);
    }
    // Above 100 dots per inch the buttons get a fixed size: 2 wider, 5 taller on a row.
    QToolBar *bar = rig.window->Form().tbMain;
    // The orientation is set before each call because the result depends on it: 24 becomes 26 by
    // 29 on a row, but 26 by 24 in a column, where the height gets no extra.
    bar->setOrientation(Qt::Horizontal);
    DockLayoutController::SetToolButtonSize(bar, 24);
    QToolButton *button = bar->findChild<QToolButton *>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->minimumSize(), QSize(26, 29));
    bar->setOrientation(Qt::Vertical);
    DockLayoutController::SetToolButtonSize(bar, 24);
    EXPECT_EQ(button->maximumSize(), QSize(26, 24));
}

TEST(MainWindowPrefs, FontHeightAddsTheSizeRulesOnlyAboveSeven)
{
    WindowRig rig;
    rig.window->Host().DockLayout().ApplyFontScale(7.0f);
    EXPECT_EQ(rig.window->styleSheet(), MainStyleSheet());
    // 7.0 above is the limit itself and still leaves the plain sheet. 8.5 appends the rules, with
    // menus one pixel larger at 9.5. The whole string is compared, so the order and the line break
    // between the rules count too.
    rig.window->Host().DockLayout().ApplyFontScale(8.5f);
    EXPECT_EQ(rig.window->styleSheet(),
              MainStyleSheet() + "QWidget, QStatusBar {font-size: 8.5px}\nQMenu {font-size: 9.5px}");
    // pointSize() is a whole number, so 8.5 arrives at the button as 8. The width is measured with
    // the button's own font, which keeps the check independent of the fonts installed.
    EXPECT_EQ(rig.window->Host().EditBar().DisplayUnitsButton()->font().pointSize(), 8);
    EXPECT_EQ(rig.window->Host().EditBar().DisplayUnitsButton()->maximumWidth(),
              QFontMetrics(rig.window->Host().EditBar().DisplayUnitsButton()->font()).horizontalAdvance("mm") + 10);
}

TEST(MainWindowPrefs, DockingOptionsStoreTheirPreferences)
{
    WindowRig rig;
    QCheckBox *group = rig.window->Host().DockLayout().DockMoveAsGroupBox();
    QCheckBox *inner = rig.window->Host().DockLayout().DockLockInnerBox();
    ASSERT_TRUE(group && inner && rig.window->Host().DockLayout().DockPaddingEntry());
    EXPECT_EQ(group->text(), "Move as group");
    EXPECT_EQ(group->toolTip(), "Move all objects as a single group");
    EXPECT_EQ(inner->text(), "Lock inner objects");
    EXPECT_TRUE(rig.window->Form().tbDocking->isAncestorOf(group));
    // click() goes through the box's signals as a user's click does. The preference ending up
    // false also shows that the box starts out checked.
    group->click();
    EXPECT_FALSE(rig.prefs.DockMoveAsGroup);
    inner->click();
    EXPECT_FALSE(rig.prefs.DockLockInner);
    rig.window->Host().DockLayout().DockPaddingEntry()->setValue(2.5);
    EXPECT_FLOAT_EQ(rig.prefs.DockPadding, 2.5f);
    // Back from the preferences, as after a reload.
    rig.prefs.DockMoveAsGroup = true;
    rig.prefs.DockPadding = 4.0f;
    // The fields were written behind the widgets' backs, and both differ from what is shown
    // (unchecked, 2.5), so the checks below pass only if this call carries the preferences into
    // the panel.
    rig.window->Host().ApplyPreferencesToPanels();
    EXPECT_TRUE(group->isChecked());
    EXPECT_DOUBLE_EQ(rig.window->Host().DockLayout().DockPaddingEntry()->value(), 4.0);
}

TEST(MainWindowPrefs, TitleNamesTheProjectStateDeviceAndBeginnerMode)
{
    WindowRig rig;
    DeviceProfile device;
    device.Name = QStringLiteral("Laser A");
    PrefsAppLink::SetCurrentDevice(&device);
    rig.prefs.SimpleMode = true;
    // Setting the flag directly is no edit, so the title has to be refreshed by hand. The star
    // stands for this flag and comes before the device's name.
    CurrentProject()->modified = true;
    rig.window->Host().Projects().UpdateWindowTitle(true);
    EXPECT_EQ(rig.window->windowTitle(), "<untitled> * - Laser A (Beginner Mode)");
    // The application keeps a bare pointer to a local profile, which goes out of scope before the
    // window does, so it is cleared here. The flag is still set: the star stays while the device
    // and the mode drop out.
    PrefsAppLink::SetCurrentDevice(nullptr);
    rig.prefs.SimpleMode = false;
    rig.window->Host().Projects().UpdateWindowTitle(true);
    EXPECT_EQ(rig.window->windowTitle(), "<untitled> *");
}

TEST(MainWindowPrefs, OutputControlsFollowTheProjectsShapes)
{
    WindowRig rig;
    const Ui_MainWindow &f = rig.window->Form();
    EXPECT_FALSE(f.pbStart->isEnabled());
    EXPECT_FALSE(f.actionSave_cut_file->isEnabled());
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    // A braced list in a range-for needs one element type, hence the casts from the different
    // button classes to QWidget.
    for (QWidget *w : {static_cast<QWidget *>(f.pbStart), static_cast<QWidget *>(f.pbSendFile),
                       static_cast<QWidget *>(f.pbSaveToUFile), static_cast<QWidget *>(f.pbFrame),
                       static_cast<QWidget *>(f.pbOFrame)})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(f.actionSave_cut_file->isEnabled());
    // Undoing the import takes the only shape away again, so the controls must follow removal as
    // well as arrival.
    f.actionUndo->trigger();
    EXPECT_FALSE(f.pbStart->isEnabled());
}

TEST(MainWindowPrefs, LayoutResetAndTheScreenCheck)
{
    EXPECT_TRUE(DockLayoutController::ScreenTooSmall(749, 700));
    EXPECT_FALSE(DockLayoutController::ScreenTooSmall(750, 700));
    WindowRig rig;
    const Ui_MainWindow &f = rig.window->Form();
    // The layout is disturbed first, with a bar shown that the default hides and a dock floated
    // that the default docks; otherwise a reset that did nothing could pass.
    f.tbArrangeLong->show();
    f.dwCuts->setFloating(true);
    rig.window->Form().actionReset_to_Default_Layout->trigger();
    EXPECT_FALSE(f.tbArrangeLong->isVisibleTo(rig.window.get()));
    EXPECT_TRUE(f.tbMain->isVisibleTo(rig.window.get()));
    EXPECT_EQ(rig.window->toolBarArea(f.tbCutPalette), Qt::BottomToolBarArea);
    EXPECT_EQ(rig.window->toolBarArea(f.tbTools), Qt::LeftToolBarArea);
    EXPECT_FALSE(f.dwCuts->isFloating());
    EXPECT_EQ(rig.window->dockWidgetArea(f.dwCuts), Qt::RightDockWidgetArea);
    EXPECT_EQ(rig.window->dockWidgetArea(f.dwLaser), Qt::RightDockWidgetArea);
    // True stacks the two docks as tabs, false sets them apart. tabifiedDockWidgets leaves out the
    // dock it is asked about, so the pair gives a list of one.
    rig.window->Host().DockLayout().ResetDockLayout(true);
    EXPECT_EQ(rig.window->tabifiedDockWidgets(f.dwCuts), QList<QDockWidget *>{f.dwLaser});
    rig.window->Host().DockLayout().ResetDockLayout(false);
    EXPECT_TRUE(rig.window->tabifiedDockWidgets(f.dwCuts).isEmpty());
}

TEST(MainWindowPrefs, StoredWindowValuesAreTheWindowsOwn)
{
    WindowRig rig;
    // The widgets are changed and the preferences left alone, so the values read below must come
    // from the live window. Column 0 and row 2 differ, which would expose swapped anchors.
    rig.window->Form().actionLock_Aspect->setChecked(false);
    rig.window->Host().EditBar().EditOriginWidget()->SetOrigin(0, 2); // bottom left
    const WindowPrefsValues values = rig.window->Host().Preferences().LiveWindowValues();
    EXPECT_FALSE(values.lockAspect);
    EXPECT_EQ(values.anchorH, 0);
    EXPECT_EQ(values.anchorV, 2);
}
