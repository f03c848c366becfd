/*
 * Supplies the backup browser with the folder, title and HTML description of preference backups.
 * Describe loads each file into a temporary Prefs, so the running preferences are not the target,
 * and lists its devices.
 */
#include "core/prefs/BackupHandler.h"

#include "core/device/DeviceProfile.h"
#include "core/platform/Folders.h"
#include "core/prefs/Prefs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

namespace {

QDir PrefsBackupDir(const QString &path)
{
    QDir dir(path);
    dir.setNameFilters({QStringLiteral("*.kxprefs")});
    dir.setFilter(QDir::Files);
    return dir;
}

} // namespace

QString BackupTimestampName(const QFileInfo &file)
{
    // "20250203_140509.kxprefs" is read as 3 February 2025, 14:05:09; a name that does not fit
    // gives an invalid date.
    const QDateTime when = QDateTime::fromString(file.baseName(), QStringLiteral("yyyyMMdd_hhmmss"));
    if (!when.isValid())
        return QString();
    return QLocale().toString(when, QLocale::ShortFormat);
}

PrefsBackupHandler::PrefsBackupHandler() : PrefsBackupHandler(PrefsBackupFolder()) {}

PrefsBackupHandler::PrefsBackupHandler(const QString &folderPath) : BackupHandler(PrefsBackupDir(folderPath)) {}

QString PrefsBackupHandler::Describe(const QFileInfo &file) const
{
    Prefs backup;
    QString error;
    // A failed load may leave devices in the object, so they are cleared and the text reports
    // none.
    if (backup.LoadFile(file.absoluteFilePath(), Prefs::ReadMode::Replace, &error) != Prefs::LoadStatus::Loaded)
        backup.ClearDevices();
    QString text = QCoreApplication::translate("BackupBrowser", "<b>Backup Created:</b> %1\n\n").arg(BackupTimestampName(file));
    if (backup.DeviceList.isEmpty())
        return text + QCoreApplication::translate("BackupBrowser", "No configured devices found.\n\n");
    text += QCoreApplication::translate("BackupBrowser", "<h2>Devices:</h2>\n\n<ul>\n");
    for (const DeviceProfile *device : qAsConst(backup.DeviceList))
        text += QStringLiteral("<li>%1 (%2)</li>\n").arg(device->DisplayName.toHtmlEscaped(), device->Name.toHtmlEscaped());
    return text + QStringLiteral("</ul>\n");
}

QString PrefsBackupHandler::LoadTitle() const
{
    return QCoreApplication::translate("BackupBrowser", "Load Preferences Backup");
}
