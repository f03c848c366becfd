// The preference profile list, the profile of the settings folder and the profile folders.
#include "core/platform/Folders.h"
#include "core/platform/Profiles.h"
#include "tests/support/LaunchRecorder.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Points the settings folder somewhere for the scope.
struct SettingsFolderScope
{
    // The old cache value is copied in the initializer, before the body overwrites it.
    explicit SettingsFolderScope(const QString &folder) : saved(SettingsFolderCache())
    {
        SettingsFolderCache() = QDir::cleanPath(folder);
    }
    // Puts the cache back and also deletes the profile list, so a list has to be written again for
    // each scope. The cache goes back first, so that ProfilesFile() is asked for under the same
    // setting as when the tests wrote the list before opening the scope.
    ~SettingsFolderScope()
    {
        SettingsFolderCache() = saved;
        QFile::remove(ProfilesFile());
    }
    QString saved;
};

// Gathers the output arguments of FindActiveProfile, so that a test can look at them as one value.
struct Active
{
    bool found;
    QString key, name, icon;
    bool isDefault;
};

Active FindActive()
{
    Active a;
    a.found = FindActiveProfile(a.key, a.name, a.icon, a.isDefault);
    return a;
}

// Holds one usable profile beside a plain flag that is not a profile. The keys "../evil" and "a/b"
// would lead to other folders if they were used as folder names, so loading has to drop them.
const char kTwoProfiles[] = "{\"**ShowAtStart**\": true, \"shop0001\": {\"name\": \"Shop\", \"icon\": \"profile_2\"},"
                            " \"../evil\": {\"name\": \"Evil\"}, \"a/b\": {\"name\": \"Slash\"}}";

TEST(Profiles, FindActiveProfileTellsDefaultProfileOrUnmanagedFolder)
{
    struct Case
    {
        QString folder;
        bool found, isDefault;
        const char *key, *name, *icon;
    };
    // The first two folders are managed ones, the default and shop0001. The third is no profile
    // folder: found is false, yet the output still carries the default profile's key, name and
    // icon.
    const Case cases[] = {
        {ProfilesFolder(QString()), true, true, "**default**", "Default", "profile_logo"},
        {ProfilesFolder(QStringLiteral("shop0001")), true, false, "shop0001", "Shop", "profile_2"},
        {kxtest::MakeTempFolder(QStringLiteral("elsewhere")), false, true, "**default**", "Default", "profile_logo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        // Written anew in each round because the scope of the round before deleted the file.
        kxtest::WriteFileBytes(ProfilesFile(), kTwoProfiles);
        SettingsFolderScope scope(c.folder);
        const Active a = FindActive();
        EXPECT_EQ(a.found, c.found);
        EXPECT_EQ(a.isDefault, c.isDefault);
        EXPECT_EQ(a.key, QLatin1String(c.key));
        EXPECT_EQ(a.name, QLatin1String(c.name));
        EXPECT_EQ(a.icon, QLatin1String(c.icon));
    }
    // A list that can't be read fails even on the default folder.
    kxtest::WriteFileBytes(ProfilesFile(), "{broken");
    // This scope lasts to the end of the test, and its destructor removes the broken list.
    SettingsFolderScope scope(ProfilesFolder(QString()));
    EXPECT_FALSE(FindActive().found);
}

TEST(Profiles, ListReadsOnlyKeysThatStayInsideTheProfilesFolder)
{
    QMap<QString, QJsonValue> profiles;
    QString error;
    // A missing list is not an error: loading succeeds and gives an empty map, without even the
    // default entry.
    QFile::remove(ProfilesFile());
    ASSERT_TRUE(LoadProfilesConfig(profiles, &error));
    EXPECT_TRUE(profiles.isEmpty());

    kxtest::WriteFileBytes(ProfilesFile(), kTwoProfiles);
    ASSERT_TRUE(LoadProfilesConfig(profiles, &error));
    // QMap returns its keys sorted, which fixes the order expected here. "**default**" is not in
    // the file and is added by loading, while the two keys with a slash are gone.
    EXPECT_EQ(profiles.keys(), (QStringList{"**ShowAtStart**", "**default**", "shop0001"}));
    EXPECT_TRUE(profiles.value("**ShowAtStart**").toBool());

    kxtest::WriteFileBytes(ProfilesFile(), "[1, 2]");
    EXPECT_FALSE(LoadProfilesConfig(profiles, &error));
    EXPECT_EQ(error, QStringLiteral("Profile config is malformed"));
    // A failed load does not keep the entries of the load before: shop0001 has gone and only the
    // two starred keys are left.
    EXPECT_EQ(profiles.keys(), (QStringList{"**ShowAtStart**", "**default**"}));

    // Saving leaves "**default**" out; other members of an entry survive.
    profiles.insert("k2", QJsonObject{{"name", "Two"}, {"icon", "profile_1"}, {"note", 7}});
    // The entry k2 carries a member "note" beside name and icon. It has to come back as 7 after
    // being saved and loaded.
    ASSERT_TRUE(SaveProfilesConfig(profiles, &error)) << error.toStdString();
    EXPECT_FALSE(kxtest::ReadFileBytes(ProfilesFile()).contains("**default**"));
    ASSERT_TRUE(LoadProfilesConfig(profiles, &error));
    EXPECT_EQ(profiles.value("k2").toObject().value("note").toInt(), 7);

    // "**default**" is refused as a key although it stands in the loaded list, so code that walks
    // the list has to treat it apart from real profile keys. An empty key, dots, either kind of
    // slash and a blank are refused as well.
    for (const char *bad : {"", "..", "../x", "a/b", "a\\b", ".", "**default**", "x y"})
        EXPECT_FALSE(IsValidProfileKey(QString::fromUtf8(bad))) << bad;
    // Every generated key has to pass the same check as keys read from the file, or a new profile
    // would be dropped at the next load.
    for (int i = 0; i < 20; ++i) {
        const QString key = NewProfileKey();
        EXPECT_EQ(key.size(), 8);
        EXPECT_TRUE(IsValidProfileKey(key)) << key.toStdString();
    }
    QFile::remove(ProfilesFile());
}

TEST(Profiles, DuplicateCopiesOnlyThePreferencesAndDeleteRefusesTheDefaultFolder)
{
    QMap<QString, QJsonValue> profiles;
    // The source profile is entered in the map only; this test writes no list file.
    profiles.insert("src00001", QJsonObject{{"name", "Laser"}, {"icon", "profile_3"}});
    kxtest::WriteFileBytes(ProfilesFolder("src00001") + "//prefs.ini", "{\"a\": 1}");
    kxtest::WriteFileBytes(ProfilesFolder("src00001") + "//hotkeys.json", "{}");
    QString newKey, error;
    ASSERT_TRUE(DuplicateProfile("src00001", profiles, newKey, error)) << error.toStdString();
    EXPECT_TRUE(IsValidProfileKey(newKey));
    // The preferences are copied byte for byte, while hotkeys.json stays behind. The list entry is
    // copied too, so the duplicate starts with the same name, "Laser".
    EXPECT_EQ(kxtest::ReadFileBytes(ProfilesFolder(newKey) + "//prefs.ini"), QByteArray("{\"a\": 1}"));
    EXPECT_FALSE(QFileInfo::exists(ProfilesFolder(newKey) + "//hotkeys.json"));
    EXPECT_EQ(profiles.value(newKey).toObject().value("name").toString(), QStringLiteral("Laser"));

    // Deleting takes away both the folder and the entry in the map.
    ASSERT_TRUE(DeleteProfileDir("src00001", profiles, error));
    EXPECT_FALSE(QFileInfo::exists(ProfilesFolder("src00001")));
    EXPECT_FALSE(profiles.contains("src00001"));
    // A profile without a folder only leaves the list.
    profiles.insert("gone0001", QJsonObject{{"name", "Gone"}});
    EXPECT_TRUE(DeleteProfileDir("gone0001", profiles, error));
    EXPECT_FALSE(profiles.contains("gone0001"));

    // The configuration folder itself, and keys that climb out of it, are never removed.
    kxtest::WriteFileBytes(ProfilesFolder(QString()) + "/keep.txt", "keep");
    // Each bad key is first put into the map, so the refusal cannot come from the entry being
    // absent. An empty key stands for the configuration folder itself, and ".." for the one above
    // it.
    for (const char *bad : {"", "**default**", "..", "../.."}) {
        profiles.insert(QString::fromLatin1(bad), QJsonObject());
        EXPECT_FALSE(DeleteProfileDir(QString::fromLatin1(bad), profiles, error)) << bad;
        EXPECT_EQ(error, QStringLiteral("Error while removing profile directory!"));
    }
    // After all four refusals the file in the configuration folder and the duplicated profile are
    // still there.
    EXPECT_TRUE(QFileInfo::exists(ProfilesFolder(QString()) + "/keep.txt"));
    EXPECT_TRUE(QFileInfo::exists(ProfilesFolder(newKey) + "//prefs.ini"));
}

TEST(Profiles, LaunchesPassFoldersAsArgumentsAndRefuseBadKeys)
{
    kxtest::LaunchRecorder launches;
    // This refers to the recorder's own list, so later launches show up in it. It is cleared by
    // hand between launches; otherwise the refused key below would seem to have launched
    // something.
    QStringList &gLaunched = kxtest::LaunchRecorder::Arguments();
    EXPECT_TRUE(LaunchWithProfile(QStringLiteral("shop0001"), false));
    EXPECT_EQ(gLaunched, (QStringList{"--forcenew", "--prefsdir", ProfilesFolder("shop0001")}));
    gLaunched.clear();
    EXPECT_FALSE(LaunchWithProfile(QStringLiteral("../x"), false));
    EXPECT_TRUE(gLaunched.isEmpty());
    // A folder with blanks and shell characters stays one argument.
    const QString odd = QStringLiteral("/tmp/a b; rm -rf ~");
    EXPECT_TRUE(LaunchNewInstance(odd, false, QString()));
    EXPECT_EQ(gLaunched, (QStringList{"--forcenew", "--prefsdir", odd}));
    // The program name, the old --prefsdir with its value and the old --forcenew are dropped,
    // x.kxpt is kept, and then --forcenew and the new folder are added once. The last argument
    // leaves no trace in this result.
    EXPECT_EQ(NewInstanceArguments({"prog", "--prefsdir", "/old", "x.kxpt", "--forcenew"}, "/new", true, "ignored"),
              (QStringList{"x.kxpt", "--forcenew", "--prefsdir", "/new"}));
}

} // namespace
