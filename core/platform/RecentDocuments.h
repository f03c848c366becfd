#pragma once

#include <QString>

// Adds a document to the desktop's recently-used list ($XDG_DATA_HOME/recently-used.xbel),
// or refreshes its entry. The list is rewritten through a temporary file and a rename; a
// list that cannot be read as XBEL is left untouched. False when nothing was written.
bool AddToRecentDocuments(const QString &path);

// The list file.
QString RecentDocumentsFile();
