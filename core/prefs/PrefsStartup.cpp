/*
 * Builds the preferences at start-up from up to three files and saves them with a backup. Loading
 * goes through a scratch record, and prefs is overwritten only after a file was read successfully.
 * Saving first moves the window's values into the record, then leaves the backup and the write to
 * SavePrefsWithBackup.
 */
#include "core/prefs/PrefsStartup.h"

#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/prefs/PrefsBackup.h"

#include "core/base/DisplayUnits.h"

#include <QFileInfo>
#include <QtDebug>

namespace {

const char kPrefsFile[] = "/prefs.ini";
const char kOverrideFile[] = "/defaultprefs.ini";

} // namespace

StartupPrefsResult LoadStartupPrefs(Prefs &prefs, const QString &settingsFolder,
                                    const QString &applicationFolder)
{
    StartupPrefsResult result;
    Prefs scratch;
    const QString path = settingsFolder + QLatin1String(kPrefsFile);
    QString error;
    const Prefs::LoadStatus status = scratch.LoadFile(path, Prefs::ReadMode::Replace, &error);
    if (status == Prefs::LoadStatus::Loaded) {
        prefs.CopyFrom(scratch);
        result.loaded = true;
        // The order decides who wins: a plain key present in both override files ends with the
        // application folder's value.
        for (const QString &folder : {settingsFolder, applicationFolder}) {
            const QString overridePath = folder + QLatin1String(kOverrideFile);
            if (!QFileInfo::exists(overridePath))
                continue;
            QString overrideError;
            // scratch still holds everything read so far, so copying the whole record keeps the
            // earlier values. LoadFile changes it only once a file has passed its checks, so a bad
            // override file costs a message and nothing else.
            if (scratch.LoadFile(overridePath, Prefs::ReadMode::Overlay, &overrideError)
                == Prefs::LoadStatus::Loaded)
                prefs.CopyFrom(scratch);
            else
                result.messages << overrideError;
        }
    } else if (status != Prefs::LoadStatus::Missing) {
        // A missing file gives no message. A copy is kept for Invalid alone, since Unreadable says
        // nothing about the content.
        result.messages << error;
        if (status == Prefs::LoadStatus::Invalid) {
            result.damagedCopy = PrefsBackup::KeepDamagedFile(path);
            if (result.damagedCopy.isEmpty())
                result.messages << QStringLiteral("Couldn't keep a copy of the damaged file %1").arg(path);
            else
                result.messages << QStringLiteral("The damaged file was kept as %1").arg(result.damagedCopy);
        }
    }
    for (const QString &m : qAsConst(result.messages))
        qWarning().noquote() << m;
    // Reached on every path, so no device is current afterwards even when prefs kept its old list.
    PrefsAppLink::SetCurrentDevice(nullptr);
    return result;
}

bool SaveUserPrefs(Prefs &prefs, const WindowPrefsValues &values, const QString &settingsFolder,
                   const QString &backupFolder, QString *error)
{
    // The record takes the window's values before the save is tried and keeps them when it fails.
    prefs.SupportHeight = float(FromDisplayDistance(values.supportHeightShown));
    prefs.LockAspect = values.lockAspect;
    prefs.AnchorH = values.anchorH;
    prefs.AnchorV = values.anchorV;

    QString saveError;
    const bool saved = SavePrefsWithBackup(prefs, settingsFolder, backupFolder, &saveError);
    if (!saved) {
        qWarning().noquote() << saveError;
        if (error)
            *error = saveError;
    }
    return saved;
}
