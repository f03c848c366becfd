// Icon sizes, the font size, docking options, and the dock and tool bar layout.
#include "ui/mainwindow/DockLayoutController.h"

#include "core/base/DisplayUnits.h"
#include "core/prefs/ConstantTables.h"
#include "core/prefs/Prefs.h"
#include "ui/library/ArtBrowser.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/QNumEntry.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace {

// Square icon edges by size step.
const int kToolBarIcons[7] = {12, 18, 24, 32, 40, 52, 64};
// Indexed by the same step as kToolBarIcons: step 1 gives an 18 pixel tool bar icon and a 14 pixel
// move dock button. Both tables need seven entries, the length ClampStep assumes.
const int kMoveDockIcons[7] = {12, 14, 18, 24, 28, 32, 40};

// Keeps a step inside 0 to 6, so a stored or computed step cannot index past the tables: -1
// becomes 0 and 9 becomes 6. The 6 has to follow the table length.
int ClampStep(int step)
{
    return step < 0 ? 0 : (step > 6 ? 6 : step);
}

} // namespace

// Meant to run once; a second call would connect the action again and reset the layout twice for
// each trigger.
void DockLayoutController::Connect()
{
    connect(ctx.Form().actionReset_to_Default_Layout, &QAction::triggered, this,
            &DockLayoutController::on_actionReset_to_Default_Layout_triggered);
}

// Accepts steps out of range: step 3 gives 32, step 10 gives the last entry, 64.
int DockLayoutController::ToolBarIconPixels(int step)
{
    return kToolBarIcons[ClampStep(step)];
}

int DockLayoutController::MoveDockIconPixels(int step)
{
    return kMoveDockIcons[ClampStep(step)];
}

// The bars the icon size and the layout reset work on, without those the form lacks. The reset
// removes every bar listed here and adds bars back by name, so a bar added to this list needs a
// place there too, or it stays removed.
QList<QToolBar *> DockLayoutController::MainToolBars() const
{
    const Ui_MainWindow &f = ctx.Form();
    QList<QToolBar *> bars;
    for (QToolBar *bar : {f.tbArrangement, f.tbMain, f.tbNumericEdits, f.tbText, f.tbTools,
                          f.tbBoolTools, f.tbArrangeLong, f.tbCutPalette, f.tbModes, f.tbDocking})
        if (bar)
            bars << bar;
    return bars;
}

void DockLayoutController::SetToolButtonSize(QToolBar *bar, int size)
{
    // The extra height is given on horizontal bars only: size 24 makes buttons of 26 by 29 there
    // and 26 by 24 on a vertical bar. The search goes through nested widgets, so buttons inside a
    // widget placed on the bar are sized as well.
    const bool horizontal = bar->orientation() == Qt::Horizontal;
    for (QToolButton *button : bar->findChildren<QToolButton *>())
        button->setFixedSize(size + 2, horizontal ? size + 5 : size);
}

void DockLayoutController::ApplyToolbarIconStep(QToolBar *bar, int step)
{
    const int edge = ToolBarIconPixels(step);
    bar->setIconSize(QSize(edge, edge));
    // At 96 dpi the buttons keep the size the style gives them; at 120 dpi they are fixed to the
    // icon edge plus a margin.
    if (ctx.Window().logicalDpiX() > 100)
        SetToolButtonSize(bar, edge);
}

void DockLayoutController::SetToolbarIconSize(int step)
{
    for (QToolBar *bar : MainToolBars())
        ApplyToolbarIconStep(bar, step);
    // Stored before the callback runs, so a listener that asks MoveDockIconSize gets the new
    // value. The callback is tested first because calling an empty std::function throws.
    moveDockIconPixels = MoveDockIconPixels(step);
    if (moveDockIconSize)
        moveDockIconSize(moveDockIconPixels);
}

void DockLayoutController::ApplyFontScale(float height)
{
    // A height of 7 or less selects the plain style sheet. Above that two sizes go in, the height
    // and one more: 9 gives 9 and 10.
    ctx.Window().setStyleSheet(height > 7.0f ? MainStyleSheetWithFontSizes(height, double(height) + 1.0)
                                             : MainStyleSheet());
    QPushButton *pbUnits = editBarCtx.DisplayUnitsButton();
    if (!pbUnits)
        return;
    QFont font = pbUnits->font();
    // The point size is cut to a whole number, so 9.5 becomes 9. At 7 or less the button's present
    // font is kept.
    if (height > 7.0f)
        font.setPointSize(int(height));
    pbUnits->setFont(font);
    // Measured with the font just chosen, so the limit grows with the text; it has to follow the
    // font change.
    pbUnits->setMaximumWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("mm")) + 10);
}

// For a minimum height of 720, a screen of 768 is too small, since 718 is less than 720, while one
// of 770 just passes.
bool DockLayoutController::ScreenTooSmall(int screenHeight, int minimumHeight)
{
    return screenHeight - 50 < minimumHeight;
}

bool DockLayoutController::WindowSizeCheck() const
{
    const QMainWindow &window = ctx.Window();
    const QScreen *shown = window.screen();
    // Uses the height of the whole screen, not of its available area. A window without a screen
    // counts as fitting.
    return shown && ScreenTooSmall(shown->geometry().height(), window.minimumHeight());
}

// Puts the cuts and laser docks back on the right, stacked, or tabbed when compact. With either
// dock missing nothing is touched. Both are taken out before either is added, so no earlier split
// or tab arrangement between them survives.
void DockLayoutController::ResetDockLayout(bool compact)
{
    QMainWindow &window = ctx.Window();
    QDockWidget *cuts = ctx.Form().dwCuts;
    QDockWidget *laser = ctx.Form().dwLaser;
    if (!cuts || !laser)
        return;
    for (QDockWidget *dock : {cuts, laser}) {
        window.removeDockWidget(dock);
        // Needed after removeDockWidget, which hides the dock.
        dock->setVisible(true);
        dock->setGeometry(QRect(QPoint(10, 10), dock->minimumSize()));
    }
    window.addDockWidget(Qt::RightDockWidgetArea, cuts);
    // The vertical orientation puts the laser dock below the cuts dock instead of beside it.
    window.addDockWidget(Qt::RightDockWidgetArea, laser, Qt::Vertical);
    for (QDockWidget *dock : {cuts, laser})
        dock->setFloating(false);
    // Tabbing brings the second dock to the front, so the cuts dock is raised afterwards to be the
    // tab that shows.
    if (compact)
        window.tabifyDockWidget(cuts, laser);
    cuts->raise();
    if (!compact)
        laser->raise();
}

namespace {

// The window manager's frame; before the first showing it is not known, so a title bar
// and thin borders are assumed.
QMargins FrameMargins(const QWidget &window)
{
    // Each margin is the distance from the client area to the frame: a client area starting at x
    // 104 in a frame starting at x 100 gives a left margin of 4.
    const QMargins frame(window.geometry().left() - window.frameGeometry().left(),
                         window.geometry().top() - window.frameGeometry().top(),
                         window.frameGeometry().right() - window.geometry().right(),
                         window.frameGeometry().bottom() - window.geometry().bottom());
    return frame.isNull() ? QMargins(4, 32, 4, 4) : frame;
}

} // namespace

QRect DockLayoutController::FrameInside(const QRect &framed, const QRect &available)
{
    // With no usable area there is nothing to move the rectangle into, so it comes back unchanged.
    if (available.isEmpty())
        return framed;
    // Right and bottom edges in where the frame fits; the top left corner in always.
    QRect r = framed;
    // The inner minimum pulls the right edge in, and the outer maximum then has the last word for
    // the left edge. In an area from 0 to 1920, a frame 800 wide at 1500 moves to 1120; one 2000
    // wide at 50 would go to -80 and is held at 0.
    r.moveLeft(qMax(available.left(), qMin(r.left(), available.left() + available.width() - r.width())));
    r.moveTop(qMax(available.top(), qMin(r.top(), available.top() + available.height() - r.height())));
    return r;
}

void DockLayoutController::PlaceWindowInside(const QRect &available, const QPoint &corner, const QSize &size)
{
    QMainWindow &window = ctx.Window();
    const QMargins frame = FrameMargins(window);
    // move() takes the frame's corner while resize() takes the client size, so the frame margins
    // are added for the placing and left out of the size. The size itself is not cut to the area.
    window.move(FrameInside(QRect(corner, size.grownBy(frame)), available).topLeft());
    window.resize(size);
}

// Works in stages and asks fits() again before each, so the layout is disturbed no more than the
// room requires. Tabbing and floating are applied to the live docks and stay in place afterwards.
void DockLayoutController::FitWindowToScreen(const QRect &available)
{
    QMainWindow &window = ctx.Window();
    if (available.isEmpty())
        return;
    const QMargins frame = FrameMargins(window);
    // The room is for the client area: an area of 1366 by 728 with the assumed frame margins
    // leaves 1358 by 692.
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    const auto fits = [&window, room] {
        // Tabbing and floating change the layout's minimum only once it is computed again.
        if (QLayout *layout = window.layout()) {
            layout->invalidate();
            layout->activate();
        }
        const QSize least = window.minimumSizeHint();
        return least.width() <= room.width() && least.height() <= room.height();
    };
    QDockWidget *cuts = ctx.Form().dwCuts;
    QDockWidget *laser = ctx.Form().dwLaser;
    const auto docked = [&window](Qt::DockWidgetArea area) {
        QList<QDockWidget *> out;
        // isHidden() is asked rather than isVisible(), because before the window is shown every
        // dock in it is invisible, though not hidden.
        for (QDockWidget *d : window.findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (!d->isHidden() && !d->isFloating() && window.dockWidgetArea(d) == area)
                out << d;
        return out;
    };
    const Qt::DockWidgetArea areas[] = {Qt::RightDockWidgetArea, Qt::LeftDockWidgetArea, Qt::TopDockWidgetArea,
                                        Qt::BottomDockWidgetArea};
    // First the other docks go behind the laser dock (or the first of their area), then the
    // laser dock behind the cuts dock.
    if (!fits()) {
        for (Qt::DockWidgetArea area : areas) {
            const QList<QDockWidget *> docks = docked(area);
            if (docks.size() < 2)
                continue;
            // The cuts dock is not tabbed in this stage. If the laser dock shares its area the two
            // stay stacked; without the laser dock the others go behind the cuts dock.
            QDockWidget *front = docks.contains(laser) ? laser : docks.contains(cuts) ? cuts : docks.first();
            for (QDockWidget *d : docks)
                if (d != front && d != cuts && !window.tabifiedDockWidgets(front).contains(d))
                    window.tabifyDockWidget(front, d);
            front->raise();
        }
    }
    if (!fits() && cuts && !cuts->isHidden() && !cuts->isFloating()) {
        // This stage takes in the laser dock and whatever was put behind it, when they share the
        // cuts dock's area.
        for (QDockWidget *d : docked(window.dockWidgetArea(cuts)))
            if (d != cuts && !window.tabifiedDockWidgets(cuts).contains(d))
                window.tabifyDockWidget(cuts, d);
        cuts->raise();
    }
    // Last, what still does not fit floats inside the area.
    if (!fits()) {
        int step = 0;
        for (Qt::DockWidgetArea area : areas)
            for (QDockWidget *d : docked(area)) {
                // The cuts and laser docks stay docked even if the window is still too large.
                if (d == cuts || d == laser)
                    continue;
                d->setFloating(true);
                // Moved after it floats, since the layout places a docked one. The count runs on
                // across the areas, so the docks cascade: the first is offset by 40 and 60, the
                // second by 70 and 90.
                d->move(available.topLeft() + QPoint(40 + 30 * step, 60 + 30 * step));
                ++step;
            }
    }
    // The last fits() may have come before docks were floated, so the layout is computed again
    // before its hints are read.
    if (QLayout *layout = window.layout()) {
        layout->invalidate();
        layout->activate();
    }
    // The minimum is cut to the room too, so raising the size to it cannot exceed the room. With
    // room for 1358 by 692, a preferred size of 1500 by 600 and a minimum of 900 by 650, the
    // window becomes 1358 by 650.
    const QSize least = window.minimumSizeHint().boundedTo(room);
    const QSize size = window.sizeHint().boundedTo(room).expandedTo(least);
    window.resize(size);
    // The room is the area less the frame, so half of what the client size leaves of it centres
    // the whole frame.
    window.move(available.left() + (room.width() - size.width()) / 2,
                available.top() + (room.height() - size.height()) / 2);
}

void DockLayoutController::on_actionReset_to_Default_Layout_triggered()
{
    QMainWindow &window = ctx.Window();
    Ui_MainWindow &f = ctx.Form();
    // removeToolBar hides the bars as well; the loop at the end shows them again.
    for (QToolBar *bar : MainToolBars())
        window.removeToolBar(bar);
    auto add = [&window](Qt::ToolBarArea area, QToolBar *bar) {
        if (bar)
            window.addToolBar(area, bar);
    };
    add(Qt::TopToolBarArea, f.tbMain);
    add(Qt::TopToolBarArea, f.tbArrangement);
    add(Qt::TopToolBarArea, f.tbArrangeLong);
    // Starts a second row on top. The bars added to the top area after this, the modes and docking
    // bars included, go into that row.
    window.addToolBarBreak(Qt::TopToolBarArea);
    add(Qt::TopToolBarArea, f.tbNumericEdits);
    add(Qt::TopToolBarArea, f.tbText);
    add(Qt::BottomToolBarArea, f.tbCutPalette);
    add(Qt::LeftToolBarArea, f.tbTools);
    add(Qt::LeftToolBarArea, f.tbBoolTools);
    add(Qt::TopToolBarArea, f.tbModes);
    add(Qt::TopToolBarArea, f.tbDocking);
    ArtBrowser *artBrowser = artCtx.Browser();
    if (artBrowser) {
        // Taken out before the other docks are laid out and added back after them, so it has no
        // part in their arrangement.
        window.removeDockWidget(artBrowser);
        artBrowser->setGeometry(QRect(QPoint(10, 10), artBrowser->minimumSize()));
    }
    ResetDockLayout(WindowSizeCheck());
    if (artBrowser) {
        // Hidden, but with a place on the left, where it appears when it is next shown.
        window.addDockWidget(Qt::LeftDockWidgetArea, artBrowser);
        artBrowser->setFloating(false);
        artBrowser->hide();
    }
    for (QToolBar *bar : MainToolBars())
        bar->setVisible(bar != f.tbArrangeLong);
}

void DockLayoutController::on_doWindowSizeCheck()
{
    const QMainWindow &window = ctx.Window();
    Ui_MainWindow &f = ctx.Form();
    // Counts differ when a further dock is tabbed with one of the two but not the other, such as 0
    // and 1. Both stacked alone, or tabbed together, give equal counts and are left as they are.
    if (window.tabifiedDockWidgets(f.dwCuts).size() != window.tabifiedDockWidgets(f.dwLaser).size()
        && WindowSizeCheck())
        ResetDockLayout(true);
}

// Builds the option widgets once the form has its docking bar. Without the bar the widget pointers
// stay null, which the methods below test for.
void DockLayoutController::SetupDockingOptions()
{
    QToolBar *bar = ctx.Form().tbDocking;
    if (!bar)
        return;
    auto *options = new QWidget(bar);
    options->setObjectName(QStringLiteral("dockingOptions"));
    auto *grid = new QGridLayout(options);
    grid->setContentsMargins(2, 0, 2, 0);
    grid->setVerticalSpacing(0);
    cbDockMoveAsGroup = new QCheckBox(options);
    cbDockMoveAsGroup->setObjectName(QStringLiteral("cbDockMoveAsGroup"));
    cbDockMoveAsGroup->setChecked(true);
    cbDockLockInner = new QCheckBox(options);
    cbDockLockInner->setObjectName(QStringLiteral("cbDockLockInner"));
    cbDockLockInner->setChecked(true);
    lblDockPadding = new QLabel(options);
    sbDockPadding = new QNumEntry(options);
    sbDockPadding->setObjectName(QStringLiteral("sbDockPadding"));
    // One range for each unit index, 0 and 1, that UpdateDockPaddingUnits chooses between.
    sbDockPadding->SetRange(0, 100, 1, 1, 0);
    sbDockPadding->SetRange(0, 4, 0.125f, 3, 1);
    grid->addWidget(cbDockMoveAsGroup, 0, 0);
    grid->addWidget(cbDockLockInner, 1, 0);
    grid->addWidget(lblDockPadding, 0, 1);
    grid->addWidget(sbDockPadding, 1, 1);
    bar->addWidget(options);
    UpdateDockPaddingUnits();
    sbDockPadding->SetValue(0);
    // Connected after the starting values are set, so building the bar writes nothing to the
    // preferences. clicked, unlike toggled, is not sent for setChecked, so only the user's own
    // change is stored.
    connect(cbDockMoveAsGroup, &QCheckBox::clicked, this, &DockLayoutController::DockMoveAsGroup_Clicked);
    connect(cbDockLockInner, &QCheckBox::clicked, this, &DockLayoutController::DockLockInner_Clicked);
    connect(sbDockPadding, &QNumEntry::textChanged, this, &DockLayoutController::DockPadding_Clicked);
    RetranslateDockingOptions();
}

void DockLayoutController::UpdateDockPaddingUnits()
{
    if (!sbDockPadding)
        return;
    // Changing the units may rewrite the text; unblocked, that would reach DockPadding_Clicked as
    // if it had been typed.
    const QSignalBlocker quiet(sbDockPadding);
    SetSpinBoxUnits(sbDockPadding, DisplayUnitsMetricDistance() ? 0 : 1);
}

void DockLayoutController::ShowDockingPreferences()
{
    // The widgets are made together, so testing the first one stands for all of them.
    if (const Prefs *prefs = Prefs::Singleton(); prefs && cbDockMoveAsGroup) {
        const QSignalBlocker a(cbDockMoveAsGroup), b(cbDockLockInner), c(sbDockPadding);
        cbDockMoveAsGroup->setChecked(prefs->DockMoveAsGroup);
        cbDockLockInner->setChecked(prefs->DockLockInner);
        // Units first, then the value. The blocker inside this call restores the blocked state it
        // found, so signals stay off for the next line.
        UpdateDockPaddingUnits();
        // Unit index 0, the one DockPadding_Clicked reads with, so the stored padding does not
        // depend on the units displayed.
        sbDockPadding->SetValueInUnits(prefs->DockPadding, 0);
    }
}

// Kept apart from the setup so that the texts can be set again for another language; does nothing
// before the widgets exist.
void DockLayoutController::RetranslateDockingOptions()
{
    if (!cbDockMoveAsGroup)
        return;
    cbDockMoveAsGroup->setText(tr("Move as group"));
    cbDockMoveAsGroup->setToolTip(tr("Move all objects as a single group"));
    cbDockLockInner->setText(tr("Lock inner objects"));
    cbDockLockInner->setToolTip(tr("Inner objects move with the object surrounding them"));
    lblDockPadding->setText(tr("Padding:"));
    lblDockPadding->setToolTip(tr("Space kept between objects when docked"));
}

void DockLayoutController::DockMoveAsGroup_Clicked(bool on)
{
    if (Prefs *prefs = Prefs::Singleton())
        prefs->DockMoveAsGroup = on;
}

void DockLayoutController::DockLockInner_Clicked(bool on)
{
    if (Prefs *prefs = Prefs::Singleton())
        prefs->DockLockInner = on;
}

void DockLayoutController::DockPadding_Clicked(const QString &)
{
    Prefs *prefs = Prefs::Singleton();
    if (!prefs || !sbDockPadding)
        return;
    // Read as it is typed: no write back, and a part-typed expression keeps the last value.
    const float mm = sbDockPadding->ValueInUnits(0, false);
    if (!sbDockPadding->IsValid())
        return;
    // Differences under 0.001 are taken as rounding: with 2.0 stored, 2.0004 changes nothing and
    // 2.01 is stored.
    if (std::fabs(mm - prefs->DockPadding) >= 0.001f)
        prefs->DockPadding = mm;
}
