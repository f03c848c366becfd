#pragma once

#include <QString>
#include <QStringList>

// The copy of a project file kept while a save writes over it, "<base>_XXXXXX.<suffix>"
// beside the file. The copies in flight are listed in "save_backups.txt" in the settings
// folder, so that the copies of a save that never finished (the program was killed) are
// known by name: the next save of that project removes them, and no other file.
namespace SaveBackup {

// Copies the file at path to a new name beside it, with the suffix of the project format
// (format as ProjectFormatForPath gives it), and lists the copy. Its name; empty when no copy
// could be made.
QString Make(const QString &path, int format);
// Removes the listed copies of the project at path, this save's and those that earlier saves
// left behind; the names of those that could not be removed.
QStringList RemoveLeftovers(const QString &path);

} // namespace SaveBackup
