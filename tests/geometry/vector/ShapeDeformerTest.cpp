/*
 * Bends shapes through a 4 by 4 grid of control points laid over sourceArea. A test resets the
 * grid to its undeformed state, moves points through P, then calls Run, which reads the sources
 * and fills results; its flag says whether bitmaps are resampled. MapPoint applies the same
 * mapping to one point, so it also supplies expected positions.
 */
#include "VectorTestSupport.h"

#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "geometry/vector/ShapeDeformer.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

using namespace vectortest;

namespace {

// The area is set before Reset so that the grid is laid over it. Moving control points has to come
// after this call.
ShapeDeformer Patch(Rect2 area)
{
    ShapeDeformer d;
    d.sourceArea = area;
    d.Reset();
    return d;
}

} // namespace

TEST(ShapeDeformer, UndeformedPatchAndDensePathPieces)
{
    ShapeDeformer d = Patch(Rect2(0, 0, 100, 50));
    // The last point lies outside the area: the mapping continues past the patch's edges instead
    // of clamping to them.
    for (Point2 p : {Point2(0, 0), Point2(37, 12), Point2(100, 50), Point2(150, -20)}) {
        const Point2 m = d.MapPoint(p);
        EXPECT_NEAR(m.x, p.x, 1e-3f);
        EXPECT_NEAR(m.y, p.y, 1e-3f);
    }
    // M = (100 + 50) / 10 = 15.
    struct Case
    {
        float length;
        int prims;
        int kind;
    };
    // With M = 15 a length of 40 becomes 3 curves of 13.33, none longer than M. A length of 10
    // needs only one curve, and a length of 3 stays a straight line.
    for (const Case &c : {Case{40, 3, PRIM_CUBIC}, Case{3, 1, PRIM_LINE}, Case{10, 1, PRIM_CUBIC}}) {
        auto line = Line({0, 0}, {c.length, 0});
        auto dense = ShapeDeformer::BuildDensePath(line.get(), 15.0f);
        ASSERT_EQ(dense->prims.size(), c.prims) << c.length;
        EXPECT_EQ(dense->prims[0].kind, c.kind) << c.length;
        if (c.kind == PRIM_CUBIC) {
            const float piece = c.length / float(c.prims);
            // Handles are stored as positions, not as offsets from their vertex: for the first
            // 13.33 piece they sit at about 4.4 and 8.8, whereas an offset for the incoming one
            // would be negative.
            EXPECT_NEAR(dense->verts[dense->prims[0].start].out.x, 0.33f * piece, 1e-4f);
            EXPECT_NEAR(dense->verts[dense->prims[0].end].in.x, 0.66f * piece, 1e-4f);
        }
    }
    auto square = Rect(0, 0, 10, 10);
    ShapeDeformer small = Patch(Rect2(0, 0, 2, 2));
    small.sources = {square.get()};
    ASSERT_TRUE(small.Run(false));
    auto *p = static_cast<PathShape *>(small.results[0].get());
    // The sum rule alone would give M = (2 + 2) / 10 = 0.4 and 25 pieces a side, so the expected
    // count also pins the lower limit of 0.5.
    EXPECT_EQ(p->prims.size(), 80); // M = 0.5: 20 pieces a side
    EXPECT_TRUE(p->IsClosed());
    // The closing piece reuses vertex 0 instead of ending on a duplicate of it.
    EXPECT_EQ(p->prims.last().end, 0);
    EXPECT_EQ(ShapeDeformer::UndoName(), QStringLiteral("Deform shapes"));
}

TEST(ShapeDeformer, MovedHandleBendsAndRunsBecomeAGroup)
{
    ShapeDeformer d = Patch(Rect2(0, 0, 30, 30));
    // The first index runs across and the second upwards, so this moves a point of the bottom row.
    // The top edge must not react, which the next checks confirm.
    d.P(1, 0) = Point2(10, -6); // pull the bottom edge down near its first third
    const Point2 top = d.MapPoint({10, 30});
    EXPECT_NEAR(top.x, 10, 1e-4f);
    EXPECT_NEAR(top.y, 30, 1e-4f);
    EXPECT_LT(d.MapPoint({10, 0}).y, -1.0f);

    // Two rings in one path are two runs, so this single source yields one group, and results
    // still has one entry per source.
    auto rings = Rect(1, 1, 5, 5);
    rings->AppendFrom(*Rect(10, 10, 20, 20));
    // A lone point (one vertex, no prims) moves as a point rather than vanishing.
    auto dot = Poly({{10, 0}});
    d.sources = {rings.get(), dot.get()};
    ASSERT_TRUE(d.Run(false));
    ASSERT_EQ(d.results.size(), 2u);
    EXPECT_TRUE(d.results[0]->IsGroup());
    EXPECT_EQ(rings->prims.size(), 8); // source untouched
    auto *moved = static_cast<PathShape *>(d.results[1].get());
    ASSERT_EQ(moved->verts.size(), 1);
    EXPECT_NEAR(moved->verts[0].pos.y, d.MapPoint({10, 0}).y, 1e-4f);
}

TEST(ShapeDeformer, BitmapKeepsItsPixelCountAndEveryEdgePixel)
{
    auto bitmap = std::make_unique<BitmapShape>();
    QImage img(100, 100, QImage::Format_ARGB32);
    img.fill(qRgba(10, 20, 30, 255));
    ASSERT_TRUE(bitmap->SetImage(img, false, true, false));
    const Rect2 box = bitmap->Bounds();
    // Only x changes: the columns move to 0, 2/3, 4/3 and 2 box widths, while the rows keep their
    // height.
    ShapeDeformer d = Patch(box);
    // Twice the area: stretched to double width.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            d.P(i, j).x = box.x + 2.0f * box.width * float(i) / 3.0f;
    d.sources = {bitmap.get()};
    ASSERT_TRUE(d.Run(true));
    ASSERT_EQ(d.results.size(), 1u);
    auto *out = static_cast<BitmapShape *>(d.results[0].get());
    const QImage r = out->sourceImage->convertToFormat(QImage::Format_ARGB32);
    // The resolution drops as the area grows. At 2:1 an image of 141 by 71 has 10011 pixels; the
    // tolerance leaves room for rounding each side.
    EXPECT_NEAR(double(r.width()) * r.height(), 10000.0, 300.0);
    int clear = 0;
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
            clear += qAlpha(r.pixel(x, y)) == 0;
    EXPECT_EQ(clear, 0); // the last row and column are written too
    EXPECT_EQ(qBlue(r.pixel(r.width() - 1, r.height() - 1)), 30);
}

TEST(ShapeDeformer, EmptyAreasAreRefused)
{
    auto square = Rect(0, 0, 1, 1);
    // Zero width, negative height, an infinite origin and a NaN height. NaN makes every ordered
    // comparison false, so a test for "<= 0" alone would let it through.
    for (const Rect2 &area : {Rect2(0, 0, 0, 10), Rect2(0, 0, 10, -5), Rect2(INFINITY, 0, 10, 10),
                              Rect2(0, 0, 10, std::nanf(""))}) {
        ShapeDeformer d = Patch(area);
        d.sources = {square.get()};
        EXPECT_FALSE(d.Run(false)) << area.x << " " << area.width << " " << area.height;
        EXPECT_FALSE(d.error.isEmpty());
        EXPECT_TRUE(d.results.empty());
    }
    ShapeDeformer n = Patch(Rect2(0, 0, 10, 10));
    // The area is valid here; one control point that is not a number is enough to refuse the run.
    n.P(2, 2) = Point2(std::nanf(""), 0);
    n.sources = {square.get()};
    EXPECT_FALSE(n.Run(false));
}

TEST(ShapeDeformer, ThreadedBitmapEqualsOneThreadPixelForPixel)
{
    // Noise, so that any pixel two bands fight over shows.
    const QImage img = NoiseImage(37, 23, 12345);
    auto bitmap = std::make_unique<BitmapShape>();
    ASSERT_TRUE(bitmap->SetImage(img, false, true, false));
    const Rect2 box = bitmap->Bounds();
    struct Case
    {
        const char *name;
        int i, j;
        Point2 shift; // in units of the box
    };
    // The folded corner is pulled from (1, 1) to (0.2, 0.5) of the box, so parts of the image can
    // land on each other and the order of writing matters.
    for (const Case &c : {Case{"undeformed", 0, 0, {0, 0}}, Case{"bent", 1, 2, {0.4f, -0.7f}},
                          Case{"folded corner", 3, 3, {-0.8f, -0.5f}}}) {
        ShapeDeformer d = Patch(box);
        d.P(c.i, c.j) += Point2(c.shift.x * box.width, c.shift.y * box.height);
        d.sources = {bitmap.get()};
        d.threadedBitmaps = false;
        ASSERT_TRUE(d.Run(true)) << c.name;
        ASSERT_EQ(d.results.size(), 1u) << c.name;
        // The one-thread image is taken as the reference before the next Run refills results.
        const QImage one = ResultImage(d.results[0]);
        d.threadedBitmaps = true;
        // Repeated because a race between threads need not show in a single run.
        for (int run = 0; run < 3; ++run) {
            ASSERT_TRUE(d.Run(true)) << c.name;
            const QImage many = ResultImage(d.results[0]);
            ASSERT_EQ(many.size(), one.size()) << c.name;
            EXPECT_TRUE(many == one) << c.name << " run " << run;
        }
        // Only the undeformed case has no shift in x; a bent outline may leave transparent pixels
        // within the result's rectangle.
        if (c.shift.x == 0) {
            // Undeformed: every pixel, the last row and column too, is written.
            int clear = 0;
            for (int y = 0; y < one.height(); ++y)
                for (int x = 0; x < one.width(); ++x)
                    clear += qAlpha(one.pixel(x, y)) == 0;
            EXPECT_EQ(clear, 0);
            EXPECT_EQ(one.size(), img.size());
        }
    }
}
