// The live-framing outlines: seven lists from one pass, nearest-neighbour order and the
// shift by the move offset.
#include "JobFixtures.h"

#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "jobs/FrameOutlines.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace jobtest;

namespace {

std::unique_ptr<PathShape> Box(CutSetting *layer, float x, float y, float size)
{
    return Path(layer, {{{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}}, true);
}

int StartCount(const FramePath &p)
{
    int n = 0;
    for (int i = 0; i < p.size(); ++i)
        n += p.IsStart(i) ? 1 : 0;
    return n;
}

Rect2 BoundsOf(const FramePath &p)
{
    return p.Bounds();
}

} // namespace

TEST(FrameOutlines, NestedRectanglesFrameOnlyTheOuterOneExceptInAllContours)
{
    auto layer = Layer(0, 0);
    auto outer = Box(layer.get(), 10, 10, 50);
    auto inner = Box(layer.get(), 20, 20, 10);
    FrameOutlines o;
    o.Compute({outer.get(), inner.get()}, {}, Point2());

    const Rect2 want(10, 10, 50, 50);
    // job bounds: four corners, no start marker
    const FramePath &job = o.Get(FrameOutlines::JobBounds);
    ASSERT_EQ(job.size(), 4);
    EXPECT_EQ(StartCount(job), 0);
    EXPECT_EQ(BoundsOf(job), want);

    for (int list : {int(FrameOutlines::IndividualBounds), int(FrameOutlines::IndividualHulls),
                     int(FrameOutlines::OuterContours)}) {
        SCOPED_TRACE(list);
        EXPECT_EQ(StartCount(o.Get(list)), 1);
        EXPECT_EQ(BoundsOf(o.Get(list)), want);
    }
    const FramePath &all = o.Get(FrameOutlines::AllContours);
    EXPECT_EQ(StartCount(all), 2);
    // a contour: marker at the first point, the points, the first point again
    EXPECT_EQ(all.size(), 10);
    EXPECT_EQ(all.points[0], all.points[4]);
    EXPECT_TRUE(all.IsStart(5));
    EXPECT_TRUE(o.Get(FrameOutlines::ToolContours).isEmpty());
    // the job hull is a closed polygon without markers around the outer square
    const FramePath &hull = o.Get(FrameOutlines::JobHull);
    EXPECT_EQ(StartCount(hull), 0);
    EXPECT_EQ(BoundsOf(hull), want);
    EXPECT_EQ(hull.points.front(), hull.points.back());
}

TEST(FrameOutlines, PathOfTwoDisjointSquaresGivesTwoShapesWithTheirOwnMarkers)
{
    auto layer = Layer(0, 0);
    auto p = Path(layer.get(),
                  {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{30, 0}, {40, 0}, {40, 10}, {30, 10}}},
                  true);
    FrameOutlines o;
    o.Compute({p.get()}, {}, Point2());
    EXPECT_EQ(o.frameShapes.size(), 2);
    EXPECT_EQ(StartCount(o.Get(FrameOutlines::OuterContours)), 2);
    EXPECT_EQ(StartCount(o.Get(FrameOutlines::IndividualBounds)), 2);
    EXPECT_EQ(BoundsOf(o.Get(FrameOutlines::JobBounds)), Rect2(0, 0, 40, 10));
}

TEST(FrameOutlines, OnlyToolLayerShapesAreToolContours)
{
    auto tool = Layer(0, 0, {CutType_Tool});
    auto cut = Layer(1, 0);
    auto a = Box(tool.get(), 0, 0, 10);
    auto b = Box(cut.get(), 50, 0, 10);
    FrameOutlines o;
    o.Compute({a.get(), b.get()}, {}, Point2());
    const FramePath &t = o.Get(FrameOutlines::ToolContours);
    EXPECT_EQ(StartCount(t), 1);
    EXPECT_EQ(BoundsOf(t), Rect2(0, 0, 10, 10));
}

TEST(FrameOutlines, ShiftByMoveOffsetKeepsStartsEvenInNegativeCoordinates)
{
    // A square at the origin shifted 5 mm left crosses into negative x: points with both
    // coordinates negative must not turn into polyline starts, nor starts into points.
    auto layer = Layer(0, 0);
    auto a = Box(layer.get(), 0, -3, 10);
    FrameOutlines unmoved;
    unmoved.Compute({a.get()}, {}, Point2());
    FrameOutlines moved;
    moved.Compute({a.get()}, {}, Point2(5, 0));
    for (int list = 0; list < FrameOutlines::ListCount; ++list) {
        SCOPED_TRACE(list);
        const FramePath &u = unmoved.Get(list);
        const FramePath &m = moved.Get(list);
        ASSERT_EQ(u.size(), m.size());
        EXPECT_EQ(u.starts, m.starts);
        for (int i = 0; i < u.size(); ++i)
            EXPECT_EQ(m.points[i], u.points[i] - Point2(5, 0));
        // placed back on the design by the offset sent with it
        EXPECT_EQ(m.Shifted(Point2(5, 0)), u);
    }
    EXPECT_FLOAT_EQ(moved.frameBounds.x, -5.0f);
    // a point lying wholly in negative coordinates is still a lit point
    const FramePath &c = moved.Get(FrameOutlines::AllContours);
    bool sawNegativeLit = false;
    for (int i = 0; i < c.size(); ++i)
        if (c.points[i].x < 0 && c.points[i].y < 0 && !c.IsStart(i))
            sawNegativeLit = true;
    EXPECT_TRUE(sawNegativeLit);
}

TEST(FrameOutlines, NearestNeighbourOrderFromTheOrigin)
{
    auto layer = Layer(0, 0);
    // open lines: first point -> last point
    auto far = Path(layer.get(), {{{100, 0}, {110, 0}}}, false);
    auto nearStart = Path(layer.get(), {{{1, 0}, {50, 0}}}, false);
    auto mid = Path(layer.get(), {{{52, 0}, {60, 0}}}, false);
    auto empty = std::make_unique<PathShape>();
    QVector<Shape *> list{far.get(), empty.get(), mid.get(), nearStart.get()};
    FrameOutlines::OrderFrameShapes(list);
    EXPECT_EQ(list[0], nearStart.get());
    EXPECT_EQ(list[1], mid.get());
    EXPECT_EQ(list[2], far.get());
    EXPECT_EQ(list[3], empty.get()); // no points: keeps a place after the others
}

TEST(FrameOutlines, SelectListFollowsTheOptions)
{
    struct Row { bool tool; int mode; bool indiv; bool outside; int want; };
    const Row rows[] = {
        {true, 2, false, false, FrameOutlines::ToolContours},
        {false, 1, false, true, FrameOutlines::JobBounds},
        {false, 1, true, false, FrameOutlines::IndividualBounds},
        {false, 2, false, false, FrameOutlines::JobHull},
        {false, 2, true, true, FrameOutlines::IndividualHulls},
        {false, 3, true, true, FrameOutlines::OuterContours},
        {false, 3, true, false, FrameOutlines::AllContours},
        {false, 0, false, false, -1},
        {false, 4, true, true, -1},
    };
    for (const Row &r : rows)
        EXPECT_EQ(FrameOutlines::SelectList(r.tool, r.mode, r.indiv, r.outside), r.want)
            << r.mode << r.indiv << r.outside;
}

TEST(FrameOutlines, TopLevelShapesAreTheDistinctAncestorsNotSkipped)
{
    auto layer = Layer(0, 0);
    GroupShape group;
    Shape *a = Box(layer.get(), 0, 0, 5).release();
    Shape *b = Box(layer.get(), 10, 0, 5).release();
    group.AddChild(a, false);
    group.AddChild(b, false);
    auto loose = Box(layer.get(), 30, 0, 5);
    auto copy = Box(layer.get(), 60, 0, 5);
    FrameOutlines o;
    o.Compute({a, b, loose.get(), copy.get()}, {copy.get()}, Point2());
    ASSERT_EQ(o.topLevel.size(), 2);
    EXPECT_EQ(o.topLevel[0], &group);
    EXPECT_EQ(o.topLevel[1], loose.get());
    EXPECT_EQ(o.frameShapes.size(), 4); // the skipped copy is framed all the same
}

TEST(FrameOutlines, TurnedAndScaledBounds)
{
    const Rect2 r(0, 0, 20, 10);
    const Rect2 quarter = FrameOutlines::TransformedBounds(r, r.Centre(), 1.0f, float(M_PI / 2));
    EXPECT_NEAR(quarter.width, 10.0f, 1e-4);
    EXPECT_NEAR(quarter.height, 20.0f, 1e-4);
    EXPECT_NEAR(quarter.x, 5.0f, 1e-4);
    const Rect2 doubled = FrameOutlines::TransformedBounds(r, r.Centre(), 2.0f, 0.0f);
    EXPECT_EQ(doubled, Rect2(-10, -5, 40, 20));
}

TEST(FrameOutlines, ImageBoundsFrameTheDarkContentOrFallBackToTheRectangle)
{
    auto layer = Layer(0, 0, {CutType_Image});
    auto make = [&](bool withContent) {
        QImage img(100, 100, QImage::Format_ARGB32);
        img.fill(Qt::white);
        if (withContent)
            for (int y = 10; y < 30; ++y)
                for (int x = 10; x < 40; ++x)
                    img.setPixel(x, y, qRgb(0, 0, 0));
        auto b = std::make_unique<BitmapShape>();
        b->SetImage(img, false, false, false);
        b->cutSetting = layer.get();
        b->halfWidth = b->halfHeight = 50.0f; // one pixel a millimetre
        b->xform = XForm::FromTranslation({100, 100});
        b->InvalidateAll();
        return b;
    };
    auto dark = make(true);
    FrameOutlines traced;
    traced.Compute({dark.get()}, {}, Point2(), true);
    // the block's top rows are the high y of the design, as the canvas shows the image
    const Rect2 b = traced.Get(FrameOutlines::JobBounds).Bounds();
    EXPECT_NEAR(b.x, 60.0f, 0.6f);
    EXPECT_NEAR(b.width, 30.0f, 1.2f);
    EXPECT_NEAR(b.y, 120.0f, 0.6f);
    EXPECT_NEAR(b.height, 20.0f, 1.2f);

    FrameOutlines off;
    off.Compute({dark.get()}, {}, Point2(), false);
    EXPECT_EQ(off.Get(FrameOutlines::JobBounds).Bounds(), Rect2(50, 50, 100, 100));

    auto white = make(false);
    FrameOutlines fallback;
    fallback.Compute({white.get()}, {}, Point2(), true);
    EXPECT_EQ(fallback.Get(FrameOutlines::JobBounds).Bounds(), Rect2(50, 50, 100, 100));

    // a negative image engraves the light pixels: the whole frame but for the block
    layer->negative = true;
    FrameOutlines negative;
    negative.Compute({dark.get()}, {}, Point2(), true);
    EXPECT_NEAR(negative.Get(FrameOutlines::JobBounds).Bounds().width, 100.0f, 1.2f);
}
