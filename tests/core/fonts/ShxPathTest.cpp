// Text paths: glyph strokes as path prims in output units.

#include "ShxFixtures.h"

#include "core/fonts/ShxFont.h"
#include "core/shapes/PathShape.h"

#include <gtest/gtest.h>

#include <memory>

using namespace shxfix;

namespace {

ShxFont BasicFont(QVector<Glyph> extra = {})
{
    ShxFont f;
    EXPECT_TRUE(f.Load(Shapes(BasicGlyphs() + extra)));
    return f;
}

QVector<Point2> Positions(const PathShape &p)
{
    QVector<Point2> out;
    for (const Vert &v : p.verts)
        out.append(v.pos);
    return out;
}

} // namespace

TEST(ShxPath, TextBecomesScaledStrokes)
{
    ShxFont f = BasicFont();
    f.SetSize(100); // scale 10
    f.SetLetterSpacing(20); // 2 glyph units
    std::unique_ptr<PathShape> p(f.BuildTextPath(QStringLiteral("X?X")));
    ASSERT_EQ(p->prims.size(), 4);
    for (const Prim &pr : p->prims)
        EXPECT_EQ(pr.kind, PRIM_LINE);
    EXPECT_TRUE(XForm::IsIdentity(p->xform));
    const QVector<Point2> pts = Positions(*p);
    EXPECT_EQ(pts.first(), Point2(0, 0));
    EXPECT_EQ(pts[1], Point2(100, 100));
    // The second X starts after 14 units of advance and 2 of spacing; '?' adds nothing.
    EXPECT_EQ(pts[4], Point2(160, 0));
    EXPECT_EQ(pts.last(), Point2(260, 0));
    EXPECT_EQ(p->Bounds(), Rect2(0, 0, 260, 100));
}

TEST(ShxPath, ItalicSlantsByGlyphHeight)
{
    ShxFont f = BasicFont();
    f.SetSize(100);
    f.SetItalic(true);
    std::unique_ptr<PathShape> p(f.BuildTextPath(QStringLiteral("X")));
    const QVector<Point2> pts = Positions(*p);
    ASSERT_EQ(pts.size(), 4);
    // Glyph (10, 10): x = 10 * 10 + 0.3 * 10.
    EXPECT_NEAR(pts[1].x, 103.0f, 1e-4);
    EXPECT_NEAR(pts[1].y, 100.0f, 1e-4);
    EXPECT_NEAR(pts[2].x, 3.0f, 1e-4);
}

TEST(ShxPath, ArcsBecomeCubicsEndingExactly)
{
    // 'O': a full circle of radius 5 from (5, 0) by two half circles of octant arcs, and a
    // bulge arc 'U'.
    ShxFont f = BasicFont({{'O', Bytes({2, 8, 10, 5, 1, 10, 5, 0x04, 10, 5, 0x44, 2, 8, 4, -5}), "o"},
                           {'U', Bytes({12, 10, 0, -127}), "u"}});
    std::unique_ptr<PathShape> o(f.BuildTextPath(QStringLiteral("O")));
    ASSERT_GE(o->prims.size(), 2);
    for (const Prim &pr : o->prims)
        EXPECT_EQ(pr.kind, PRIM_CUBIC);
    const Rect2 b = o->Bounds();
    EXPECT_NEAR(b.x, 0.0f, 0.05);
    EXPECT_NEAR(b.y, 0.0f, 0.05);
    EXPECT_NEAR(b.width, 10.0f, 0.05);
    EXPECT_NEAR(b.height, 10.0f, 0.05);
    const Point2 gap = o->verts[o->prims.last().end].pos - o->verts[o->prims[0].start].pos;
    EXPECT_LT(Point2::Length(gap), 1e-4f);

    std::unique_ptr<PathShape> u(f.BuildTextPath(QStringLiteral("U")));
    ASSERT_GE(u->prims.size(), 1);
    EXPECT_EQ(u->verts[u->prims[0].start].pos, Point2(0, 0));
    EXPECT_EQ(u->verts[u->prims.last().end].pos, Point2(10, 0));
    // Clockwise from left to right: the half circle above the chord.
    EXPECT_NEAR(u->Bounds().y, 0.0f, 0.05);
    EXPECT_NEAR(u->Bounds().Top(), 5.0f, 0.05);
}

TEST(ShxPath, DrawGlyphAppendsAtThePen)
{
    ShxFont f = BasicFont();
    PathShape p;
    delete f.BuildTextPath(QString()); // puts the pen at (0, 0)
    f.DrawGlyph(f.GlyphIndex('j'), &p);
    f.DrawGlyph(f.GlyphIndex('j'), &p);
    ASSERT_EQ(p.prims.size(), 2);
    EXPECT_EQ(p.verts[p.prims[1].start].pos, Point2(8, 7));
    f.DrawGlyph(-1, &p);
    f.DrawGlyph(99, &p);
    EXPECT_EQ(p.prims.size(), 2);
}

TEST(ShxPath, FullCirclesAlwaysDraw)
{
    // Code 10 with count 0 is a whole circle; rounding often closes it exactly on the pen.
    for (int y = -12; y <= 12; ++y) {
        for (int r = 1; r <= 12; ++r) {
            for (int s = 0; s < 8; ++s) {
                for (const int cw : {0, 0x80}) {
                    SCOPED_TRACE(testing::Message() << y << " " << r << " " << s << " " << cw);
                    ShxFont f = BasicFont({{'O', Bytes({2, 8, 0, y, 1, 10, r, (s << 4) | cw}), "o"}});
                    std::unique_ptr<PathShape> p(f.BuildTextPath(QStringLiteral("O")));
                    ASSERT_FALSE(p->prims.isEmpty());
                    const Rect2 b = p->Bounds();
                    EXPECT_NEAR(b.width, 2.0f * r, 0.01f * r);
                    EXPECT_NEAR(b.height, 2.0f * r, 0.01f * r);
                }
            }
        }
    }
}
