#include "core/fonts/FontLibrary.h"
#include "core/geometry/XForm.h"
#include "tests/translators/dxf/DxfTestSupport.h"
#include "translators/dxf/DxfTextCodes.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace kxtest;

namespace {

QByteArray Text(std::initializer_list<DxfPair> pairs)
{
    return DxfPairs({{0, "TEXT"}, {8, "0"}}) + DxfPairs(pairs);
}

QByteArray MText(std::initializer_list<DxfPair> pairs)
{
    return DxfPairs({{0, "MTEXT"}, {8, "0"}}) + DxfPairs(pairs);
}

std::vector<TextShape *> Texts(const QByteArray &entities, DxfImport *keep = nullptr)
{
    DxfImport imp = ImportDxf(DxfDrawing(entities));
    std::vector<TextShape *> out = imp.LeavesOf<TextShape>(Shape::Type_Text);
    if (keep) {
        *keep = std::move(imp);
    } else {
        // The shapes stay alive for the caller's checks.
        static std::vector<DxfImport> kept;
        kept.push_back(std::move(imp));
    }
    return out;
}

} // namespace

TEST(DxfText, TextPlacementAndJustification)
{
    ImportEnv env;
    // Group 1 before group 10 is lost.
    EXPECT_TRUE(Texts(Text({{1, "lost"}, {10, "0"}, {20, "0"}, {40, "2"}})).empty());

    DxfImport imp;
    const auto texts = Texts(
        Text({{10, "1"}, {20, "2"}, {40, "2"}, {1, "mid"}, {72, "4"}, {11, "5"}, {21, "6"}})
            + Text({{10, "1"}, {20, "2"}, {40, "2"}, {1, "left"}, {11, "5"}, {21, "6"}})
            + Text({{10, "1"}, {20, "2"}, {40, "2"}, {1, "top"}, {73, "3"}})
            + Text({{10, "1"}, {20, "2"}, {40, "2"}, {1, "base"}, {73, "1"}, {50, "90"}})
            + DxfPairs({{0, "ATTRIB"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "2"}, {1, "att"},
                        {2, "TAG"}, {72, "4"}, {72, "2"}, {11, "5"}, {21, "6"}}),
        &imp);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0]->alignH, 1);
    EXPECT_FLOAT_EQ(texts[0]->xform.dx, 5.0f);
    EXPECT_FLOAT_EQ(texts[0]->xform.dy, 6.0f);
    EXPECT_EQ(texts[1]->alignH, 0);
    EXPECT_FLOAT_EQ(texts[1]->xform.dx, 1.0f);
    EXPECT_EQ(texts[2]->alignV, 0);
    EXPECT_GT(texts[2]->xform.dy, 2.0f); // shifted up by the font's ascent
    EXPECT_EQ(texts[3]->alignV, 2);
    EXPECT_FLOAT_EQ(texts[3]->xform.dy, 2.0f);
    // Turned counter-clockwise by 90 degrees: the text's x axis points up.
    EXPECT_NEAR(texts[3]->xform.MapVector(Point2(1, 0)).y, 1.0f, 1e-5f);
    // ATTRIB keeps its first 72 and does not turn 4 into middle.
    EXPECT_EQ(texts[4]->alignH, 0);
    EXPECT_FLOAT_EQ(texts[4]->xform.dx, 5.0f);
    for (TextShape *t : texts)
        EXPECT_FALSE(t->weld);
}

TEST(DxfText, MTextRequiredGroupsAndPlacement)
{
    ImportEnv env;
    const std::initializer_list<DxfPair> base = {{10, "10"}, {20, "20"}, {40, "2"}, {41, "30"},
                                                 {71, "5"}, {1, "Hello"}};
    EXPECT_EQ(Texts(MText(base)).size(), 1u);
    // Without a reference width (41) the text is not wrapped; without an attachment point
    // (71) it hangs from its top left corner.
    const auto unwrapped = Texts(MText({{10, "10"}, {20, "20"}, {40, "2"}, {71, "5"}, {1, "x"}}));
    ASSERT_EQ(unwrapped.size(), 1u);
    EXPECT_NEAR(unwrapped[0]->Bounds().x + unwrapped[0]->Bounds().width / 2, 10.0f, 1e-3f);
    const auto topLeft = Texts(MText({{10, "10"}, {20, "20"}, {40, "2"}, {41, "3"}, {1, "x"}}));
    ASSERT_EQ(topLeft.size(), 1u);
    EXPECT_NEAR(topLeft[0]->Bounds().x, 10.0f, 1e-3f);
    EXPECT_NEAR(topLeft[0]->Bounds().y + topLeft[0]->Bounds().height, 20.0f, 1e-3f);
    // Without its height or insertion point an MTEXT is left out, and the warning counts it.
    ImportEnv::Messages().clear();
    DxfImport counted;
    EXPECT_TRUE(Texts(MText({{10, "10"}, {20, "20"}, {1, "x"}}) + MText({{40, "2"}, {1, "y"}})
                          + DxfLine(0, 0, 5, 0),
                      &counted)
                    .empty());
    EXPECT_EQ(counted.translator->Warning(), QStringLiteral("Entities not imported: 2 MTEXT."));

    // Attachment 5: the bounds' centre lands on the insertion point.
    DxfImport imp;
    const auto centred = Texts(MText(base), &imp);
    ASSERT_EQ(centred.size(), 1u);
    const Rect2 b = centred[0]->Bounds();
    EXPECT_NEAR(b.x + b.width / 2, 10.0f, 1e-3f);
    EXPECT_NEAR(b.y + b.height / 2, 20.0f, 1e-3f);

    // Whichever of direction vector and rotation comes last wins.
    const auto turned = Texts(
        MText({{10, "0"}, {20, "0"}, {40, "2"}, {41, "30"}, {71, "7"}, {11, "0"}, {21, "1"},
               {50, "0"}, {1, "rot"}})
        + MText({{10, "0"}, {20, "0"}, {40, "2"}, {41, "30"}, {71, "7"}, {50, "0"}, {11, "0"},
                 {21, "1"}, {1, "dir"}}));
    ASSERT_EQ(turned.size(), 2u);
    EXPECT_NEAR(turned[0]->xform.MapVector(Point2(1, 0)).y, 0.0f, 1e-5f);
    EXPECT_NEAR(turned[1]->xform.MapVector(Point2(1, 0)).y, 1.0f, 1e-5f);
}

TEST(DxfText, MTextCodesFontsColoursAndSpacing)
{
    ImportEnv env;
    const auto texts = Texts(
        MText({{10, "0"}, {20, "0"}, {40, "2"}, {41, "30"}, {71, "1"},
               {1, "{\\fNoSuchFont|b1|i0|c0|p34;word}"}})
        + MText({{10, "0"}, {20, "0"}, {40, "2"}, {41, "30"}, {71, "1"}, {44, "2"},
                 {1, "a\\\\b\\{c{}d{ }e\\Pf\\H3;g"}})
        + MText({{10, "0"}, {20, "0"}, {40, "2"}, {41, "30"}, {71, "1"}, {62, "5"},
                 {1, "\\c255;red"}}));
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->text, QStringLiteral("word"));
    EXPECT_TRUE(texts[0]->bold);
    EXPECT_FALSE(texts[0]->italic);
    EXPECT_FLOAT_EQ(texts[0]->lineSpacing, 0.0f);
    // Brace groups are read before the clean-up: "{ }" leaves its blank.
    EXPECT_EQ(texts[1]->text, QStringLiteral("a\\b{cd e\nfg"));
    EXPECT_FLOAT_EQ(texts[1]->lineSpacing, 137.5f);

    DxfImport imp = ImportDxf(DxfDrawing(MText({{10, "0"}, {20, "0"}, {40, "2"}, {41, "30"},
                                                {71, "1"}, {62, "5"}, {1, "\\c255;red"}})));
    ASSERT_TRUE(imp.result);
    EXPECT_EQ(imp.ColourOf(imp.Leaves()[0]).rgb(), qRgb(255, 0, 0));
}

TEST(DxfText, CodeHelpers)
{
    QString name;
    bool bold = true, italic = true;
    QString text = QStringLiteral("{\\fArial|b0|i1;x}{\\fCourier|b1;y}");
    DxfProcessBraceGroups(text, name, bold, italic);
    EXPECT_EQ(text, QStringLiteral("xy"));
    EXPECT_EQ(name, QStringLiteral("Arial"));
    EXPECT_FALSE(bold);
    EXPECT_TRUE(italic);
    float height = 1;
    DxfApplyHeightCode(QStringLiteral("\\H2x;\\H3;"), height);
    EXPECT_FLOAT_EQ(height, 1.0f); // a relative height is not a number
    DxfApplyHeightCode(QStringLiteral("\\H2.5;"), height);
    EXPECT_FLOAT_EQ(height, 2.5f);
    EXPECT_EQ(DxfMTextJustification(QStringLiteral("\\pxqc;x")), 1);
    EXPECT_EQ(DxfMTextJustification(QStringLiteral("\\pxqr;x")), 2);
    EXPECT_EQ(DxfMTextJustification(QStringLiteral("\\W0.8; x")), 1);
    EXPECT_EQ(DxfMTextJustification(QStringLiteral("plain")), -1);
    // A code without ";" takes the rest of the text with it.
    QString open = QStringLiteral("ab\\Hcd");
    DxfStripCode(QLatin1Char('H'), open);
    EXPECT_EQ(open, QStringLiteral("ab"));
}

// One streaming pass per letter strips what removing each code by a new search does,
// codes that removals bring together and codes inside codes included.
TEST(DxfText, StreamingStripMatchesTheLiteralRemoval)
{
    EXPECT_EQ(DxfCleanMText(QStringLiteral("\\H1\\W2;;"), true), QString());
    EXPECT_EQ(DxfCleanMText(QStringLiteral("\\H1\\W2;;"), false), QString());
    const QString alphabet = QStringLiteral("\\\\\\WHACcXOoLlKkpQP;;;{} ab1.");
    std::mt19937 random(5);
    for (int round = 0; round < 5000; ++round) {
        QString text;
        const int length = int(random() % 40);
        for (int i = 0; i < length; ++i)
            text += alphabet.at(int(random() % unsigned(alphabet.size())));
        ASSERT_EQ(DxfCleanMText(text, true), DxfCleanMText(text, false)) << text.toStdString();
    }
}

// No code reaches the text: the non-breaking space, stacked fractions in each form, character
// codes, switches without a value and codes this reader does not know; escapes stay text.
TEST(DxfText, MTextCodesLeaveOnlyText)
{
    const struct {
        const char *in;
        QString out;
    } cases[] = {
        {"A\\~B \\S1/2; C", QStringLiteral("A B 1/2 C")},
        {"\\S1#2;\"", QStringLiteral("1/2\"")},
        {"m\\S2^;", QStringLiteral("m2")},
        {"\\S+0.1^ -0.2;", QStringLiteral("+0.1 -0.2")},
        {"\\S1\\/2/3", QStringLiteral("1/2/3")},
        {"\\LUnder\\l \\Oover\\o \\Kout\\k", QStringLiteral("Under over out")},
        {"\\Q15;x\\T2;y\\Zz\\X", QStringLiteral("xyz")},
        {"\\U+00D810 \\M+1A0C9x \\U+zz", QStringLiteral("\u00d810 x +zz")},
        {"a\\\\S1/2; \\{b\\} {}c{ }", QStringLiteral("a\\S1/2; {b} c")},
        {"col\\Nnext\\", QStringLiteral("col\nnext")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DxfCleanMText(QString::fromUtf8(c.in)), c.out) << c.in;
}

TEST(DxfText, FontResolution)
{
    ImportEnv env;
    FontLibrary &library = FontLibrary::Global();
    const QMap<QString, KXFont> shx = library.ShxFonts(), system = library.SystemFonts();
    KXFont romans;
    romans.Flags = KXFont::ShxFlag;
    romans.Name = romans.Family = QStringLiteral("romans");
    KXFont arial;
    arial.Name = arial.Family = QStringLiteral("Arial");
    KXFont serif;
    serif.Name = serif.Family = QStringLiteral("DejaVu Serif");
    library.AddFont(romans);
    library.AddFont(arial);
    library.AddFont(serif);
    DXFTranslator translator;
    EXPECT_EQ(translator.ResolveFont(QStringLiteral("ROMANS.SHX")).Name, QStringLiteral("romans"));
    EXPECT_EQ(translator.ResolveFont(QStringLiteral("arial.ttf")).Name, QStringLiteral("Arial"));
    EXPECT_EQ(translator.ResolveFont(QStringLiteral("DejaVu Serif")).Name,
              QStringLiteral("DejaVu Serif"));
    // A file whose base name is not a family falls back to the default font.
    EXPECT_EQ(translator.ResolveFont(QStringLiteral("DejaVuSerif.ttf")).Name,
              QStringLiteral("Arial"));
    EXPECT_EQ(translator.ResolveFont(QString()).Name, QStringLiteral("Arial"));
    library.RemoveShxFonts();
    library.RemoveSystemFonts();
    for (const KXFont &f : shx)
        library.AddFont(f);
    for (const KXFont &f : system)
        library.AddFont(f);
}

// The special character codes as AutoCAD draws them; an unknown code stays as written.
TEST(DxfText, SpecialCharacterCodes)
{
    const struct {
        const char *in;
        QString out;
    } cases[] = {
        {"%%c10", QStringLiteral("\u00d810")},
        {"%%C10 %%D %%P", QStringLiteral("\u00d810 \u00b0 \u00b1")},
        {"100%%%", QStringLiteral("100%")},
        {"%%%%c", QStringLiteral("%%c")},
        {"%%uunder%%U %%o%%k", QStringLiteral("under ")},
        {"%%177 %%65B", QStringLiteral("\u00b1 AB")},
        {"50% %%x %%", QStringLiteral("50% %%x %%")},
    };
    for (const auto &c : cases) {
        QString text = QString::fromUtf8(c.in);
        DxfReplaceSpecialCodes(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
    ImportEnv env;
    const auto texts = Texts(Text({{10, "0"}, {20, "0"}, {40, "2"}, {1, "%%c10"}})
                             + MText({{10, "0"}, {20, "0"}, {40, "2"}, {1, "%%p0.1\\P%%d"}}));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text, QStringLiteral("\u00d810"));
    EXPECT_EQ(texts[1]->text, QStringLiteral("\u00b10.1\n\u00b0"));
}

// Entities the importer does not draw are counted by kind in its warning, which the
// message box shows; parts of other entities and empty drawings say nothing.
TEST(DxfText, LeftOutEntitiesAreCountedByKind)
{
    ImportEnv env;
    QFile f(QStringLiteral(KX_TEST_DATA_DIR "/ezdxf_texts.dxf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    DxfImport imp = ImportDxf(f.readAll());
    ASSERT_TRUE(imp.result);
    EXPECT_EQ(imp.translator->Warning(), QStringLiteral("Entities not imported: 1 HATCH."));
    ASSERT_FALSE(ImportEnv::Messages().isEmpty());
    EXPECT_TRUE(ImportEnv::Messages().last().endsWith(imp.translator->Warning()));

    ImportEnv::Messages().clear();
    imp = ImportDxf(DxfDrawing(DxfPairs({{0, "HATCH"}, {8, "0"}, {10, "0"}, {20, "0"}})
                               + DxfPairs({{0, "SOLID"}, {8, "0"}}) + DxfPairs({{0, "HATCH"}})
                               + DxfPairs({{0, "SPLINE"}, {8, "0"}, {71, "3"}})
                               + DxfPairs({{0, "VIEWPORT"}}) + DxfLine(0, 0, 1, 0)
                               + DxfPairs({{0, "DIMENSION"}, {8, "0"}, {10, "0"}, {20, "0"}})));
    ASSERT_TRUE(imp.result);
    EXPECT_EQ(imp.translator->Warning(),
              QStringLiteral("Entities not imported: 1 DIMENSION, 2 HATCH, 1 SOLID, 1 SPLINE."));
    imp = ImportDxf(DxfDrawing(DxfPairs({{0, "HATCH"}})));
    EXPECT_FALSE(imp.result);
    EXPECT_EQ(ImportEnv::Messages().last(),
              QStringLiteral("DXF import|Entities not imported: 1 HATCH."));
    imp = ImportDxf(DxfDrawing(DxfLine(0, 0, 1, 0)));
    EXPECT_TRUE(imp.translator->Warning().isEmpty());
}
