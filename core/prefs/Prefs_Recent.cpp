/*
 * Maintains the lists of recent files, recent fonts and favorite fonts held by Prefs. Additions
 * look for an equal entry first, so they add no duplicates, and the two recent lists drop entries
 * from the end past a fixed length. Adding a font ends in the application's font database signal
 * even if the list did not change, while a file added through AddRecentFile is also passed to the
 * desktop's recent documents.
 */
#include "core/prefs/Prefs.h"

#include "core/platform/RecentDocuments.h"
#include "core/prefs/RecentFileList.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>

namespace {

constexpr int kMaxRecentFiles = 24;
constexpr int kMaxRecentFonts = 3;

KXFont ListEntry(const KXFont &font)
{
    KXFont entry;
    entry.Name = font.Name;
    entry.Flags = font.Flags;
    return entry;
}

// Every font picker rebuilds its list on this signal.
void SignalFontDatabaseChanged()
{
    // The cast gives null when there is no QGuiApplication, and then nothing is sent.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        emit app->fontDatabaseChanged();
}

} // namespace

bool Prefs::SameListFont(const KXFont &a, const KXFont &b)
{
    return a.Flags == b.Flags && a.Name == b.Name;
}

void PutRecentFileFirst(Prefs &prefs, const QString &path)
{
    if (path.isEmpty())
        return;
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList &recent = prefs.RecentFiles;
    // Runs from the end so that removing an entry does not shift the ones still to be checked.
    // "C:/A.txt" and "c:\a.txt" count as the same file.
    for (int i = recent.size() - 1; i >= 0; --i) {
        if (recent.at(i).compare(p, Qt::CaseInsensitive) == 0)
            recent.removeAt(i);
    }
    recent.prepend(p);
    while (recent.size() > kMaxRecentFiles)
        recent.removeLast();
}

void Prefs::AddRecentFile(const QString &path)
{
    PutRecentFileFirst(*this, path);
    if (!path.isEmpty())
        AddToRecentDocuments(RecentFiles.first());
}

bool Prefs::RecentFile(int index, QString &path) const
{
    if (index < 0 || index >= RecentFiles.size())
        return false;
    path = RecentFiles.at(index);
    return true;
}

void Prefs::AddRecentFont(const KXFont &font)
{
    const bool known = std::any_of(FontRecents.cbegin(), FontRecents.cend(),
                                   [&](const KXFont &f) { return SameListFont(f, font); });
    // A listed font keeps its place instead of moving to the front. With three entries, a new font
    // goes first and pushes out the last one.
    if (!known) {
        FontRecents.prepend(ListEntry(font));
        while (FontRecents.size() > kMaxRecentFonts)
            FontRecents.removeLast();
    }
    SignalFontDatabaseChanged();
}

void Prefs::AddFavoriteFont(const KXFont &font)
{
    const bool known = std::any_of(FontFavorites.cbegin(), FontFavorites.cend(),
                                   [&](const KXFont &f) { return SameListFont(f, font); });
    if (!known)
        FontFavorites.append(ListEntry(font));
    std::stable_sort(FontFavorites.begin(), FontFavorites.end(), [](const KXFont &a, const KXFont &b) {
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
    SignalFontDatabaseChanged();
}

int Prefs::RemoveFavoriteFont(const KXFont &font)
{
    const int before = FontFavorites.size();
    FontFavorites.erase(std::remove_if(FontFavorites.begin(), FontFavorites.end(),
                                       [&](const KXFont &f) { return SameListFont(f, font); }),
                        FontFavorites.end());
    const int removed = before - FontFavorites.size();
    if (removed > 0)
        SignalFontDatabaseChanged();
    return removed;
}
