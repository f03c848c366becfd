// The glyph interpreter, observed through the strokes it emits and where it leaves the pen.

#include "ShxFixtures.h"

#include "core/fonts/ShxFont.h"
#include "core/fonts/ShxStrokeSink.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace shxfix;

namespace {

// FontWith wraps raw definition bytes as glyph 'A' of a shapes file, RunA plays that glyph into a
// Recorder, and the tests compare the recorded strokes with values worked out by hand. The font
// itself keeps the pen state after drawing, so the tests also read PenState() from the same font
// object they ran. The first tests take the commands one group at a time, and the later ones check
// the limits on calls, stack and scale. No size is set, so coordinates are plain glyph units.
struct Stroke
{
    char kind; // 'L' line, 'A' arc, 'S' sagitta arc
    Point2 a, b, centre;
    // Only the fields that fit the kind are filled: radius, angles and cw for 'A', sagitta for
    // 'S'. The others keep these defaults.
    float radius = 0, a0 = 0, a1 = 0, sagitta = 0;
    bool cw = false;
};

// Strokes are kept in the order they are emitted and are never merged, so zero-length ones count
// as well.
class Recorder : public ShxStrokeSink
{
public:
    QVector<Stroke> strokes;
    void Line(const Point2 &a, const Point2 &b) override
    {
        Stroke st;
        st.kind = 'L';
        st.a = a;
        st.b = b;
        strokes.append(st);
    }
    void Arc(const Point2 &a, const Point2 &b, const Point2 &c, float r, float s, float e,
             bool cw) override
    {
        Stroke st{'A', a, b, c};
        st.radius = r;
        st.a0 = s;
        st.a1 = e;
        st.cw = cw;
        strokes.append(st);
    }
    void SagittaArc(const Point2 &a, const Point2 &b, float h) override
    {
        Stroke st{'S', a, b, {}};
        st.sagitta = h;
        strokes.append(st);
    }
};

// A font whose glyph 'A' has the given definition, with optional extra glyphs.
ShxFont FontWith(const QByteArray &def, QVector<Glyph> extra = {})
{
    extra.prepend({'A', def, "a"});
    ShxFont f;
    EXPECT_TRUE(f.Load(Shapes(extra)));
    return f;
}

// The font is passed by non-const reference because drawing moves its pen, which callers inspect
// afterwards. The default code fits fonts made by FontWith.
Recorder RunA(ShxFont &f, int code = 'A')
{
    Recorder r;
    f.DrawGlyph(f.GlyphIndex(code), &r);
    return r;
}

// The do/while wrapper makes the two checks act as one statement. The point expression is
// evaluated twice, so it must have no side effects.
#define EXPECT_PT(p, ex, ey)                                                                 \
    do {                                                                                     \
        EXPECT_NEAR((p).x, (ex), 1e-4);                                                      \
        EXPECT_NEAR((p).y, (ey), 1e-4);                                                      \
    } while (0)

} // namespace

TEST(ShxGlyph, LinesAndMovesFollowThePen)
{
    // A vector byte holds the length in its high half and the direction in its low half: 52 is
    // 0x34, length 3 in direction 4 (up), which takes the pen from (5, 0) to (5, 3). Odd
    // directions fall between the diagonals and the neighbouring axis or each other: 0x21 goes to
    // (2, 1), 0x27 on to (0, 2) and 0x2d on to (1, 0).
    const struct
    {
        const char *label;
        QByteArray def;
        int lines;
        // Only the ends of the last stroke are compared; earlier strokes show up in the count and
        // in where the last one starts.
        Point2 lastA, lastB, pen;
    } cases[] = {
        {"pen up move, pen down vector, code 0", Bytes({2, 8, 5, 0, 1, 52, 0}), 1, {5, 0}, {5, 3},
         {5, 3}},
        {"bytes after a 0 still run", Bytes({0, 0x10, 0, 0x14}), 2, {1, 0}, {1, 1}, {1, 1}},
        {"vector directions 1, 7, 13", Bytes({0x21, 0x27, 0x2d}), 3, {0, 2}, {1, 0}, {1, 0}},
        {"vector 15 moves nothing", Bytes({0x0f}), 1, {0, 0}, {0, 0}, {0, 0}},
        {"scale 4 then 3", Bytes({4, 6, 3, 2, 0x10}), 1, {0, 0}, {3, 0}, {3, 0}},
        {"divide by 0 is ignored", Bytes({3, 0, 0x10}), 1, {0, 0}, {1, 0}, {1, 0}},
        {"push, move, pop", Bytes({5, 0x40, 6, 0x10}), 2, {0, 0}, {1, 0}, {1, 0}},
        {"pop on empty stack", Bytes({6, 0x10}), 1, {0, 0}, {1, 0}, {1, 0}},
        {"displacement list to (0,0)", Bytes({9, 1, 2, 3, 4, 0, 0, 0x10}), 3, {4, 6}, {5, 6},
         {5, 6}},
        {"displacement list cut short", Bytes({9, 1, 2, 3}), 1, {0, 0}, {1, 2}, {1, 2}},
        {"8 without operands", Bytes({0x10, 8, 5}), 2, {1, 0}, {1, 0}, {1, 0}},
        {"skip 8", Bytes({14, 8, 5, 5, 0x10}), 1, {0, 0}, {1, 0}, {1, 0}},
        {"skip keeps itself", Bytes({14, 14, 8, 5, 5, 0x10}), 1, {0, 0}, {1, 0}, {1, 0}},
        {"skip pen up", Bytes({14, 2, 0x10}), 1, {0, 0}, {1, 0}, {1, 0}},
        {"skip 9 list", Bytes({14, 9, 1, 1, 2, 2, 0, 0, 0x10}), 1, {0, 0}, {1, 0}, {1, 0}},
        {"negative bytes", Bytes({8, -3, -128}), 1, {0, 0}, {-3, -128}, {-3, -128}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        ShxFont f = FontWith(c.def);
        const Recorder r = RunA(f);
        // This has to stop the test on a mismatch, because last() below needs at least one stroke.
        ASSERT_EQ(r.strokes.size(), c.lines);
        EXPECT_PT(r.strokes.last().a, c.lastA.x, c.lastA.y);
        EXPECT_PT(r.strokes.last().b, c.lastB.x, c.lastB.y);
        EXPECT_PT(f.PenState().pen, c.pen.x, c.pen.y);
    }
}

TEST(ShxGlyph, OctantArc)
{
    // Pen at (3, 0), radius 3, start octant 0, two octants counter-clockwise.
    ShxFont f = FontWith(Bytes({2, 8, 3, 0, 1, 10, 3, 0x02}));
    // The octant byte 0x02 has start octant 0 in its high half and count 2 in its low half. The
    // pen lies on the circle, so the centre is (3, 0) minus the radius along angle 0, and the arc
    // ends at 90 degrees.
    const Recorder r = RunA(f);
    ASSERT_EQ(r.strokes.size(), 1);
    const Stroke &s = r.strokes[0];
    EXPECT_EQ(s.kind, 'A');
    EXPECT_PT(s.a, 3, 0);
    EXPECT_PT(s.b, 0, 3);
    EXPECT_PT(s.centre, 0, 0);
    EXPECT_FLOAT_EQ(s.radius, 3.0f);
    EXPECT_FLOAT_EQ(s.a0, 0.0f);
    EXPECT_NEAR(s.a1, M_PI / 2, 1e-6);
    EXPECT_FALSE(s.cw);

    // Clockwise from octant 2, one octant, radius 2.
    ShxFont g = FontWith(Bytes({10, 2, char(0xa1)}));
    // value(0) yields a default Stroke if nothing was drawn, so the checks fail instead of reading
    // past the end.
    const Stroke t = RunA(g).strokes.value(0);
    EXPECT_TRUE(t.cw);
    // In 0xa1 the top bit means clockwise, then come octant 2 and count 1. Starting at 90 degrees
    // from (0, 0) puts the centre 2 below, and the arc ends at 45 degrees.
    EXPECT_PT(t.centre, 0, -2);
    EXPECT_NEAR(t.a1, M_PI / 4, 1e-6);
    EXPECT_PT(g.PenState().pen, std::sqrt(2.0f), std::sqrt(2.0f) - 2);
}

TEST(ShxGlyph, FractionalArcEndsByEndOffset)
{
    const struct
    {
        // Offsets count in 256ths of an octant, so 128 is 22.5 degrees. A partial last octant is
        // included in the count: start 0, end offset 128 and count 1 stop at 22.5, not at 67.5.
        int startOffset, endOffset, octant;
        // End angles are not wrapped into one turn. 0x93 is clockwise from octant 1 over three
        // octants, 45 - 135 = -90; 0x72 runs from 315 up to 405.
        double a0, a1; // degrees
        bool cw;
    } cases[] = {
        {0, 0, 0x01, 0, 45, false},
        {0, 128, 0x01, 0, 22.5, false},
        {128, 0, 0x01, 22.5, 45, false},
        {0, 0, 0x93, 45, -90, true},
        {0, 0, 0x72, 315, 405, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.octant);
        // The 0 and 10 before the octant byte are the high and low byte of the radius.
        ShxFont f = FontWith(Bytes({11, c.startOffset, c.endOffset, 0, 10, c.octant}));
        const Recorder r = RunA(f);
        ASSERT_EQ(r.strokes.size(), 1);
        const Stroke &s = r.strokes[0];
        EXPECT_NEAR(s.a0, c.a0 * M_PI / 180, 1e-5);
        EXPECT_NEAR(s.a1, c.a1 * M_PI / 180, 1e-5);
        EXPECT_EQ(s.cw, c.cw);
        EXPECT_FLOAT_EQ(s.radius, 10.0f);
        EXPECT_PT(s.b, s.centre.x + 10 * std::cos(s.a1), s.centre.y + 10 * std::sin(s.a1));
    }
}

TEST(ShxGlyph, BulgeArcs)
{
    const struct
    {
        const char *label;
        QByteArray def;
        // A bulge of 127 is a half circle, so the sagitta is half the chord times bulge / 127. A
        // chord of 10 gives 5; offset (0, 4) at scale 2 gives a chord of 8 and, with -127, a
        // sagitta of -4. Strokes without a bulge are listed as 0.
        QVector<float> sagittas;
        Point2 pen;
    } cases[] = {
        {"one bulge", Bytes({12, 10, 0, 127}), {5}, {10, 0}},
        {"negative bulge, scaled", Bytes({4, 2, 12, 0, 4, -127}), {-4}, {0, 8}},
        {"list to (0,0) then a line", Bytes({13, 4, 0, 127, 0, 4, 0, 0, 0, 0x10}), {2, 0, 0},
         {5, 4}},
        // The last pair lacks its bulge byte: its bytes run as commands (0x10, then 0).
        {"list cut before a bulge", Bytes({13, 4, 0, 0, 0x10, 0}), {0, 0}, {5, 0}},
        {"no pair fits", Bytes({13, 4}), {}, {0, 0}},
        {"12 without room", Bytes({12, 4, 4}), {}, {0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        ShxFont f = FontWith(c.def);
        const Recorder r = RunA(f);
        QVector<float> got;
        for (const Stroke &s : r.strokes)
            got.append(s.kind == 'S' ? s.sagitta : 0.0f);
        ASSERT_EQ(got.size(), c.sagittas.size());
        for (int k = 0; k < got.size(); ++k)
            EXPECT_NEAR(got[k], c.sagittas[k], 1e-5);
        EXPECT_PT(f.PenState().pen, c.pen.x, c.pen.y);
    }
}

TEST(ShxGlyph, SubShapesRunWithOneOperandByte)
{
    const Glyph b{'B', Bytes({0x14}), "b"};
    // Code 7 takes one byte in every file kind; a missing code draws nothing.
    for (const QByteArray &file : {Shapes({{'A', Bytes({0x10, 7, 'B', 7, 'Z', 0x10}), "a"}, b}),
                                   BigFont({{'A', Bytes({0x10, 7, 'B', 7, 'Z', 0x10}), "a"}, b}),
                                   UniFont({{'A', Bytes({0x10, 7, 'B', 7, 'Z', 0x10}), "a"}, b})}) {
        ShxFont f;
        ASSERT_TRUE(f.Load(file));
        const Recorder r = RunA(f);
        // The strokes are A's line to (1, 0), B's line up to (1, 1) and A's last line to (2, 1). B
        // therefore starts at A's pen, and A goes on from where B left it.
        ASSERT_EQ(r.strokes.size(), 3);
        EXPECT_PT(r.strokes[1].b, 1, 1);
        EXPECT_PT(f.PenState().pen, 2, 1);
    }
}

TEST(ShxGlyph, SubShapePutsThePenDown)
{
    // The 2 lifts the pen before the call, yet both B's line and A's line after the call must be
    // drawn.
    ShxFont f = FontWith(Bytes({2, 7, 'B', 0x10}), {{'B', Bytes({0x14}), "b"}});
    const Recorder r = RunA(f);
    EXPECT_EQ(r.strokes.size(), 2);
}

TEST(ShxGlyph, HostileCallsEndAndStayBounded)
{
    const struct
    {
        const char *label;
        QByteArray def;
        QVector<Glyph> extra;
        // In the two recursive cases, 2 allows each written line to be drawn once, so a call back
        // into a running glyph adds nothing. The fan-out would otherwise reach 65536 runs of 'Q'
        // with four lines each.
        int maxStrokes;
    } cases[] = {
        {"calls itself", Bytes({0x10, 7, 'A', 0x10}), {}, 2},
        {"mutual recursion", Bytes({0x10, 7, 'B'}), {{'B', Bytes({0x10, 7, 'A'}), "b"}}, 2},
        // Each level calls the next twice: 2^16 leaves without a command budget.
        {"exponential fan-out", Bytes({7, 'B', 7, 'B'}),
         {{'B', Bytes({7, 'C', 7, 'C'}), "b"}, {'C', Bytes({7, 'D', 7, 'D'}), "c"},
          {'D', Bytes({7, 'E', 7, 'E'}), "d"}, {'E', Bytes({7, 'F', 7, 'F'}), "e"},
          {'F', Bytes({7, 'G', 7, 'G'}), "f"}, {'G', Bytes({7, 'H', 7, 'H'}), "g"},
          {'H', Bytes({7, 'I', 7, 'I'}), "h"}, {'I', Bytes({7, 'J', 7, 'J'}), "i"},
          {'J', Bytes({7, 'K', 7, 'K'}), "j"}, {'K', Bytes({7, 'L', 7, 'L'}), "k"},
          {'L', Bytes({7, 'M', 7, 'M'}), "l"}, {'M', Bytes({7, 'N', 7, 'N'}), "m"},
          {'N', Bytes({7, 'O', 7, 'O'}), "n"}, {'O', Bytes({7, 'P', 7, 'P'}), "o"},
          {'P', Bytes({7, 'Q', 7, 'Q'}), "p"}, {'Q', Bytes({0x10, 0x10, 0x10, 0x10}), "q"}},
         ShxFont::MaxCommandsPerGlyph},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        ShxFont f = FontWith(c.def, c.extra);
        const Recorder r = RunA(f);
        EXPECT_GE(r.strokes.size(), 1);
        EXPECT_LE(r.strokes.size(), c.maxStrokes);
    }
}

TEST(ShxGlyph, OwnStrokesSurviveAnExhaustedCallBudget)
{
    // B calls C 40 times, C draws 250 lines: more than the budget of called glyphs.
    QByteArray callC;
    for (int k = 0; k < 40; ++k)
        callC += Bytes({7, 'C'});
    // One call of B asks for 40 * 250 = 10000 lines. C draws only to the right, so A's own 0x14
    // lines, which go up, can be told apart.
    ShxFont f = FontWith(Bytes({7, 'B', 0x14, 7, 'B', 0x14}),
                         {{'B', callC, "b"}, {'C', QByteArray(250, char(0x10)), "c"}});
    const Recorder r = RunA(f);
    ASSERT_GE(r.strokes.size(), 2);
    // The 2 stands for A's own lines, which come on top of the budget for called glyphs.
    EXPECT_LE(r.strokes.size(), ShxFont::MaxCommandsPerGlyph + 2);
    // Both of A's own up strokes are drawn.
    int up = 0;
    for (const Stroke &s : r.strokes)
        up += (s.b - s.a == Point2(0, 1)) ? 1 : 0;
    EXPECT_EQ(up, 2);
    // The last stroke being A's second line shows that the caller resumes after its callee was cut
    // off.
    EXPECT_EQ(r.strokes.last().b - r.strokes.last().a, Point2(0, 1));
}

TEST(ShxGlyph, DeepChainsStopAtTheDepthLimit)
{
    // Glyph k draws one line and calls glyph k + 1, 40 levels deep.
    QVector<Glyph> chain;
    // Codes 100 to 139 all fit the one operand byte. The last glyph calls 140, which the font
    // lacks.
    for (int k = 0; k < 40; ++k)
        chain.append({quint16(100 + k), Bytes({0x10, 7, 101 + k}), "n"});
    ShxFont f;
    ASSERT_TRUE(f.Load(Shapes(chain)));
    const Recorder r = RunA(f, 100);
    // The outermost glyph is not counted as a call, hence the 1. The chain must stay longer than
    // this sum, or its own end would stop it and not the limit.
    EXPECT_EQ(r.strokes.size(), ShxFont::MaxCallDepth + 1);
}

TEST(ShxGlyph, PositionStackIsCapped)
{
    // The number of pushes must stay above MaxStackDepth for the cap to be reached. Running the
    // glyph twice checks that the cap also holds over repeated draws on one font.
    QByteArray pushes(3000, char(5));
    ShxFont f = FontWith(pushes);
    RunA(f);
    RunA(f);
    EXPECT_EQ(f.PenState().stack.size(), ShxFont::MaxStackDepth);
}

TEST(ShxGlyph, RepeatedScalingStaysFinite)
{
    // The 200 bytes form 100 scale commands, one by 255 and 99 by 4, far beyond the float range.
    // The length must stay even, or the final 0x10 would be taken as a factor.
    ShxFont f = FontWith(QByteArray(200, char(4)).replace(1, 1, QByteArray(1, char(255))) +
                         Bytes({0x10}));
    // 255 to the 16th is about 3.2e38 and still fits a float, so it takes the 18 factors here to
    // pass the limit.
    ShxFont g = FontWith(Bytes({4, 255, 4, 255, 4, 255, 4, 255, 4, 255, 4, 255, 4, 255, 4, 255,
                                4, 255, 4, 255, 4, 255, 4, 255, 4, 255, 4, 255, 4, 255, 4, 255,
                                4, 255, 4, 255, 0x10}));
    for (ShxFont *font : {&f, &g}) {
        RunA(*font);
        EXPECT_TRUE(std::isfinite(font->PenState().vectorScale));
        EXPECT_TRUE(std::isfinite(font->PenState().pen.x));
    }
}
