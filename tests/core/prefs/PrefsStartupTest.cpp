/*
 * Runs the whole way of the preferences through a program start and a save, using temporary
 * folders for the settings and the application. LoadStartupPrefs reads the user's prefs.ini and
 * then lays the defaultprefs.ini files of both folders over it; SaveUserPrefs takes in values from
 * the window, backs up the previous file and writes the new one. The tests cover overrides that
 * are good, broken or without a user file, damaged preferences that must be kept aside, and the
 * limit on backups. The current device and the display units are process-wide, so the fixture
 * resets them after each test.
 */
#include "core/prefs/PrefsStartup.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsBackup.h"
#include "core/state/AppState.h"
#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

class PrefsStartup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings = kxtest::MakeTempFolder(QStringLiteral("settings"));
        appFolder = kxtest::MakeTempFolder(QStringLiteral("app"));
        // Only the path is set here. The folder does not exist yet, so a save has to create it
        // before the first backup.
        backups = settings + QStringLiteral("/backup/prefs");
    }
    void TearDown() override
    {
        App().CurrentDeviceProfile = nullptr;
        SetDisplayUnits(0);
    }

    // The user's file: units 2, one device, one library, one favourite font.
    void WriteUserPrefs()
    {
        Prefs p;
        p.units = 2;
        p.AutoSaveSeconds = 60;
        p.MaterialLibraries = QStringList{QStringLiteral("/user.clb")};
        p.ArtLibraries = QStringList{QStringLiteral("/user.kxa")};
        KXFont f;
        f.Name = QStringLiteral("Sans");
        p.FontFavorites.append(f);
        p.RecentFiles = QStringList{QStringLiteral("/u.kxp")};
        auto *dev = new DeviceProfile;
        dev->Name = QStringLiteral("GRBL");
        dev->ConnectionType = ConnKind_Serial;
        dev->GUID = QStringLiteral("user0001");
        p.DeviceList.append(dev);
        // Saving through Prefs itself gives the tests a complete file, in which every key is
        // present and not just those set above.
        ASSERT_TRUE(p.Save(settings + QStringLiteral("/prefs.ini")));
    }

    QString settings;
    QString appFolder;
    QString backups;
};

TEST_F(PrefsStartup, OverridesWinOnlyForTheKeysTheyHold)
{
    WriteUserPrefs();
    // Both lists repeat an entry the user already has, "Sans" and "/u.kxp". Merged without
    // duplicates they hold two entries; simple appending would give three.
    kxtest::WriteFileBytes(settings + QStringLiteral("/defaultprefs.ini"),
              R"({"AutoSaveSeconds": 300, "FontFavorites": [{"flags": 0, "name": "Sans"},
                  {"flags": 2, "name": "romans"}], "RecentFiles": ["/u.kxp", "/o.kxp"]})");
    kxtest::WriteFileBytes(appFolder + QStringLiteral("/defaultprefs.ini"),
                           R"({"Language": "nl"})");

    // Each round loads what the round before saved, with the overrides already mixed in. The
    // results must not change from start to start, so applying an override twice has to equal
    // applying it once.
    for (int start = 0; start < 3; ++start) {
        Prefs prefs;
        const StartupPrefsResult r = LoadStartupPrefs(prefs, settings, appFolder);
        ASSERT_TRUE(r.loaded);
        EXPECT_TRUE(r.messages.isEmpty());
        EXPECT_EQ(prefs.AutoSaveSeconds, 300);
        EXPECT_EQ(prefs.Language, QStringLiteral("nl"));
        EXPECT_EQ(prefs.units, 2) << "start " << start;
        EXPECT_EQ(DisplayUnitIndex, 2);
        ASSERT_EQ(prefs.DeviceList.size(), 1) << "start " << start;
        EXPECT_EQ(prefs.DeviceList[0]->GUID, QStringLiteral("user0001"));
        EXPECT_EQ(prefs.MaterialLibraries, QStringList{QStringLiteral("/user.clb")});
        EXPECT_EQ(prefs.ArtLibraries, QStringList{QStringLiteral("/user.kxa")});
        EXPECT_EQ(prefs.FontFavorites.size(), 2) << "start " << start;
        EXPECT_EQ(prefs.RecentFiles.size(), 2) << "start " << start;
        // Each start saves, so duplicates would pile up here.
        ASSERT_TRUE(SaveUserPrefs(prefs, WindowPrefsValues(), settings, backups));
    }
}

TEST_F(PrefsStartup, OverrideListsReplaceTheUsersWhenPresent)
{
    WriteUserPrefs();
    // In contrast to the fonts and recent files, libraries and devices from an override replace
    // the user's: one entry each remains, and it is the override's.
    kxtest::WriteFileBytes(settings + QStringLiteral("/defaultprefs.ini"),
              R"({"units": 1, "MaterialLibraries": ["/site.clb"],
                  "DeviceList": [{"Name": "Ruida", "Type": "UDP", "GUID": "site0001"}]})");
    Prefs prefs;
    ASSERT_TRUE(LoadStartupPrefs(prefs, settings, appFolder).loaded);
    EXPECT_EQ(prefs.units, 1);
    EXPECT_EQ(prefs.MaterialLibraries, QStringList{QStringLiteral("/site.clb")});
    ASSERT_EQ(prefs.DeviceList.size(), 1);
    EXPECT_EQ(prefs.DeviceList[0]->Name, QStringLiteral("Ruida"));
}

TEST_F(PrefsStartup, BadOverrideFilesChangeNothing)
{
    for (const char *bad : {"[1, 2]", "{broken", ""}) {
        // A new pair of folders for each bad text, so that nothing saved in one round reaches the
        // next.
        SetUp();
        WriteUserPrefs();
        kxtest::WriteFileBytes(appFolder + QStringLiteral("/defaultprefs.ini"), bad);
        Prefs prefs;
        const StartupPrefsResult r = LoadStartupPrefs(prefs, settings, appFolder);
        EXPECT_TRUE(r.loaded) << bad;
        // A bad override is reported but does not count as a failed start: loaded stays true and
        // the user's values stand.
        EXPECT_FALSE(r.messages.isEmpty()) << bad;
        EXPECT_EQ(prefs.units, 2) << bad;
        EXPECT_EQ(prefs.DeviceList.size(), 1) << bad;
        EXPECT_EQ(prefs.MaterialLibraries.size(), 1) << bad;
    }
}

TEST_F(PrefsStartup, MissingPrefsKeepDefaultsAndSkipOverrides)
{
    kxtest::WriteFileBytes(settings + QStringLiteral("/defaultprefs.ini"),
                           R"({"AutoSaveSeconds": 300})");
    Prefs prefs;
    // Stands for a device left from before. The pointer to it must be cleared even though there is
    // no file to load.
    DeviceProfile stale;
    App().CurrentDeviceProfile = &stale;
    const StartupPrefsResult r = LoadStartupPrefs(prefs, settings, appFolder);
    EXPECT_FALSE(r.loaded);
    EXPECT_TRUE(r.messages.isEmpty()) << "a first start is no error";
    // The default 120 and not the override's 300: without a user file the overrides are not
    // applied.
    EXPECT_EQ(prefs.AutoSaveSeconds, 120);
    EXPECT_EQ(App().CurrentDeviceProfile, nullptr);
}

TEST_F(PrefsStartup, DamagedPrefsAreKeptBeforeTheNextSave)
{
    const QString path = settings + QStringLiteral("/prefs.ini");
    // Cut off inside the device list. The units value 3 is readable before the break, but nothing
    // may be taken from a file that does not parse as a whole, so units stays 0 below.
    const QByteArray damaged("{\"units\": 3, \"DeviceList\": [{\"Name\": ");
    kxtest::WriteFileBytes(path, damaged);
    Prefs prefs;
    const StartupPrefsResult r = LoadStartupPrefs(prefs, settings, appFolder);
    EXPECT_FALSE(r.loaded);
    EXPECT_FALSE(r.messages.isEmpty());
    EXPECT_EQ(prefs.units, 0);
    EXPECT_EQ(r.damagedCopy, path + QStringLiteral(".corrupt"));
    EXPECT_EQ(kxtest::ReadFileBytes(r.damagedCopy), damaged);

    // This save replaces the damaged prefs.ini, so from here on the ".corrupt" copy is the only
    // place where the user's old text survives.
    ASSERT_TRUE(SaveUserPrefs(prefs, WindowPrefsValues(), settings, backups));
    EXPECT_EQ(kxtest::ReadFileBytes(path + QStringLiteral(".corrupt")), damaged);
    Prefs again;
    EXPECT_TRUE(again.Load(path));

    // A second, different damage does not replace the first copy.
    kxtest::WriteFileBytes(path, "[]");
    Prefs third;
    EXPECT_EQ(LoadStartupPrefs(third, settings, appFolder).damagedCopy,
              path + QStringLiteral(".corrupt.1"));
    EXPECT_EQ(kxtest::ReadFileBytes(path + QStringLiteral(".corrupt")), damaged);
}

TEST_F(PrefsStartup, SaveTakesTheWindowValuesAndBacksUp)
{
    WriteUserPrefs();
    const QByteArray before = kxtest::ReadFileBytes(settings + QStringLiteral("/prefs.ini"));
    // Must come before the save, which converts the shown height with the current display unit:
    // 1.0 becomes 25.4 in the file.
    SetDisplayUnits(2); // inches: the spin box shows 1 for 25.4 mm
    Prefs prefs;
    WindowPrefsValues v;
    v.supportHeightShown = 1.0f;
    v.lockAspect = false;
    v.anchorH = 0;
    v.anchorV = 2;
    ASSERT_TRUE(SaveUserPrefs(prefs, v, settings, backups));
    Prefs loaded;
    ASSERT_TRUE(loaded.Load(settings + QStringLiteral("/prefs.ini")));
    EXPECT_NEAR(loaded.SupportHeight, 25.4f, 1e-3f);
    EXPECT_FALSE(loaded.LockAspect);
    EXPECT_EQ(loaded.AnchorH, 0);
    EXPECT_EQ(loaded.AnchorV, 2);

    const QStringList copies = QDir(backups).entryList({QStringLiteral("*.kxprefs")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    // The backup holds the bytes from before the save, so it has to be made before prefs.ini is
    // replaced.
    EXPECT_EQ(kxtest::ReadFileBytes(backups + QLatin1Char('/') + copies[0]), before);
    EXPECT_TRUE(QRegExp(QStringLiteral("\\d{8}_\\d{6}\\.kxprefs")).exactMatch(copies[0]));
}

TEST_F(PrefsStartup, BackupsAreLimited)
{
    WriteUserPrefs();
    QDir().mkpath(backups);
    const QDateTime base(QDate(2024, 1, 1), QTime(0, 0));
    // One second apart, so each name is different and sorting by name is sorting by age.
    for (int i = 0; i < PrefsBackup::MaxBackups + 5; ++i)
        kxtest::WriteFileBytes(
            backups + QLatin1Char('/') + PrefsBackup::BackupFileName(base.addSecs(i)), "x");
    kxtest::WriteFileBytes(backups + QStringLiteral("/notes.txt"), "keep");

    const QDateTime now(QDate(2025, 6, 1), QTime(12, 30, 15));
    ASSERT_TRUE(PrefsBackup::BackupPrefsFile(settings + QStringLiteral("/prefs.ini"), backups, now));
    QStringList copies = QDir(backups).entryList({QStringLiteral("*.kxprefs")}, QDir::Files, QDir::Name);
    EXPECT_EQ(copies.size(), PrefsBackup::MaxBackups);
    // With the new backup there are MaxBackups + 6 files, so the six oldest, seconds 0 to 5, are
    // removed and second 6 comes first.
    EXPECT_EQ(copies.first(), PrefsBackup::BackupFileName(base.addSecs(6)));
    EXPECT_EQ(copies.last(), QStringLiteral("20250601_123015.kxprefs"));
    // Files with another extension are neither counted nor deleted.
    EXPECT_TRUE(QFileInfo::exists(backups + QStringLiteral("/notes.txt")));

    // Nothing to back up.
    EXPECT_TRUE(PrefsBackup::BackupPrefsFile(settings + QStringLiteral("/none.ini"), backups, now));
}

} // namespace
