/*
 * Warps paths and bitmaps from a source rectangle onto four corner points and compares the results
 * with positions worked out by hand. A test sets the area, the corners and the source shapes, then
 * calls Rebuild, whose argument says whether bitmaps take part, and reads the new shapes from the
 * results. The sources are plain pointers, so the shapes behind them must live until the last
 * rebuild. The later tests cover input that must be refused and check that threaded resampling
 * gives the same pixels as a single thread.
 */
#include "VectorTestSupport.h"

#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "geometry/vector/ShapeWarper.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

using namespace vectortest;

namespace {

// Three corners stay on the 100 by 100 area and only the one at (100, 100) can move. In the corner
// names the first digit is the x side and the second the y side, so corner01 is (0, 100).
ShapeWarper Warper(Point2 c11)
{
    ShapeWarper w;
    w.sourceArea = Rect2(0, 0, 100, 100);
    w.corner00 = {0, 0};
    w.corner01 = {0, 100};
    w.corner10 = {100, 0};
    w.corner11 = c11;
    return w;
}

} // namespace

TEST(ShapeWarper, MappingOfTheWorkedExamples)
{
    ShapeWarper w = Warper({50, 100});
    // The second point is halfway up the right side, which now runs from (100, 0) to (50, 100), so
    // it lands on the midpoint (75, 50).
    const Point2 a = w.MapPoint({100, 100}), b = w.MapPoint({100, 50});
    EXPECT_FLOAT_EQ(a.x, 50);
    EXPECT_FLOAT_EQ(a.y, 100);
    EXPECT_FLOAT_EQ(b.x, 75);
    EXPECT_FLOAT_EQ(b.y, 50);

    // A straight line across stays one straight prim between its mapped ends; the source's
    // own transform is applied first.
    auto line = Line({0, 50}, {200, 50});
    // Puts the ends at (-50, 100) and (150, 100). That row is squeezed to half its width, so x 150
    // becomes 75 while y stays 100.
    line->Translate({-50, 50});
    w.sources = {line.get()};
    ASSERT_TRUE(w.Rebuild(false));
    ASSERT_EQ(w.results.size(), 1u);
    auto *p = static_cast<PathShape *>(w.results[0].get());
    EXPECT_EQ(p->prims.size(), 1);
    const QVector<Point2> t = Trace(*p);
    EXPECT_FLOAT_EQ(t[1].x, 75); // (150, 100) lies beyond the area and extrapolates
    EXPECT_FLOAT_EQ(t[1].y, 100);
    EXPECT_EQ(ShapeWarper::UndoName(), QStringLiteral("Warp shapes"));

    // Corners in place: every vertex and handle maps to itself.
    ShapeWarper same = Warper({100, 100});
    auto square = Rect(10, 20, 30, 40);
    same.sources = {square.get()};
    ASSERT_TRUE(same.Rebuild(false));
    const QVector<Point2> s = Trace(*static_cast<PathShape *>(same.results[0].get()));
    EXPECT_FLOAT_EQ(s[2].x, 30);
    EXPECT_FLOAT_EQ(s[2].y, 40);
}

TEST(ShapeWarper, RunsBecomeAGroupAndBitmapsAreResampled)
{
    ShapeWarper w = Warper({50, 100});
    auto rings = Rect(10, 10, 20, 20);
    // A second, separate outline in the same path; this is what makes the first result a group.
    rings->AppendFrom(*Rect(40, 40, 60, 60));
    auto bitmap = std::make_unique<BitmapShape>();
    QImage img(100, 100, QImage::Format_ARGB32);
    img.fill(qRgba(200, 100, 50, 255));
    ASSERT_TRUE(bitmap->SetImage(img, false, true, false));
    // The area and corners are built from the box the bitmap reports, so the test does not depend
    // on how large SetImage makes it.
    const Rect2 box = bitmap->Bounds();
    w.sourceArea = box;
    w.corner00 = {box.x, box.y};
    w.corner01 = {box.x, box.Top()};
    w.corner10 = {box.Right(), box.y};
    w.corner11 = {box.x + box.width / 2, box.Top()};
    w.sources = {rings.get(), bitmap.get()};
    ASSERT_TRUE(w.Rebuild(true));
    ASSERT_EQ(w.results.size(), 2u);
    EXPECT_TRUE(w.results[0]->IsGroup());
    auto *out = static_cast<BitmapShape *>(w.results[1].get());
    ASSERT_NE(out->sourceImage, nullptr);
    const QImage r = out->sourceImage->convertToFormat(QImage::Format_ARGB32);
    const double pixels = double(r.width()) * r.height();
    int opaque = 0, clear = 0;
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
            (qAlpha(r.pixel(x, y)) > 0 ? opaque : clear)++;
    // The trapezoid covers (1 + 0.5) / 2 = 0.75 of its bounding box. Keeping about the source's
    // 100 x 100 opaque pixels therefore takes an image of some 13,300, with the remainder clear.
    EXPECT_NEAR(opaque, 10000, 1500); // about the same, edge pixels partly covered
    EXPECT_GT(clear, 0);             // outside the trapezoid
    EXPECT_GT(pixels, opaque);
    // The left side stays upright, so a pixel this close to it lies inside the trapezoid and keeps
    // the source's red.
    EXPECT_EQ(qRed(r.pixel(2, 2)), 200);
    // Without bitmaps, the bitmap gives nothing.
    ASSERT_TRUE(w.Rebuild(false));
    // One and not three, because a rebuild replaces the earlier results; pointers taken from them
    // must not be used after it.
    EXPECT_EQ(w.results.size(), 1u);
}

TEST(ShapeWarper, EmptyAreasAreRefused)
{
    ShapeWarper w = Warper({100, 100});
    auto square = Rect(0, 0, 1, 1);
    w.sources = {square.get()};
    // Covers a zero width, a negative height and an origin that is not finite although the size
    // is.
    for (const Rect2 &area : {Rect2(0, 0, 0, 100), Rect2(0, 0, 100, -1), Rect2(0, -INFINITY, 10, 10)}) {
        w.sourceArea = area;
        EXPECT_FALSE(w.Rebuild(false)) << area.y << " " << area.width << " " << area.height;
        EXPECT_FALSE(w.error.isEmpty());
        EXPECT_TRUE(w.results.empty());
    }
    w.sourceArea = Rect2(0, 0, 100, 100);
    w.corner11 = {std::nanf(""), 0};
    EXPECT_FALSE(w.Rebuild(false));
    // A bitmap squashed to a line gives nothing rather than a huge image.
    ShapeWarper flat = Warper({100, 0});
    // With this all four corners lie on y 0, so the target has no area.
    flat.corner01 = {0, 0};
    auto bitmap = std::make_unique<BitmapShape>();
    QImage img(10, 10, QImage::Format_ARGB32);
    img.fill(Qt::black);
    bitmap->SetImage(img, false, true, false);
    EXPECT_EQ(flat.WarpBitmap(bitmap.get()), nullptr);
}

TEST(ShapeWarper, ThreadedBitmapEqualsOneThreadPixelForPixel)
{
    // Noise makes a swapped or shifted pixel visible, and unequal sides would expose rows mixed up
    // with columns.
    const QImage img = NoiseImage(41, 19, 777);
    auto bitmap = std::make_unique<BitmapShape>();
    ASSERT_TRUE(bitmap->SetImage(img, false, true, false));
    const Rect2 box = bitmap->Bounds();
    for (float pull : {0.0f, 0.45f}) {
        ShapeWarper w;
        w.sourceArea = box;
        w.corner00 = {box.x, box.y};
        w.corner01 = {box.x, box.Top()};
        w.corner10 = {box.Right(), box.y};
        // A pull of 0 leaves the corner in place; 0.45 moves it left by 0.45 of the width and past
        // Top() by 0.45 of the height.
        w.corner11 = {box.Right() - pull * box.width, box.Top() + pull * box.height};
        w.sources = {bitmap.get()};
        w.threadedBitmaps = false;
        ASSERT_TRUE(w.Rebuild(true));
        ASSERT_EQ(w.results.size(), 1u);
        const QImage one = ResultImage(w.results[0]);
        w.threadedBitmaps = true;
        // Repeated because threads may finish in a different order each time, and one matching run
        // could be luck.
        for (int run = 0; run < 3; ++run) {
            ASSERT_TRUE(w.Rebuild(true));
            const QImage many = ResultImage(w.results[0]);
            EXPECT_TRUE(many == one) << pull << " run " << run;
        }
        if (pull == 0.0f) {
            // Corners in place: the image comes back pixel for pixel, last row and column too.
            ASSERT_EQ(one.size(), img.size());
            EXPECT_TRUE(one == img.convertToFormat(QImage::Format_ARGB32));
        }
    }
}
