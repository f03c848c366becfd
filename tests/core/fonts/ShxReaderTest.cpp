// Reading the four SHX file kinds, and refusing damaged files cleanly.

#include "ShxFixtures.h"

#include "core/fonts/ShxFont.h"

#include <gtest/gtest.h>

using namespace shxfix;

namespace {

struct KindCase
{
    const char *label;
    QByteArray file;
    QString fontName;
    int glyphs; // including the information shape
};

} // namespace

TEST(ShxReader, EveryKindLoadsGlyphsNamesAndMetrics)
{
    // The byte 0xe9 at the end of the unifont name is not valid UTF-8, so that case passes only if
    // the name is read as Latin-1.
    const KindCase cases[] = {
        {"shapes 1.0", Shapes(BasicGlyphs()), "Test", 3},
        {"shapes 1.1", Shapes(BasicGlyphs(), "Eleven", true), "Eleven", 3},
        {"shapes without info", Shapes(BasicGlyphs(), QByteArray()), "", 2},
        {"bigfont", BigFont(BasicGlyphs()), "", 3},
        {"unifont", UniFont(BasicGlyphs(), "Uni\xe9"), QString::fromLatin1("Uni\xe9"), 3},
    };
    for (const KindCase &c : cases) {
        SCOPED_TRACE(c.label);
        ShxFont f;
        QString error;
        ASSERT_TRUE(f.Load(c.file, &error)) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(f.Name(), c.fontName);
        ASSERT_EQ(f.GlyphCount(), c.glyphs);
        const int x = f.GlyphIndex('X');
        ASSERT_GE(x, 0);
        EXPECT_EQ(f.Glyph(x).name, QStringLiteral("ex"));
        EXPECT_EQ(f.Glyph(x).length, BasicGlyphs()[0].def.size());
        EXPECT_EQ(f.Glyph(x).bytes, BasicGlyphs()[0].def);
        EXPECT_EQ(f.GlyphIndex('q'), -1);
        // All five cases expect the same metrics, including the one without an information shape,
        // so the loader cannot depend on that shape's first two bytes alone.
        EXPECT_FLOAT_EQ(f.CapHeight(), 10.0f);
        EXPECT_FLOAT_EQ(f.Descent(), 3.0f);
        EXPECT_FLOAT_EQ(f.XWidth(), 10.0f);
    }
}

TEST(ShxReader, InformationShapeKeepsFourBytesAndNoName)
{
    ShxFont f;
    ASSERT_TRUE(f.Load(Shapes(BasicGlyphs(), "Info")));
    // The information shape is stored as an ordinary glyph under code 0. Its text becomes the font
    // name; of the four bytes left, 10 and 3 equal the cap height and descent expected above.
    const ShxGlyph &g = f.Glyph(f.GlyphIndex(0));
    EXPECT_EQ(g.length, 4);
    EXPECT_EQ(g.bytes, Bytes({10, 3, 0, 0}));
    EXPECT_TRUE(g.name.isEmpty());
}

TEST(ShxReader, RepeatedCodeMapsToLastGlyph)
{
    QVector<Glyph> g = BasicGlyphs();
    // Both glyphs stay stored, giving 3 + 1 = 4, but the lookup gives one index per code and the
    // later glyph replaces the earlier.
    g.append({'X', Bytes({8, 1, 1}), "second"});
    ShxFont f;
    ASSERT_TRUE(f.Load(Shapes(g)));
    EXPECT_EQ(f.Glyph(f.GlyphIndex('X')).name, QStringLiteral("second"));
    EXPECT_EQ(f.GlyphCount(), 4);
}

TEST(ShxReader, EmptyButValidFilesLoadWithoutGlyphs)
{
    // Exactly 30 bytes with count 0.
    QByteArray shapes("AutoCAD-86 shapes 1.0\r\n\x1a");
    // The signature takes 24 bytes and the three 16-bit fields 6, which makes the 30-byte header;
    // the last field is the glyph count.
    U16(shapes, 0);
    U16(shapes, 0);
    U16(shapes, 0);
    ASSERT_EQ(shapes.size(), 30);

    // The first index entry ends beyond its own offset.
    QByteArray big("AutoCAD-86 bigfont 1.0\r\n\x1a");
    // The header is 25 + 6 = 31 bytes, so the single 8-byte entry covers bytes 31 to 38. Its
    // offset of 32 points inside the entry itself; the file must still load, with no glyphs and
    // zero metrics.
    U16(big, 1);
    U16(big, 0);
    U16(big, 0);
    U16(big, 'X');
    U16(big, 2);
    U32(big, 32);
    big += Bytes({8, 1});

    for (const QByteArray &file : {shapes, big}) {
        ShxFont f;
        EXPECT_TRUE(f.Load(file));
        EXPECT_EQ(f.GlyphCount(), 0);
        EXPECT_EQ(f.CapHeight(), 0.0f);
        EXPECT_EQ(f.Descent(), 0.0f);
    }
}

TEST(ShxReader, BigFontSkipsEmptySlots)
{
    QByteArray big = BigFont(BasicGlyphs());
    // Turn the entry of "j" (third index entry) into an empty slot.
    const int entry = 31 + 4 + 2 * 8;
    // Entry 2 starts at 31 + 4 + 16 = 51, and its first two bytes are the code. Length and offset
    // stay intact, so the zero code alone has to make the loader drop the glyph.
    big[entry] = 0;
    big[entry + 1] = 0;
    ShxFont f;
    ASSERT_TRUE(f.Load(big));
    EXPECT_EQ(f.GlyphCount(), 2);
    EXPECT_EQ(f.GlyphIndex('j'), -1);
}

TEST(ShxReader, DamagedFilesAreRefusedWithAMessage)
{
    const QByteArray shapes = Shapes(BasicGlyphs());
    QByteArray bigBadOffset = BigFont(BasicGlyphs());
    bigBadOffset[31 + 4 + 8 + 4 + 3] = char(0x7f); // offset of "X" far past the end
    QByteArray uniTooMany = UniFont(BasicGlyphs());
    uniTooMany[27] = 1; // count 65536 + 3
    QByteArray shapesHuge = shapes;
    shapesHuge[28] = char(0xff); // count claims far more entries than the file holds
    shapesHuge[29] = char(0xff);

    const struct
    {
        const char *label;
        QByteArray file;
        // Matched as a part of the error text. The character number counts from 0, so a file that
        // lost its last bytes names 2, the last of three.
        const char *message;
    } cases[] = {
        {"unknown signature", QByteArray("AutoCAD-86 shapes 2.0\r\n\x1a") + QByteArray(20, 'x'),
         "unknown signature"},
        {"signature alone", QByteArray("AutoCAD-86 shapes 1.0"), "too short"},
        {"signature cut", QByteArray("AutoCAD-86 shapes 1."), "unknown signature"},
        {"short shapes", shapes.left(29), "too short"},
        {"short bigfont", BigFont(BasicGlyphs()).left(30), "too short"},
        {"short unifont", UniFont(BasicGlyphs()).left(28), "too short"},
        {"shapes index past end", shapesHuge, "index"},
        {"shapes definition cut", shapes.left(shapes.size() - 1), "incomplete data at character 2"},
        {"shapes name without NUL", shapes.left(30 + 3 * 4 + 3), "font name"},
        {"bigfont offset outside", bigBadOffset, "outside the file"},
        {"unifont too many", uniTooMany, "65535"},
        {"unifont cut", UniFont(BasicGlyphs()).chopped(2), "incomplete data at character 2"},
        {"empty", QByteArray(), "unknown signature"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        ShxFont f;
        QString error;
        EXPECT_FALSE(f.Load(c.file, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
        EXPECT_TRUE(f.IsEmpty());
        EXPECT_EQ(f.GlyphIndex('X'), -1);
    }
}

TEST(ShxReader, BigFontOverlappingEntriesAreBounded)
{
    // Many index entries sharing one long definition would copy it for each entry.
    auto overlapping = [](int entries, int length) {
        QByteArray f("AutoCAD-86 bigfont 1.0\r\n\x1a");
        U16(f, entries);
        U16(f, 0);
        U16(f, 0);
        // Every entry points at the same bytes right behind the index: with 100 entries that is 31
        // + 800 = 831.
        const quint32 data = quint32(f.size() + 8 * entries);
        for (int k = 0; k < entries; ++k) {
            // Codes run from 1 to 60000 and then repeat, so they fit 16 bits and never become 0,
            // which would mark an empty slot.
            U16(f, 1 + k % 60000);
            U16(f, length);
            U32(f, data);
        }
        return f + QByteArray(length, char(0x10));
    };
    // In the second case a file of about 80 KB would expand to 2000 * 65535, about 131 million
    // bytes. In the third, 70000 does not fit the 16-bit count field, yet the load must still be
    // refused.
    const struct
    {
        const char *label;
        int entries, length;
        bool loads;
    } cases[] = {
        {"a few shared definitions", 100, 1000, true},
        {"copies beyond the size limit", 2000, 65535, false},
        {"more than 65535 glyphs", 70000, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        ShxFont f;
        QString error;
        EXPECT_EQ(f.Load(overlapping(c.entries, c.length), &error), c.loads);
        if (c.loads)
            EXPECT_EQ(f.GlyphCount(), c.entries);
        else
            EXPECT_TRUE(error.contains("65535")) << error.toStdString();
    }
}

TEST(ShxReader, EveryTruncationLoadsOrFailsCleanly)
{
    for (const QByteArray &file :
         {Shapes(BasicGlyphs()), BigFont(BasicGlyphs()), UniFont(BasicGlyphs())}) {
        // The full length is left out, so each pass works on a cut file; some cuts may still load.
        for (int n = 0; n < file.size(); ++n) {
            ShxFont f;
            // A copy of exactly n bytes, so reading past it is caught by sanitizers.
            const QByteArray cut(file.constData(), n);
            if (f.Load(cut))
                EXPECT_LE(f.GlyphCount(), 3);
            else
                EXPECT_TRUE(f.IsEmpty());
        }
    }
}
