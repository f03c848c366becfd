#pragma once

// What every PDF and Illustrator harness sets up once: an application object for Qt's
// image readers, and offscreen platform.

#include <QCoreApplication>
#include <QImage>

#include <cstdlib>

namespace kxfuzz {

inline void InitQt()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QCoreApplication app(argc, argv);
}

} // namespace kxfuzz
