#pragma once

// What the harnesses set up once: an application object for Qt's image readers (offscreen),
// and for the importers the preferences, the layer tables and a message box that shows
// nothing; scratch files for the readers that take a path; and checks of what a reader
// promises, which stop the run so that libFuzzer keeps the input.

#include "core/document/LayerTables.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "translators/Translator.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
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

// Debug lines and message boxes of a million runs would only slow the fuzzer.
inline void Quiet()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    SetAskYesNoHandler([](const QString &, const QString &, bool, bool) { return false; });
}

// Everything an import needs around it, made once and kept for the run.
inline void InitImports()
{
    InitQt();
    static Prefs *prefs = new Prefs;
    Prefs::SetSingleton(prefs);
    static LayerTables *tables = [] {
        auto *t = new LayerTables;
        t->Build();
        return t;
    }();
    LayerTables::SetCurrent(tables);
    Quiet();
}

inline QByteArray Bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

// A folder of the run's own, removed at exit.
inline QString Scratch(const QString &name)
{
    static QTemporaryDir *dir = new QTemporaryDir;
    return dir->filePath(name);
}

inline bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace kxfuzz

// A promise of the reader that the input broke.
#define KXFUZZ_CHECK(condition)                                                           \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__,        \
                         #condition);                                                     \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)

namespace kxfuzz {

// The importers' promise: every shape they give has finite bounds.
inline void CheckFinite(Shape *result)
{
    if (!result)
        return;
    KXFUZZ_CHECK(FiniteBounds(result));
    if (result->Type() == Shape::Type_Group)
        for (Shape *leaf : static_cast<GroupShape *>(result)->CollectLeaves())
            KXFUZZ_CHECK(FiniteBounds(leaf));
}

} // namespace kxfuzz
