#pragma once

// Builds small SHX font files of each kind from glyph definitions, for tests.

#include <QByteArray>
#include <QString>
#include <QVector>

#include <initializer_list>

namespace shxfix {

struct Glyph
{
    quint16 code = 0;
    QByteArray def; // definition bytes without the name
    QByteArray name;
};

inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v & 0xff));
    return b;
}

inline void U16(QByteArray &out, int v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

inline void U32(QByteArray &out, quint32 v)
{
    U16(out, int(v & 0xffff));
    U16(out, int(v >> 16));
}

// Named definition as stored in the file: name, NUL, bytes.
inline QByteArray Stored(const Glyph &g)
{
    return g.name + QByteArray(1, '\0') + g.def;
}

// "X" (cap height 10, width 10, advance 14) and "j" (3 below the base line, advance 6).
inline QVector<Glyph> BasicGlyphs()
{
    return {
        {'X', Bytes({1, 8, 10, 10, 2, 8, -10, 0, 1, 8, 10, -10, 2, 8, 4, 0, 0}), "ex"},
        {'j', Bytes({2, 8, 2, 7, 1, 8, 0, -10, 2, 8, 4, 3, 0}), "jay"},
    };
}

// Shapes file; with a font name the first shape is the information shape 0.
inline QByteArray Shapes(const QVector<Glyph> &glyphs, const QByteArray &fontName = "Test",
                         bool v11 = false)
{
    QByteArray f(v11 ? "AutoCAD-86 shapes 1.1\r\n\x1a" : "AutoCAD-86 shapes 1.0\r\n\x1a");
    QVector<QByteArray> defs;
    QVector<int> codes;
    if (!fontName.isNull()) {
        codes.append(0);
        defs.append(fontName + QByteArray(1, '\0') + Bytes({10, 3, 0, 0}));
    }
    for (const Glyph &g : glyphs) {
        codes.append(g.code);
        defs.append(Stored(g));
    }
    U16(f, 0);
    U16(f, 255);
    U16(f, codes.size());
    for (int k = 0; k < codes.size(); ++k) {
        U16(f, codes[k]);
        U16(f, defs[k].size());
    }
    for (const QByteArray &d : defs)
        f += d;
    return f;
}

// Big font with one escape range; the first entry is the information shape 0.
inline QByteArray BigFont(const QVector<Glyph> &glyphs)
{
    QByteArray f("AutoCAD-86 bigfont 1.0\r\n\x1a");
    QVector<Glyph> all;
    all.append({0, Bytes({10, 3, 0, 0}), "Big"});
    all += glyphs;
    U16(f, all.size());
    U16(f, 0);
    U16(f, 1); // escape ranges
    U16(f, 0x81);
    U16(f, 0x9f);
    int offset = f.size() + 8 * all.size();
    QByteArray data;
    for (const Glyph &g : all) {
        const QByteArray d = Stored(g);
        U16(f, g.code);
        U16(f, d.size());
        U32(f, quint32(offset));
        offset += d.size();
        data += d;
    }
    return f + data;
}

inline QByteArray UniFont(const QVector<Glyph> &glyphs, const QByteArray &fontName = "Uni")
{
    QByteArray f("AutoCAD-86 unifont 1.0\r\n\x1a");
    U32(f, quint32(glyphs.size() + 1));
    U16(f, fontName.size() + 1 + 6);
    f += fontName + QByteArray(1, '\0') + Bytes({10, 3, 0, 0, 0, 0});
    for (const Glyph &g : glyphs) {
        const QByteArray d = Stored(g);
        U16(f, g.code);
        U16(f, d.size());
        f += d;
    }
    return f;
}

} // namespace shxfix
