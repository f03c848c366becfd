#include "core/platform/FontDatabaseRefresh.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTimer>

#include <functional>

namespace {

TEST(FontDatabaseRefreshTest, AddsAndRemovesTheRefreshFont)
{
    const QStringList before = QFontDatabase().families();
    ASSERT_TRUE(RefreshFontDatabase());
    EXPECT_EQ(QFontDatabase().families(), before);
    EXPECT_FALSE(before.contains(QStringLiteral("KerfXpert Refresh")));

    // The font is the program's own, not one of the system's.
    QFile font(QStringLiteral(":/res/fonts/GarbageFont.ttf"));
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    const int id = QFontDatabase::addApplicationFontFromData(font.readAll());
    ASSERT_GE(id, 0);
    EXPECT_EQ(QFontDatabase::applicationFontFamilies(id), QStringList{QStringLiteral("KerfXpert Refresh")});
    QFontDatabase::removeApplicationFont(id);
}

TEST(FontDatabaseRefreshTest, WatcherRefreshesWhenAFontFolderChanges)
{
    // The first use of the font database can take long on a cold font cache; do it before
    // the clock runs.
    ASSERT_FALSE(QFontDatabase().families().isEmpty());

    const QString fonts = kxtest::MakeTempFolder("fonts");
    QDir().mkpath(fonts + "/family");
    FontFolderWatcher watcher({fonts});
    EXPECT_TRUE(watcher.WatchedFolders().contains(fonts));
    ASSERT_TRUE(watcher.WatchedFolders().contains(fonts + "/family"))
        << qPrintable(watcher.WatchedFolders().join(QLatin1Char(' ')));

    int refreshed = 0;
    int databaseChanged = 0;
    int changedByRefresh = 0;
    QEventLoop loop;
    QObject::connect(&watcher, &FontFolderWatcher::fontsRefreshed, &loop, [&] {
        ++refreshed;
        changedByRefresh = databaseChanged;
        loop.quit();
    });
    QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, &loop, [&] { ++databaseChanged; });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(30000);
    QTimer::singleShot(50, &loop, [&] {
        QFile f(fonts + "/family/new.ttf");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not really a font");
    });
    loop.exec();
    EXPECT_EQ(refreshed, 1);
    // Qt announces the change from inside the refresh, before the watcher reports it.
    EXPECT_GE(changedByRefresh, 1);
}

// A fresh account has no font folder of its own; the first font install creates it.
TEST(FontDatabaseRefreshTest, WatcherPicksUpAFontFolderThatAppearsLater)
{
    ASSERT_FALSE(QFontDatabase().families().isEmpty());
    const QString parent = kxtest::MakeTempFolder("share");
    const QString fonts = parent + "/fonts";
    FontFolderWatcher watcher({fonts});
    ASSERT_TRUE(watcher.WatchedFolders().contains(parent));

    int refreshed = 0;
    QObject::connect(&watcher, &FontFolderWatcher::fontsRefreshed, [&] { ++refreshed; });
    auto waitFor = [&](int ms, const std::function<bool()> &done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };

    // Other things in the parent folder change nothing.
    {
        QFile f(parent + "/recently-used.xbel");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<xbel/>");
    }
    waitFor(1200, [] { return false; });
    EXPECT_EQ(refreshed, 0);

    ASSERT_TRUE(QDir().mkpath(fonts));
    {
        QFile f(fonts + "/new.ttf");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not really a font");
    }
    waitFor(30000, [&] { return refreshed > 0; });
    EXPECT_EQ(refreshed, 1);
    EXPECT_TRUE(watcher.WatchedFolders().contains(fonts));
}

} // namespace
