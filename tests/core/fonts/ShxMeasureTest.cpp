// Text advance, sizes and the measuring wrappers.

#include "ShxFixtures.h"

#include "core/fonts/KXFont.h"
#include "core/fonts/ShxFont.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QFontMetricsF>

using namespace shxfix;

namespace {

// Expected numbers come from two glyphs: 'X' sets the cap height of 10 and advances 14, 'j'
// advances 6 and reaches 3 below the base line. The scale is size / 10, so size 100 turns these
// into 140, 60 and 30. The first tests measure ShxFont directly, the later ones go through KXFont
// into the TextFont and TextFontF wrappers, which must agree with it. The last test runs the same
// wrappers on a system font, where a count of 0 has another meaning.
ShxFont BasicFont()
{
    ShxFont f;
    EXPECT_TRUE(f.Load(Shapes(BasicGlyphs())));
    return f;
}

KXFont ShxKXFont()
{
    KXFont k;
    // The flag goes together with the Shx data set below; it is what the wrappers report as IsShx.
    k.Flags = KXFont::ShxFlag;
    k.Family = k.Name = QStringLiteral("basic");
    k.Shx = BasicFont();
    return k;
}

} // namespace

TEST(ShxMeasure, AdvanceSkipsMissingCharactersAndAddsSpacing)
{
    const struct
    {
        int size;
        float spacing;
        const char *text;
        float advance;
    } cases[] = {
        {100, 0, "X", 140},       // scale 100 / cap height 10
        {100, 0, "Xj", 200},
        {100, 0, "X?j?", 200},    // '?' is not in the font
        {100, 5, "Xj", 210},      // spacing in output units after each known glyph
        {20, 0, "XX", 56},
        {0, 0, "X", 140},         // sizes below 1 are ignored
        {100, 0, "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        ShxFont f = BasicFont();
        // A valid size is set first, so the case with size 0 shows that the earlier scale of 10 is
        // kept: 14 * 10 = 140.
        f.SetSize(100);
        f.SetSize(c.size);
        f.SetLetterSpacing(c.spacing);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_NEAR(f.TextAdvance(text), c.advance, 1e-3);
    }
    ShxFont f = BasicFont();
    f.SetSize(100);
    f.SetLetterSpacing(5);
    EXPECT_NEAR(f.CharAdvance('X'), 140, 1e-3); // no spacing for one character
    EXPECT_EQ(f.CharAdvance('?'), 0.0f);
}

TEST(ShxMeasure, SizeFollowsCapHeight)
{
    ShxFont f = BasicFont();
    EXPECT_FLOAT_EQ(f.Scale(), 1.0f);
    f.SetSize(25);
    EXPECT_EQ(f.Size(), 25);
    EXPECT_FLOAT_EQ(f.Scale(), 2.5f);
    // Without glyphs there is no cap height to divide by, and the scale stays 1 whatever size is
    // asked for.
    ShxFont empty;
    empty.SetSize(25);
    EXPECT_FLOAT_EQ(empty.Scale(), 1.0f);
}

TEST(ShxMeasure, PrefixAdvancesMatchPrefixMeasurements)
{
    ShxFont f = BasicFont();
    // A scale of 3.7 has no exact float value, so the exact comparison below also requires both
    // methods to add up the advances in the same way.
    f.SetSize(37);
    f.SetLetterSpacing(1.5f);
    const QString text = QStringLiteral("Xj?XjjX");
    const QVector<float> prefix = f.PrefixAdvances(text);
    ASSERT_EQ(prefix.size(), text.size());
    for (int j = 0; j < text.size(); ++j)
        EXPECT_EQ(prefix[j], f.TextAdvance(text, j + 1)) << j;
}

TEST(ShxMeasure, WrapperAnswersEveryTextAndPrefixExactly)
{
    KXFont k = ShxKXFont();
    k.SetPixelSize(33);
    k.SetLetterSpacing(QFont::AbsoluteSpacing, 1.25);
    const TextFontF tf(k);
    const TextFont t(k);
    // Longer, shorter, unrelated and empty texts in turn, and every count of each.
    for (const char *text : {"XjX", "Xj", "X", "jX", "XjXXj", "", "Xj?X", "Xj?X"}) {
        const QString s = QString::fromLatin1(text);
        // The counts run from below zero to one past the end. Zero and negative counts mean the
        // whole text, which the expected side expresses as -1.
        for (int n = -1; n <= s.size() + 1; ++n) {
            SCOPED_TRACE(std::string(text) + " " + std::to_string(n));
            EXPECT_EQ(tf.Advance(s, n), k.Shx.TextAdvance(s, n <= 0 ? -1 : n));
            // The integer wrapper rounds the finished sum once, not each character.
            EXPECT_EQ(t.Advance(s, n), qRound(k.Shx.TextAdvance(s, n <= 0 ? -1 : n)));
        }
    }
}

TEST(ShxMeasure, MeasuringLeavesTheSourceFontAlone)
{
    KXFont source = ShxKXFont();
    source.SetPixelSize(100);
    // The state is copied before any measuring, as a reference would follow later changes.
    const ShxPenState before = source.Shx.PenState();
    const TextFontF tf(source);
    EXPECT_NEAR(tf.Advance(QStringLiteral("XXX")), 420, 1e-3);
    EXPECT_NEAR(tf.Advance(QStringLiteral("XXX")), 420, 1e-3); // the wrapper is unchanged too
    KXFont copy = source;
    copy.Shx.CharAdvance('X');
    copy.Shx.DrawGlyph(copy.Shx.GlyphIndex('X'), static_cast<ShxStrokeSink *>(nullptr));
    // The source pen stays put while the copy's pen moves, so copies of a KXFont must not share
    // pen state.
    EXPECT_EQ(source.Shx.PenState().pen, before.pen);
    EXPECT_NE(copy.Shx.PenState().pen, before.pen);
}

TEST(ShxMeasure, AssignedWrapperMeasuresWithTheNewFont)
{
    KXFont big = ShxKXFont();
    big.SetPixelSize(100);
    KXFont small = ShxKXFont();
    small.SetPixelSize(20);
    const QString text = QStringLiteral("XX"); // the same string data before and after
    TextFontF tf(big);
    TextFont t(big);
    // Measuring before the assignment matters: a result left over from the big font would show up
    // as 280 where 56 is expected afterwards.
    EXPECT_NEAR(tf.Advance(text), 280, 1e-3);
    EXPECT_EQ(t.Advance(text), 280);
    tf = TextFontF(small);
    t = TextFont(small);
    EXPECT_NEAR(tf.Advance(text), 56, 1e-3);
    EXPECT_EQ(t.Advance(text), 56);
}

TEST(ShxMeasure, WrappersMeasureShxFonts)
{
    KXFont k = ShxKXFont();
    k.SetPixelSize(100); // scale 10: cap 100, descent 30
    k.SetLetterSpacing(QFont::AbsoluteSpacing, 2.0);
    const TextFont t(k);
    const TextFontF tf(k);
    EXPECT_TRUE(t.IsShx);
    EXPECT_EQ(t.Ascent(), 100);
    EXPECT_EQ(t.CapHeight(), 100);
    EXPECT_EQ(t.Descent(), 30);
    EXPECT_EQ(t.Height(), 130);
    EXPECT_EQ(t.StrikeOutPos(), 50);
    // 140 + 60 plus a spacing of 2 after each of the two glyphs.
    EXPECT_EQ(t.Advance(QStringLiteral("Xj"), 0), 204); // n <= 0: the whole text
    EXPECT_EQ(t.Advance(QStringLiteral("Xj"), 1), 142);
    EXPECT_EQ(t.TextWidth(QStringLiteral("Xj"), -1), 204);
    EXPECT_EQ(t.CharAdvance('j'), 60);
    EXPECT_NEAR(tf.CapHeight(), 100, 1e-4);
    // Line spacing is 1.1 times the height of 130.
    EXPECT_NEAR(tf.LineSpacing(), 143, 1e-4);
    EXPECT_NEAR(tf.StrikeOutPos(), 50, 1e-4);
    // A count beyond the end measures the whole text.
    EXPECT_NEAR(tf.TextWidth(QStringLiteral("Xj"), 5), 204, 1e-3);
    const QVector<qreal> prefix = tf.PrefixAdvances(QStringLiteral("Xj"));
    ASSERT_EQ(prefix.size(), 2);
    EXPECT_NEAR(prefix[1], 204, 1e-3);

    // Bold changes nothing on an SHX font; italic reaches the SHX data.
    k.SetBold(true);
    k.SetItalic(true);
    EXPECT_TRUE(k.Shx.Italic());
    // The QFont member keeps the default weight even though bold was requested.
    EXPECT_EQ(k.Font.weight(), QFont().weight());

    // A font without metrics still gives a positive strike-out position.
    KXFont empty;
    // The flag is set but no SHX data is loaded, so half the cap height cannot give a usable
    // position and the lower bound of 1 applies.
    empty.Flags = KXFont::ShxFlag;
    EXPECT_EQ(TextFont(empty).StrikeOutPos(), 1);
    EXPECT_EQ(TextFontF(empty).StrikeOutPos(), 1.0);
}

TEST(ShxMeasure, WrappersMeasureSystemFonts)
{
    KXFont k;
    k.Family = k.Name = QStringLiteral("DejaVu Sans");
    k.Font = QFont(k.Family);
    k.SetPixelSize(40);
    k.SetBold(true);
    // 75 is QFont::Bold on the 0 to 99 weight scale.
    EXPECT_EQ(k.Font.weight(), 75);
    EXPECT_EQ(k.Font.pixelSize(), 40);
    const TextFont t(k);
    const TextFontF tf(k);
    EXPECT_FALSE(t.IsShx);
    const QString text = QStringLiteral("Hello");
    // Here 0 measures nothing and only a negative count takes the whole text, unlike SHX fonts,
    // where 0 takes it too.
    EXPECT_EQ(t.Advance(text, 0), 0); // Qt's rule: nothing
    EXPECT_GT(t.Advance(text, -1), t.Advance(text, 2));
    // Comparing with Qt's metrics for the same QFont keeps the check valid if another family is
    // substituted.
    EXPECT_EQ(t.Ascent(), QFontMetrics(k.Font).ascent());
    EXPECT_GT(tf.LineSpacing(), 40 * 0.9);
    EXPECT_NEAR(tf.Advance(text), QFontMetricsF(k.Font).horizontalAdvance(text), 1e-6);
    const QVector<qreal> prefix = tf.PrefixAdvances(text);
    EXPECT_NEAR(prefix.last(), tf.Advance(text), 1e-6);
}
