#include "core/platform/FontDatabaseRefresh.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTimer>

namespace {

TEST(FontDatabaseRefreshTest, AddsAndRemovesTheRefreshFont)
{
    const QStringList before = QFontDatabase().families();
    ASSERT_TRUE(RefreshFontDatabase());
    EXPECT_EQ(QFontDatabase().families(), before);
}

TEST(FontDatabaseRefreshTest, WatcherRefreshesWhenAFontFolderChanges)
{
    const QString fonts = kxtest::MakeTempFolder("fonts");
    QDir().mkpath(fonts + "/family");
    FontFolderWatcher watcher({fonts});
    EXPECT_TRUE(watcher.WatchedFolders().contains(fonts));
    EXPECT_TRUE(watcher.WatchedFolders().contains(fonts + "/family"));

    int refreshed = 0;
    int databaseChanged = 0;
    QEventLoop loop;
    QObject::connect(&watcher, &FontFolderWatcher::fontsRefreshed, &loop, [&] { ++refreshed; loop.quit(); });
    QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, &loop, [&] { ++databaseChanged; });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    QTimer::singleShot(50, [&] {
        QFile f(fonts + "/family/new.ttf");
        if (f.open(QIODevice::WriteOnly))
            f.write("not really a font");
    });
    loop.exec();
    EXPECT_EQ(refreshed, 1);
    EXPECT_GE(databaseChanged, 1);
}

} // namespace
