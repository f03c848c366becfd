/*
 * Works out where the program keeps its settings, presets, backups and profiles, and where file
 * dialogs start. The settings folder is decided once, under a mutex, and kept in the static string
 * behind SettingsFolderCache(); preset and backup paths are built on it and created on request.
 * Profile paths come straight from AppConfigLocation instead, so neither "--prefsdir" nor the
 * environment variable moves them. ArrangeBackupFolders uses the same folder functions to sort
 * loose backup files away.
 */
#include "core/platform/Folders.h"
#include "core/geometry/DebugFlag.h"


#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QObject>
#include <QStandardPaths>

namespace {

const QString kProductName = QStringLiteral("KerfXpert");
const char kUntitled[] = "<untitled>";
const char kSettingsFolderVariable[] = "KX_SETTINGSFOLDER";

QString MadeAbsolute(const QString &path)
{
    // A relative path is taken from the current working directory. Doubled and trailing slashes go
    // too, so callers that append a file name add their own "/".
    return QDir(path).absolutePath();
}

QString CreatedFolder(const QString &path)
{
    const QString folder = MadeAbsolute(path);
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    // The path is returned whether or not mkpath succeeded.
    return folder;
}

QString SafeFolderName(const QString &name)
{
    QString s = name;
    s.replace(QLatin1Char('/'), QLatin1Char('_'));
    s.replace(QLatin1Char('\\'), QLatin1Char('_'));
    // The replacements leave "." and ".." untouched, and an empty name would mean the parent
    // folder itself, so these three become "_".
    if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String(".."))
        s = QStringLiteral("_");
    return s;
}

} // namespace

QString RepairUntitled(const QString &path)
{
    QString s = path;
    const QString literal = QString::fromLatin1(kUntitled);
    if (s.contains(literal)) {
        s.replace(literal, kProductName);
    } else {
        const QString translated = QObject::tr(kUntitled);
        // The empty check matters: contains() is true for an empty string, and replacing one would
        // insert the product name between all characters.
        if (!translated.isEmpty() && s.contains(translated))
            s.replace(translated, kProductName);
    }
    return s;
}

QString ResolveSettingsFolder(const QString &cache, const QStringList &arguments,
                              const QString &environmentValue, const QString &fallbackLocation)
{
    QString folder = cache;
    if (folder.isEmpty()) {
        // The bound leaves room for a value, so "--prefsdir" as the last argument is ignored. The
        // first occurrence that has a value decides.
        for (int i = 0; i + 1 < arguments.size(); ++i) {
            if (arguments.at(i) == QLatin1String("--prefsdir")) {
                folder = arguments.at(i + 1);
                break;
            }
        }
    }
    if (folder.isEmpty())
        folder = environmentValue;
    if (folder.isEmpty())
        folder = fallbackLocation;
    return QDir::cleanPath(MadeAbsolute(RepairUntitled(folder)));
}

QString &SettingsFolderCache()
{
    static QString cache;
    return cache;
}

QString SettingsFolder()
{
    // Asked from the connection threads too (the serial port exclusion list).
    static QMutex mutex;
    // Held until the returned copy is made, so a thread can't read the cache while another one
    // fills it.
    QMutexLocker lock(&mutex);
    QString &cache = SettingsFolderCache();
    if (cache.isEmpty()) {
        // Without an application object there are no arguments to read. A first call that early
        // decides without "--prefsdir", and that decision stays cached.
        const QStringList args = QCoreApplication::instance() ? QCoreApplication::arguments()
                                                              : QStringList();
        cache = ResolveSettingsFolder(QString(), args,
                                      QString::fromLocal8Bit(qgetenv(kSettingsFolderVariable)),
                                      QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    } else {
        // A value already in the cache, perhaps set through the reference, is only repaired and
        // cleaned again. Doing this to a resolved path changes nothing.
        cache = ResolveSettingsFolder(cache, QStringList(), QString(), QString());
    }
    return cache;
}

QString DocumentsFolder()
{
    return RepairUntitled(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString FileDialogStartFolder(const QString &wanted)
{
    const QString documents = DocumentsFolder();
    const auto madeDocuments = [&documents] {
        return !documents.isEmpty() && (QFileInfo(documents).isDir() || QDir().mkpath(documents));
    };
    if (!wanted.isEmpty()) {
        const QFileInfo info(wanted);
        if (info.isDir())
            return wanted;
        // Needed when the documents folder is wanted but missing: the parent step below would
        // otherwise open "/home/u" for "/home/u/Documents".
        if (QDir::cleanPath(wanted) == QDir::cleanPath(documents))
            return madeDocuments() ? documents : QDir::homePath();
        // "/data/jobs/a.txt" gives "/data/jobs" if that exists; "/a.txt" has the root as its
        // parent and falls through to the documents folder.
        const QDir parent = info.absoluteDir();
        if (parent.exists() && !parent.isRoot())
            return parent.absolutePath();
    }
    return madeDocuments() ? documents : QDir::homePath();
}

QString DownloadsFolder()
{
    return RepairUntitled(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
}

QString ApplicationFolder()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
}

QString PresetsFolder()
{
    return CreatedFolder(SettingsFolder() + QStringLiteral("/presets/"));
}

QString ImagePresetsFile()
{
    return PresetsFolder() + QStringLiteral("/image_presets.") + QStringLiteral("kximg");
}

QString BackupFolder()
{
    return CreatedFolder(SettingsFolder() + QStringLiteral("/backup/"));
}

QString BackupSubFolder(const QString &name)
{
    return CreatedFolder(BackupFolder() + QLatin1Char('/') + name + QLatin1Char('/'));
}

QString PrefsBackupFolder()
{
    return BackupSubFolder(QStringLiteral("prefs"));
}

QString MachineSettingsBackupFolder()
{
    return BackupSubFolder(QStringLiteral("machine_settings"));
}

QString MachineSettingsBackupFolderFor(const QString &deviceName)
{
    // Only the device name is made safe, so the "/" after machine_settings still separates
    // folders: "A/B" ends up in "machine_settings/A_B".
    return BackupSubFolder(QStringLiteral("machine_settings/") + SafeFolderName(deviceName));
}

QString ProfilesFolder(const QString &name)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (name.isEmpty())
        return base;
    // Unlike the backup paths, this one is neither cleaned nor created; the doubled slashes stay
    // in the string.
    return base + QStringLiteral("//profiles//") + name + QStringLiteral("//");
}

QString ProfilesFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("//profiles.json");
}

bool MoveFileToFolder(const QFileInfo &file, const QDir &folder)
{
    return QFile::rename(file.absoluteFilePath(), folder.absoluteFilePath(file.fileName()));
}

int ArrangeBackupFolders()
{
    int failures = 0;
    const QDir backup(BackupFolder());
    // Sub-folders and symbolic links stay where they are; hidden files are moved as well.
    const QFileInfoList files = backup.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    if (!files.isEmpty()) {
        const QDir legacy(BackupSubFolder(QStringLiteral("legacy")));
        for (const QFileInfo &f : files) {
            // A file that can't be moved, for instance because "legacy" already holds that name,
            // stays in place and the loop goes on.
            if (!MoveFileToFolder(f, legacy)) {
                qCDebug(lcKerfXpert).noquote() << QStringLiteral("Unable to move: ") + f.absoluteFilePath();
                ++failures;
            }
        }
    }
    // Called only for their side effect of creating the folders.
    PrefsBackupFolder();
    MachineSettingsBackupFolder();
    return failures;
}
