/*
 * Checks how a Prefs record is saved to and loaded from a real file in a temporary folder, in
 * ordinary use and when the file system gets in the way. Most tests save a known OutputTolerance,
 * put a folder, a link or raw bytes at the path or at its ".new" or ".old" neighbour, and then
 * load the path again to see which content survived. Together they fix the order of a save: the
 * new text is completed under ".new" before the current file is moved to ".old". The load retry
 * setting and the display units outlive a single Prefs object, so the fixture resets both after
 * each test.
 */
#include "core/prefs/Prefs.h"
#include "core/base/DisplayUnits.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QThread>

#include <thread>

namespace {

class PrefsFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = kxtest::MakeTempFolder(QStringLiteral("prefsfile"));
        path = folder + QStringLiteral("/prefs.ini");
    }
    void TearDown() override
    {
        Prefs::SetLoadRetry(10, 500);
        SetDisplayUnits(0);
    }

    // A saved file with a recognisable value.
    void SaveKnown(float tolerance)
    {
        Prefs p;
        p.OutputTolerance = tolerance;
        QString error;
        // ASSERT_TRUE returns from this helper only, so the calling test goes on after a failed
        // save and reports its own failures too.
        ASSERT_TRUE(p.Save(path, &error)) << error.toStdString();
    }

    // Loads into a fresh record, so the result is either the file's value or the built-in 0.05.
    // The tests save 0.1, 0.2 or 0.3, so a load that changed nothing can't pass for a good one.
    float LoadedTolerance()
    {
        Prefs p;
        EXPECT_TRUE(p.Load(path));
        return p.OutputTolerance;
    }

    QString folder;
    QString path;
};

TEST_F(PrefsFile, SaveKeepsThePreviousFileAsOld)
{
    SaveKnown(0.1f);
    const QByteArray first = kxtest::ReadFileBytes(path);
    SaveKnown(0.2f);
    EXPECT_EQ(kxtest::ReadFileBytes(path + QStringLiteral(".old")), first);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".new")));
    EXPECT_EQ(LoadedTolerance(), 0.2f);
    EXPECT_TRUE(QJsonDocument::fromJson(kxtest::ReadFileBytes(path)).isObject());
}

TEST_F(PrefsFile, SaveCreatesMissingFolders)
{
    path = folder + QStringLiteral("/a/b/prefs.ini");
    SaveKnown(0.3f);
    EXPECT_EQ(LoadedTolerance(), 0.3f);
}

// The new content can't be written completely: the device is full.
TEST_F(PrefsFile, FailedWriteLeavesTheOldFileLoadable)
{
    SaveKnown(0.1f);
    // /dev/full can be opened but refuses the data, so the save fails while writing and not while
    // opening.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), path + QStringLiteral(".new")));
    Prefs p;
    p.OutputTolerance = 0.9f;
    QString error;
    EXPECT_FALSE(p.Save(path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(LoadedTolerance(), 0.1f);
    // A missing ".old" shows that the current file was not moved aside before the new text was
    // complete.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".old")));
}

// Something that is no file stands where the old copy or the file itself must go.
TEST_F(PrefsFile, FailedRenameIsReported)
{
    struct Case
    {
        const char *blocked; // suffix of the path made a non-empty folder
    };
    for (const Case c : {Case{".old"}, Case{""}}) {
        // Each round needs its own folder, because the blocking folder of the round before can't
        // be moved away.
        SetUp();
        // With an empty suffix the path itself becomes the folder, so no file may be saved there
        // first.
        if (*c.blocked)
            SaveKnown(0.1f);
        const QString blocker = path + QLatin1String(c.blocked);
        ASSERT_TRUE(QDir().mkpath(blocker + QStringLiteral("/inside")));
        Prefs p;
        QString error;
        EXPECT_FALSE(p.Save(path, &error)) << c.blocked;
        EXPECT_FALSE(error.isEmpty()) << c.blocked;
        EXPECT_TRUE(error.contains(QStringLiteral("rename"))) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".new"))) << c.blocked;
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".old.tmp"))) << c.blocked;
        if (*c.blocked) {
            EXPECT_EQ(LoadedTolerance(), 0.1f);
        }
    }
}

TEST_F(PrefsFile, OpenFailureForTheNewFileIsReported)
{
    SaveKnown(0.1f);
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral(".new")));
    Prefs p;
    EXPECT_FALSE(p.Save(path));
    EXPECT_EQ(LoadedTolerance(), 0.1f);
}

TEST_F(PrefsFile, MissingFileReturnsAtOnce)
{
    Prefs p;
    // Differs from the default 120, so a 7 afterwards proves that Replace mode did not reset the
    // record either.
    p.AutoSaveSeconds = 7;
    QElapsedTimer t;
    t.start();
    QString error;
    EXPECT_EQ(p.LoadFile(path, Prefs::ReadMode::Replace, &error), Prefs::LoadStatus::Missing);
    EXPECT_LT(t.elapsed(), 400);
    EXPECT_EQ(p.AutoSaveSeconds, 7);
    EXPECT_FALSE(error.isEmpty());
}

// A path that exists but can't be opened as a file is retried, then reported.
TEST_F(PrefsFile, UnreadableFileIsRetriedThenReported)
{
    ASSERT_TRUE(QDir().mkpath(path));
    Prefs::SetLoadRetry(3, 10);
    Prefs p;
    QString error;
    EXPECT_EQ(p.LoadFile(path, Prefs::ReadMode::Replace, &error), Prefs::LoadStatus::Unreadable);
    EXPECT_TRUE(error.contains(QStringLiteral("for reading")));
}

// Something holds the place of the file for a moment (here a folder, replaced by the saved
// file a little later): a later attempt reads it.
TEST_F(PrefsFile, RetryReadsTheFileOnceItCanBeOpened)
{
    const QString ready = folder + QStringLiteral("/ready.ini");
    {
        Prefs p;
        p.AutoSaveSeconds = 33;
        ASSERT_TRUE(p.Save(ready));
    }
    ASSERT_TRUE(QDir().mkpath(path));
    Prefs::SetLoadRetry(100, 20);
    std::thread swap([&] {
        QThread::msleep(150);
        QDir().rmdir(path);
        QFile::rename(ready, path);
    });
    Prefs p;
    QString error;
    const Prefs::LoadStatus status = p.LoadFile(path, Prefs::ReadMode::Replace, &error);
    // Join before any check: a std::thread destroyed while joinable ends the process.
    swap.join();
    EXPECT_EQ(status, Prefs::LoadStatus::Loaded) << error.toStdString();
    EXPECT_EQ(p.AutoSaveSeconds, 33);
}

TEST_F(PrefsFile, DamagedFilesLeaveTheRecordAlone)
{
    SaveKnown(0.1f);
    const QByteArray good = kxtest::ReadFileBytes(path);
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // Some rows are broken JSON, others hold a root that is no object. The binary row passes its
    // length 4 because its first byte is zero; measured as a C string it would be empty and repeat
    // the first row.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"truncated", good.left(good.size() / 2)},
        {"array", QByteArray("[1, 2, 3]")},
        {"text", QByteArray("units=3\n")},
        {"binary", QByteArray("\x00\xff\xfe{", 4)},
        {"string", QByteArray("\"prefs\"")},
    };
    for (const Case &c : cases) {
        kxtest::WriteFileBytes(path, c.bytes);
        Prefs p;
        p.units = 4;
        p.MaterialLibraries = QStringList{QStringLiteral("/keep.clb")};
        QString error;
        EXPECT_EQ(p.LoadFile(path, Prefs::ReadMode::Replace, &error), Prefs::LoadStatus::Invalid)
            << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_EQ(p.units, 4) << c.name;
        EXPECT_EQ(p.MaterialLibraries.size(), 1) << c.name;
    }
}

TEST_F(PrefsFile, WrongTypesInsideAValidFileKeepDefaults)
{
    // The file itself is valid, so the load succeeds and each wrongly typed key is passed over by
    // itself. FontFavorites is an array as it should be, but neither of its elements is an object,
    // so the list stays empty.
    kxtest::WriteFileBytes(path, R"({"AutoSaveSeconds": "60", "DeviceList": {}, "RecentFiles": "x",
                        "FontFavorites": [1, "a"], "WindowState": false, "Language": 3})");
    Prefs p;
    ASSERT_TRUE(p.Load(path));
    EXPECT_EQ(p.AutoSaveSeconds, 120);
    EXPECT_TRUE(p.DeviceList.isEmpty());
    EXPECT_TRUE(p.RecentFiles.isEmpty());
    EXPECT_TRUE(p.FontFavorites.isEmpty());
    EXPECT_TRUE(p.Language.isEmpty());
}

} // namespace
