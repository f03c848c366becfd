/*
 * Renders small designs with known coordinates and reads single pixels back, mostly their alpha,
 * to tell drawn from empty places. Shapes come from Polyline and Box and hold plain pointers to
 * layer settings owned by the test. One renderer often serves several renders in a test, so a
 * setting changed on it stays in force until it is set back. Sizes follow from the default 10
 * pixels per mm unless a test sets its own resolution.
 */
#include "geometry/raster/ShapeBitmapRenderer.h"

#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"
#include "core/geometry/Arcs.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/PathShape.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Straight run through the points, closed onto vertex 0 when asked.
std::unique_ptr<PathShape> Polyline(std::initializer_list<Point2> pts, bool closed,
                                    CutSetting *layer)
{
    // The layer is borrowed and may be null. A closed path needs at least one point, because its
    // closing line starts at the last vertex.
    auto p = std::make_unique<PathShape>();
    QVector<Vert> vs;
    for (const Point2 &q : pts) {
        Vert v;
        v.pos = q;
        v.out = v.in = Point2(1, 0);
        vs.append(v);
    }
    QVector<Prim> ps;
    // Comparing i + 1 with the size gives one line fewer than there are points, and none for an
    // empty list.
    for (int i = 0; i + 1 < vs.size(); ++i)
        ps.append(Prim{PRIM_LINE, i, i + 1});
    if (closed)
        ps.append(Prim{PRIM_LINE, int(vs.size()) - 1, 0});
    p->verts = vs;
    p->prims = ps;
    p->cutSetting = layer;
    return p;
}

std::unique_ptr<PathShape> Box(float x0, float y0, float x1, float y1, CutSetting *layer)
{
    return Polyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true, layer);
}

int Alpha(const QImage &img, int x, int y)
{
    return qAlpha(img.pixel(x, y));
}

// An image without pixels also counts as blank, so callers check for a null image first.
bool Blank(const QImage &img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (Alpha(img, x, y) != 0)
                return false;
    return true;
}

// Tests declare this before their shapes, so the settings outlive the paths that point at them.
struct Layers
{
    CutSetting line, fill;
    Layers()
    {
        line.Primary().type = CutType_Cut;
        line.priority = 2;
        fill.Primary().type = CutType_Scan;
        fill.priority = 1;
    }
};

} // namespace

TEST(ShapeBitmapRenderer, SelectionBecomesABitmapOverIt)
{
    Layers layers;
    // 100 x 50 mm with a filled 10 mm square in the top-left corner.
    auto frame = Box(20, 30, 120, 80, &layers.line);
    auto corner = Box(20, 70, 30, 80, &layers.fill);
    const QVector<Shape *> shapes{frame.get(), corner.get()};

    ShapeBitmapRenderer r;
    r.renderMode = ShapeBitmapRenderer::UseCuts;
    // The frame sets the picture's extent: 100 x 50 mm at 10 pixels per mm. Pixel (50, 50) is then
    // design point (25, 75), inside the square, while (500, 250) is (70, 55), inside the frame,
    // which a cut layer leaves unfilled.
    const QImage img = r.Render(shapes);
    ASSERT_EQ(img.size(), QSize(1000, 500));
    EXPECT_EQ(img.dotsPerMeterX(), 10000);
    EXPECT_EQ(img.dotsPerMeterY(), 10000);
    // The design's y points up: its top-left square is the image's top-left.
    EXPECT_EQ(Alpha(img, 50, 50), 255);
    EXPECT_EQ(Alpha(img, 50, 450), 0);
    EXPECT_EQ(Alpha(img, 500, 250), 0);
    EXPECT_GT(Alpha(img, 500, 0), 0); // the frame's top edge

    r.mirrorY = true;
    const QImage mirrored = r.Render(shapes);
    EXPECT_EQ(Alpha(mirrored, 50, 50), 0);
    EXPECT_EQ(Alpha(mirrored, 50, 450), 255);
    // The same renderer makes the bitmaps below, and the last check expects the square at the top
    // again.
    r.mirrorY = false;

    const int layerIndex = 3;
    // The caller owns the new bitmap, hence the unique_ptr.
    std::unique_ptr<BitmapShape> bitmap(ConvertShapesToBitmap(r, shapes, layerIndex));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->cutSetting, CutSettingForLayer(layerIndex, true));
    ASSERT_TRUE(bitmap->sourceImage);
    EXPECT_EQ(bitmap->sourceImage->size(), QSize(1000, 500));
    std::unique_ptr<BitmapShape> onCurrent(ConvertShapesToBitmap(r, shapes));
    ASSERT_TRUE(onCurrent);
    // Without a layer argument the current layer is used, or layer 0 if there is none; the same
    // lookup here keeps the check independent of which one is current.
    const LayerInfo *current = CurrentLayerEntry();
    EXPECT_EQ(onCurrent->cutSetting, CutSettingForLayer(current ? current->index : 0, true));
    // 1000 x 500 pixels at 0.1 mm cover the selection's box exactly, so the bitmap lies where the
    // shapes were.
    const Rect2 b = bitmap->Bounds();
    EXPECT_NEAR(b.x, 20.0f, 1e-3f);
    EXPECT_NEAR(b.y, 30.0f, 1e-3f);
    EXPECT_NEAR(b.width, 100.0f, 1e-3f);
    EXPECT_NEAR(b.height, 50.0f, 1e-3f);

    // Drawn back as a bitmap of an image layer it shows the square where the design has it.
    CutSetting image;
    image.Primary().type = CutType_Image;
    bitmap->cutSetting = &image;
    const QImage again = r.Render({bitmap.get()});
    ASSERT_EQ(again.size(), QSize(1000, 500));
    EXPECT_EQ(Alpha(again, 50, 50), 255);
    EXPECT_EQ(Alpha(again, 50, 450), 0);
}

TEST(ShapeBitmapRenderer, RenderModesFillAndStrokeAsTheLayersCut)
{
    Layers layers;
    // Design 0..100 x 0..100 at 25.4 dpi: one pixel per mm, y flipped.
    auto bounds = Polyline({{0, 0}, {100, 100}}, false, &layers.line);
    auto fillOuter = Box(10, 10, 40, 40, &layers.fill);
    auto fillHole = Box(20, 20, 30, 30, &layers.fill);
    auto lineBox = Box(60, 10, 90, 40, &layers.line);
    auto openV = Polyline({{10, 60}, {25, 90}, {40, 60}}, false, &layers.line);
    auto orphan = Box(60, 60, 90, 90, nullptr);
    const QVector<Shape *> shapes{bounds.get(), fillOuter.get(), fillHole.get(), lineBox.get(),
                                  openV.get(), orphan.get()};
    auto px = [](float x, float y) { return QPoint(int(x), int(100 - y)); };
    struct Probe
    {
        const char *what;
        Point2 at;
        int alpha[3]; // NoFill, FillAll, UseCuts; -1 any
    };
    // A value of -2 asks only for alpha above 0; other values must match exactly. FillAll fills
    // closed paths whatever their layer but leaves the open one undrawn, and the inner box stays a
    // hole in every mode.
    const Probe probes[] = {
        {"fill layer inside", {15, 15}, {0, 255, 255}},
        {"hole of the fill", {25, 25}, {0, 0, 0}},
        {"line box inside", {75, 25}, {0, 255, 0}},
        {"line box edge", {60, 25}, {-2, -2, -2}}, // drawn (alpha > 0)
        {"open path stroke", {25, 90}, {-2, 0, -2}},
    };
    // The mode number is both the renderMode value and the index into each probe's alpha, so the
    // columns must keep the order of the modes.
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        ShapeBitmapRenderer r;
        r.resolution = 25;
        r.renderMode = mode;
        r.displayTolerance = 0.5f;
        const QImage img = r.Render(shapes);
        ASSERT_FALSE(img.isNull());
        for (const Probe &p : probes) {
            SCOPED_TRACE(p.what);
            // 25 dpi gives about 98 pixels for 100 mm, not 100, so positions are scaled by the
            // real image size.
            const QPoint q = px(p.at.x * img.width() / 100.0f + 0.5f, p.at.y * img.height() / 100.0f);
            const int a = Alpha(img, std::min(q.x(), img.width() - 1), std::min(q.y(), img.height() - 1));
            if (p.alpha[mode] == -2)
                EXPECT_GT(a, 0);
            else
                EXPECT_EQ(a, p.alpha[mode]);
        }
        // A shape of no layer is outlined in yellow.
        const QPoint e = px(60.5f * img.width() / 100.0f, 75 * img.height() / 100.0f);
        // Yellow has no blue part. A failed alpha check does not stop the test, so the divisor is
        // kept at 1 or more.
        const QColor c = QColor::fromRgba(img.pixel(e)).toRgb();
        EXPECT_GT(c.alpha(), 0);
        EXPECT_EQ(c.blue() * 255 / std::max(1, c.alpha()), 0);
    }
}

TEST(ShapeBitmapRenderer, ArrayCopiesAreDrawnOnceEach)
{
    auto src = Box(0, 0, 10, 10, nullptr);
    CutSetting line;
    src->cutSetting = &line;
    ArrayShape array;
    array.builder.columns = 3;
    array.builder.rows = 1;
    array.AddSources({src.get()});
    ShapeBitmapRenderer r; // 10 px per mm
    // Three 10 mm boxes at a 15 mm step end at 40 mm, hence 400 pixels.
    const QImage img = r.Render({src.get(), &array});
    ASSERT_EQ(img.size(), QSize(400, 100));
    // Left edges of the source and its copies at 0, 15 and 30 mm.
    const int a0 = Alpha(img, 0, 50), a1 = Alpha(img, 150, 50), a2 = Alpha(img, 300, 50);
    EXPECT_GT(a0, 0);
    // Equal alpha shows that no edge was drawn twice: a partly transparent stroke laid over itself
    // would come out denser.
    EXPECT_EQ(a1, a0);
    EXPECT_EQ(a2, a0);
    // 12 mm lies in the gap between the first box, ending at 10, and the second, starting at 15.
    EXPECT_EQ(Alpha(img, 120, 50), 0);

    // Without its source in the list the array still gives the picture a size, but nothing is
    // drawn in it.
    const QImage alone = r.Render({&array});
    ASSERT_FALSE(alone.isNull());
    EXPECT_TRUE(Blank(alone));
    array.ReleaseSources();
}

TEST(ShapeBitmapRenderer, OversizedAndDegenerateRequests)
{
    CutSetting line;
    ShapeBitmapRenderer r;
    // 4 m at 254 dpi is 40000 pixels a side: refused before any allocation.
    auto huge = Box(0, 0, 4000, 10, &line);
    EXPECT_TRUE(r.Render({huge.get()}).isNull());
    EXPECT_TRUE(r.LastError().contains(QStringLiteral("40000 x 100")));
    EXPECT_TRUE(r.LastError().contains(QStringLiteral("Lower the resolution")));
    EXPECT_EQ(ConvertShapesToBitmap(r, {huge.get()}, 0), nullptr);
    // Within each side but beyond the pixel count.
    auto square = Box(0, 0, 2000, 2000, &line);
    // 20000 x 20000 is 400 million pixels. The refusals leave the renderer usable for the renders
    // that follow.
    EXPECT_TRUE(r.Render({square.get()}).isNull());
    EXPECT_FALSE(r.LastError().isEmpty());
    EXPECT_TRUE(r.Render({}).isNull());

    // A horizontal line still gets a row of pixels.
    auto flat = Polyline({{0, 5}, {10, 5}}, false, &line);
    EXPECT_EQ(r.Render({flat.get()}).size(), QSize(100, 1));

    // A display tolerance of 0 still ends, with a smooth circle.
    auto circle = std::make_unique<PathShape>();
    circle->cutSetting = &line;
    // The sweep stops just short of a full turn and the end point differs slightly from the start,
    // so this is nearly a whole circle rather than an empty arc.
    circle->AddArc(Point2(20, 10), Point2(20, 10.0001f), Point2(10, 10), 10, 0, 6.2831f, false);
    // Splitting the curve until its error reached 0 might never finish, so a missing lower bound
    // would show as a hang rather than a failed check.
    r.displayTolerance = 0.0f;
    const QImage img = r.Render({circle.get()});
    ASSERT_EQ(img.size(), QSize(200, 200));
    EXPECT_GT(Alpha(img, 100, 0), 0);
    EXPECT_GT(Alpha(img, 0, 100), 0);
    // The centre stays empty: the circle is stroked, not filled.
    EXPECT_EQ(Alpha(img, 100, 100), 0);
}
