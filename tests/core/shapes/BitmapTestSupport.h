#pragma once

#include "core/base/WorkArea.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/PathShape.h"
#include "tests/support/ScopedSingletons.h"

#include <QBuffer>
#include <QImage>

#include <memory>

#include <zlib.h>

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

// Little-endian writers for hand-built file fixtures.
inline void Put16(QByteArray &b, quint16 v) { b.append(char(v & 255)).append(char(v >> 8)); }
inline void Put32(QByteArray &b, quint32 v) { Put16(b, quint16(v & 0xffff)); Put16(b, quint16(v >> 16)); }
inline void Put32BE(QByteArray &b, quint32 v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.append(char((v >> shift) & 255));
}

// The 54 bytes of a BMP file and info header; the pixel data is up to the caller.
inline QByteArray BmpHeader(qint32 w, qint32 h, int bits, qint32 dpmX, qint32 dpmY)
{
    QByteArray b("BM", 2);
    Put32(b, 0); // file size: readers ignore it
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, quint32(w));
    Put32(b, quint32(h));
    Put16(b, 1);
    Put16(b, quint16(bits));
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, quint32(dpmX));
    Put32(b, quint32(dpmY));
    Put32(b, 0);
    Put32(b, 0);
    return b;
}

// One PNG chunk with its length and CRC.
inline QByteArray PngChunk(const char *type, const QByteArray &data)
{
    QByteArray body(type, 4);
    body += data;
    QByteArray chunk;
    Put32BE(chunk, quint32(data.size()));
    chunk += body;
    Put32BE(chunk, quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
    return chunk;
}

// The PNG signature and an 8-bit grey IHDR chunk of w x h.
inline QByteArray PngHead(quint32 w, quint32 h)
{
    QByteArray ihdr;
    Put32BE(ihdr, w);
    Put32BE(ihdr, h);
    ihdr.append(char(8)).append(char(0)).append(char(0)).append(char(0)).append(char(0));
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr);
}

// A complete w x h grey PNG of one value, with a pHYs chunk when unit >= 0.
inline QByteArray GreyPng(int w, int h, int unit, quint32 dpmX = 0, quint32 dpmY = 0)
{
    QByteArray out = PngHead(quint32(w), quint32(h));
    if (unit >= 0) {
        QByteArray phys;
        Put32BE(phys, dpmX);
        Put32BE(phys, dpmY);
        phys.append(char(unit));
        out += PngChunk("pHYs", phys);
    }
    QByteArray raw;
    for (int y = 0; y < h; ++y)
        raw += char(0) + QByteArray(w, char(90));
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray packed(int(size), '\0');
    compress(reinterpret_cast<Bytef *>(packed.data()), &size,
             reinterpret_cast<const Bytef *>(raw.constData()), uLong(raw.size()));
    packed.truncate(int(size));
    return out + PngChunk("IDAT", packed) + PngChunk("IEND", QByteArray());
}
