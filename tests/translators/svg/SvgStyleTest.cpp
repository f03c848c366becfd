/*
 * Checks how SVGTranslator settles the paint, transform and lengths of an SVG element. The tests
 * take two routes: some parse a small document into a Doc and call the translator's own functions
 * on its target element, others run a complete import with ImportSvg and look at the resulting
 * leaves. On the first route ReadStyleSheet has to run before ClassStyle, since the rules are held
 * in the translator between the two calls. On the second, a leaf's colour is read through
 * BucketOf, whose result indexes Buckets(). Imported points have y growing upwards, so an SVG y of
 * 20 is expected as -20.
 */
#include "tests/translators/svg/SvgTestSupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

using kxtest::ImportEnv;

// The element with id "t" of a small document.
struct Doc
{
    // Wraps the body in an svg root and reads it from memory. If no element carries the id t,
    // target stays a null element, which the colour test asserts against before using it.
    explicit Doc(const QString &body)
    {
        QByteArray bytes = QStringLiteral("<svg>%1</svg>").arg(body).toUtf8();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        dom.Read(buffer, SvgDocument::Limits(), nullptr, nullptr, nullptr);
        target = Find(dom.documentElement());
    }
    // Depth-first search in document order that starts with e itself, so the first match wins if
    // an id is repeated. A null element means that neither e nor anything below it matches.
    static SvgElement Find(const SvgElement &e)
    {
        if (e.attribute(QStringLiteral("id")) == QLatin1String("t"))
            return e;
        for (SvgElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            const SvgElement found = Find(c);
            if (!found.isNull())
                return found;
        }
        return SvgElement();
    }
    // Kept beside target because the style sheet tests start at documentElement() to reach the
    // style element, which lies outside the target.
    SvgDocument dom;
    SvgElement target;
};

// Two results are compared per case: whether a colour was found, and whether the element is
// explicitly unpainted. A stroke is preferred and the fill stands in for it: stroke '#00f' with
// fill 'red' gives blue, while stroke 'none' with fill 'red' gives red. With stroke 'none' and no
// fill at all the answer is still found, as black.
TEST(SvgStyle, ColourResolutionOrder)
{
    ImportEnv env;
    // One translator can serve the whole table because no style sheet is read into it; the answers
    // come from the elements alone.
    SVGTranslator t;
    struct Case
    {
        const char *body;
        // The expected return value, then the expected state of the none flag passed by reference.
        bool found, none;
        // Compared when found is true; the unpainted cases carry 0 as a filler.
        QRgb rgb;
    } cases[] = {
        {"<path id='t' stroke='none' fill='red'/>", true, false, qRgb(255, 0, 0)},
        {"<path id='t' stroke='#00f' fill='red'/>", true, false, qRgb(0, 0, 255)},
        // An element's own paint wins over what it inherits, none as well.
        {"<g fill='#333'><path id='t' fill='none'/></g>", false, true, 0},
        {"<g stroke='red' fill='none'><path id='t' stroke='none' fill='inherit'/></g>", false,
         true, 0},
        {"<g fill='#333'><path id='t' stroke='blue'/></g>", true, false, qRgb(0, 0, 255)},
        {"<path id='t' fill='none'/>", false, true, 0},
        // Where nothing gives a fill, its initial black paints.
        {"<path id='t' stroke='none'/>", true, false, qRgb(0, 0, 0)},
        {"<g stroke='red'><path id='t' stroke='none'/></g>", true, false, qRgb(0, 0, 0)},
        {"<path id='t' stroke='none' fill='nonsense'/>", true, false, qRgb(0, 0, 0)},
        // The style attribute wins over the attributes.
        {"<path id='t' stroke='red' style='stroke:blue'/>", true, false, qRgb(0, 0, 255)},
        {"<path id='t' fill='red' style='fill:none;stroke:#0f0'/>", true, false, qRgb(0, 255, 0)},
        {"<path id='t' fill='red' style='fill:bogus'/>", true, false, qRgb(255, 0, 0)},
        {"<path id='t' style='fill:red;stroke:blue'/>", true, false, qRgb(0, 0, 255)},
        {"<path id='t' style='stroke: none; fill: #00ff00'/>", true, false, qRgb(0, 255, 0)},
        {"<path id='t' style='fill: none'/>", false, true, 0},
        // A stroke that names nothing is no stroke: the fill draws, as with attributes.
        {"<path id='t' style='stroke:url(#g);fill:red'/>", true, false, qRgb(255, 0, 0)},
        {"<path id='t' stroke='url(#g)' fill='red'/>", true, false, qRgb(255, 0, 0)},
        // A value that is no paint is ignored: the parent's paint (else black) applies.
        {"<g fill='#333'><path id='t' fill='nonsense'/></g>", true, false, qRgb(51, 51, 51)},
        {"<path id='t' style='stroke:nonsense;fill:red'/>", true, false, qRgb(255, 0, 0)},
        // transparent is a colour that shows nothing.
        {"<path id='t' fill='transparent'/>", false, true, 0},
        {"<g style='stroke:rgb(100%,0%,0%)'><g><path id='t'/></g></g>", true, false, qRgb(255, 0, 0)},
        // currentColor is the color property, black when nothing sets it.
        {"<path id='t' stroke='currentColor'/>", true, false, qRgb(0, 0, 0)},
        {"<g color='#0a0'><path id='t' fill='currentColor'/></g>", true, false, qRgb(0, 170, 0)},
        {"<g style='color:blue'><path id='t' style='stroke:currentColor'/></g>", true, false,
         qRgb(0, 0, 255)},
        // An unknown reference takes its fallback.
        {"<path id='t' fill='url(#nothing) #f00'/>", true, false, qRgb(255, 0, 0)},
    };
    for (const Case &c : cases) {
        Doc d(QString::fromLatin1(c.body));
        ASSERT_FALSE(d.target.isNull()) << c.body;
        QColor colour;
        bool none = false;
        EXPECT_EQ(t.ResolveColour(d.target, colour, none), c.found) << c.body;
        EXPECT_EQ(none, c.none) << c.body;
        if (c.found) {
            // qRgb and QColor::rgb() both give an alpha of 255, so setting the top byte leaves the
            // expected values of this table as they are.
            EXPECT_EQ(colour.rgb(), c.rgb | 0xff000000u) << c.body;
        }
    }
}

// Six hex digits are read as one number: '#0x12ab' is 0x0012ab, so 0, 18, 171, and the g in
// '#12345g' fails the whole number, which leaves black. Shorter text goes the same way, '#12'
// being 18 in the blue byte. Three characters are read one by one instead, so in '#a-c' the bad
// middle one alone becomes 0. In rgb() numbers are clamped, 300 to 255 and -5 to 0, and 50% of 255
// is cut down to 127.
TEST(SvgStyle, ColourSyntaxes)
{
    struct Case
    {
        const char *text;
        bool ok;
        int r, g, b;
    } cases[] = {
        {"#abc", true, 170, 187, 204},      {"#1a2b3c", true, 26, 43, 60},
        {"#12", true, 0, 0, 18},            {"rgb(255,0,0)", true, 255, 0, 0},
        {"rgb( 255 , 0 , 0 )", true, 255, 0, 0}, {"rgb(100%,50%,0%)", true, 255, 127, 0},
        {"rgb(300,-5,7)", true, 255, 0, 7}, {"rgb(1,2)", false, 0, 0, 0},
        {" Gray ", true, 128, 128, 128},    {"GREY", true, 128, 128, 128},
        {"darkslategrey", true, 47, 79, 79}, {"aqua", true, 0, 255, 255},
        {"fuchsia", true, 255, 0, 255},     {"none", false, 0, 0, 0},
        {"transparent", false, 0, 0, 0},    {"", false, 0, 0, 0},
        {"rgb(0 128 0)", true, 0, 128, 0},  {"rgba(255,0,0,0.5)", true, 255, 0, 0},
        {"rgb(0 0 255 / 50%)", true, 0, 0, 255}, {"hsl(0, 100%, 50%)", true, 255, 0, 0},
        {"hsl(240deg 100% 50%)", true, 0, 0, 255}, {"hsla(120,100%,50%,0.3)", true, 0, 255, 0},
        {"hsl(1,2)", false, 0, 0, 0},       {"rgb(a,b,c)", false, 0, 0, 0},
        // Hex forms beside plain digits read as the number conversion reads them.
        {"#ABCDEF", true, 171, 205, 239},   {"#FFF", true, 255, 255, 255},
        {"#0x12ab", true, 0, 18, 171},      {"#+12345", true, 1, 35, 69},
        {"#12345g", true, 0, 0, 0},         {"#a-c", true, 170, 0, 204},
    };
    for (const Case &c : cases) {
        // A default QColor is invalid, so the isValid() check below also shows that a refused text
        // wrote no colour.
        QColor colour;
        EXPECT_EQ(SVGTranslator::ParseColour(QString::fromLatin1(c.text), colour), c.ok) << c.text;
        if (c.ok) {
            // QColor's comparison includes alpha, so the rgba, hsla and slash forms must come back
            // opaque: their alpha is read past, not kept.
            EXPECT_EQ(colour, QColor(c.r, c.g, c.b)) << c.text;
        } else {
            EXPECT_FALSE(colour.isValid()) << c.text;
        }
    }
}

// ColourFromStyle works on the bare text of a style attribute, with no element to inherit from. A
// false return has two meanings that the none flag tells apart: 'fill:none' sets it, while a text
// without a usable paint leaves it clear.
TEST(SvgStyle, DeclarationTextsGiveTheirColour)
{
    // An arbitrary colour that no case produces, so an output that was not written can be
    // recognised.
    const QColor kept(1, 2, 3);
    struct Case
    {
        const char *text;
        bool read, none;
        QColor colour;
    } cases[] = {
        {"fill:#f00;stroke:#00f", true, false, QColor(0, 0, 255)},      // a stroke wins
        {"stroke:none;fill:#0f0", true, false, QColor(0, 255, 0)},     // stroke none passed over
        {"fill:#f00;fill:#0f0", true, false, QColor(0, 255, 0)},       // the last fill counts
        {"fill:none", false, true, kept},                               // nothing read: none
        {"stroke:bogus;fill:#f00", false, false, kept},                 // a bad stroke ends it
        {"stroke-width:2;opacity:1", false, false, kept},
    };
    for (const Case &c : cases) {
        QColor colour = kept;
        bool none = false;
        EXPECT_EQ(SVGTranslator::ColourFromStyle(QString::fromLatin1(c.text), colour, none), c.read) << c.text;
        EXPECT_EQ(none, c.none) << c.text;
        if (c.read) {
            EXPECT_EQ(colour, c.colour) << c.text;
        }
    }
    QColor fill = kept;
    EXPECT_FALSE(SVGTranslator::ParseFillColour(QStringLiteral("none"), fill));
    EXPECT_EQ(fill, kept); // untouched when the text is no colour
    // The same variable goes in again, so this call has to replace the colour that the refused
    // text left alone.
    EXPECT_TRUE(SVGTranslator::ParseFillColour(QStringLiteral("#fff"), fill));
    EXPECT_EQ(fill, QColor(255, 255, 255));
}

// ClassStyle returns the winning declarations as one text joined by semicolons, and the comparison
// is exact, so order and spelling count. In the escape case the sheet holds '.\31 x': hex 31 is
// the digit 1 and the space ends the escape, so the class is '1x'. In the last case the later
// green replaces the blue, while the important fill stays.
TEST(SvgStyle, StyleSheetsFillClassRules)
{
    ImportEnv env;
    struct Case
    {
        const char *sheet;
        const char *cls;
        const char *rules;
    } cases[] = {
        {".a,.b{fill:#f00} .a{stroke:#0f0}", "a", "fill:#f00;stroke:#0f0"},
        {".a,.b{fill:#f00} .a{stroke:#0f0}", "b", "fill:#f00"},
        {".a{} .b{fill:red}", "a", ""},
        {".a{} .b{fill:red}", "b", "fill:red"},
        {"path{fill:red} .c{fill:blue}", "c", "fill:blue"},
        {"@font-face{font-family:x} .c{fill:blue}", "c", "fill:blue"},
        {".\\31 x{stroke:red}", "1x", "stroke:red"},
        {".a{fill:red}", "x  a", "fill:red"},
        // An !important declaration beats the later and the more specific ones.
        {".a{fill:red !important} .a{fill:blue}", "a", "fill:red"},
        {".a{fill:red!IMPORTANT;stroke:blue} .a{stroke:green}", "a", "fill:red;stroke:green"},
    };
    for (const Case &c : cases) {
        // A new translator per case, as rules read from one sheet would otherwise still be there
        // for the next.
        SVGTranslator t;
        // The two-argument arg fills both places in one pass, so a percent sign followed by a
        // digit in the sheet is not taken for a placeholder.
        Doc d(QStringLiteral("<style id='s'>%1</style><path id='t' class='%2'/>")
                  .arg(QString::fromLatin1(c.sheet), QString::fromLatin1(c.cls)));
        t.ReadStyleSheet(d.dom.documentElement().firstChildElement());
        EXPECT_EQ(t.ClassStyle(d.target), QString::fromLatin1(c.rules)) << c.sheet << " " << c.cls;
    }
    // Classes colour the shapes they name.
    const kxtest::SvgImport imp = kxtest::ImportSvg(QStringLiteral(
        "<style>.blue { stroke: #0000ff; fill: none }</style>"
        "<path class='blue' d='M0 0 L1 1'/><path class='other' d='M0 0 L1 1'/>"));
    ASSERT_EQ(imp.Leaves().size(), 2u);
    EXPECT_EQ(imp.Leaves()[0]->cutSetting, CutSettingForLayer(1, false));
    // No rule matches the class 'other', so this path falls back to the initial black fill and is
    // filed under layer 0.
    EXPECT_EQ(imp.Leaves()[1]->cutSetting, CutSettingForLayer(0, false));
}

// The order these cases fix, strongest first: important in the style attribute, important in a
// sheet, plain style attribute, plain sheet rule, presentation attribute. Importance also beats
// specificity, as the .c rule wins over the #t rule. The same order holds for display and
// transform, not just for paint.
TEST(SvgStyle, ImportantRulesWinOverTheStyleAttribute)
{
    ImportEnv env;
    struct Case
    {
        const char *sheet;
        const char *attributes; // of the path
        // 1 cannot be mistaken for a colour, because qRgb always sets the top byte to 255.
        QRgb rgb;               // the colour it is filed under; 1: not drawn
    } cases[] = {
        {".c{stroke:red !important}", "class='c' style='stroke:blue'", qRgb(255, 0, 0)},
        {".c{stroke:red}", "class='c' style='stroke:blue'", qRgb(0, 0, 255)},
        {".c{stroke:red !important}", "class='c' style='stroke:blue !important'", qRgb(0, 0, 255)},
        {".c{stroke:red ! important}", "class='c' stroke='blue'", qRgb(255, 0, 0)},
        {"#t{stroke:green} .c{stroke:red!important}", "id='t' class='c' style='stroke:blue'",
         qRgb(255, 0, 0)},
        {".c{stroke:red !important} .c{stroke:green}", "class='c'", qRgb(255, 0, 0)},
        {".c{stroke:none !important}", "class='c' style='stroke:blue;fill:none'", 1},
        {".c{display:none !important}", "class='c' style='display:inline' stroke='red'", 1},
        {".c{transform:translate(0, 30px) !important}",
         "class='c' style='transform:none' stroke='red'", qRgb(255, 0, 0)},
    };
    for (const Case &c : cases) {
        const kxtest::SvgImport imp = kxtest::ImportSvg(
            QStringLiteral("<style>%1</style><path %2 d='M0 0 L10 0'/>")
                .arg(QString::fromLatin1(c.sheet), QString::fromLatin1(c.attributes)));
        // The path is the sole drawing in its document, so when it is hidden or left without paint
        // the import as a whole reports failure.
        if (c.rgb == 1) {
            EXPECT_FALSE(imp.result) << c.sheet;
            continue;
        }
        ASSERT_EQ(imp.Leaves().size(), 1u) << c.sheet;
        const int bucket = imp.translator->BucketOf(imp.Leaves()[0]);
        // Has to come before the cast below, which would turn a negative index into a huge one.
        ASSERT_GE(bucket, 0) << c.sheet;
        const ColorBucket &b = imp.translator->Buckets()[size_t(bucket)];
        EXPECT_EQ(qRgb(b.red, b.green, b.blue), c.rgb) << c.sheet;
        // The line starts at y 0, so -30 shows that the sheet's 30px shift was applied and the
        // style attribute's 'none' was overruled.
        if (QByteArray(c.sheet).contains("transform")) {
            EXPECT_NEAR(kxtest::DocumentPoints(imp.Leaves()[0]).front().y, -30.0f, 1e-4f);
        }
    }
}

// The rightmost transform acts first: (1, 1) is scaled to (2, 2) and then moved to (12, 22). With
// a centre, (20, 10) is (10, 0) from (10, 10), turns to (0, 10) and lands on (10, 20). Here y
// still grows downwards as in SVG; the flip seen in imported points is not part of ParseTransform.
// A matrix with too few numbers leaves the point where it is.
TEST(SvgStyle, TransformLists)
{
    struct Case
    {
        const char *list;
        Point2 in, out;
    } cases[] = {
        {"translate(10,20) scale(2)", {1, 1}, {12, 22}},
        {"rotate(90)", {1, 0}, {0, 1}},
        {"rotate(90 10 10)", {20, 10}, {10, 20}},
        {"translate(5) matrix(1 0 0 1 1 1)", {0, 0}, {6, 1}},
        {"scale(2,3)", {1, 1}, {2, 3}},
        {"skewX(45)", {0, 1}, {1, 1}},
        {"", {3, 4}, {3, 4}},
        {"matrix(1 0 0)", {3, 4}, {3, 4}},
    };
    for (const Case &c : cases) {
        Doc d(QStringLiteral("<g id='t' transform='%1'/>").arg(QString::fromLatin1(c.list)));
        const Point2 p = SVGTranslator::ParseTransform(d.target).Map(c.in);
        EXPECT_NEAR(p.x, c.out.x, 1e-5) << c.list;
        EXPECT_NEAR(p.y, c.out.y, 1e-5) << c.list;
    }
}

// ParseLength splits number and unit without converting. 'em' comes back as UnitNone, so the unit
// alone does not reveal a font-relative length. Text without a number still succeeds with 0,
// whereas an empty text fails.
TEST(SvgStyle, LengthsAndUnits)
{
    struct Case
    {
        const char *text;
        bool ok;
        float value;
        int unit;
    } cases[] = {
        {"12.5mm", true, 12.5f, SVGTranslator::UnitMm}, {"3in", true, 3, SVGTranslator::UnitIn},
        {"2cm", true, 2, SVGTranslator::UnitCm},        {"7px", true, 7, SVGTranslator::UnitPx},
        {"10pt", true, 10, SVGTranslator::UnitPt},      {"1pc", true, 1, SVGTranslator::UnitPc},
        {"50%", true, 50, SVGTranslator::UnitPercent},  {"4em", true, 4, SVGTranslator::UnitNone},
        {"-1.5e2", true, -150, SVGTranslator::UnitNone}, {"abc", true, 0, SVGTranslator::UnitNone},
        {"", false, 0, SVGTranslator::UnitNone},
    };
    for (const Case &c : cases) {
        // Starting at -1 shows that both outputs are written even for the empty text, which
        // returns false but sets 0 and UnitNone.
        float v = -1;
        int u = -1;
        EXPECT_EQ(SVGTranslator::ParseLength(QString::fromLatin1(c.text), v, u), c.ok) << c.text;
        EXPECT_FLOAT_EQ(v, c.value) << c.text;
        EXPECT_EQ(u, c.unit) << c.text;
    }
    // Unlike the empty text, a NaN is refused without touching the value, so the 9 must survive.
    float v = 9;
    int u = 3;
    EXPECT_FALSE(SVGTranslator::ParseLength(QStringLiteral("NaNmm"), v, u));
    EXPECT_EQ(v, 9.0f);
    SVGTranslator t;
    // A pica is 12 points and a point is 25.4 / 72 mm, so 2 pc are 24 points, about 8.47 mm. A
    // percentage has no size of its own and passes through unchanged.
    EXPECT_FLOAT_EQ(t.ToMillimetres(2, SVGTranslator::UnitPc), 24 * 0.35277778f);
    EXPECT_FLOAT_EQ(t.ToMillimetres(2, SVGTranslator::UnitPercent), 2);
}

} // namespace

// A leaf is filed under a single colour, so a paint server has to be reduced to one. The first
// rectangle's gradient has no stops and follows its link to the green first stop, the second uses
// a quoted reference to a red stop, and the circle takes the stroke of the path inside the
// pattern.
TEST(SvgStyle, GradientsAndPatternsPaintWithTheirFirstColour)
{
    ImportEnv env;
    // As Inkscape writes gradients: the one used links to the one holding the stops.
    const kxtest::SvgImport imp = kxtest::ImportSvg(QStringLiteral(
        "<defs><linearGradient id='stops'><stop offset='0' style='stop-color:#00ff00'/>"
        "<stop offset='1' stop-color='blue'/></linearGradient>"
        "<linearGradient id='used' xlink:href='#stops' x1='0' x2='1'/>"
        "<radialGradient id='plain'><stop offset='0' stop-color='rgb(255 0 0)'/></radialGradient>"
        "<pattern id='hatch' width='4' height='4'><path d='M0 0 L4 4' stroke='#0000ff'/></pattern>"
        "</defs>"
        "<rect width='10' height='10' fill='url(#used)'/>"
        "<rect x='20' width='10' height='10' style='fill:url(\"#plain\")'/>"
        "<circle cx='50' r='5' fill='url(#hatch)'/>"));
    ASSERT_TRUE(imp.result);
    const std::vector<Shape *> leaves = imp.Leaves();
    ASSERT_EQ(leaves.size(), 3u); // the pattern's own path is not drawn where it stands
    // In document order of the three shapes, to match the order of the leaves.
    const QRgb expected[] = {qRgb(0, 255, 0), qRgb(255, 0, 0), qRgb(0, 0, 255)};
    for (size_t i = 0; i < 3; ++i) {
        const int bucket = imp.translator->BucketOf(leaves[i]);
        ASSERT_GE(bucket, 0) << i;
        const ColorBucket &b = imp.translator->Buckets()[size_t(bucket)];
        EXPECT_EQ(qRgb(b.red, b.green, b.blue), expected[i]) << i;
    }
    // A logo drawn only with gradients is a drawing, not an empty file.
    const kxtest::SvgImport logo = kxtest::ImportSvg(QStringLiteral(
        "<defs><linearGradient id='g'><stop offset='0' stop-color='#123456'/></linearGradient>"
        "</defs><path d='M0 0 L10 0 L5 8 Z' fill='url(#g)' stroke='none'/>"));
    EXPECT_TRUE(logo.result);
}

// The table's document is always svg > g > path, which is why 'svg > path' matches nothing while
// 'g path' does. Where rules set the same property, just the winner appears in the text: 'g .k'
// counts a class and a type, so its red beats the later '.k' green.
TEST(SvgStyle, SelectorsBySpecificity)
{
    ImportEnv env;
    struct Case
    {
        const char *sheet;
        const char *rules; // what the element with id t gets
    } cases[] = {
        // Type, id, descendant, child and attribute selectors.
        {"path{stroke:red}", "stroke:red"},
        {"#t{stroke:red}", "stroke:red"},
        {"g path{stroke:red}", "stroke:red"},
        {"svg > g > path{stroke:red}", "stroke:red"},
        {"svg > path{stroke:red}", ""},
        {"[data-kind=cut]{stroke:red}", "stroke:red"},
        {"path[data-kind='cut']{stroke:red}", "stroke:red"},
        {"[data-kind=engrave]{stroke:red}", ""},
        {"path[class]{stroke:red}", "stroke:red"},
        {"rect{stroke:red}", ""},
        {"path:hover{stroke:red}", ""},
        {"*{stroke:red}", "stroke:red"},
        // The more specific rule wins wherever it is written; equal ones by order.
        {"#t{stroke:blue} .k{stroke:green} path{stroke:red}", "stroke:blue"},
        {".k{stroke:green} path{stroke:red}", "stroke:green"},
        {"path{stroke:red} path{stroke:green}", "stroke:green"},
        {"g .k{stroke:red} .k{stroke:green}", "stroke:red"},
        // Comments and at-rules are passed over.
        {"/* path{stroke:red} */ @media print { path{stroke:blue} } @import 'x.css'; "
         "path{fill:red}",
         "fill:red"},
    };
    for (const Case &c : cases) {
        SVGTranslator t;
        Doc d(QStringLiteral("<style>%1</style><g><path id='t' class='k' data-kind='cut'/></g>")
                  .arg(QString::fromLatin1(c.sheet)));
        t.ReadStyleSheet(d.dom.documentElement().firstChildElement());
        EXPECT_EQ(t.ClassStyle(d.target), QString::fromLatin1(c.rules)) << c.sheet;
    }

    // Sheets apply wherever they stand; a CSS transform property places the shape.
    const kxtest::SvgImport imp = kxtest::ImportSvg(QStringLiteral(
        "<path id='a' d='M0 0 L10 0'/>"
        "<path class='moved' d='M0 0 L10 0' transform='translate(100 100)'/>"
        "<path d='M0 0 L10 0' style='transform: translate(5px, 0) rotate(90deg)'/>"
        "<style>#a { stroke: red } path { stroke: blue } .moved { transform: translate(0, 20px) }"
        "</style>"));
    ASSERT_EQ(imp.Leaves().size(), 3u);
    const std::vector<Point2> moved = kxtest::DocumentPoints(imp.Leaves()[1]);
    // The sheet's transform replaces the attribute instead of adding to it; both together would
    // put the start at (100, -120).
    EXPECT_NEAR(moved.front().x, 0.0f, 1e-4f);
    EXPECT_NEAR(moved.front().y, -20.0f, 1e-4f);
    const std::vector<Point2> turned = kxtest::DocumentPoints(imp.Leaves()[2]);
    // The end (10, 0) is first turned to (0, 10), then moved to (5, 10), which is (5, -10) with y
    // upwards.
    EXPECT_NEAR(turned.back().x, 5.0f, 1e-4f);
    EXPECT_NEAR(turned.back().y, -10.0f, 1e-4f);
    // The first path matches both '#a' and the later 'path' rule, and the id keeps it red. The
    // moved path gets its blue from the type rule, as its class sets no stroke.
    const int red = imp.translator->BucketOf(imp.Leaves()[0]);
    const int blue = imp.translator->BucketOf(imp.Leaves()[1]);
    ASSERT_TRUE(red >= 0 && blue >= 0);
    EXPECT_EQ(imp.translator->Buckets()[size_t(red)].red, 255);
    EXPECT_EQ(imp.translator->Buckets()[size_t(blue)].blue, 255);
}
