/*
 * Serves the tools' cursors from two tables, one for each kind of canvas background. Asking for a
 * cursor triggers the load, which does its work once; the background preference is read at every
 * request, so switching it needs no reload. The first request must come after the QGuiApplication
 * exists, because QPixmap needs one.
 */
#include "ui/canvas/tools/ToolCursors.h"

#include "core/prefs/Prefs.h"
#include "ui/canvas/CanvasPrefs.h"

#include <QImage>
#include <QPixmap>

namespace {

constexpr int Slots = 16;

struct CursorImage
{
    const char *path;
    int hotX;
    int hotY;
};

const CursorImage Images[] = {
    {":/res/icons/PointCursor-sm.png", 8, 8},
    {":/res/icons/IntersectionCursor-sm.png", 8, 8},
    {":/res/icons/LineCursor-sm.png", 8, 8},
    {":/res/icons/LineCenter-sm.png", 8, 8},
    {":/res/icons/PointCursor-Fillet-sm.png", 8, 8},
    {":/res/icons/FilletCursor-NoCurved-sm.png", 8, 8},
    {":/res/icons/FilletCursor-NoSpace-sm.png", 8, 8},
    {":/res/icons/PointCursor-Corner-sm.png", 8, 8},
    {":/res/icons/BendCursor.png", 16, 10},
    {":/res/icons/Cursor-TwoPointRot.png", 2, 2},
    {":/res/icons/CursorInvalid.png", 8, 8},
    {":/res/icons/CursorInsertTab.png", 8, 8},
    {":/res/icons/CursorMoveTab.png", 8, 8},
};

QCursor lightCursors[Slots];
QCursor darkCursors[Slots];
bool loaded = false;

} // namespace

// The library is static: its resources must be registered by hand.
static void InitResources()
{
    // The macro declares an external function, so it has to expand at global scope, outside the
    // unnamed namespace.
    Q_INIT_RESOURCE(ToolCursors);
}

void LoadToolCursors()
{
    if (loaded)
        return;
    // Set before the work starts, so an image that fails to load is not tried again.
    loaded = true;
    InitResources();
    for (QCursor *table : {lightCursors, darkCursors}) {
        table[13] = QCursor(Qt::IBeamCursor);
        table[14] = QCursor(Qt::ArrowCursor);
    }
    for (int k = 0; k < int(sizeof(Images) / sizeof(Images[0])); ++k) {
        QImage image(QString::fromLatin1(Images[k].path));
        // A slot whose image fails keeps its default QCursor, an arrow, in both tables.
        if (image.isNull())
            continue;
        image = image.convertToFormat(QImage::Format_ARGB32);
        lightCursors[k] = QCursor(QPixmap::fromImage(image), Images[k].hotX, Images[k].hotY);
        // InvertRgb leaves alpha alone, so transparent pixels stay transparent.
        image.invertPixels(QImage::InvertRgb);
        darkCursors[k] = QCursor(QPixmap::fromImage(image), Images[k].hotX, Images[k].hotY);
    }
}

QCursor ToolCursor(int slot)
{
    LoadToolCursors();
    if (slot < 0 || slot >= Slots)
        return QCursor(Qt::ArrowCursor);
    return CanvasPrefs().DarkBackground ? darkCursors[slot] : lightCursors[slot];
}
