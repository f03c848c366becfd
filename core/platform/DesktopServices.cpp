/*
 * Sends an address to the installed opener, or to Qt's desktop services when none is set.
 */
#include "core/platform/DesktopServices.h"

#include <QDesktopServices>

namespace {

DesktopOpener &InstalledOpener()
{
    // Built on first use, so it is ready even for calls made during static initialisation.
    static DesktopOpener opener;
    return opener;
}

} // namespace

bool OpenOnDesktop(const QUrl &url)
{
    if (!url.isValid())
        return false;
    if (const DesktopOpener &opener = InstalledOpener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

DesktopOpener SetDesktopOpener(DesktopOpener opener)
{
    // Moved out first, as the next line overwrites it.
    DesktopOpener previous = std::move(InstalledOpener());
    InstalledOpener() = std::move(opener);
    return previous;
}
