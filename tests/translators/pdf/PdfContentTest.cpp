/*
 * Small PDF files are built in memory, run through the importer, and checked by the paths, colour
 * buckets, pictures and messages that come out. Most tests make an ImportEnv first and then a
 * PdfImport, whose result, shapes and translator they inspect. Expected points are written in
 * points and compared in millimetres. The message list and the page hooks are shared state, so
 * tests that go through several imports empty the list, and the one that sets hooks takes them
 * away again. The token tests import nothing: they compare the importer's fast splitting and
 * number reading with slower reference forms.
 */
#include "tests/translators/pdf/PdfTestSupport.h"
#include "translators/TranslatorRegistry.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <deque>
#include <string_view>
#include <vector>

using namespace kxtest;

namespace {

// Points to millimetres, 25.4 / 72.
constexpr float kMm = 0.35277778f;

// Expects points and converts them itself, so a caller must not multiply by kMm as well. The
// tolerance is in millimetres: 0.01 mm is about 0.028 points, and smaller differences pass.
bool Near(const Point2 &p, float xPt, float yPt)
{
    return std::hypot(p.x - xPt * kMm, p.y - yPt * kMm) <= 0.01f;
}

} // namespace

TEST(PdfContent, PathsAndTheirClosing)
{
    ImportEnv env;
    const struct {
        QByteArray content;
        int vertices, prims;
        // True when the last prim ends at vertex 0, so the outline returns to its first vertex and
        // not to a second one at the same place.
        bool closedByIndex;
    } cases[] = {
        {"0 0 m 100 0 l 100 100 l 0 100 l f", 4, 4, true},
        {"0 0 m 100 0 l 100 100 l 0 100 l F", 4, 3, false},
        {"0 0 m 100 0 l 100 100 l 0 0.01 l F", 3, 3, true}, // snapped within 0.01 mm
        {"0 0 100 100 re f", 4, 4, true},
        {"0 0 m 50 0 100 0 150 0 c S", 2, 1, false},         // controls on the chord: a line
        {"0 0 m 0.001 0 0.002 0 0.003 0 c 10 10 l S", 2, 1, false}, // tiny curve dropped
        {"0 0 m 0 50 100 50 100 0 c S", 2, 1, false},
        {"BX /Foo bar EX 0 0 m 10 0 l S", 2, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content.constData());
        PdfImport import(OnePagePdf(c.content));
        const std::vector<PathShape *> paths = import.Paths();
        ASSERT_EQ(paths.size(), 1u);
        // For the square, "f" gives 4 vertices and 4 prims, the last being the added closing line,
        // while "F" leaves the 3 drawn lines open. In the snapped case 0.01 points are about
        // 0.0035 mm, so the fourth point merges into the first and 3 vertices with 3 prims remain.
        EXPECT_EQ(paths[0]->verts.size(), c.vertices);
        EXPECT_EQ(paths[0]->prims.size(), c.prims);
        EXPECT_EQ(paths[0]->prims.last().end == 0, c.closedByIndex);
    }
}

TEST(PdfContent, CurvesKeepTheirControlPoints)
{
    ImportEnv env;
    PdfImport import(OnePagePdf("10 10 m 20 40 60 40 70 10 c 80 20 90 30 v 100 0 110 0 y S"));
    const std::vector<PathShape *> paths = import.Paths();
    ASSERT_EQ(paths.size(), 1u);
    const PathShape *p = paths[0];
    ASSERT_EQ(p->prims.size(), 3);
    for (const Prim &prim : p->prims.Data())
        EXPECT_EQ(prim.kind, PRIM_CUBIC);
    // A curve's two controls are kept at its ends: the first as "out" of the start vertex, the
    // second as "in" of the end vertex. The three curves therefore share their inner vertices, and
    // four vertices are enough.
    EXPECT_TRUE(Near(p->verts[0].out, 20, 40));
    EXPECT_TRUE(Near(p->verts[1].in, 60, 40));
    EXPECT_TRUE(Near(p->verts[1].out, 70, 10)); // "v": its own position
    EXPECT_TRUE(Near(p->verts[2].in, 80, 20));
    EXPECT_TRUE(Near(p->verts[2].out, 100, 0));
    EXPECT_TRUE(Near(p->verts[3].in, 110, 0)); // "y": the end point
}

TEST(PdfContent, TransformsAndOperandsAcrossLines)
{
    ImportEnv env;
    // A point is transformed when its own operator runs, not when the path is painted. The "m"
    // under the doubled scale gives 20 20, and the "l" after "Q" stays at 10 20 in the same path.
    PdfImport import(OnePagePdf("q 2 0 0 2 0 0 cm 10 10 m Q 10 20 l S\n30 30\nm 40 30 l S"));
    const std::vector<PathShape *> paths = import.Paths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_TRUE(Near(paths[0]->verts[0].pos, 20, 20));
    EXPECT_TRUE(Near(paths[0]->verts[1].pos, 10, 20));
    EXPECT_TRUE(Near(paths[1]->verts[0].pos, 30, 30));
}

TEST(PdfContent, ColoursPickTheBucket)
{
    ImportEnv env;
    const struct {
        QByteArray content;
        // A path has one colour here: the stroke's for "S", the fill's for "f". With "B" and a
        // white fill, the stroke's is expected. 0.5 gray is 127.5 of 255 and rounds up to 128.
        QColor colour;
    } cases[] = {
        {"1 0 0 rg 0 0 1 RG 0 0 m 10 0 l S", QColor(0, 0, 255)},
        {"1 0 0 rg 0 0 1 RG 0 0 m 10 0 l 10 10 l f", QColor(255, 0, 0)},
        {"1 1 1 rg 0 1 0 RG 0 0 m 10 0 l 10 10 l B", QColor(0, 255, 0)}, // white fill
        {"0 0 0 1 k 0 0 m 10 0 l 10 10 l f", QColor(0, 0, 0)},
        {"0 1 1 0 k 0 0 m 10 0 l 10 10 l f", QColor(255, 0, 0)},
        {"0.5 g 0 0 m 10 0 l 10 10 l f", QColor(128, 128, 128)},
        {"/DeviceCMYK cs 0 1 1 0 sc 0 0 m 10 0 l 10 10 l f", QColor(255, 0, 0)},
        {"/CS0 cs 0.5 sc 0 0 m 10 0 l 10 10 l f", QColor(0, 0, 0)}, // ICC "GRAY": gray kind
        {"/CS1 cs 0 0 1 scn 0 0 m 10 0 l 10 10 l f", QColor(0, 0, 255)}, // ICC "RGB "
    };
    // An ICC profile names its colour space in the four bytes at offset 16, so 16 filler bytes
    // must come before the name. The other bytes are filler too.
    const QByteArray profileGray = QByteArray(16, 'x') + "GRAY" + QByteArray(8, 'x');
    const QByteArray profileRgb = QByteArray(16, 'x') + "RGB " + QByteArray(8, 'x');
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content.constData());
        // The extra streams become objects 5 and 6, in the order given, and the resources refer to
        // them by these numbers.
        PdfImport import(OnePagePdf(
            c.content, "/Resources << /ColorSpace << /CS0 [/ICCBased 5 0 R] /CS1 [/ICCBased 6 0 R] >> >>",
            {StreamBody("/N 1", profileGray), StreamBody("/N 3", profileRgb)}));
        const std::vector<PathShape *> paths = import.Paths();
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_EQ(BucketColour(*import.translator, paths[0]), c.colour);
    }
}

TEST(PdfContent, GroupsClippingAndMarkedContent)
{
    ImportEnv env;
    // An empty "u"/"U" group disappears; a clip path ("W n") is not imported; marked
    // content lines are skipped.
    PdfImport import(OnePagePdf("u U\n0 0 100 100 re W n\n/OC /L1 BDC\n0 0 m 10 0 l S\nEMC"));
    // The line lies inside the clip rectangle, so the clip neither cuts it nor removes it.
    ASSERT_TRUE(import.result);
    EXPECT_EQ(import.Paths().size(), 1u);
    // One child means that neither the empty group nor the clip rectangle left a shape behind.
    EXPECT_EQ(import.Group()->children.count, 1);
}

TEST(PdfContent, FormsAreDrawnAndMayNotDrawThemselves)
{
    ImportEnv env;
    const QByteArray resources = "/Resources << /XObject << /F1 5 0 R >> >>";
    // The same form is drawn twice, and the second time the page's scale of 2 takes its end point
    // from 10 to 20.
    PdfImport form(OnePagePdf("/F1 Do\n2 0 0 2 0 0 cm /F1 Do", resources,
                              {StreamBody("/Type /XObject /Subtype /Form /BBox [0 0 10 10]",
                                          "0 0 m 10 0 l S")}));
    ASSERT_EQ(form.Paths().size(), 2u);
    EXPECT_TRUE(Near(form.Paths()[1]->verts[1].pos, 20, 0));
    EXPECT_TRUE(ImportEnv::Messages().isEmpty());

    // A form that paints while the page has a path begun: the page's path is gone after it
    // (found by the content fuzzer as a use after free).
    PdfImport inside(OnePagePdf("10 10 m /F1 Do 20 20 l 30 30 l S", resources,
                                {StreamBody("/Subtype /Form", "0 0 m 10 0 l S")}));
    // The form's own line is the one path left: the two "l" operators after it have no start point
    // any more and must draw nothing.
    EXPECT_EQ(inside.Paths().size(), 1u);

    PdfImport loop(OnePagePdf("/F1 Do", resources,
                              {StreamBody("/Subtype /Form /Resources << /XObject << /F1 5 0 R >> >>",
                                          "0 0 m 10 0 l S /F1 Do")}));
    // The form paints a line before it calls itself, yet the whole import is refused, not cut
    // short at the repeated call.
    EXPECT_FALSE(loop.result);
    ASSERT_EQ(ImportEnv::Messages().size(), 1);
    EXPECT_EQ(ImportEnv::Messages()[0],
              QStringLiteral("PDF import|A form of the file draws itself."));

    // Forms that each draw the next twice: bounded in work, not only in depth.
    std::vector<QByteArray> forms;
    for (int i = 0; i < 30; ++i)
        forms.push_back(StreamBody("/Subtype /Form /Resources << /XObject << /N " +
                                       QByteArray::number(6 + i) + " 0 R >> >>",
                                   i < 29 ? "/N Do /N Do" : "0 0 m 1 0 l S"));
    ImportEnv::Messages().clear();
    PdfImport fan(OnePagePdf("/F1 Do", "/Resources << /XObject << /F1 6 0 R >> >>",
                             [&] {
                                 std::vector<QByteArray> all = {"1"};
                                 all.insert(all.end(), forms.begin(), forms.end());
                                 return all;
                             }()));
    EXPECT_FALSE(fan.result);
    EXPECT_EQ(ImportEnv::Messages().size(), 1);
}

// A form is drawn through its /Matrix on the current transform, in a state of its own: a q it
// leaves open and a Q without its q change nothing outside it.
TEST(PdfContent, FormsDrawThroughTheirMatrix)
{
    ImportEnv env;
    const QByteArray resources = "/Resources << /XObject << /F1 5 0 R >> >>";
    // The form's matrix applies first, then the page's: x = 10 becomes 10 * 0.5 + 10 = 15, and y =
    // 0 becomes 20, then 30 with the page's shift of 10. The form starts with two "Q" too many and
    // ends with an open "q" and a scale of 4, which must not reach the page's last line.
    PdfImport import(OnePagePdf("1 0 0 1 0 10 cm /F1 Do 0 0 m 10 0 l S", resources,
                                {StreamBody("/Subtype /Form /Matrix [0.5 0 0 0.5 10 20]",
                                            "Q Q 0 0 m 10 0 l S q 4 0 0 4 0 0 cm")}));
    const std::vector<PathShape *> paths = import.Paths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_TRUE(Near(paths[0]->verts[0].pos, 10, 30));
    EXPECT_TRUE(Near(paths[0]->verts[1].pos, 15, 30));
    EXPECT_TRUE(Near(paths[1]->verts[0].pos, 0, 10));
    EXPECT_TRUE(Near(paths[1]->verts[1].pos, 10, 10));
}

// Numbers that overflow the float range through the transforms (a cm, a form's matrix) leave
// their shapes out with the note the other readers give; the rest arrives.
TEST(PdfContent, ShapesPastTheFloatRangeAreLeftOutWithANote)
{
    ImportEnv env;
    const QByteArray resources = "/Resources << /XObject << /F1 5 0 R >> >>";
    const QByteArray e20 = "100000000000000000000", e30 = e20 + "0000000000";
    // A float ends near 3.4e38. The page's line reaches 1e20 * 1e30 = 1e50, and the form's two
    // lines reach 1e40 and 1e39, so all three are past it although each number written fits a
    // float. The last line follows "Q" and is drawn at normal scale.
    PdfImport import(OnePagePdf("q " + e30 + " 0 0 " + e30 + " 0 0 cm 0 0 m " + e20
                                    + " 0 l S Q /F1 Do 0 0 m 10 0 l S",
                                resources,
                                {StreamBody("/Subtype /Form /Matrix [" + e30 + ".0 0 0 1 0 0]",
                                            "0 0 m 10000000000 0 l S 0 0 m 1000000000 0 l S")}));
    ASSERT_TRUE(import.result);
    const std::vector<PathShape *> paths = import.Paths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_TRUE(Near(paths[0]->verts[1].pos, 10, 0));
    // Shapes left out must not stay listed in a bucket or leave an empty one behind.
    EXPECT_EQ(import.translator->Buckets().size(), 1u);
    EXPECT_EQ(import.translator->Buckets()[0].shapes.size(), 1u);
    // One message carries the count of all three shapes.
    ASSERT_EQ(ImportEnv::Messages().size(), 1);
    EXPECT_EQ(ImportEnv::Messages()[0],
              QStringLiteral("PDF import|3 shape(s) were left out: their numbers are too large "
                             "for the design."));
}

TEST(PdfContent, PagesAndTheirFaults)
{
    ImportEnv env;
    // Three pages; the Control key takes the page after the remembered one.
    std::vector<QByteArray> bodies = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
    };
    // Pages are objects 3 to 5 and their contents 6 to 8. The lines are 10, 20 and 30 points long,
    // so the end point tells which page was imported.
    for (int i = 0; i < 3; ++i)
        bodies.push_back("<< /Type /Page /Contents " + QByteArray::number(6 + i) + " 0 R >>");
    for (int i = 0; i < 3; ++i)
        bodies.push_back(StreamBody("", "0 0 m " + QByteArray::number(10 * (i + 1)) + " 0 l S"));
    const QByteArray doc = MakePdf(bodies);
    // Static, so that the lambda below can read it without a capture and sees later changes.
    static bool control = true;
    SetPdfNextPageQuery([] { return control; });
    // The remembered page outlives a single import, so it is reset for the loop to begin at page
    // 1.
    PdfRememberedPage() = 0;
    for (int page = 1; page <= 4; ++page) {
        PdfImport import(doc);
        ASSERT_EQ(import.Paths().size(), 1u);
        // The fourth import has no next page to go to and stays on page 3.
        const int expected = std::min(page, 3);
        EXPECT_TRUE(Near(import.Paths()[0]->verts[1].pos, 10.0f * expected, 0)) << page;
    }
    // With the key up the asker decides: it gets the page count, sets the page and returns true to
    // go on or false to cancel.
    control = false;
    SetPdfPageAsker([](int count, int &page) {
        page = count;
        return true;
    });
    EXPECT_TRUE(Near(PdfImport(doc).Paths()[0]->verts[1].pos, 30, 0));
    SetPdfPageAsker([](int, int &) { return false; });
    EXPECT_FALSE(PdfImport(doc).result); // cancelled
    // The hooks are global: left in place, they would choose pages for whichever import runs next.
    SetPdfPageAsker(nullptr);
    SetPdfNextPageQuery(nullptr);

    ImportEnv::Messages().clear();
    // A page tree whose Kids lead back to itself.
    const QByteArray cyclic = MakePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                       "<< /Type /Pages /Kids [3 0 R] /Count 2 >>",
                                       "<< /Type /Pages /Kids [2 0 R 4 0 R] >>",
                                       "<< /Type /Page /Contents 5 0 R >>",
                                       StreamBody("", "0 0 m 1 0 l S")});
    // Page 2 is asked for so that the search has to go down into the Kids: object 2 leads to 3,
    // and 3 lists 2 again before the real page.
    static int chosen = 2;
    SetPdfPageAsker([](int, int &page) {
        page = chosen;
        return true;
    });
    EXPECT_FALSE(PdfImport(cyclic).result);
    SetPdfPageAsker(nullptr);
    ASSERT_EQ(ImportEnv::Messages().size(), 1);
    EXPECT_EQ(ImportEnv::Messages()[0],
              QStringLiteral("PDF import|The file's page tree refers to itself."));

    // Kids that list one node again and again at every level (exponential without a bound).
    std::vector<QByteArray> fan = {"<< /Type /Catalog /Pages 2 0 R >>"};
    // Level 0 is object 2 and lists object 3 twice, and so on down to the single page at object
    // 42. Forty levels of two give 2^40 ways to that page, so a walk that follows them all would
    // not end in useful time.
    for (int level = 0; level < 40; ++level)
        fan.push_back("<< /Type /Pages /Count 5 /Kids [" +
                      QByteArray::number(3 + level) + " 0 R " + QByteArray::number(3 + level) +
                      " 0 R] >>");
    fan.push_back("<< /Type /Page /Contents 99 0 R >>");
    ImportEnv::Messages().clear();
    SetPdfPageAsker([](int, int &page) {
        page = 5;
        return true;
    });
    EXPECT_FALSE(PdfImport(MakePdf(fan)).result);
    SetPdfPageAsker(nullptr);
    // The refusal must be reported once, not once for every node met on the way.
    EXPECT_EQ(ImportEnv::Messages().size(), 1);

    // Count 0, Count as a reference, a damaged object.
    ImportEnv::Messages().clear();
    EXPECT_FALSE(PdfImport(MakePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                    "<< /Type /Pages /Kids [] /Count 0 >>"}))
                     .result);
    EXPECT_FALSE(PdfImport(MakePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                    "<< /Type /Pages /Kids [] /Count 3 0 R >>", "1"}))
                     .result);
    // Neither of the two documents above gives a result, but both end quietly: no page to import
    // is not reported as damage.
    EXPECT_TRUE(ImportEnv::Messages().isEmpty());
    // The header is right but there is no catalog, and this time a message is due.
    EXPECT_FALSE(PdfImport("%PDF-1.4\n1 0 obj\nnull\nendobj\n").result);
    EXPECT_EQ(ImportEnv::Messages().size(), 1);

    // Empty contents array: an empty group; one stream painting nothing: null.
    EXPECT_TRUE(PdfImport(MakePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                   "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                   "<< /Type /Page /Contents [] >>"}))
                    .result);
    EXPECT_FALSE(PdfImport(OnePagePdf("1 0 0 rg")).result);
}

TEST(PdfContent, NotAnIllustratorFile)
{
    ImportEnv env;
    EXPECT_FALSE(PdfImport("GIF89a").result); // 8 bytes or less: no message
    EXPECT_TRUE(ImportEnv::Messages().isEmpty());
    EXPECT_FALSE(PdfImport("PK\x03\x04 this is a zip file").result);
    ASSERT_EQ(ImportEnv::Messages().size(), 1);
    EXPECT_EQ(ImportEnv::Messages()[0],
              QStringLiteral("Unsupported file type|This file does not appear to be an Adobe "
                             "Illustrator file"));
    // A leading percent sign is not enough: without a PDF or PostScript header the drawable line
    // below it is not read.
    EXPECT_FALSE(PdfImport("%hello\n0 0 m 1 0 l S\n").result);
}

// A mirrored axis mirrors the page within its size as viewers show it (the art box moves
// nothing): a plain 200 pt page, and a page cropped to 400 by 200 pt and turned upright.
TEST(PdfContent, MirrorWithinThePageAsShown)
{
    ImportEnv env;
    env.prefs.MirrorX = true;
    // The art box is 602 by 782 points, so an offset of 200 shows that the page size was used for
    // the mirror. Points then go to 200 - x: 0 becomes 200 and 100 stays at 100.
    PdfImport import(OnePagePdf("0 0 m 100 0 l S", "/ArtBox [10 10 612 792]"));
    ASSERT_EQ(import.Paths().size(), 1u);
    EXPECT_NEAR(import.translator->OriginOffset().x, 200 * kMm, 0.01);
    EXPECT_NEAR(import.Paths()[0]->verts[0].pos.x, 200 * kMm, 0.01);
    EXPECT_NEAR(import.Paths()[0]->verts[1].pos.x, (200 - 100) * kMm, 0.01);
    // Switched off again so that the second document is mirrored in y alone.
    env.prefs.MirrorX = false;
    env.prefs.MirrorY = true;
    // The rotation stands on the Pages node and the page must inherit it. The start 0 100 turns to
    // x = 0, y = 400, and the mirror within the height of 400 takes it to 0. The end 100 100 turns
    // to y = 300 and goes to 100.
    PdfImport turned(MakePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                              "<< /Type /Pages /Kids [3 0 R] /Count 1 /Rotate 90 >>",
                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 100 400 400] "
                              "/CropBox [0 100 400 300] /Contents 4 0 R >>",
                              StreamBody("", "0 100 m 100 100 l S")}));
    ASSERT_EQ(turned.Paths().size(), 1u);
    // Turned, the page is 200 wide and 400 high; x = y - 100, y = 400 - x, mirrored in y.
    const PathShape *p = turned.Paths()[0];
    EXPECT_TRUE(Near(p->verts[0].pos, 0, 400 - 400));
    EXPECT_TRUE(Near(p->verts[1].pos, 0, 400 - 300));
}

TEST(PdfContent, RegistryMakesTheTranslatorForAiPdfAndSignCut)
{
    // The upper case "PDF" checks that the lookup ignores case.
    for (const char *ext : {"ai", "pdf", "PDF", "sc"}) {
        std::unique_ptr<Translator> t(
            CreateTranslatorForExtension(QString::fromLatin1(ext), TranslatorImport));
        ASSERT_TRUE(t) << ext;
        EXPECT_EQ(t->DisplayName(), QStringLiteral("Illustrator"));
    }
}

// The interpreter cuts lines into views and reads numbers with from_chars: the same tokens
// as SplitOperatorTokens and the same numbers as QByteArray::toFloat.
TEST(PdfContent, TokenViewsAndNumbersMatchTheByteArrayForms)
{
    // Besides usual operators the lines hold cut-off strings, lone brackets, escapes and things
    // that only look like numbers, because both splitters must agree on damaged input too.
    const QByteArray lines[] = {
        "0 0 m 100 0 l", "/F1 12 Tf (a \\(b\\) c) Tj", "[1 2]0 d", "<</MCID 3>>BDC",
        "<< /A 1", "(open string", "a/b/c", "  lead  trail  ", "<3F> 1 2", "()", "[]",
        "*u", "(x\\)", "1.5e3 -.25 +7 0x10 nan inf 1e39 12abc . - +-1 5.",
        "-.5 1. +3 0000.125 1E5 2e-1 +.5 -0 00 1.5.5 0.1e 1e+ --2",
        "/Name#20x#2F 1 Tf /a# /#41", "[[1 2][3 4]]0 d [(a)(b)]TJ", "a<b<c << x >> d<", "<",
        "<<", "x<<", "/", "//a", "a/", "(a(b)c)Tj 1(2)3", "(\\\\) x", "<<>>", "<< a >",
    };
    for (const QByteArray &line : lines) {
        QList<QByteArray> expected;
        SplitOperatorTokens(line, expected);
        std::vector<std::string_view> views;
        // The views do not own their bytes, so the line and this store must outlive them.
        // Appending to a deque leaves its elements where they are, so a view into an earlier
        // element stays valid while the store grows.
        std::deque<QByteArray> store;
        SplitOperatorViews(std::string_view(line.constData(), size_t(line.size())), views, store);
        // The counts must agree before the loop uses one index for both lists.
        ASSERT_EQ(int(views.size()), expected.size()) << line.constData();
        for (int i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(QByteArray(views[size_t(i)].data(), int(views[size_t(i)].size())),
                      expected[i])
                << line.constData();
            float q = expected[i].toFloat();
            // Infinity and NaN count as 0 for the importer, so "nan", "inf" and an overflowing
            // "1e39" are all expected as 0.
            if (!std::isfinite(q))
                q = 0.0f;
            EXPECT_EQ(PdfTokenFloat(views[size_t(i)]), q) << expected[i].constData();
        }
    }
}

// The same cuts on lines of the bytes that end, start or join tokens, in any order.
TEST(PdfContent, TokenViewsMatchTheByteArrayCutsOnAnyBytes)
{
    static const char alphabet[] = " \t/()<>[]\\a1.-#*";
    // A fixed seed gives the same lines on every run, so a failure can be repeated.
    std::mt19937 rng(5);
    for (int round = 0; round < 20000; ++round) {
        QByteArray line;
        // From 0 to 23 bytes, so the empty line is covered as well.
        const int length = int(rng() % 24);
        for (int i = 0; i < length; ++i)
            line += alphabet[rng() % (sizeof alphabet - 1)];
        // The older splitter is the reference here, so a change to its cuts changes what the views
        // must give.
        QList<QByteArray> expected;
        SplitOperatorTokens(line, expected);
        std::vector<std::string_view> views;
        std::deque<QByteArray> store;
        SplitOperatorViews(std::string_view(line.constData(), size_t(line.size())), views, store);
        QList<QByteArray> got;
        for (const std::string_view v : views)
            got.append(QByteArray(v.data(), int(v.size())));
        ASSERT_EQ(got, expected) << '"' << line.constData() << '"';
    }
}

// Plain decimals take a shorter way than from_chars: every one reads to the same double, and
// so the same float, as from_chars reads it; other tokens fall back to it.
TEST(PdfContent, PlainDecimalsReadAsFromCharsReadsThem)
{
    // NaN stands for a token that is not a number from end to end: "12a" stops at the letter and
    // gives NaN, not 12.
    auto reference = [](const std::string &s) {
        double d = 0.0;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), d);
        return r.ec == std::errc() && r.ptr == s.data() + s.size() ? d : std::nan("");
    };
    // Comparing bytes tells -0 from 0, which == would not. NaN values may differ in their bits, so
    // two of them count as equal.
    auto same = [](double a, double b) {
        return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
    };
    // The long tokens lie around the limits of exact reading: 15 digits always fit a double as a
    // whole number, while 9007199254740993 is 2^53 + 1 and does not.
    std::vector<std::string> tokens = {
        "0", "-0", "0.", ".0", "-.0", "5.", ".5", "-.25", "1", "0.1", "0.3", "-2.675",
        "123456789012345", "1234567890.12345", ".000000000000001", "999999999999999",
        "0000000000000001", "9007199254740993", "1234567890123456", "12345678901234567",
        ".", "-", "--1", "1..2", "1.2.3", "1e5", "12a", "", "-0.000000000000000"};
    std::mt19937_64 rng(11);
    for (int i = 0; i < 20000; ++i) {
        // Up to sixteen digits with the point anywhere (or none), and a sign now and then.
        const int count = 1 + int(rng() % 16);
        std::string t = rng() % 3 == 0 ? "-" : "";
        // Ranges from -1 to count: -1 means no point, 0 puts it before the first digit, and count
        // puts it after the last one, which the loop cannot reach and the line behind it adds.
        const int point = int(rng() % size_t(count + 2)) - 1;
        for (int k = 0; k < count; ++k) {
            if (k == point)
                t += '.';
            t += char('0' + rng() % 10);
        }
        if (point == count)
            t += '.';
        tokens.push_back(t);
    }
    for (const std::string &t : tokens) {
        double fast = std::nan("");
        const bool plain = PdfPlainDecimal(t.data(), t.data() + t.size(), fast);
        // The short way may decline a token, and then there is nothing to compare. When it accepts
        // one, its double must match to the bit.
        if (plain) {
            EXPECT_TRUE(same(fast, reference(t))) << t;
        }
        const double want = reference(t);
        // The importer's number is 0 for a token that cannot be read and for one that does not fit
        // a float.
        const float f = std::isnan(want) ? 0.0f : float(want);
        const float expected = std::isfinite(f) ? f : 0.0f;
        const float got = PdfTokenFloat(std::string_view(t));
        // Bytes are compared again, so "-0" must keep its sign on the way to the float.
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << t;
    }
    double d = 0.0;
    EXPECT_TRUE(PdfPlainDecimal("-12.5", "-12.5" + 5, d));
    EXPECT_EQ(d, -12.5);
    EXPECT_FALSE(PdfPlainDecimal("1e3", "1e3" + 3, d));
    EXPECT_FALSE(PdfPlainDecimal("1234567890123456", "1234567890123456" + 16, d));
}

// Operators that share their first byte each do their own work: the colour and the prims of
// the first path show which ran.
TEST(PdfContent, OperatorsThatShareAFirstByte)
{
    struct Case
    {
        const char *content;
        size_t paths;
        QRgb colour;
        // Counts the lines and curves of the first path, closing line included, and so tells "S"
        // (1 for a single line) from "s" (2).
        int prims;
    };
    // Each row goes wrong if an operator is taken for its neighbour. "Xa" sets the fill, so the
    // stroked line after it stays black, while "XA" makes it magenta. Likewise "gs" must not
    // change the gray that "G" has set.
    const Case cases[] = {
        {"0.5 G /GS1 gs 0 0 m 10 0 l S", 1, qRgb(128, 128, 128), 1},
        {"1 0 0 RG 0 0 m 10 0 l s", 1, qRgb(255, 0, 0), 2},
        {"0 0 1 rg 0 0 10 10 re f", 1, qRgb(0, 0, 255), 4},
        {"0 1 0 rg 0 0 10 10 re B", 1, qRgb(0, 255, 0), 4},
        {"1 1 1 rg 1 0 0 RG 0 0 10 10 re b", 1, qRgb(255, 0, 0), 4},
        {"1 0 0 0 K 0 0 m 10 0 l S", 1, qRgb(0, 255, 255), 1},
        {"/DeviceRGB CS 0 1 0 SC 0 0 m 10 0 l S", 1, qRgb(0, 255, 0), 1},
        {"/DeviceRGB cs 0 1 0 scn 0 0 m 10 0 l f*", 1, qRgb(0, 255, 0), 2},
        {"0 0 m 10 0 l n 0 0 m 5 0 l S", 1, qRgb(0, 0, 0), 1},
        {"0 0 m 10 0 l 10 10 l h 0 0 1 RG S", 1, qRgb(0, 0, 255), 3},
        {"0 0 m 10 10 0 10 v 0 0 m 10 10 0 10 y S", 2, qRgb(0, 0, 0), 1},
        {"0 0 m 10 10 20 10 30 0 c 0 0 m 1 1 L S", 2, qRgb(0, 0, 0), 1},
        {"BT /F1 12 Tf (x) Tj ET 0 0 m 10 0 l S", 1, qRgb(0, 0, 0), 1},
        {"/P <</MCID 1>> BDC\n0 0 m 10 0 l S\nEMC", 1, qRgb(0, 0, 0), 1},
        {"q 2 0 0 2 0 0 cm Q 1 0 1 Xa 0 0 m 10 0 l S", 1, qRgb(0, 0, 0), 1},
        {"1 0 1 XA 0 0 m 10 0 l S", 1, qRgb(255, 0, 255), 1},
    };
    for (const Case &c : cases) {
        // A new environment for each row.
        ImportEnv env;
        PdfImport import(OnePagePdf(c.content));
        const std::vector<PathShape *> paths = import.Paths();
        ASSERT_EQ(paths.size(), c.paths) << c.content;
        EXPECT_EQ(BucketColour(*import.translator, paths[0]).rgb(), c.colour | 0xff000000u)
            << c.content;
        EXPECT_EQ(paths[0]->prims.size(), c.prims) << c.content;
    }
}

// Where the lines of a content stream break, and whether the last one ends, changes nothing.
TEST(PdfContent, OperatorsReadTheSameWhereverTheirLinesBreak)
{
    const QByteArray base = "1 0 0 RG 10 20 m 30 40 l 50 60 70 80 90 100 c h S "
                            "0 0 1 rg 5 5 10 10 re f";
    // The breaks are LF, CR and CR LF, and some fall between an operator and its operands or
    // inside a run of operands. The last row adds tabs, blank lines and spaces at both ends.
    const QByteArray variants[] = {
        base + "\n",
        "1 0 0 RG\n10 20 m\n30 40 l\n50 60 70 80 90 100 c\nh\nS\n0 0 1 rg\n5 5 10 10 re\nf",
        "1 0 0 RG\r10 20 m\r30 40 l\r50 60 70 80 90 100 c\rh S\r0 0 1 rg 5 5 10 10 re f\r",
        "1 0 0 RG\r\n10 20 m\r\n30 40 l 50 60\r\n70 80 90 100 c h S\r\n0 0 1 rg 5 5 10 10 re f",
        "1 0 0\nRG 10\n20\nm 30 40\nl 50 60 70 80 90 100\nc h\nS 0 0 1\nrg 5 5 10 10\nre\nf\n",
        "  1 0 0 RG \t\n\t10 20 m  \n\n30 40 l 50 60 70 80 90 100 c h S \n 0 0 1 rg 5 5 10 10 re f \n",
    };
    ImportEnv env;
    // The base text is one line without an end, so the reference also covers an operator that is
    // the last thing in the stream.
    PdfImport reference(OnePagePdf(base));
    const std::vector<PathShape *> want = reference.Paths();
    ASSERT_EQ(want.size(), 2u);
    for (const QByteArray &content : variants) {
        PdfImport import(OnePagePdf(content));
        const std::vector<PathShape *> got = import.Paths();
        ASSERT_EQ(got.size(), want.size()) << content.constData();
        for (size_t i = 0; i < got.size(); ++i) {
            // Whole paths are compared, so an operand lost or shifted at a break shows even when
            // the number of paths is right.
            EXPECT_TRUE(SamePath(*got[i], *want[i])) << content.constData();
            EXPECT_EQ(BucketColour(*import.translator, got[i]),
                      BucketColour(*reference.translator, want[i]))
                << content.constData();
        }
    }
}

// A picture placed past the float range goes the same way, beside a path that stays.
TEST(PdfContent, PicturesPastTheFloatRangeAreLeftOutWithANote)
{
    ImportEnv env;
    const QByteArray e30 = "1000000000000000000000000000000";
    // Two RGB pixels, 6 bytes. The length is given because the bytes include zeros.
    const QByteArray pixels("\xff\0\0\0\xff\0", 6);
    // Each scale of 1e30 fits a float, but the two together make 1e60, which does not.
    PdfImport import(OnePagePdf("0 0 m 10 0 l S q " + e30 + " 0 0 " + e30 + " 0 0 cm " + e30
                                + " 0 0 " + e30 + " 0 0 cm\nBI\n/W 2 /H 1 /BPC 8 /CS /RGB\nID "
                                + pixels + " EI\nQ\n"));
    ASSERT_TRUE(import.result);
    EXPECT_EQ(import.Paths().size(), 1u);
    EXPECT_TRUE(import.Bitmaps().empty());
    ASSERT_EQ(ImportEnv::Messages().size(), 1);
    // The picture is counted as a shape, in the same message that paths get.
    EXPECT_EQ(ImportEnv::Messages()[0],
              QStringLiteral("PDF import|1 shape(s) were left out: their numbers are too large "
                             "for the design."));
}

// Shapes far out but within the float range stay, however far: only numbers past it leave
// shapes out.
TEST(PdfContent, ShapesFarOutButFiniteStay)
{
    ImportEnv env;
    const QByteArray e16 = "10000000000000000", e20 = e16 + "0000";
    // 1e20 and 5 * 1e16 = 5e16 points are far below the float limit of about 3.4e38, even though
    // no real page is that large.
    PdfImport import(OnePagePdf("0 0 m " + e20 + " 0 l S q " + e16 + " 0 0 1 0 0 cm 0 0 m 5 0 l S Q "
                                "0 0 m 1 1 l S"));
    ASSERT_TRUE(import.result);
    const std::vector<PathShape *> paths = import.Paths();
    ASSERT_EQ(paths.size(), 3u);
    // The comparison is relative, within a few float steps, since at this size neighbouring floats
    // are much more than 0.01 mm apart and Near would be no fair test.
    EXPECT_FLOAT_EQ(paths[0]->verts[1].pos.x, 1e20f * kMm);
    EXPECT_FLOAT_EQ(paths[1]->verts[1].pos.x, 5e16f * kMm);
    EXPECT_TRUE(ImportEnv::Messages().isEmpty());
}

// Operands that wait on one line for the operator on the next are kept past their line.
TEST(PdfContent, OperandsOutliveTheirLine)
{
    ImportEnv env;
    // The six operands of "cm" wait for the next line, and the two of "l" come from two different
    // lines. With the shift of 10 20 the points become 10 20 and 40 60, so an operand lost with
    // its line would move them.
    PdfImport import(OnePagePdf("1 0 0 1 10 20\ncm 0 0 m\n30\n40 l\nS"));
    const auto paths = import.Paths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_TRUE(Near(paths[0]->verts[0].pos, 10, 20));
    EXPECT_TRUE(Near(paths[0]->verts[1].pos, 40, 60));
}
