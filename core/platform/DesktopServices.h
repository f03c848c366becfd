#pragma once

#include <QUrl>

#include <functional>

// Hands web addresses and files to the desktop (the default browser, the file manager).
// Every such hand-off of the program goes through OpenOnDesktop, so that a test can put a
// recorder in place of the desktop.
using DesktopOpener = std::function<bool(const QUrl &url)>;

// True when the desktop (or the installed opener) took the address.
bool OpenOnDesktop(const QUrl &url);
// Installs an opener in place of the desktop's; an empty one puts the desktop's back.
// Returns the opener that was installed before (empty for the desktop's).
DesktopOpener SetDesktopOpener(DesktopOpener opener);
