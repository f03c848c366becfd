#pragma once

#include "core/base/WorkArea.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/PathShape.h"
#include "tests/support/ScopedSingletons.h"

#include <QBuffer>
#include <QImage>

#include <memory>

// Preferences and a current project for bitmap tests; the work area is zero-sized so that
// new bitmaps stay centred on the origin.
class BitmapEnvironment
{
public:
    explicit BitmapEnvironment(bool sharing = true, bool withProject = true)
        : project(withProject ? std::make_unique<Project>() : nullptr), projectScope(project.get())
    {
        prefs.BitmapSourceSharing = sharing;
        savedW = ProgramWorkArea().width;
        savedH = ProgramWorkArea().height;
        ProgramWorkArea().width = 0.0f;
        ProgramWorkArea().height = 0.0f;
    }
    ~BitmapEnvironment()
    {
        ProgramWorkArea().width = savedW;
        ProgramWorkArea().height = savedH;
    }

    Prefs prefs;
    kxtest::ScopedPrefs prefsScope{&prefs};
    std::unique_ptr<Project> project;
    kxtest::ScopedProject projectScope;
    float savedW = 0.0f, savedH = 0.0f;
};

// A w x h grey image of one value at dpm dots per metre.
inline QImage Grey(int w, int h, int value, int dpm = 1000)
{
    QImage img(w, h, QImage::Format_Grayscale8);
    img.fill(value);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    return img;
}

// A grey ramp image; value (x * 7 + y * 13 + seed) & 255.
inline QImage RampImage(int w, int h, int seed = 0, QImage::Format f = QImage::Format_Grayscale8)
{
    QImage img(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.scanLine(y)[x] = uchar((x * 7 + y * 13 + seed) & 255);
    img.setDotsPerMeterX(2834);
    img.setDotsPerMeterY(2834);
    return f == QImage::Format_Grayscale8 ? img : img.convertToFormat(f);
}

inline QByteArray Encode(const QImage &img, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return bytes;
}

// A closed square: four straight prims over four vertices.
inline PathShape *Square(float x0, float y0, float x1, float y1)
{
    auto *p = new PathShape;
    QVector<Vert> verts(4);
    verts[0].pos = {x0, y0};
    verts[1].pos = {x1, y0};
    verts[2].pos = {x1, y1};
    verts[3].pos = {x0, y1};
    QVector<Prim> prims;
    for (int i = 0; i < 4; ++i)
        prims.append(Prim{PRIM_LINE, i, (i + 1) % 4});
    p->verts = verts;
    p->prims = prims;
    return p;
}
