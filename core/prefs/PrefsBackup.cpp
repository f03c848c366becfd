/*
 * Keeps copies of the preferences file: timestamped backups made before each save, with the oldest
 * removed to stay within a limit, and separate copies of damaged files. SavePrefsWithBackup ties
 * the backup to the save and must copy first, because saving replaces the file being copied.
 */
#include "core/prefs/PrefsBackup.h"

#include "core/prefs/Prefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

namespace {

// Fixed-width fields from year down to second make name order equal time order, which the pruning
// relies on. MM is the month and mm the minutes.
const char kBackupPattern[] = "yyyyMMdd_hhmmss";
constexpr int kMaxDamagedCopies = 100;

bool SameContent(const QString &a, const QString &b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    // Comparing sizes first avoids reading both files whole when they already differ.
    return fa.size() == fb.size() && fa.readAll() == fb.readAll();
}

} // namespace

namespace PrefsBackup {

QString BackupFileName(const QDateTime &when)
{
    return when.toString(QString::fromLatin1(kBackupPattern)) + QStringLiteral(".kxprefs");
}

bool BackupPrefsFile(const QString &prefsPath, const QString &folder, const QDateTime &when,
                     QString *error)
{
    // With no preferences file yet there is nothing to copy, so this counts as success.
    if (!QFileInfo(prefsPath).isFile())
        return true;
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("."))) {
        if (error)
            *error = QStringLiteral("Couldn't create backup folder %1").arg(folder);
        return false;
    }

    QStringList copies = dir.entryList({QStringLiteral("*.kxprefs")}, QDir::Files, QDir::Name);
    if (copies.size() >= MaxBackups) {
        copies.sort();
        // Leaves room for the new copy: with exactly MaxBackups files present, excess is 1 and the
        // oldest goes.
        const int excess = copies.size() - (MaxBackups - 1);
        for (int i = 0; i < excess; ++i)
            dir.remove(copies.at(i));
    }

    const QString target = dir.filePath(BackupFileName(when));
    // A second save within the same second finds its name taken; the earlier copy stays, as
    // QFile::copy would refuse to overwrite it.
    if (QFileInfo::exists(target))
        return true;
    if (!QFile::copy(prefsPath, target)) {
        if (error)
            *error = QStringLiteral("Couldn't copy %1 to %2").arg(prefsPath, target);
        return false;
    }
    return true;
}

QString KeepDamagedFile(const QString &path)
{
    const QString base = path + QStringLiteral(".corrupt");
    // Tries .corrupt, then .corrupt.1 up to .corrupt.99. An identical copy met on the way is
    // reused, so repeated calls for the same damage add no files. The result is empty when the
    // copy fails or all names are taken.
    for (int i = 0; i < kMaxDamagedCopies; ++i) {
        const QString target = i == 0 ? base : base + QStringLiteral(".%1").arg(i);
        if (QFileInfo::exists(target)) {
            if (SameContent(path, target))
                return target;
            continue;
        }
        return QFile::copy(path, target) ? target : QString();
    }
    return QString();
}

} // namespace PrefsBackup

bool SavePrefsWithBackup(const Prefs &prefs, const QString &settingsFolder, const QString &backupFolder,
                         QString *error)
{
    const QString path = settingsFolder + QStringLiteral("/prefs.ini");
    QString backupError;
    // A failed backup is only logged, so it cannot stop the preferences from being saved.
    if (!PrefsBackup::BackupPrefsFile(path, backupFolder, QDateTime::currentDateTime(), &backupError))
        qWarning().noquote() << backupError;
    return prefs.Save(path, error);
}
