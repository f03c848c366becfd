#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

// One kind of timestamped backup ("yyyyMMdd_hhmmss.<ext>" in a folder of its own), as the
// backup browser lists, describes and titles it.
class BackupHandler
{
public:
    explicit BackupHandler(const QDir &folder) : folder(folder) {}
    virtual ~BackupHandler() = default;

    // The backup described as HTML for the details pane.
    virtual QString Describe(const QFileInfo &file) const = 0;
    // The browser's window title.
    virtual QString LoadTitle() const = 0;

    // The backups folder with its name filters.
    QDir folder;
};

// The locale's short date and time of a backup's name (its base name up to the first ".",
// read as "yyyyMMdd_hhmmss"); empty when the name is not such a timestamp.
QString BackupTimestampName(const QFileInfo &file);

// The preference backups: "kxprefs" files in PrefsBackupFolder.
class PrefsBackupHandler : public BackupHandler
{
public:
    PrefsBackupHandler();
    explicit PrefsBackupHandler(const QString &folderPath);

    // Creation time and the devices the backup holds.
    QString Describe(const QFileInfo &file) const override;
    QString LoadTitle() const override;
};
