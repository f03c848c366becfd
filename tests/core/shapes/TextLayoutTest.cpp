/*
 * Checks text layout through its visible results: outline bounds, contour counts, bend state and
 * caret positions. A test sets the layout fields on a text from MakeText and then asks for the
 * outline, which performs the layout and fills in the state read afterwards, such as bendActive
 * and caretSegments. Expected values are mostly measured from the same font or from a second text
 * that differs in one setting, so they do not depend on exact glyph shapes.
 */
#include "core/base/GlobalFlags.h"
#include "core/fonts/KXFont.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/OffsetBuilder.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/TextLayoutSupport.h"
#include "core/shapes/TextShape.h"

#include "tests/core/fonts/ShxFixtures.h"
#include "tests/support/ScopedSingletons.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

// Left and bottom alignment place the text to the right of and above the origin, which keeps
// expected coordinates simple. Tests may still change layout fields afterwards, as long as they do
// so before the first outline request.
std::unique_ptr<TextShape> MakeText(const QString &str, float h = 10.0f)
{
    auto t = std::make_unique<TextShape>();
    t->font.Font = QFont(QStringLiteral("DejaVu Sans"));
    t->height = h;
    t->alignH = ALIGN_H_LEFT;
    t->alignV = ALIGN_V_BOTTOM;
    t->SetText(str);
    return t;
}

// Requests the outline first, so the layout has run and the text's own fields can be read after
// this call.
Rect2 OutlineBounds(TextShape &t)
{
    PathShape *p = t.OutlinePath();
    return p->Bounds();
}

} // namespace

TEST(TextLayout, EmptyTextHasNoOutlineAndNoHandle)
{
    auto t = MakeText(QString());
    // The path itself exists even for empty text; only its prims are missing.
    EXPECT_TRUE(t->OutlinePath()->prims.isEmpty());
    EXPECT_FALSE(t->bendHandleShown);
    EXPECT_EQ(t->Bounds().width, 0.0f);
}

TEST(TextLayout, LeftTextStartsAtTheOriginAndLinesTakeAPitch)
{
    auto one = MakeText(QStringLiteral("HH"));
    const Rect2 b1 = OutlineBounds(*one);
    // The slack leaves room for the blank margin a font puts before the letter.
    EXPECT_NEAR(b1.x, 0.0f, 1.5f);
    EXPECT_GT(b1.width, 5.0f);
    EXPECT_TRUE(one->bendHandleShown);
    EXPECT_NEAR(one->bendHandleX, 0.45f * one->bounds.width, 1e-4f);

    auto three = MakeText(QStringLiteral("HH\n\nHH"));
    const Rect2 b3 = OutlineBounds(*three);
    // Bottom alignment: the last line sits on the origin, the first two pitches above.
    const QFontMetricsF fm([] { QFont f(QStringLiteral("DejaVu Sans")); f.setPixelSize(100); return f; }());
    // The font is measured at 100 pixels and the text is 10 high, hence the factor 0.1. The blank
    // middle line counts as a full line, so two pitches separate the outer lines.
    EXPECT_NEAR(b3.height - b1.height, 2 * fm.lineSpacing() * 0.1f, 0.05f);
    EXPECT_NEAR(b3.y, b1.y, 1e-3f);
}

TEST(TextLayout, MaximumWidthScalesOrSqueezes)
{
    auto probe = MakeText(QStringLiteral("WIDE LINE"));
    // The free width is measured first, so half of it is a real limit whatever font is installed.
    const float w = OutlineBounds(*probe).width;
    const float h = probe->bounds.height;

    // With squeeze off, the limit shrinks the text by one common factor, and the longest line
    // decides it. The short second line has no say.
    auto scaled = MakeText(QStringLiteral("WIDE LINE\nab"));
    scaled->weld = false;
    scaled->maxWidth = w * 0.5f;
    scaled->squeeze = false;
    const float factor = scaled->SqueezeFactor();
    EXPECT_NEAR(factor, 0.5f, 0.03f);
    const Rect2 bs = OutlineBounds(*scaled);
    EXPECT_LE(bs.width, w * 0.5f + 0.5f);

    // Here squeeze keeps its default. The width is met by narrowing alone, so the common factor
    // stays 1 and the height is unchanged.
    auto squeezed = MakeText(QStringLiteral("WIDE LINE"));
    squeezed->maxWidth = w * 0.5f;
    const Rect2 bq = OutlineBounds(*squeezed);
    EXPECT_NEAR(bq.width, w * 0.5f, 0.5f);
    EXPECT_NEAR(bq.height, h, 0.05f); // horizontal only
    EXPECT_EQ(squeezed->SqueezeFactor(), 1.0f);
}

TEST(TextLayout, BendRadiusAndStraightFallbacks)
{
    struct Case { float px, py; bool active; };
    // The handle gives the radius (x*x + y*y) / (2*y). (3, 4) gives 25/8 = 3.125. The others must
    // fall back to straight text: y = 0 has no radius, the tiny handle gives about 1e-4, and (1e5,
    // 1e-4) about 5e13.
    const Case cases[] = {{3.0f, 4.0f, true}, {100.0f, 0.0f, false},
                          {1e-4f, 1e-4f, false}, {1e5f, 1e-4f, false}};
    for (const Case &c : cases) {
        auto t = MakeText(QStringLiteral("Arc"));
        t->bend = true;
        t->bendHandleX = c.px;
        t->bendHandleY = c.py;
        t->OutlinePath();
        EXPECT_EQ(t->bendActive, c.active) << c.px << " " << c.py;
        EXPECT_FALSE(t->OutlinePath()->prims.isEmpty());
    }
    EXPECT_FLOAT_EQ((3.0f * 3.0f + 4.0f * 4.0f) / (2.0f * 4.0f), 3.125f);
    float angle = 0.0f;
    // A circle of radius 10 around (0, 10) passes through the origin, so a point there must stay
    // where it is.
    const Point2 p = TextShape::BendPoint({0.0f, 0.0f}, {0.0f, 10.0f}, 10.0f, &angle);
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
}

// The sign of the outline's centre tells on which side of the vertical axis the text lies. The
// same handle puts plain bent text on the left and distorted text on the right.
TEST(TextLayout, BentLeftTextEndsAtTheAxisAndWarpedStartsThere)
{
    for (bool distort : {false, true}) {
        auto t = MakeText(QStringLiteral("Bend me"));
        t->weld = false;
        t->bend = true;
        t->bendHandleX = 40.0f;
        t->bendHandleY = 5.0f;
        t->bendDistort = distort;
        const Rect2 b = OutlineBounds(*t);
        // Checked first because straight left-aligned text also lies right of the axis and would
        // pass the distorted case.
        ASSERT_TRUE(t->bendActive);
        if (distort)
            EXPECT_GT(b.x + b.width * 0.5f, 0.0f);
        else
            EXPECT_LT(b.x + b.width * 0.5f, 0.0f);
    }
}

TEST(TextLayout, MirrorXLaysTextTowardsNegativeX)
{
    Prefs prefs;
    kxtest::ScopedPrefs scope(&prefs);
    // Set before the text is laid out, since the mirrored direction is part of the layout.
    prefs.MirrorX = true;
    auto t = MakeText(QStringLiteral("Mirror"));
    const Rect2 b = OutlineBounds(*t);
    EXPECT_LT(b.x, -5.0f);
    EXPECT_LT(b.x + b.width, 1.5f);
}

TEST(TextLayout, WeldMergesOverlappingGlyphsUnlessPreviewing)
{
    auto t = MakeText(QStringLiteral("OO"));
    // The same spacing goes to all three texts, so their prim counts differ only through welding.
    t->letterSpacing = -40.0f; // the two rings overlap
    const int welded = t->OutlinePath()->prims.size();
    auto raw = MakeText(QStringLiteral("OO"));
    raw->letterSpacing = -40.0f;
    raw->weld = false;
    const int unwelded = raw->OutlinePath()->prims.size();
    EXPECT_GT(welded, 0);
    EXPECT_NE(welded, unwelded);
    // The weld keeps the extent of the text.
    EXPECT_NEAR(t->Bounds().width, raw->Bounds().width, 0.2f);

    // The flag is global, so it must still be set when the outline is requested and be cleared
    // again before other tests run. The check between is a non-fatal one, so a failure still
    // reaches the reset.
    FastTextPreview = true;
    auto fast = MakeText(QStringLiteral("OO"));
    fast->letterSpacing = -40.0f;
    EXPECT_EQ(fast->OutlinePath()->prims.size(), unwelded);
    FastTextPreview = false;
}

// Entry j is the width of the first j + 1 characters. Kerned pairs such as AV and possible
// ligatures such as ffi make that differ from a sum of single advances, so each entry is compared
// with a measurement of the whole prefix.
TEST(TextLayout, PrefixAdvancesMatchWholePrefixMeasurement)
{
    KXFont font;
    font.Font = QFont(QStringLiteral("Liberation Sans"));
    font.SetPixelSize(100);
    const TextFontF measure(font);
    for (const QString &s : {QStringLiteral("AVAWAY To."), QStringLiteral("office fi"),
                             QStringLiteral("x")}) {
        const QVector<qreal> prefix = TextLayoutSupport::PrefixAdvances(measure, s);
        ASSERT_EQ(prefix.size(), s.size());
        for (int j = 0; j < s.size(); ++j)
            EXPECT_NEAR(prefix[j], measure.Advance(s, j + 1), 0.01) << s.toStdString() << j;
    }
}

TEST(TextLayout, TextOnAPathFollowsTheGuideAndStopsAtItsEnd)
{
    // Declared before the text so that it outlives it; the text only points to its guide.
    PathShape guide;
    guide.AddLine({0, 0}, {30, 0});
    auto t = MakeText(QStringLiteral("ABCDEFGHIJKLMNOP"));
    t->followedPath = &guide;
    t->weld = false;
    const Rect2 b = OutlineBounds(*t);
    EXPECT_GE(b.x, -1.0f);
    // The guide is 30 long, but the last glyph may reach past its end.
    EXPECT_LE(b.x + b.width, 40.0f);
    // Only placed glyphs get a caret segment, so fewer than 16 shows that the text stopped early.
    EXPECT_GT(t->caretSegments.size(), 2);
    EXPECT_LT(t->caretSegments.size(), 16);
    EXPECT_NEAR(t->CaretSegment(0).first.y, 0.0f, 1e-3f);
    // An index past the end is answered with the last segment.
    EXPECT_EQ(t->CaretSegment(100).first.x, t->caretSegments.last().first.x);
}

TEST(TextLayout, CaretQueriesRoundTrip)
{
    auto t = MakeText(QStringLiteral("abc\ndef"));
    t->OutlinePath();
    for (int i : {0, 2, 4, 6}) {
        const Point2 p = t->CaretPoint(i, true);
        EXPECT_EQ(t->CharIndexAt(p), i) << i;
    }
    // A point far from the text hits no character.
    EXPECT_EQ(t->CharIndexAt({500.0f, 500.0f}), -1);
    EXPECT_EQ(t->CharIndexOnLine(1, 1), 5);
    EXPECT_GT(t->CharWidth(QStringLiteral("abc"), 1), 0.0f);
    // Index 3 is one past the end of the string and has no width.
    EXPECT_EQ(t->CharWidth(QStringLiteral("abc"), 3), 0.0f);
}

// A cycle must end in a result, not in endless recursion. Two texts that follow each other still
// return a path, while a text that follows itself gets one without prims.
TEST(TextLayout, TextsFollowingEachOtherOrThemselvesTerminate)
{
    auto a = MakeText(QStringLiteral("ab"));
    auto b = MakeText(QStringLiteral("cd"));
    a->followedPath = b.get();
    b->followedPath = a.get();
    EXPECT_NE(a->OutlinePath(), nullptr);
    EXPECT_NE(b->OutlinePath(), nullptr);
    auto self = MakeText(QStringLiteral("ef"));
    self->followedPath = self.get();
    EXPECT_TRUE(self->OutlinePath()->prims.isEmpty());
}

TEST(TextLayout, ShxTextTakesTheHeightAsCapHeight)
{
    auto t = MakeText(QStringLiteral("XX"), 20.0f);
    t->font.Flags = KXFont::ShxFlag;
    // Fatal because the measurements below mean nothing unless the stroke font has loaded.
    ASSERT_TRUE(t->font.Shx.Load(shxfix::Shapes(shxfix::BasicGlyphs())));
    const Rect2 b = OutlineBounds(*t);
    EXPECT_NEAR(b.height, 20.0f, 1e-3f);
    EXPECT_NEAR(b.y, 0.0f, 1e-3f);   // bottom alignment: on the base line
    EXPECT_NEAR(b.x, 0.0f, 1e-3f);
    EXPECT_FALSE(t->IsClosedArea());
    // Welding never runs on single strokes; bending keeps every stroke.
    const int straight = t->OutlinePath()->prims.size();
    t->bend = true;
    t->bendHandleX = 30.0f;
    t->bendHandleY = 6.0f;
    // Setting the same text again makes the next outline request lay it out with the new bend
    // fields.
    t->SetText(QStringLiteral("XX"));
    EXPECT_EQ(t->OutlinePath()->prims.size(), straight);
    EXPECT_TRUE(t->bendActive);
}

TEST(TextLayout, OnAPathTheGlyphWhoseCentreFitsIsTheLast)
{
    KXFont font;
    font.Font = QFont(QStringLiteral("DejaVu Sans"));
    font.SetPixelSize(100);
    const float a = float(TextFont(font).CharAdvance(QLatin1Char('H'))) * 0.1f; // height 10
    struct Case { float length; int glyphs; };
    for (const Case &c : {Case{2.2f * a, 2}, Case{2.7f * a, 3}, Case{0.3f * a, 0}}) {
        PathShape guide;
        guide.AddLine({0, 0}, {c.length, 0});
        auto t = MakeText(QStringLiteral("HHHH"));
        t->followedPath = &guide;
        t->weld = false;
        t->OutlinePath();
        EXPECT_EQ(t->caretSegments.size(), c.glyphs) << c.length;
    }
}

TEST(TextLayout, OnAPathAClickPicksTheSideOfTheNearestGlyph)
{
    KXFont font;
    font.Font = QFont(QStringLiteral("DejaVu Sans"));
    font.SetPixelSize(100);
    const float a = float(TextFont(font).CharAdvance(QLatin1Char('H'))) * 0.1f;
    PathShape guide;
    guide.AddLine({0, 0}, {100, 0});
    auto t = MakeText(QStringLiteral("HHHH"));
    t->followedPath = &guide;
    t->weld = false;
    t->OutlinePath();
    ASSERT_EQ(t->caretSegments.size(), 4);
    // On a path, a caret segment stands at the glyph's centre: 1.5a for the second letter.
    EXPECT_NEAR(t->caretSegments[1].first.x, 1.5f * a, 0.05f);
    // Before or after the glyph centre along the path, at any height on the glyph.
    for (float y : {1.0f, 5.0f}) {
        // Left of the centre at 1.5a the click gives the glyph's own index, right of it the next
        // one.
        EXPECT_EQ(t->CharIndexAt({1.3f * a, y}), 1);
        EXPECT_EQ(t->CharIndexAt({1.7f * a, y}), 2);
    }
    t->rightToLeft = true;
    t->OutlinePath();
    // Counting runs from the other end here, so the leftmost of the four glyphs gives 3, not 0.
    EXPECT_EQ(t->CharIndexAt({0.2f * a, 2.0f}), 3);
}

TEST(TextLayout, WeldOfSeparateGlyphsKeepsEveryContour)
{
    // Counts contours: a run starts wherever a prim does not begin at the vert where the one
    // before it ended. Prims 0-1, 1-2, 2-0, 3-4 make two runs. The initial -1 matches no vert, so
    // the first prim is counted too.
    auto runs = [](PathShape *p) {
        int n = 0, previous = -1;
        for (const Prim &prim : p->prims) {
            n += prim.start != previous;
            previous = prim.end;
        }
        return n;
    };
    auto welded = MakeText(QStringLiteral("B O"));
    auto raw = MakeText(QStringLiteral("B O"));
    raw->weld = false;
    PathShape *w = welded->OutlinePath();
    EXPECT_EQ(runs(w), runs(raw->OutlinePath()));
    EXPECT_EQ(runs(w), 5); // B: outline and two holes, O: outline and hole
    // The outline must stand alone and not point back to a group it was taken from.
    EXPECT_EQ(w->parent, nullptr);
    EXPECT_NEAR(welded->Bounds().width, raw->Bounds().width, 0.05f);
    // Compares the size of the area only, so opposite winding of the two outlines does not matter.
    EXPECT_NEAR(std::fabs(w->SignedArea()), std::fabs(raw->OutlinePath()->SignedArea()), 0.5f);
}

// Welding must give the same shape as one union over the entire raw outline. Contour count, signed
// area and bounds are compared, since the order of verts and prims may differ between the two.
TEST(TextLayout, WeldGivesTheOutlineOfOneUnionOfTheWholeText)
{
    // What uniting the whole outline at once gives, merged into one path.
    auto wholeUnion = [](PathShape *outline) {
        // A zero offset leaves the edges in place, so the run only unites them.
        OffsetBuilder builder(0.0f, Offset_Mitered, {outline});
        builder.quiet = true;
        builder.Run(false, true);
        std::unique_ptr<PathShape> merged;
        // The union may come back as a group of paths or as a single path; both are brought into
        // one path so that they can be compared.
        if (builder.result && builder.result->IsGroup()) {
            // Takes over the group, which is freed at the end of this block. The children are
            // therefore cloned or appended, not handed out.
            std::unique_ptr<Shape> group(std::move(builder.result));
            for (Shape *c = static_cast<GroupShape *>(group.get())->FirstChild(); c;
                 c = GroupShape::NextSibling(c)) {
                if (!merged)
                    merged.reset(static_cast<PathShape *>(c)->Clone());
                else
                    merged->AppendFrom(*static_cast<PathShape *>(c));
            }
        } else {
            merged.reset(static_cast<PathShape *>(builder.result.release()));
        }
        return merged;
    };
    auto runs = [](const PathShape &p) {
        int n = 0, previous = -1;
        for (const Prim &prim : p.prims) {
            n += prim.start != previous;
            previous = prim.end;
        }
        return n;
    };
    struct Case { const char *what; float spacing; bool italic; int lineLength; int length; };
    const Case cases[] = {
        {"one line, glyphs overlapping", -30.0f, false, 0, 60},
        {"lines of 12, italic", -20.0f, true, 12, 60},
        {"lines of 5, lines overlapping", -25.0f, false, 5, 60},
        {"one long chain of glyphs", -45.0f, false, 0, 400},
    };
    // A fixed seed repeats the same text on each run. Taking the remainder directly avoids the
    // standard distributions, whose results differ between libraries.
    std::mt19937 random(11);
    const QString letters = QStringLiteral("ABOQRabdegopqsy0489&@ ");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString str;
        for (int k = 0; k < c.length; ++k) {
            // For lines of 12 the period is 13, so positions 12, 25 and 38 become line breaks.
            if (c.lineLength > 0 && k % (c.lineLength + 1) == c.lineLength)
                str += QLatin1Char('\n');
            else
                str += letters.at(int(random() % unsigned(letters.size())));
        }
        auto welded = MakeText(str);
        welded->letterSpacing = c.spacing;
        welded->italic = c.italic;
        // Only the case with lines of 5 pulls the lines together, so glyphs also merge across
        // lines.
        welded->lineSpacing = c.lineLength == 5 ? -40.0f : 0.0f;
        auto raw = MakeText(str);
        raw->letterSpacing = c.spacing;
        raw->italic = c.italic;
        raw->lineSpacing = welded->lineSpacing;
        raw->weld = false;
        PathShape *w = welded->OutlinePath();
        const std::unique_ptr<PathShape> expected = wholeUnion(raw->OutlinePath());
        ASSERT_NE(expected, nullptr);
        // Without this, a text whose glyphs do not touch would pass and prove nothing about
        // merging.
        EXPECT_NE(runs(*w), runs(*raw->OutlinePath())); // glyphs did merge
        EXPECT_EQ(runs(*w), runs(*expected));
        const float area = expected->SignedArea();
        // The tolerance is a thousandth of the area because the cases differ greatly in size.
        EXPECT_NEAR(w->SignedArea(), area, 1e-3f * std::fabs(area));
        const Rect2 a = w->Bounds(), e = expected->Bounds();
        EXPECT_NEAR(a.x, e.x, 1e-3f);
        EXPECT_NEAR(a.y, e.y, 1e-3f);
        EXPECT_NEAR(a.width, e.width, 1e-3f);
        EXPECT_NEAR(a.height, e.height, 1e-3f);
    }
}
