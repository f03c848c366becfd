// Export, import and reload of "prefs.ini" in a temporary settings folder.
#include "core/prefs/PrefsExport.h"
#include "core/prefs/PrefsTransfer.h"
#include "core/prefs/Prefs.h"
#include "core/state/AppState.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// Fixture with three separate folders: the settings folder that holds the live "prefs.ini", the
// program's folder, and a third one for files exported to or imported from.
struct PrefsTransferRig : ::testing::Test
{
    void SetUp() override
    {
        settings = kxtest::MakeTempFolder(QStringLiteral("settings"));
        appFolder = kxtest::MakeTempFolder(QStringLiteral("app"));
        other = kxtest::MakeTempFolder(QStringLiteral("other"));
    }
    // App() is state of the whole process, so the device profile pointer is cleared to keep one
    // test from passing it on to the next.
    void TearDown() override { App().CurrentDeviceProfile = nullptr; }
    QString PrefsFile() const { return settings + QStringLiteral("/prefs.ini"); }
    void WritePrefs(int autoSave)
    {
        Prefs p;
        p.AutoSaveSeconds = autoSave;
        // A failed ASSERT leaves this helper alone, not the calling test, which then goes on with
        // the file as it is.
        ASSERT_TRUE(p.Save(PrefsFile()));
    }
    QString settings, appFolder, other;
};

TEST_F(PrefsTransferRig, ExportReplacesAnExistingFileAndReportsFailures)
{
    WritePrefs(300);
    const QString target = other + QStringLiteral("/mine.kxprefs");
    kxtest::WriteFileBytes(target, "old content");
    QString error;
    ASSERT_TRUE(ExportPrefsFile(settings, target, &error)) << error.toStdString();
    EXPECT_EQ(kxtest::ReadFileBytes(target), kxtest::ReadFileBytes(PrefsFile()));
    EXPECT_TRUE(QDir(other).entryList(QDir::Files).size() == 1) << "a temporary file was left";

    // A target folder that doesn't exist, and a write cut short: reported, the old file kept.
    error.clear();
    EXPECT_FALSE(ExportPrefsFile(settings, other + QStringLiteral("/no/such/p.kxprefs"), &error));
    EXPECT_FALSE(error.isEmpty());
    // Each path has at least 56 characters, so 2000 of them come to 112,000 or more, far over the
    // 4096 bytes allowed below. The big file is saved before the limit is set, because the limit
    // would stop this save as well.
    Prefs big;
    for (int i = 0; i < 2000; ++i)
        big.RecentFiles << QStringLiteral("/some/rather/long/path/to/a/project/file/number/%1.kxproj").arg(i);
    ASSERT_TRUE(big.Save(PrefsFile()));
    {
        kxtest::ScopedFileSizeLimit limit(4096);
        if (!limit.Active())
            GTEST_SKIP() << "no file size limit on this system";
        error.clear();
        EXPECT_FALSE(ExportPrefsFile(settings, target, &error));
    }
    EXPECT_FALSE(error.isEmpty());
    // The target still holds the first export with 300 seconds while "prefs.ini" now has the long
    // list, so a difference means the old copy was kept.
    EXPECT_NE(kxtest::ReadFileBytes(target), kxtest::ReadFileBytes(PrefsFile()));
    EXPECT_TRUE(QDir(other).entryList(QDir::Files).size() == 1) << "a temporary file was left";

    // Without a "prefs.ini" there is nothing to copy: reported too.
    QFile::remove(PrefsFile());
    EXPECT_FALSE(ExportPrefsFile(settings, target, &error));
}

TEST_F(PrefsTransferRig, ImportReplacesOnlyWithAPreferencesFile)
{
    WritePrefs(300);
    const QByteArray current = kxtest::ReadFileBytes(PrefsFile());
    QString error;
    // An empty source path counts as success and changes nothing; the comparison with current
    // further down covers this call too.
    EXPECT_TRUE(PrefsTransfer::ImportPrefsFrom(QString(), settings, &error));
    EXPECT_FALSE(PrefsTransfer::ImportPrefsFrom(other + QStringLiteral("/vanished.kxprefs"), settings, &error));
    const QString garbage = other + QStringLiteral("/garbage.kxprefs");
    kxtest::WriteFileBytes(garbage, "\x89PNG not json");
    EXPECT_FALSE(PrefsTransfer::ImportPrefsFrom(garbage, settings, &error));
    EXPECT_TRUE(error.contains(QLatin1String("is damaged"))) << error.toStdString();
    // A preferences object over the loader's limit would be written and then never load.
    const QString huge = other + QStringLiteral("/huge.kxprefs");
    // 65 << 20 is 68,157,440 bytes of filler, one MiB over the 64 MB that the message names.
    kxtest::WriteFileBytes(huge, "{\"AutoSaveSeconds\": 600, \"Notes\": \"" + QByteArray(65 << 20, 'x') + "\"}");
    EXPECT_FALSE(PrefsTransfer::ImportPrefsFrom(huge, settings, &error));
    EXPECT_TRUE(error.contains(QLatin1String("files of this kind are read up to 64.0 MB"))) << error.toStdString();
    QFile::remove(huge);
    EXPECT_EQ(kxtest::ReadFileBytes(PrefsFile()), current);

    Prefs chosen;
    chosen.AutoSaveSeconds = 600;
    const QString good = other + QStringLiteral("/good.kxprefs");
    ASSERT_TRUE(chosen.Save(good));
    ASSERT_TRUE(PrefsTransfer::ImportPrefsFrom(good, settings, &error)) << error.toStdString();
    EXPECT_EQ(kxtest::ReadFileBytes(PrefsFile()), kxtest::ReadFileBytes(good));
}

TEST_F(PrefsTransferRig, ReloadKeepsTheOverrideOfTheProgramFolder)
{
    WritePrefs(300);
    kxtest::WriteFileBytes(appFolder + QStringLiteral("/defaultprefs.ini"), "{\"AutoSaveSeconds\": 900}");
    Prefs prefs;
    ASSERT_TRUE(PrefsTransfer::ReloadPrefs(prefs, settings, appFolder));
    EXPECT_EQ(prefs.AutoSaveSeconds, 900);
    // With 60 in the settings folder the result is still 900: the override is applied at this
    // reload too, not just at the first.
    WritePrefs(60);
    ASSERT_TRUE(PrefsTransfer::ReloadPrefs(prefs, settings, appFolder));
    EXPECT_EQ(prefs.AutoSaveSeconds, 900);

    QFile::remove(PrefsFile());
    // 42 is in neither file, so finding it afterwards shows that a reload without "prefs.ini"
    // leaves the object as it was, even with the program folder's file still there.
    prefs.AutoSaveSeconds = 42;
    EXPECT_FALSE(PrefsTransfer::ReloadPrefs(prefs, settings, appFolder));
    EXPECT_EQ(prefs.AutoSaveSeconds, 42);
}

} // namespace
