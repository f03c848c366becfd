#pragma once

// What every PDF and Illustrator harness sets up once: an application object for Qt's
// image readers, and offscreen platform.

#include <QGuiApplication>
#include <QImage>

#include <cstdlib>

namespace kxfuzz {

inline void InitQt()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Kept for the whole run: held by a pointer, so the leak checker sees it as live.
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;
}

} // namespace kxfuzz
