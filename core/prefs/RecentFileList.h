#pragma once

class Prefs;
class QString;

// What Prefs::AddRecentFile does to the preferences' RecentFiles, without telling the
// desktop's recent documents: for a caller that tells them itself.
void PutRecentFileFirst(Prefs &prefs, const QString &path);
