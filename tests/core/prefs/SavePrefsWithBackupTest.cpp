// Saving the preferences keeps a dated copy of the previous file, at most 250 of them.
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsBackup.h"
#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QStringList Backups(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.kxprefs")}, QDir::Files, QDir::Name);
}

struct RotationCase
{
    int placed;        // dated copies already in the folder
    bool notes;        // a "notes.kxprefs" beside them
    int oldestKept;    // index of the oldest dated copy left
};

TEST(SavePrefsWithBackup, KeepsAtMost250CopiesDroppingTheOldest)
{
    const RotationCase cases[] = {{10, false, 0}, {249, false, 0}, {250, false, 1}, {300, false, 51}, {250, true, 2}};
    for (const RotationCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.placed << (c.notes ? " with notes" : ""));
        const QString settings = kxtest::MakeTempFolder(QStringLiteral("settings"));
        const QString backups = settings + QStringLiteral("/backup/prefs");
        kxtest::WriteFileBytes(settings + QStringLiteral("/prefs.ini"), "{\"Units\": 1}");
        const QDateTime base(QDate(2020, 1, 1), QTime(0, 0));
        for (int i = 0; i < c.placed; ++i)
            kxtest::WriteFileBytes(backups + QLatin1Char('/') + PrefsBackup::BackupFileName(base.addSecs(i)), "x");
        if (c.notes)
            kxtest::WriteFileBytes(backups + QStringLiteral("/notes.kxprefs"), "mine");

        Prefs prefs;
        QString error;
        ASSERT_TRUE(SavePrefsWithBackup(prefs, settings, backups, &error)) << error.toStdString();

        const QStringList copies = Backups(backups);
        const int expected = qMin(c.placed + (c.notes ? 1 : 0) + 1, 250);
        EXPECT_EQ(copies.size(), expected);
        EXPECT_EQ(copies.first(), PrefsBackup::BackupFileName(base.addSecs(c.oldestKept)));
        EXPECT_EQ(copies.contains(QStringLiteral("notes.kxprefs")), c.notes);
        // The newest copy holds the file as it was before this save.
        const QString newest = copies.at(copies.size() - (c.notes ? 2 : 1));
        EXPECT_EQ(kxtest::ReadFileBytes(backups + QLatin1Char('/') + newest), QByteArray("{\"Units\": 1}"));
        EXPECT_NE(kxtest::ReadFileBytes(settings + QStringLiteral("/prefs.ini")), QByteArray("{\"Units\": 1}"));
    }
}

TEST(SavePrefsWithBackup, WithoutAFileItOnlySavesAndASecondSaveInTheSameSecondKeepsTheCopy)
{
    const QString settings = kxtest::MakeTempFolder(QStringLiteral("settings"));
    const QString backups = settings + QStringLiteral("/backup/prefs");
    Prefs prefs;
    ASSERT_TRUE(SavePrefsWithBackup(prefs, settings, backups));
    EXPECT_TRUE(QFileInfo::exists(settings + QStringLiteral("/prefs.ini")));
    EXPECT_TRUE(Backups(backups).isEmpty());

    // Saves within one second leave one copy: the first one, of the file as it was.
    const QByteArray first = kxtest::ReadFileBytes(settings + QStringLiteral("/prefs.ini"));
    for (int i = 0; i < 3; ++i) {
        prefs.LockAspect = i % 2 == 0;
        ASSERT_TRUE(SavePrefsWithBackup(prefs, settings, backups));
    }
    const QStringList copies = Backups(backups);
    ASSERT_GE(copies.size(), 1);
    ASSERT_LE(copies.size(), 2); // the clock may pass a second boundary
    EXPECT_EQ(kxtest::ReadFileBytes(backups + QLatin1Char('/') + copies.first()), first);

    // A folder the preferences can't be written to fails the save.
    QString error;
    EXPECT_FALSE(SavePrefsWithBackup(prefs, settings + QStringLiteral("/prefs.ini/sub"), backups, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
