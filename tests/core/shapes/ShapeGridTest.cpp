/*
 * Queries small grids of polylines and compares the exact shapes returned, order included. The
 * first test takes one grid through build, removal, insertion and clearing, so each step relies on
 * the state the earlier ones left. The second indexes the same two shapes under two other modes,
 * where single points of the outline decide the answer instead of its box.
 */
#include "PathFixtures.h"

#include "core/shapes/ShapeGrid.h"

#include <gtest/gtest.h>

using namespace pathtest;

namespace {

std::unique_ptr<PathShape> Square(float x, float y, float side)
{
    return Polyline({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, true);
}

} // namespace

TEST(ShapeGrid, BoundsModeCellsAndFloaters)
{
    auto frame = Square(0, 0, 1000);
    auto a = Square(10, 10, 5);
    auto b = Square(900, 900, 100); // reaches the far corner
    auto c = Square(500, 10, 5);
    ShapeGrid grid;
    grid.Build({frame.get(), a.get(), b.get(), c.get()}, ShapeGridMode::Bounds);
    ASSERT_EQ(grid.Columns(), 64);
    EXPECT_EQ(grid.FloaterCount(), 1);
    EXPECT_EQ(grid.ColumnOf(1000), 63);
    EXPECT_EQ(grid.RowOf(1000), 63);

    // Starts with a stale entry: a query that appended instead of replacing would give a, frame,
    // a.
    QVector<Shape *> out{a.get()};
    grid.QueryEnclosing(Rect2(11, 11, 1, 1), out);
    EXPECT_EQ(out, (QVector<Shape *>{frame.get(), a.get()}));
    grid.QueryEnclosing(Rect2(995, 995, 10, 10), out); // past the frame's edge
    EXPECT_EQ(out, (QVector<Shape *>{b.get()}));
    grid.QueryIntersecting(Rect2(995, 995, 10, 10), out);
    EXPECT_EQ(out, (QVector<Shape *>{frame.get(), b.get()}));
    grid.QueryIntersecting(Rect2(5000, 5000, 1, 1), out); // outside the extent
    EXPECT_TRUE(out.isEmpty());
    grid.QueryIntersecting(Rect2(-20, 400, 20, 20), out); // touches the frame only
    EXPECT_EQ(out, (QVector<Shape *>{frame.get()}));
    // Distance to the left edge at x = 0 decides: 3 is within the radius of 5, while 6 below is
    // not.
    grid.QueryNear(Point2(-3, 500), 5, out);
    EXPECT_EQ(out, (QVector<Shape *>{frame.get()}));
    grid.QueryNear(Point2(-6, 500), 5, out);
    EXPECT_TRUE(out.isEmpty());

    grid.Remove(a.get());
    grid.Remove(frame.get());
    auto stranger = Square(10, 10, 5);
    // Removing a shape the grid never held must change nothing, even when its bounds equal those
    // of the a just taken out.
    grid.Remove(stranger.get());
    grid.QueryIntersecting(Rect2(0, 0, 1000, 1000), out);
    EXPECT_EQ(out, (QVector<Shape *>{b.get(), c.get()}));
    grid.Insert(a.get(), ShapeGridMode::Bounds);
    grid.QueryNear(Point2(12, 12), 1, out);
    EXPECT_EQ(out, (QVector<Shape *>{a.get()}));

    grid.Clear();
    EXPECT_EQ(grid.Columns(), 0);
    grid.QueryIntersecting(Rect2(0, 0, 1000, 1000), out);
    EXPECT_TRUE(out.isEmpty());
    grid.Build({}, ShapeGridMode::Bounds);
    EXPECT_EQ(grid.Columns(), 0);
}

TEST(ShapeGrid, EndPointAndVertexModes)
{
    auto open = Polyline({{0, 0}, {50, 0}, {50, 50}}, false);
    auto closed = Square(0, 0, 50);
    ShapeGrid grid;
    grid.BuildQuiet({open.get(), closed.get()}, ShapeGridMode::EndPoints);
    QVector<Shape *> out;
    grid.QueryNear(Point2(0, 0), 0.1f, out);
    // Both shapes have a vertex at the origin, but a closed outline has no ends, so just the open
    // one answers.
    EXPECT_EQ(out, (QVector<Shape *>{open.get()}));
    grid.QueryNear(Point2(50, 50), 0.1f, out);
    EXPECT_EQ(out, (QVector<Shape *>{open.get()}));
    grid.QueryNear(Point2(50, 0), 0.1f, out); // a middle vertex is no end
    EXPECT_TRUE(out.isEmpty());

    grid.Build({open.get(), closed.get()}, ShapeGridMode::Vertices);
    grid.QueryNear(Point2(50, 0), 0.1f, out);
    EXPECT_EQ(out, (QVector<Shape *>{open.get(), closed.get()}));
    grid.QueryNear(Point2(0, 50), 0.1f, out);
    EXPECT_EQ(out, (QVector<Shape *>{closed.get()}));
    // Inside the square but about 35 units from its corners; in this mode the interior does not
    // count.
    grid.QueryNear(Point2(25, 25), 0.1f, out);
    EXPECT_TRUE(out.isEmpty());
}
