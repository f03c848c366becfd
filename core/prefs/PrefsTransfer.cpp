/*
 * Replaces prefs.ini with a file the user picked and rereads the result into a record. An import
 * first runs the candidate through the real loader with a throwaway record, then copies its raw
 * bytes over the current file. It does not fill the caller's record; that takes a ReloadPrefs call
 * afterwards.
 */
#include "core/prefs/PrefsTransfer.h"

#include "core/base/FileRead.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsStartup.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace PrefsTransfer {
namespace {

QString PrefsPath(const QString &settingsFolder)
{
    return settingsFolder + QStringLiteral("/prefs.ini");
}

// Returns false so that a caller can report and leave in one statement.
bool Fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Writes bytes to a temporary file beside path and renames it over path.
bool WriteReplacing(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return Fail(error, QCoreApplication::translate("PrefsTransfer", "Unable to write %1: %2").arg(path, out.errorString()));
    if (out.write(bytes) != bytes.size()) {
        // Taken before cancelWriting(), which puts its own text in place of the reason the write
        // failed.
        const QString why = out.errorString();
        out.cancelWriting();
        return Fail(error, QCoreApplication::translate("PrefsTransfer", "Unable to write %1: %2").arg(path, why));
    }
    if (!out.commit())
        return Fail(error, QCoreApplication::translate("PrefsTransfer", "Unable to write %1: %2").arg(path, out.errorString()));
    return true;
}

} // namespace

bool ImportPrefsFrom(const QString &path, const QString &settingsFolder, QString *error)
{
    if (path.isEmpty())
        return true;
    if (!QFileInfo::exists(path))
        return Fail(error, QCoreApplication::translate("PrefsTransfer", "The preferences file %1 no longer exists.").arg(path));
    // Only what the loader takes replaces the current file: the same read, aside.
    QString why;
    if (Prefs().LoadFile(path, Prefs::ReadMode::Replace, &why) != Prefs::LoadStatus::Loaded)
        return Fail(error, QCoreApplication::translate("PrefsTransfer", "%1 was not imported. %2").arg(path, why));
    QByteArray bytes;
    // The bytes are stored as they came instead of being written from the parsed record, so keys
    // the record does not know survive the import.
    if (!ReadFileWithin(path, kSettingsFileLimit, bytes, &why))
        return Fail(error, QCoreApplication::translate("PrefsTransfer", "%1 was not imported. %2").arg(path, why));
    return WriteReplacing(PrefsPath(settingsFolder), bytes, error);
}

bool ReloadPrefs(Prefs &prefs, const QString &settingsFolder, const QString &applicationFolder)
{
    // The messages are dropped here because LoadStartupPrefs has already logged them. The current
    // device is cleared even when this gives false.
    return LoadStartupPrefs(prefs, settingsFolder, applicationFolder).loaded;
}

} // namespace PrefsTransfer
