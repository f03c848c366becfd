#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Registration of the project file types (".kxpt", ".kxpt2") for the current
// user, the way a freedesktop desktop expects it: a shared-mime-info package under
// $XDG_DATA_HOME/mime/packages and a desktop entry under $XDG_DATA_HOME/applications.
// Only these two files of ours are repaired; the user's own choice of a default program
// ($XDG_CONFIG_HOME/mimeapps.list) is read for the log and never changed.

extern const char kProjectMimeType[];     // "application/x-kerfxpert-project"
extern const char kDesktopEntryName[];    // "kerfxpert.desktop"
extern const char kMimePackageName[];     // "kerfxpert.xml"

// True for a name with one of the project suffixes (case-insensitive).
bool IsProjectFileName(const QString &path);

struct FileAssociationResult
{
    int changed = 0;          // entries written
    bool notified = false;    // the desktop's caches were asked to rebuild
    QString userChoice;       // the user's default program for the type; empty for none
    QStringList log;          // the lines logged, in order
};

// True when program lies inside a build folder (a folder above it holds "CMakeCache.txt"):
// such a copy registers the file types only when the user asks for it.
bool RunsFromBuildFolder(const QString &program);

// Checks and, where needed, rewrites our entries; when one changed, rebuilds the desktop's
// mime and application caches (update-mime-database, update-desktop-database, when
// installed). Each line is also written as a debug message.
FileAssociationResult RepairFileAssociation();

// Check-then-set of one entry file: "already correct" and false when the file holds
// exactly content; otherwise writes it (temporary file + rename) and returns true.
bool SetAssociationEntry(const QString &path, const QByteArray &content, QStringList *log);

// The wanted contents, for the executable at program.
QByteArray MimePackageContent();
QByteArray DesktopEntryContent(const QString &program);
// program quoted as one argument of a desktop entry's Exec key.
QString DesktopExecQuoted(const QString &program);
