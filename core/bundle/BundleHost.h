#pragma once

#include <QString>
#include <QVector>

#include <functional>

// An open art library as the bundles see it.
struct BundleArtLibrary
{
    QString path;
    QString name;
};

// What the bundle export and import need of the rest of the program. The main window fills
// the hooks; unset ones fall back to the preferences' own lists.
struct BundleHost
{
    // The open art libraries, in the order of the open-library list.
    std::function<QVector<BundleArtLibrary>()> openArtLibraries;
    // Opens the art library at path and lists it in the dock without selecting it; true
    // when it was not open before.
    std::function<bool(const QString &path)> registerArtLibrary;
    // The shortcut file was replaced: every action back to its default, then the file.
    std::function<void(const QString &path)> hotkeysImported;
    // The list of cut library files changed.
    std::function<void()> cutLibrariesChanged;
    // The window's state is stored and the preferences saved with a backup.
    std::function<bool()> savePrefs;
};

BundleHost &TheBundleHost();
QVector<BundleArtLibrary> OpenArtLibrariesForBundle();
bool RegisterArtLibraryFromBundle(const QString &path);
