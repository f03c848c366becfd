/*
 * Lists the art libraries a bundle may use and registers new ones, going through the
 * TheBundleHost() hooks when they are set and otherwise straight to the preferences' ArtLibraries.
 */
#include "core/bundle/BundleHost.h"

#include "core/prefs/Prefs.h"

#include <QFileInfo>

BundleHost &TheBundleHost()
{
    static BundleHost host;
    return host;
}

QVector<BundleArtLibrary> OpenArtLibrariesForBundle()
{
    if (TheBundleHost().openArtLibraries)
        return TheBundleHost().openArtLibraries();
    // Without the art library list: the libraries the preferences remember as open.
    QVector<BundleArtLibrary> list;
    if (const Prefs *prefs = Prefs::Singleton())
        for (const QString &path : prefs->ArtLibraries)
            if (QFileInfo(path).isFile())
                list.append({path, QFileInfo(path).completeBaseName()});
    return list;
}

bool RegisterArtLibraryFromBundle(const QString &path)
{
    if (TheBundleHost().registerArtLibrary)
        return TheBundleHost().registerArtLibrary(path);
    // Without the hook, true still means newly added: missing preferences, an empty path and a
    // path already listed give false.
    Prefs *prefs = Prefs::Singleton();
    if (!prefs || path.isEmpty() || prefs->ArtLibraries.contains(path))
        return false;
    prefs->ArtLibraries.append(path);
    return true;
}
