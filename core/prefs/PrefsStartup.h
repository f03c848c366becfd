#pragma once

#include <QString>
#include <QStringList>

class Prefs;

// The main window's start-up load and save of the preferences, without the window: the
// caller passes the folders and the values its controls hold.

struct StartupPrefsResult
{
    bool loaded = false;     // "prefs.ini" was read into the record
    QString damagedCopy;     // where a damaged "prefs.ini" was kept, empty otherwise
    QStringList messages;    // what went wrong, for the log or the user
};

// Loads settingsFolder + "/prefs.ini" into a scratch record and, only when that works,
// copies it into prefs; then reads each "defaultprefs.ini" (settings folder, then
// application folder) over it. A damaged "prefs.ini" leaves prefs at its values and is
// kept as a ".corrupt" copy. The current device is cleared.
StartupPrefsResult LoadStartupPrefs(Prefs &prefs, const QString &settingsFolder,
                                    const QString &applicationFolder);

// Values the main window copies into the record before saving.
struct WindowPrefsValues
{
    float supportHeightShown = 10.0f; // in display units
    bool lockAspect = true;
    int anchorH = 1;
    int anchorV = 1;
};

// Copies the window values in, makes the dated backup in backupFolder, then saves
// settingsFolder + "/prefs.ini". False (with *error) when the save failed.
bool SaveUserPrefs(Prefs &prefs, const WindowPrefsValues &values, const QString &settingsFolder,
                   const QString &backupFolder, QString *error = nullptr);
