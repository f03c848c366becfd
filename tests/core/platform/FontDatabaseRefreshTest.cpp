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

} // namespace
