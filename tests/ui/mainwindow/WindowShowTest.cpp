// The first show puts the window back where it was left; later shows change nothing.
#include "core/prefs/Prefs.h"
#include "tests/support/ScopedSingletons.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/DockLayoutController.h"
#include "ui/mainwindow/FileChoiceController.h"

#include <QDockWidget>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct ShowRig
{
    ShowRig()
    {
        MainWindow probe;
        prefs.WindowState = probe.saveState(0);
    }
    std::unique_ptr<MainWindow> Show()
    {
        auto w = std::make_unique<MainWindow>();
        w->Host().FileChoice().askSave = [](const QString &, const QString &, const QString &) { return WindowFileChoice::AnswerDiscard; };
        w->show();
        return w;
    }
    Prefs prefs;
    kxtest::ScopedPrefs scope{&prefs};
};

} // namespace

TEST(WindowShow, FirstShowRestoresPlaceAndSizeOnce)
{
    ShowRig rig;
    rig.prefs.WindowPosX = 10;
    rig.prefs.WindowPosY = 20;
    rig.prefs.WindowSizeX = 1500.6f; // above the tool bars' minimum width
    rig.prefs.WindowSizeY = 1200; // above the docks' minimum height
    auto w = rig.Show();
    EXPECT_EQ(w->size(), QSize(1500, 1200));
    EXPECT_FALSE(w->isMaximized());
    // Hidden and shown again: the stored values are not applied a second time.
    w->hide();
    w->resize(1700, 1200);
    rig.prefs.WindowSizeX = 1600;
    w->show();
    EXPECT_EQ(w->size(), QSize(1700, 1200));
}

// The stored place comes back with the whole frame, title bar first, inside the screen's
// available area: below a 27-pixel panel, off the right and bottom edges, larger than it.
TEST(WindowShow, AStoredPlaceKeepsTheTitleBarInsideTheAvailableArea)
{
    const QRect panelled(0, 27, 1920, 1053);
    const struct
    {
        QRect frame;
        QPoint placed;
    } cases[] = {
        {QRect(4, 25, 1208, 836), QPoint(4, 27)},       // the title bar under the panel
        {QRect(1000, 500, 1208, 836), QPoint(712, 244)}, // past the right and bottom edges
        {QRect(-50, 300, 1208, 836), QPoint(0, 244)},
        {QRect(300, 200, 2000, 1200), QPoint(0, 27)},    // larger: its top left corner inside
        {QRect(100, 100, 800, 600), QPoint(100, 100)},   // inside: where it was
    };
    for (const auto &c : cases) {
        const QRect r = DockLayoutController::FrameInside(c.frame, panelled);
        EXPECT_EQ(r.topLeft(), c.placed) << c.frame.x() << "," << c.frame.y();
        EXPECT_EQ(r.size(), c.frame.size());
    }

    // Through the window: a corner near the screen's far end takes the frame back inside.
    ShowRig rig;
    rig.prefs.WindowPosX = 780;
    rig.prefs.WindowPosY = 590;
    rig.prefs.WindowSizeX = 1500;
    rig.prefs.WindowSizeY = 1200;
    auto w = rig.Show();
    const QRect available = w->screen()->availableGeometry();
    EXPECT_EQ(w->size(), QSize(1500, 1200));
    EXPECT_EQ(w->frameGeometry().topLeft(), available.topLeft());
}

TEST(WindowShow, APlaceOnAMissingScreenStillMaximisesAndABadSizeRestoresNothing)
{
    ShowRig rig;
    rig.prefs.WindowPosX = -100000;
    rig.prefs.WindowPosY = -100000;
    rig.prefs.WindowSizeX = 800;
    rig.prefs.WindowSizeY = 600;
    rig.prefs.WindowIsMaximized = true;
    EXPECT_TRUE(rig.Show()->isMaximized());

    rig.prefs.WindowSizeX = 0;
    EXPECT_FALSE(rig.Show()->isMaximized());
    rig.prefs.WindowSizeX = 800;
    rig.prefs.WindowState.clear();
    EXPECT_FALSE(rig.Show()->isMaximized());
}

// At a first start the window opens inside the screen's available area: a full HD screen
// below a 27-pixel panel (logical pixels, so also a 3840 x 2160 screen at scale 2) and a
// small one. Every dock is open; those that do not fit go into tabs or float.
TEST(WindowShow, AFirstStartOpensInsideTheScreen)
{
    Prefs prefs;
    kxtest::ScopedPrefs scope{&prefs};
    const QRect screens[] = {QRect(0, 27, 1920, 1053), QRect(0, 0, 1600, 900)};
    for (const QRect &available : screens) {
        MainWindow w;
        w.Host().FileChoice().askSave = [](const QString &, const QString &, const QString &) { return WindowFileChoice::AnswerDiscard; };
        QList<QDockWidget *> docks = w.findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (QDockWidget *d : docks)
            d->setVisible(true);
        w.Host().DockLayout().FitWindowToScreen(available);
        const QRect frame(w.pos(), w.size() + QSize(8, 36)); // the frame assumed before showing
        EXPECT_TRUE(available.contains(frame)) << available.width() << ": " << frame.x() << "," << frame.y() << " "
                                               << frame.width() << "x" << frame.height();
        EXPECT_LE(w.minimumSizeHint().height(), available.height());
        for (QDockWidget *d : docks) {
            EXPECT_FALSE(d->isHidden()) << d->objectName().toStdString();
            if (d->isFloating()) {
                EXPECT_TRUE(available.intersects(d->geometry())) << d->objectName().toStdString();
            }
        }
    }
}

// The real first showing fits the window to the screen it is on.
TEST(WindowShow, TheFirstShowingFitsTheWindowToItsScreen)
{
    Prefs prefs;
    kxtest::ScopedPrefs scope{&prefs};
    MainWindow w;
    w.Host().FileChoice().askSave = [](const QString &, const QString &, const QString &) { return WindowFileChoice::AnswerDiscard; };
    w.show();
    const QRect available = w.screen()->availableGeometry();
    EXPECT_LE(w.frameGeometry().bottom(), available.bottom() + 1);
    EXPECT_GE(w.frameGeometry().top(), available.top());
}
