#pragma once

#include <QString>

class Prefs;

// Moving "prefs.ini" in and out of the settings folder, and reading it again.
namespace PrefsTransfer {

// Puts a copy of the file in place of settingsFolder + "/prefs.ini". The file must be a
// preferences file (a JSON object); the copy is written beside the target and renamed over
// it, so a failed import leaves the current file as it was. An empty path does nothing and
// succeeds; anything else that fails gives false with *error.
bool ImportPrefsFrom(const QString &path, const QString &settingsFolder, QString *error = nullptr);

// Writes a copy of settingsFolder + "/prefs.ini" to path: to a temporary file beside it
// first, renamed over the target when complete. False with *error when it fails; a file
// already at path then keeps its content.
bool ExportPrefsTo(const QString &path, const QString &settingsFolder, QString *error = nullptr);

// Reads "prefs.ini" again into prefs, then both "defaultprefs.ini" (settings folder, then
// the program's folder) over it. False, prefs unchanged, when "prefs.ini" can't be read.
bool ReloadPrefs(Prefs &prefs, const QString &settingsFolder, const QString &applicationFolder);

} // namespace PrefsTransfer
