/*
 * Copies the settings folder's prefs.ini byte for byte to a path the caller chose. Nothing is
 * parsed, so the result is what was last saved, not the values a record holds in memory.
 */
#include "core/prefs/PrefsExport.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

bool ExportPrefsFile(const QString &settingsFolder, const QString &path, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    QFile source(settingsFolder + QStringLiteral("/prefs.ini"));
    if (!source.open(QIODevice::ReadOnly))
        return fail(QCoreApplication::translate("ExportPrefsFile", "The preferences file %1 could not be read: %2")
                        .arg(source.fileName(), source.errorString()));
    const QByteArray bytes = source.readAll();
    QSaveFile target(path);
    // The steps stop at the first failure. Without commit() the temporary file is discarded when
    // target goes out of scope.
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit())
        return fail(QCoreApplication::translate("ExportPrefsFile", "The preferences could not be written to %1: %2")
                        .arg(path, target.errorString()));
    return true;
}
