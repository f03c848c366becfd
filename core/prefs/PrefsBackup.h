#pragma once

#include <QDateTime>
#include <QString>

class Prefs;

// Dated copies of the preferences file, made before each save.
namespace PrefsBackup {

constexpr int MaxBackups = 250;

// "yyyyMMdd_hhmmss.kxprefs" of the time.
QString BackupFileName(const QDateTime &when);

// When prefsPath exists, trims the "kxprefs" copies in folder to MaxBackups - 1 (oldest
// names first) and copies the file there under the dated name. An existing copy of the
// same second is kept. True when there was nothing to copy or the copy is in place.
bool BackupPrefsFile(const QString &prefsPath, const QString &folder,
                     const QDateTime &when = QDateTime::currentDateTime(),
                     QString *error = nullptr);

// Keeps a damaged preferences file beside it as path + ".corrupt" (".corrupt.1", ... when
// taken by a different file) so that the next save does not lose it. Returns the path of
// the copy, empty when it could not be made.
QString KeepDamagedFile(const QString &path);

} // namespace PrefsBackup

// Backs up settingsFolder + "/prefs.ini" into backupFolder (BackupPrefsFile: at most 250
// copies), then saves prefs there; the result is the save's. A failed backup is logged
// and does not stop the save.
bool SavePrefsWithBackup(const Prefs &prefs, const QString &settingsFolder, const QString &backupFolder,
                         QString *error = nullptr);
