#pragma once

#include <QString>

// Copies the settings folder's "prefs.ini" to path: written beside the target and renamed
// over it, so an existing file is replaced only by a complete copy. False with *error when
// the source cannot be read or the copy cannot be written.
bool ExportPrefsFile(const QString &settingsFolder, const QString &path, QString *error = nullptr);
