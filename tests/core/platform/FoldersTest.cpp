/*
 * Checks where the program keeps its settings, presets, profiles and backups, and how files are
 * moved between folders. The settings folder is resolved once from the command line, the
 * environment or a fallback and then kept in the application state, and presets and backups lie
 * below it. Because that cache and the environment outlive a single test, the test that alters
 * them puts them back. The move tests work on real files and check that a taken target name is
 * never overwritten.
 */
#include "core/platform/Folders.h"
#include "core/state/AppState.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// A failed assertion here leaves only this helper, and the calling test goes on. The folder must
// already exist, since opening a file for writing doesn't create it.
void Touch(const QString &path, const QByteArray &bytes = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The order is cache, first "--prefsdir" that has a value after it, non-empty environment value,
// fallback. The option must match in case. The result is made absolute and cleaned:
// "sub/inner/../prefs" becomes "sub/prefs" below the current folder, and a trailing slash goes.
TEST(FoldersTest, SettingsFolderResolutionOrder)
{
    const QString cwd = QDir::currentPath();
    struct Case {
        const char *what;
        QString cache;
        QStringList args;
        QString env;
        QString expected;
    };
    const Case cases[] = {
        {"prefsdir wins over env", {}, {"kx", "--prefsdir", "/tmp/p1", "x"}, "/tmp/env", "/tmp/p1"},
        {"first prefsdir counts", {}, {"kx", "--prefsdir", "/tmp/a", "--prefsdir", "/tmp/b"}, {}, "/tmp/a"},
        {"prefsdir last is ignored", {}, {"kx", "--prefsdir"}, "/tmp/env", "/tmp/env"},
        {"case-sensitive option", {}, {"kx", "--PrefsDir", "/tmp/p"}, "/tmp/env", "/tmp/env"},
        {"env when no option", {}, {"kx"}, "/tmp/env/", "/tmp/env"},
        {"empty env counts as unset", {}, {"kx"}, "", "/fallback/KerfXpert"},
        {"cache decides once set", "/tmp/cached", {"kx", "--prefsdir", "/tmp/p"}, "/tmp/env", "/tmp/cached"},
        {"relative value made absolute and cleaned", {}, {"kx", "--prefsdir", "sub/inner/../prefs"}, {},
         cwd + "/sub/prefs"},
        {"every <untitled> repaired", {}, {"kx", "--prefsdir", "/a/<untitled>/b/<untitled>"}, {},
         "/a/KerfXpert/b/KerfXpert"},
    };
    for (const Case &c : cases) {
        // Names the row in the failure output, as all rows share one assertion.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ResolveSettingsFolder(c.cache, c.args, c.env, "/fallback/KerfXpert"), c.expected);
    }
}

TEST(FoldersTest, SettingsFolderComesFromTheEnvironmentAndIsKept)
{
    // A reference into the shared application state, so clearing it makes the next call resolve
    // the folder again.
    QString &cache = App().SettingsFolderCache;
    const QString saved = cache;
    cache.clear();
    const QByteArray savedEnv = qgetenv("KX_SETTINGSFOLDER");
    EXPECT_EQ(SettingsFolder(), kxtest::SandboxRoot() + "/settings");
    qputenv("KX_SETTINGSFOLDER", "/elsewhere");
    EXPECT_EQ(SettingsFolder(), kxtest::SandboxRoot() + "/settings"); // cached for the run
    // Without clearing the cache once more, the next call would return the sandbox folder and the
    // default location would never be tried.
    cache.clear();
    qunsetenv("KX_SETTINGSFOLDER");
    EXPECT_EQ(SettingsFolder(),
              QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)));
    qputenv("KX_SETTINGSFOLDER", savedEnv);
    cache = saved;
}

TEST(FoldersTest, DerivedFoldersAreCreatedBelowTheSettingsFolder)
{
    const QString settings = SettingsFolder();
    EXPECT_EQ(PresetsFolder(), settings + "/presets");
    EXPECT_EQ(ImagePresetsFile(), settings + "/presets/image_presets.kximg");
    EXPECT_EQ(PrefsBackupFolder(), settings + "/backup/prefs");
    EXPECT_EQ(MachineSettingsBackupFolder(), settings + "/backup/machine_settings");
    const QString laser = MachineSettingsBackupFolderFor("Laser 1");
    EXPECT_EQ(laser, settings + "/backup/machine_settings/Laser 1");
    // Asking for a path also creates the folder, so callers can write there straight away.
    for (const QString &f : {settings + "/presets", settings + "/backup/prefs", laser})
        EXPECT_TRUE(QFileInfo(f).isDir()) << qPrintable(f);

    // A device name can't lead outside the backup folder.
    EXPECT_EQ(MachineSettingsBackupFolderFor("../../escape"),
              settings + "/backup/machine_settings/.._.._escape");
    // A name of two dots has no slash to replace and would still mean the parent folder, so it is
    // replaced as a whole. In "../../escape" the slashes become underscores and the dots can stay.
    EXPECT_EQ(MachineSettingsBackupFolderFor(".."), settings + "/backup/machine_settings/_");
}

// The doubled slashes belong to the expected text: these paths are joined as strings and not
// cleaned, and the comparison is exact. An empty profile name gives the base folder itself.
TEST(FoldersTest, ProfilesUseTheApplicationLocation)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    EXPECT_EQ(ProfilesFolder(QString()), base);
    EXPECT_EQ(ProfilesFolder("Shop"), base + "//profiles//Shop//");
    EXPECT_EQ(ProfilesFile(), base + "//profiles.json");
}

TEST(FoldersTest, DocumentsFolderRepairsUntitled)
{
    EXPECT_EQ(RepairUntitled("/home/u/<untitled>/x/<untitled>"), "/home/u/KerfXpert/x/KerfXpert");
    EXPECT_EQ(RepairUntitled("/home/u/docs"), "/home/u/docs");
    EXPECT_EQ(DocumentsFolder(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

// The two versions of a.txt differ in content, so an overwritten target would be noticed even if
// the return value were right.
TEST(FoldersTest, MoveFileToFolderRefusesAnExistingTarget)
{
    const QString from = kxtest::MakeTempFolder("move-from");
    const QString to = kxtest::MakeTempFolder("move-to");
    Touch(from + "/a.txt", "new");
    Touch(from + "/b.txt", "moved");
    Touch(to + "/a.txt", "kept");
    EXPECT_FALSE(MoveFileToFolder(QFileInfo(from + "/a.txt"), QDir(to)));
    EXPECT_TRUE(MoveFileToFolder(QFileInfo(from + "/b.txt"), QDir(to)));
    QFile kept(to + "/a.txt");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");
    EXPECT_TRUE(QFile::exists(to + "/b.txt"));
    EXPECT_FALSE(QFile::exists(from + "/b.txt"));
}

// The result counts the files really moved: old1 goes to the legacy folder, old2 is blocked by its
// namesake there, which gives 1. The subfolders for the two kinds of backup must exist afterwards.
TEST(FoldersTest, ArrangeBackupFoldersMovesLooseFilesToLegacy)
{
    const QString backup = BackupFolder();
    Touch(backup + "/old1.kxprefs");
    Touch(backup + "/old2.kxprefs");
    QDir().mkpath(backup + "/legacy");
    Touch(backup + "/legacy/old2.kxprefs", "earlier"); // target taken: this one stays
    EXPECT_EQ(ArrangeBackupFolders(), 1);
    EXPECT_TRUE(QFile::exists(backup + "/legacy/old1.kxprefs"));
    EXPECT_FALSE(QFile::exists(backup + "/old1.kxprefs"));
    EXPECT_TRUE(QFile::exists(backup + "/old2.kxprefs"));
    EXPECT_TRUE(QFileInfo(backup + "/prefs").isDir());
    EXPECT_TRUE(QFileInfo(backup + "/machine_settings").isDir());
    // The blocked file would otherwise stay loose in the backup folder and be picked up by a later
    // call.
    QFile::remove(backup + "/old2.kxprefs");
}

} // namespace
