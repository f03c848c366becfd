#pragma once

#include <QString>
#include <QStringList>

class QDir;
class QFileInfo;

// Folders the program keeps its files in. Paths use forward slashes.

// The settings folder, absolute and cleaned: the value after "--prefsdir", else
// KX_SETTINGSFOLDER, else the per-user application configuration folder. Decided on the
// first call and kept in SettingsFolderCache() for the rest of the run. Not created.
QString SettingsFolder();
// The cache behind SettingsFolder (the application record names it too).
QString &SettingsFolderCache();
// The decision of SettingsFolder for the given cache, arguments and environment value:
// the cache when set, else "--prefsdir" (when a value follows), else env, else
// fallbackLocation; "<untitled>" repaired, made absolute and cleaned.
QString ResolveSettingsFolder(const QString &cache, const QStringList &arguments,
                              const QString &environmentValue, const QString &fallbackLocation);
// The product name in place of "<untitled>" (the literal text first, else its translation).
QString RepairUntitled(const QString &path);

// The user's documents folder (not cached, not created).
QString DocumentsFolder();
// The folder a file dialog opens in for the wanted start: the wanted folder when it is one,
// else the existing folder of a wanted file path (never the root), else the documents
// folder, made when missing, else the home folder.
QString FileDialogStartFolder(const QString &wanted);
// The user's downloads folder (not cached, not created).
QString DownloadsFolder();
// The folder of the running executable.
QString ApplicationFolder();

// These create their folder when it is missing.
QString PresetsFolder();
QString ImagePresetsFile();
QString BackupFolder();
QString BackupSubFolder(const QString &name);
QString PrefsBackupFolder();
QString MachineSettingsBackupFolder();
// The machine_settings backup folder of one device. Path separators in the name become
// "_" and "." or ".." become "_", so a name can't reach outside the backup folder.
QString MachineSettingsBackupFolderFor(const QString &deviceName);

// Per-user application location, independent of the settings folder: with an empty name
// the location itself, else location + "//profiles//" + name + "//".
QString ProfilesFolder(const QString &name);
QString ProfilesFile();

// Renames the file into folder under its own name; false when the target exists or the
// rename fails.
bool MoveFileToFolder(const QFileInfo &file, const QDir &folder);
// Start-up tidying of the backup folder: every plain file directly in it moves into its
// "legacy" sub-folder (logging "Unable to move: " and the path on failure); then the
// "prefs" and "machine_settings" folders are created. Returns the number of failures.
int ArrangeBackupFolders();
