// The first show puts the window back where it was left; later shows change nothing.
#include "core/prefs/Prefs.h"
#include "tests/support/ScopedSingletons.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowHost.h"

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
        w->Host().askSave = [](const QString &, const QString &, const QString &) { return MainWindowHost::AnswerDiscard; };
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
