/*
 * Rebuilds the loaded SHX fonts from a folder: it empties registry and library, loads the files it
 * finds into the registry, then copies each registered font into the library. The shorter
 * overloads supply the global objects and the preference path and end in the first one.
 */
#include "core/fonts/ReloadShxFonts.h"

#include "core/base/GlobalFlags.h"
#include "core/fonts/FontLibrary.h"
#include "core/fonts/ShxFontRegistry.h"
#include "core/prefs/Prefs.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

int ReloadShxFonts(const QString &shxPath, ShxFontRegistry &registry, FontLibrary &library,
                   QStringList *errors)
{
    if (shxPath.isEmpty()) {
        registry.Clear();
        library.RemoveShxFonts();
        return 0;
    }
    // Tested before anything is cleared, so a wrong path leaves the loaded fonts in place.
    if (!QFileInfo(shxPath).isDir())
        return -1;

    registry.Clear();
    library.RemoveShxFonts();

    QStringList paths;
    QDirIterator it(shxPath, {QStringLiteral("*.shx")},
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoSymLinks
                        | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(it.next());
    // The order decides which duplicate wins: with a/x.shx and b/x.shx both fonts are registered,
    // but the library keeps the one from b, added last.
    std::sort(paths.begin(), paths.end());

    for (const QString &path : qAsConst(paths)) {
        QString error;
        // A file that fails is reported and skipped; the remaining files still load.
        if (registry.AddFile(path, &error))
            continue;
        qCDebug(lcKerfXpert).noquote() << error;
        if (errors)
            errors->append(error);
    }

    for (const ShxFontEntry *e : registry.Entries()) {
        KXFont f;
        f.Flags = KXFont::ShxFlag;
        f.Family = e->name.isEmpty() ? e->baseName : e->name;
        f.Name = e->baseName;
        f.Shx = e->font;
        library.AddFont(f);
    }
    // Counts registry entries, so two files sharing a base name count as two although the library
    // holds one.
    return registry.Entries().size();
}

int ReloadShxFonts(const QString &shxPath, QStringList *errors)
{
    return ReloadShxFonts(shxPath, ShxFontRegistry::Global(), FontLibrary::Global(), errors);
}

int ReloadShxFonts()
{
    return ReloadShxFonts(static_cast<QStringList *>(nullptr));
}

int ReloadShxFonts(QStringList *errors)
{
    const Prefs *prefs = Prefs::Singleton();
    return prefs ? ReloadShxFonts(prefs->SHXPath, errors) : -1;
}
