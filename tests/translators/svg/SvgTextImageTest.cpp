/*
 * Feeds short SVG snippets through the translator and checks the text runs and pictures that come
 * out. Each test sets up an ImportEnv, imports with ImportSvg, then picks shapes from the result
 * by type or by leaf order and compares position, style, links and messages. SVG y grows downward
 * while the shapes' y grows upward, so a document y of 20 is expected as -20. Messages gather in
 * ImportEnv across the imports of one test, so later checks either clear the list or index past
 * what earlier imports left there. Tests that count links register a Project before importing.
 */
#include "core/document/Project.h"
#include "core/fonts/FontLibrary.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/TextShape.h"
#include "tests/translators/svg/SvgTestSupport.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using kxtest::ImportEnv;
using kxtest::ImportSvg;
using kxtest::SvgImport;

// The tests index this list in document order, with one entry for each run rather than for each
// text element: a tspan is an entry of its own.
std::vector<TextShape *> Texts(const SvgImport &imp)
{
    return imp.LeavesOf<TextShape>(Shape::Type_Text);
}

TEST(SvgText, RunsPositionsAndStyles)
{
    ImportEnv env;
    const SvgImport imp = ImportSvg(QStringLiteral(
        "<text x='10' y='20' fill='black'>Hello</text>"
        "<text x='0' y='0' font-size='12pt' font-weight='700' dominant-baseline='middle' "
        "fill='black'>A</text>"
        "<text font-size='16px' font-weight='bold' text-anchor='middle' fill='black'>B"
        "<tspan text-anchor='start'>C</tspan></text>"
        "<text style='font-size:3' fill='black'><tspan font-size='9'>D</tspan></text>"
        "<text fill='none'>gone</text>"
        "<defs><text id='x' fill='red'>kept out</text></defs>"));
    // Five runs: Hello, A, B, C and D. Text with fill 'none' and text that only stands in defs
    // produce no shape.
    const std::vector<TextShape *> t = Texts(imp);
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0]->text, QStringLiteral("Hello"));
    EXPECT_FLOAT_EQ(t[0]->xform.dx, 10.0f);
    EXPECT_FLOAT_EQ(t[0]->xform.dy, -20.0f);
    EXPECT_FLOAT_EQ(t[0]->xform.m22, 1.0f); // upright after the document's axis rule
    // No font-size is given on this element, so 10 is the height used in its absence.
    EXPECT_FLOAT_EQ(t[0]->height, 10.0f);
    // Without a dominant-baseline the vertical alignment is 2; the 'middle' of the next element
    // gives 1.
    EXPECT_EQ(t[0]->alignV, 2);
    // A point is 25.4 / 72 = 0.35277778 mm, so 12pt becomes about 4.233. A px size is taken as it
    // stands: the 16px below stays 16.
    EXPECT_NEAR(t[1]->height, 12 * 0.35277778f, 1e-5);
    // The number 700 leaves bold off; the word 'bold' on the third element turns it on.
    EXPECT_FALSE(t[1]->bold);
    EXPECT_EQ(t[1]->alignV, 1);
    EXPECT_FLOAT_EQ(t[2]->height, 16.0f);
    EXPECT_TRUE(t[2]->bold);
    EXPECT_EQ(t[2]->alignH, 1);
    EXPECT_EQ(t[3]->text, QStringLiteral("C"));
    // The tspan's own anchor replaces the inherited 'middle', while the size and weight it does
    // not mention come from the text around it, hence bold below.
    EXPECT_EQ(t[3]->alignH, 0);
    EXPECT_TRUE(t[3]->bold);
    // A style declaration around the run wins over its own attribute.
    EXPECT_FLOAT_EQ(t[4]->height, 3.0f);
}

TEST(SvgText, RunsFollowEachOtherAndKeepLineBreaks)
{
    ImportEnv env;
    const SvgImport imp = ImportSvg(QStringLiteral(
        "<text x='5' y='7' font-size='10' fill='black'><tspan>Ab</tspan><tspan>cd</tspan>"
        "<tspan x='50'>e</tspan>\n  <tspan>f</tspan></text>"
        "<text fill='black'>  Hello\n   World  </text>"));
    // Ab, cd, e and f come from the first element, and the second gives a single run in spite of
    // its line break.
    const std::vector<TextShape *> t = Texts(imp);
    // White space alone between elements is not kept by the parser: no run for it.
    ASSERT_EQ(t.size(), 5u);
    EXPECT_FLOAT_EQ(t[0]->xform.dx, 5.0f);
    KXFont font = t[0]->font;
    // Widths are measured at 100 pixels and scaled by 0.1, which gives the advance at the
    // snippet's font-size of 10. The same font as the imported run must be used, or the expected
    // pen position is off.
    font.SetPixelSize(100);
    const TextFont metrics(font);
    // Directly after a tspan the next run starts where the first one's ink ends.
    EXPECT_NEAR(t[1]->xform.dx, 5.0f + metrics.TextWidth(QStringLiteral("Ab")) * 0.1f, 1e-4);
    // An x on a tspan sets the pen outright; it is not added to where the run before it ended.
    EXPECT_FLOAT_EQ(t[2]->xform.dx, 50.0f);
    // After a run that no tspan follows, the next starts one blank further on.
    EXPECT_EQ(t[3]->text, QStringLiteral("f"));
    // Only a lower bound is checked: f has no x of its own, so it must lie somewhere to the right
    // of the e that was placed at 50.
    EXPECT_GT(t[3]->xform.dx, 50.0f);
    // Blanks at both ends are dropped, but the line break and the indent inside the text stay.
    EXPECT_EQ(t[4]->text, QStringLiteral("Hello\n   World"));
}

TEST(SvgText, ShiftsMoveThePen)
{
    ImportEnv env;
    // Entry 0 is the shifted A. Entries 1 to 3 are a run of three with a shift on the second,
    // entries 4 to 6 the same three without shifts as a yardstick, and entry 7 is the D shifted in
    // millimetres.
    const SvgImport imp = ImportSvg(QStringLiteral(
        "<text x='10' y='20' dx='3' dy='-2' fill='black'>A</text>"
        "<text x='10' y='40' fill='black'><tspan>A</tspan><tspan dx='4' dy='5'>b</tspan>"
        "<tspan>c</tspan></text>"
        "<text x='10' y='40' fill='black'><tspan>A</tspan><tspan>b</tspan><tspan>c</tspan></text>"
        "<text x='10' y='80' dx='2mm' fill='black'>D</text>"));
    const std::vector<TextShape *> t = Texts(imp);
    ASSERT_EQ(t.size(), 8u);
    // The shift adds to the position: x is 10 + 3 = 13, and y is 20 - 2 = 18, which turns into
    // -18.
    EXPECT_FLOAT_EQ(t[0]->xform.dx, 13.0f);
    EXPECT_FLOAT_EQ(t[0]->xform.dy, -18.0f);
    // A tspan's shift moves its run and the runs after it.
    for (int i : {2, 3}) {
        // Each shifted run is compared with its unshifted twin three entries later, 2 with 5 and 3
        // with 6, so no font widths need to be known here. The y is 40 + 5 = 45, negated.
        EXPECT_NEAR(t[size_t(i)]->xform.dx, t[size_t(i) + 3]->xform.dx + 4.0f, 1e-4) << i;
        EXPECT_FLOAT_EQ(t[size_t(i)]->xform.dy, -45.0f) << i;
    }
    // The run before the shifted tspan must not move.
    EXPECT_FLOAT_EQ(t[1]->xform.dx, t[4]->xform.dx);
    // A millimetre is one document unit, so 10 + 2mm is 12.
    EXPECT_FLOAT_EQ(t[7]->xform.dx, 12.0f);
    EXPECT_TRUE(ImportEnv::Messages().isEmpty());

    // Lists shift character by character: the run is laid one character at a time.
    const SvgImport list = ImportSvg(QStringLiteral(
        "<text x='10' y='5' dx='1 2 3' dy='0 4' fill='black'>abcd</text>"));
    // Every character becomes a piece of its own, d included, although the dx list has three
    // entries and the dy list two.
    const std::vector<TextShape *> pieces = Texts(list);
    ASSERT_EQ(pieces.size(), 4u);
    KXFont font = pieces[0]->font;
    font.SetPixelSize(100);
    const TextFont metrics(font);
    const auto width = [&](const char *s) { return metrics.TextWidth(QString::fromLatin1(s)) * 0.1f; };
    EXPECT_EQ(pieces[0]->text, QStringLiteral("a"));
    EXPECT_EQ(pieces[3]->text, QStringLiteral("d"));
    // The shifts add up along the run: a stands at 10 + 1 = 11, b gets 2 more, and c another 3,
    // which makes 5. The list has run out at d, so d keeps the 5 without a further shift. The
    // widths of the letters before each piece come on top.
    EXPECT_FLOAT_EQ(pieces[0]->xform.dx, 11.0f);
    EXPECT_NEAR(pieces[1]->xform.dx, 11.0f + width("a") + 2, 1e-4);
    EXPECT_NEAR(pieces[2]->xform.dx, 11.0f + width("a") + width("b") + 5, 1e-4);
    EXPECT_NEAR(pieces[3]->xform.dx, 11.0f + width("a") + width("b") + width("c") + 5, 1e-4);
    // The dy list leaves a at 5 and lowers b by 4 to 9. Later characters stay on that lowered
    // line, so d is at -9 too.
    EXPECT_FLOAT_EQ(pieces[1]->xform.dy, -9.0f);
    EXPECT_FLOAT_EQ(pieces[3]->xform.dy, -9.0f);
    EXPECT_TRUE(ImportEnv::Messages().isEmpty());
    // Centred, or reaching into a tspan: the first shift only, and the import says so.
    for (const char *body : {"<text x='10' dx='1 2 3' text-anchor='middle' fill='black'>abc</text>",
                             "<text x='10' dx='1 2 3' fill='black'><tspan>abc</tspan></text>"}) {
        // Cleared for each snippet so that the count of one below speaks for this import alone.
        ImportEnv::Messages().clear();
        const SvgImport one = ImportSvg(QString::fromLatin1(body));
        ASSERT_EQ(Texts(one).size(), 1u) << body;
        // 10 plus the first shift of 1; the 2 and 3 are left out, and the text stays one piece.
        EXPECT_FLOAT_EQ(Texts(one)[0]->xform.dx, 11.0f) << body;
        ASSERT_EQ(ImportEnv::Messages().size(), 1) << body;
        EXPECT_TRUE(ImportEnv::Messages()[0].contains(QLatin1String("first shift"))) << body;
    }
}

TEST(SvgText, TextOnAPathFollowsItsPath)
{
    ImportEnv env;
    // The plain Hello at (10, 50) starts exactly where path p starts, which makes it the yardstick
    // for the text on that path. The vertical path is used inside a group moved by 100, so that
    // the guide must follow the group's transform as well.
    const SvgImport imp = ImportSvg(QStringLiteral(
        "<defs><path id='p' d='M 10 50 L 110 50'/><path id='down' d='M 50 10 V 110'/></defs>"
        "<text font-size='10' fill='black'><textPath xlink:href='#p'>Hello</textPath></text>"
        "<text x='10' y='50' font-size='10' fill='black'>Hello</text>"
        "<g transform='translate(100 0)'><text font-size='10' stroke='red'>"
        "<textPath href='#down'>Hello</textPath></text></g>"));
    const std::vector<TextShape *> t = Texts(imp);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_TRUE(ImportEnv::Messages().isEmpty());
    for (TextShape *text : {t[0], t[2]}) {
        ASSERT_TRUE(text->FollowsPath());
        Shape *guide = text->followedPath;
        // The path is in the result beside its text, linked, on the tool layer.
        const std::vector<Shape *> leaves = imp.Leaves();
        EXPECT_NE(std::find(leaves.begin(), leaves.end(), guide), leaves.end());
        EXPECT_EQ(guide->owner, text);
        EXPECT_TRUE(guide->editFlags & Shape::Edit_Linked);
        EXPECT_EQ(guide->cutSetting, CutSettingForLayer(30, false));
        EXPECT_LT(imp.translator->BucketOf(guide), 0);
        // Pairs are stored with the text first and the guide second, so the search has to use the
        // same order.
        const auto &links = imp.translator->MaskLinks();
        EXPECT_NE(std::find(links.begin(), links.end(), std::pair<Shape *, Shape *>(text, guide)),
                  links.end());
    }
    EXPECT_FALSE(t[1]->FollowsPath());
    // Along a straight path the letters stand where the same text at its start stands.
    const Rect2 along = t[0]->Bounds(), plain = t[1]->Bounds();
    EXPECT_NEAR(along.x, plain.x, 0.1f);
    EXPECT_NEAR(along.y, plain.y, 0.1f);
    EXPECT_NEAR(along.width, plain.width, 0.2f);
    EXPECT_NEAR(along.height, plain.height, 0.1f);
    // Down the page the letters run down, their tops to the path's left as one walks it.
    const Rect2 down = t[2]->Bounds();
    // The path turns the text by a quarter, so width and height change places against the plain
    // text.
    EXPECT_NEAR(down.height, plain.width, 0.2f);
    EXPECT_NEAR(down.width, plain.height, 0.1f);
    // The path starts at y 10, which is -10 here. The ink of the plain text begins plain.x - 10
    // after its start point, and going down the page that same gap lies below the start.
    EXPECT_NEAR(down.y + down.height, -10.0f - (plain.x - 10.0f), 0.1f);
    // The baseline is at x 50 + 100 = 150. Walking down the page, left is toward larger x, so the
    // letters rise to the right of the baseline and the box begins at about 150.
    EXPECT_GT(down.x, 149.0f);
    EXPECT_LT(down.x, 151.0f);

    // A path that is not there, or an offset the text cannot keep: said in the message.
    const SvgImport lost = ImportSvg(QStringLiteral(
        "<text x='5' y='5' fill='black'><textPath href='#none'>Lost</textPath></text>"));
    // A reference that finds no path still keeps the words, as ordinary text with one message.
    ASSERT_EQ(Texts(lost).size(), 1u);
    EXPECT_EQ(Texts(lost)[0]->text, QStringLiteral("Lost"));
    EXPECT_FALSE(Texts(lost)[0]->FollowsPath());
    ASSERT_EQ(ImportEnv::Messages().size(), 1);
    EXPECT_TRUE(ImportEnv::Messages()[0].contains(QLatin1String("plain text")));
    // Half way with a middle anchor and 100% with an end anchor are places that alignment alone
    // can express on a path. 30% with a start anchor is not, and that is the offset the message is
    // about.
    const SvgImport offset = ImportSvg(QStringLiteral(
        "<path id='q' d='M 0 0 L 100 0' stroke='blue'/>"
        "<text fill='black'><textPath href='#q' startOffset='30%'>Off</textPath>"
        "<textPath href='#q' startOffset='50%' text-anchor='middle'>Mid</textPath>"
        "<textPath href='#q' startOffset='100%'><tspan style='text-anchor:end' fill='red'>End"
        "</tspan></textPath></text>"));
    ASSERT_EQ(Texts(offset).size(), 3u);
    EXPECT_EQ(Texts(offset)[1]->alignH, 1);
    // Characters in one tspan take its style, as drawing programs write them.
    EXPECT_EQ(Texts(offset)[2]->alignH, 2);
    EXPECT_EQ(Texts(offset)[2]->text, QStringLiteral("End"));
    // The red of the tspan must win over the black of the text element, which puts the two runs in
    // different buckets.
    EXPECT_NE(offset.translator->BucketOf(Texts(offset)[2]), offset.translator->BucketOf(Texts(offset)[1]));
    // The message from the import before is still at index 0, so this import added exactly one.
    ASSERT_EQ(ImportEnv::Messages().size(), 2);
    EXPECT_TRUE(ImportEnv::Messages()[1].contains(QLatin1String("start offset")));
    // A single tspan around all the characters is not worth a warning; its style is simply taken
    // over.
    EXPECT_FALSE(ImportEnv::Messages()[1].contains(QLatin1String("tspans")));
}

TEST(SvgText, FamiliesComeFromTheFontLibrary)
{
    ImportEnv env;
    // The face has to be in the library before the import runs, because families are matched
    // against it. A name that is not found there, such as that of the second text, ends up as
    // DefaultFontName.
    KXFont open;
    open.Family = open.Name = QStringLiteral("Open Sans");
    open.Font = QFont(open.Family);
    FontLibrary::Global().AddFont(open);
    env.prefs.DefaultFontName = QStringLiteral("Fallback Face");
    // The first family is a quoted name in a list with an alternative, so both the quotes and the
    // comma have to be handled before the lookup can succeed.
    const SvgImport imp = ImportSvg(QStringLiteral(
        "<style>.t{font-size:7;font-family:'Open Sans';font-weight:bold}</style>"
        "<text font-family=\"'Open Sans', Arial\" fill='black'>a</text>"
        "<text font-family='No Such Face' fill='black'>b</text>"
        "<text class='t' fill='black'>c</text>"
        "<text class='t' font-size='5' fill='black'>d</text>"));
    const std::vector<TextShape *> t = Texts(imp);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0]->font.Name, QStringLiteral("Open Sans"));
    EXPECT_EQ(t[1]->font.Name, QStringLiteral("Fallback Face"));
    // Class rules fill in what the attributes leave out.
    EXPECT_EQ(t[2]->font.Name, QStringLiteral("Open Sans"));
    EXPECT_FLOAT_EQ(t[2]->height, 7.0f);
    EXPECT_TRUE(t[2]->bold);
    EXPECT_FLOAT_EQ(t[3]->height, 5.0f);
}

// Draws a white picture, encodes it as PNG in memory and returns it as a base64 data URI that fits
// an href. The resolution is stored in the picture: 3937 dots per metre is about 100 per inch.
QString PngUri(int w, int h, int dotsPerMetre)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    QByteArray bytes;
    // The buffer writes straight into bytes, so bytes may only be read after the save.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

std::vector<BitmapShape *> Bitmaps(const SvgImport &imp)
{
    return imp.LeavesOf<BitmapShape>(Shape::Type_Bitmap);
}

TEST(SvgImage, EmbeddedPicturesArePlacedAsTheElementSays)
{
    ImportEnv env;
    const QString uri = PngUri(20, 10, 3937);
    const SvgImport imp = ImportSvg(QStringLiteral(
        "<image x='10' y='20' width='100' height='50' xlink:href='%1'/>"
        "<image x='10px' y='20' width='100' height='50' href='%1'/>"
        "<image width='100' height='50' xlink:href='data:image/png,abc'/>"
        "<image width='100' height='50' xlink:href='picture.png'/>"
        "<image width='100' height='50' xlink:href='data:image/png;base64,bm90IGFuIGltYWdl'/>")
                                        .arg(uri));
    // Only the first two pictures arrive. Data not marked as base64, a link to a file, and a
    // payload that is no picture are each left out without ending the import.
    const std::vector<BitmapShape *> b = Bitmaps(imp);
    ASSERT_EQ(b.size(), 2u);
    const Rect2 &r = b[0]->Bounds();
    // The box comes from the element and not from the 20 x 10 pixels or their resolution. In y it
    // spans 20 to 70, so its lowest edge is -70.
    EXPECT_NEAR(r.x, 10.0f, 1e-3);
    EXPECT_NEAR(r.y, -70.0f, 1e-3);
    EXPECT_NEAR(r.width, 100.0f, 1e-3);
    EXPECT_NEAR(r.height, 50.0f, 1e-3);
    EXPECT_NEAR(b[1]->Bounds().x, 0.0f, 1e-3); // "10px" reads as 0
    EXPECT_EQ(b[0]->cutSetting, CutSettingForLayer(0, true));
    // The picture is upright: its transform keeps the orientation of a plain import.
    EXPECT_GT(b[0]->xform.m11, 0.0f);
    EXPECT_GT(b[0]->xform.m22, 0.0f);
}

TEST(SvgImage, ClipPathsBecomeLinkedMasksOnTheToolLayer)
{
    ImportEnv env;
    // The project must be in place before the import, since the links made during it are counted
    // there.
    Project project;
    kxtest::ScopedProject scoped(&project);
    const SvgImport imp = ImportSvg(QStringLiteral(
        "<defs><clipPath id='c'><circle cx='50' cy='25' r='20'/></clipPath></defs>"
        "<g><image width='100' height='50' clip-path='url(#c)' xlink:href='%1'/>"
        "<image width='10' height='5' clip-path='url(#missing)' xlink:href='%1'/></g>")
                                        .arg(PngUri(4, 2, 0)));
    const std::vector<Shape *> leaves = imp.Leaves();
    ASSERT_EQ(leaves.size(), 3u);
    // The mask comes directly before its picture among the leaves; the checks below depend on that
    // order.
    Shape *mask = leaves[0];
    auto *bitmap = static_cast<BitmapShape *>(leaves[1]);
    ASSERT_EQ(mask->Type(), Shape::Type_Ellipse);
    ASSERT_EQ(bitmap->Type(), Shape::Type_Bitmap);
    EXPECT_EQ(bitmap->mask, mask);
    EXPECT_EQ(mask->owner, bitmap);
    EXPECT_EQ(mask->cutSetting, CutSettingForLayer(30, false));
    // Both must sit in the same group, so that a move of the group carries picture and mask
    // together.
    EXPECT_EQ(mask->parent, bitmap->parent);
    // One masked picture accounts for two links; the two masked copies in the last mask test give
    // four.
    EXPECT_EQ(project.LinkCount(), 2);
    // The circle's left edge is 50 - 20 = 30, and its lower edge 25 + 20 = 45, so -45.
    EXPECT_NEAR(mask->Bounds().x, 30.0f, 1e-3);
    EXPECT_NEAR(mask->Bounds().y, -45.0f, 1e-3);
    // A clip path that does not exist leaves the picture in the result, just without a mask.
    EXPECT_EQ(static_cast<BitmapShape *>(leaves[2])->mask, nullptr);
}

TEST(SvgImage, MasksFollowTheClipsUnitsTransformAndRule)
{
    ImportEnv env;
    Project project;
    kxtest::ScopedProject scoped(&project);
    // The box of the picture (x 20 to 60), then the clip's transform: x 30 to 50. A star of
    // the nonzero rule keeps its centre, one of even-odd does not.
    const QString star = QStringLiteral("M50 10 L73.51 82.36 L11.96 37.64 L88.04 37.64 L26.49 82.36 Z");
    // For the first picture the rectangle is measured in fractions of the picture's box: 0.5 of 40
    // is 20 wide, from x 20 to 40. The clip's shift of 10 then counts in document units, not in
    // box units, where it would be 400.
    const SvgImport imp = ImportSvg(
        QStringLiteral(
            "<defs><clipPath id='b' clipPathUnits='objectBoundingBox' transform='translate(10 0)'>"
            "<rect width='0.5' height='1'/></clipPath>"
            "<clipPath id='s'><path d='%2'/></clipPath>"
            "<clipPath id='e' clip-rule='evenodd'><path d='%2'/></clipPath></defs>"
            "<image x='20' y='20' width='40' height='10' clip-path='url(#b)' xlink:href='%1'/>"
            "<image width='100' height='100' clip-path='url(#s)' xlink:href='%1'/>"
            "<image width='100' height='100' clip-path='url(#e)' xlink:href='%1'/>")
            .arg(PngUri(4, 2, 0), star));
    const std::vector<BitmapShape *> b = Bitmaps(imp);
    ASSERT_EQ(b.size(), 3u);
    // Checked for all three first, because the masks are dereferenced from here on.
    for (BitmapShape *picture : b)
        ASSERT_TRUE(picture->mask);
    const Rect2 &box = b[0]->mask->Bounds();
    EXPECT_NEAR(box.x, 30.0f, 1e-3);
    EXPECT_NEAR(box.x + box.width, 50.0f, 1e-3);
    // Height 1 means the whole picture height, so y runs from 20 to 30 and is negated.
    EXPECT_NEAR(box.y, -30.0f, 1e-3);
    EXPECT_NEAR(box.y + box.height, -20.0f, 1e-3);
    // Whether the centre of the star is inside the mask, by the even-odd rule the masks use.
    const auto centreInside = [](Shape *mask) {
        // A mask may be a single shape or a group of several. The outlines that contain (50, -50),
        // the star's centre with y negated, are counted: inside one outline the point is in the
        // mask, inside two it is out again.
        int crossings = 0;
        for (Shape *leaf : mask->Type() == Shape::Type_Group
                               ? static_cast<GroupShape *>(mask)->CollectLeaves()
                               : std::vector<Shape *>{mask})
            crossings += static_cast<PathShape *>(leaf->OutlinePath())->ContainsPoint({50, -50}) ? 1 : 0;
        return crossings % 2 == 1;
    };
    EXPECT_TRUE(centreInside(b[1]->mask));
    EXPECT_FALSE(centreInside(b[2]->mask));
}

TEST(SvgImage, CopiesOfMaskedPicturesHaveMasksOfTheirOwn)
{
    ImportEnv env;
    Project project;
    kxtest::ScopedProject scoped(&project);
    // The masked picture stands only in defs and reaches the result through the two use elements,
    // so both bitmaps are copies.
    const SvgImport imp = ImportSvg(QStringLiteral(
        "<defs><clipPath id='c'><circle cx='5' cy='5' r='4'/></clipPath>"
        "<g id='pic'><image width='10' height='10' clip-path='url(#c)' xlink:href='%1'/></g></defs>"
        "<use xlink:href='#pic' x='20'/><use xlink:href='#pic' x='40'/>")
                                        .arg(PngUri(4, 4, 0)));
    const std::vector<BitmapShape *> b = Bitmaps(imp);
    ASSERT_EQ(b.size(), 2u);
    const std::vector<Shape *> leaves = imp.Leaves();
    for (BitmapShape *picture : b) {
        ASSERT_TRUE(picture->mask);
        // Each copy must point at a mask that is itself in the result, not at the one belonging to
        // the definition.
        EXPECT_NE(std::find(leaves.begin(), leaves.end(), picture->mask), leaves.end());
        EXPECT_EQ(picture->mask->owner, picture);
    }
    EXPECT_NE(b[0]->mask, b[1]->mask);
    // The circle starts at 5 - 4 = 1, and the second use moves it by 40.
    EXPECT_NEAR(b[1]->mask->Bounds().x, 41.0f, 1e-3);
    // Links only between shapes of the result.
    EXPECT_EQ(project.LinkCount(), 4);
    EXPECT_EQ(imp.translator->MaskLinks().size(), 2u);
}

TEST(SvgImage, OversizedPicturesAreRefusedBeforeDecoding)
{
    ImportEnv env;
    // A PNG header announcing 40000 x 40000 pixels, with no picture data behind it.
    QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
    png += QByteArray::fromHex("00009c4000009c400806000000");
    png += QByteArray::fromHex("510c0e05");
    const SvgImport imp = ImportSvg(
        QStringLiteral("<image width='10' height='10' xlink:href='data:image/png;base64,%1'/>"
                       "<path d='M0 0 L1 1' stroke='red'/>")
            .arg(QString::fromLatin1(png.toBase64())));
    EXPECT_TRUE(Bitmaps(imp).empty());
    // The path after the refused picture still arrives: one bad picture does not stop the import.
    EXPECT_EQ(imp.Leaves().size(), 1u);
}

} // namespace
