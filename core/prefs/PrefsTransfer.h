#pragma once

#include <QString>

class Prefs;

// Putting a preferences file in place of "prefs.ini", and reading it again (the export is
// ExportPrefsFile).
namespace PrefsTransfer {

// Puts a copy of the file in place of settingsFolder + "/prefs.ini". The file must be one
// the preferences loader takes (Prefs::LoadFile: its size limit, a JSON object); the copy is
// written beside the target and renamed over it, so a failed import leaves the current file
// as it was. An empty path does nothing and succeeds; anything else that fails gives false
// with *error saying why.
bool ImportPrefsFrom(const QString &path, const QString &settingsFolder, QString *error = nullptr);

// Reads "prefs.ini" again into prefs, then both "defaultprefs.ini" (settings folder, then
// the program's folder) over it. False, prefs unchanged, when "prefs.ini" can't be read.
bool ReloadPrefs(Prefs &prefs, const QString &settingsFolder, const QString &applicationFolder);

} // namespace PrefsTransfer
