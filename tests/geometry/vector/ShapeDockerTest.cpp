#include "VectorTestSupport.h"

#include "core/shapes/DockEdge.h"
#include "geometry/vector/ShapeDocker.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QRandomGenerator>

using namespace vectortest;

namespace {

struct Scene
{
    std::vector<std::unique_ptr<PathShape>> owned;
    QVector<Shape *> all;
    Shape *Add(float x0, float y0, float x1, float y1)
    {
        owned.push_back(Rect(x0, y0, x1, y1));
        all.append(owned.back().get());
        return all.last();
    }
};

// Where each shape ends up once the moves are applied (x offset of its left edge).
QHash<Shape *, Point2> Apply(const std::vector<DockMove> &moves)
{
    QHash<Shape *, Point2> at;
    for (const DockMove &m : moves)
        for (Shape *s : m.shapes)
            at[s] += m.offset;
    return at;
}

ShapeDocker Docker(bool group, bool lockInner = true, float padding = 0)
{
    ShapeDocker d;
    d.workWidth = 100;
    d.workHeight = 100;
    d.options.moveAsGroup = group;
    d.options.lockInner = lockInner;
    d.options.padding = padding;
    return d;
}

} // namespace

TEST(ShapeDocker, TableOfCases)
{
    struct Case
    {
        const char *name;
        bool group;
        float padding;
        float a0, b0;        // left edges of two 10-wide squares on one row
        float aMove, bMove;  // expected x moves
    };
    const Case cases[] = {
        {"one block, spacing kept", true, 0, 20, 50, -20, -20},
        {"one block with padding", true, 2, 20, 50, -18, -18},
        {"one by one", false, 0, 20, 50, -20, -40},
        {"one by one with padding", false, 2, 20, 50, -18, -36},
        {"block already touching", true, 0, 0, 50, 0, 0},
    };
    for (const Case &c : cases) {
        Scene s;
        Shape *a = s.Add(c.a0, 10, c.a0 + 10, 20);
        Shape *b = s.Add(c.b0, 10, c.b0 + 10, 20);
        ShapeDocker d = Docker(c.group, true, c.padding);
        ASSERT_TRUE(d.Run({a, b}, s.all, Dock_MinusX)) << c.name;
        const auto at = Apply(d.moves);
        EXPECT_NEAR(at.value(a).x, c.aMove, 1e-4f) << c.name;
        EXPECT_NEAR(at.value(b).x, c.bMove, 1e-4f) << c.name;
        EXPECT_EQ(at.value(a).y, 0.0f) << c.name;
    }
    EXPECT_EQ(ShapeDocker::UndoName(), QStringLiteral("Dock Shapes"));
}

TEST(ShapeDocker, ObstaclesInnerShapesAndSkippedShapes)
{
    Scene s;
    Shape *wall = s.Add(5, 0, 8, 50); // not selected: an obstacle
    Shape *outer = s.Add(40, 10, 80, 40);
    Shape *inner = s.Add(50, 20, 60, 30);
    {
        ShapeDocker d = Docker(false, true);
        ASSERT_TRUE(d.Run({outer, inner}, s.all, Dock_MinusX));
        const auto at = Apply(d.moves);
        EXPECT_NEAR(at.value(outer).x, -32, 1e-4f); // stops at the wall's right side
        EXPECT_NEAR(at.value(inner).x, -32, 1e-4f); // rides along
        EXPECT_FALSE(at.contains(wall));
    }
    {
        ShapeDocker d = Docker(false, false);
        ASSERT_TRUE(d.Run({outer, inner}, s.all, Dock_MinusX));
        const auto at = Apply(d.moves);
        EXPECT_NEAR(at.value(inner).x, -42, 1e-4f); // docks on its own against the wall
    }
    Shape *offLane = s.Add(50, 150, 60, 160);
    {
        ShapeDocker d = Docker(false);
        ASSERT_TRUE(d.Run({outer, offLane}, s.all, Dock_MinusX));
        EXPECT_EQ(d.skipped, 1);
        EXPECT_TRUE(d.message.contains(QStringLiteral("1 skipped")));
        EXPECT_FALSE(Apply(d.moves).contains(offLane));
    }
    EXPECT_EQ(ShapeDocker::DirectionOfAction(0, false, false), int(Dock_MinusX));
    EXPECT_EQ(ShapeDocker::DirectionOfAction(0, true, false), int(Dock_PlusX));
    EXPECT_EQ(ShapeDocker::DirectionOfAction(3, false, true), int(Dock_PlusY));
}

TEST(ShapeDocker, OpenPathsDockByEverySegmentAndBadInput)
{
    // A V opening to the left: its inner point reaches furthest left as an open path.
    auto v = Poly({{30, 10}, {20, 15}, {30, 20}});
    std::vector<DockEdge> open = ShapeDocker::CollectDockEdges(v.get(), Dock_MinusX, {0, 0});
    EXPECT_EQ(open.size(), 2u);
    auto square = Rect(0, 0, 10, 10);
    EXPECT_EQ(ShapeDocker::CollectDockEdges(square.get(), Dock_MinusX, {0, 0}).size(), 1u);

    ShapeDocker d = Docker(true);
    EXPECT_TRUE(d.Run({}, {}, Dock_MinusX));
    EXPECT_TRUE(d.moves.empty());
    d.workWidth = 0;
    EXPECT_FALSE(d.Run({square.get()}, {}, Dock_MinusX));
    EXPECT_FALSE(d.error.isEmpty());
    ShapeDocker far = Docker(true);
    auto distant = Rect(1e7f, 1e7f, 1e7f + 1, 1e7f + 1);
    EXPECT_TRUE(far.Run({distant.get()}, {}, Dock_MinusX));
    EXPECT_TRUE(far.moves.empty()); // nothing ahead of it
}

// The bucket index only narrows the candidates: docking with and without it agrees.
TEST(ShapeDocker, IndexedAndExhaustiveDockingAgree)
{
    QRandomGenerator rng(11);
    Scene s;
    QVector<Shape *> selection;
    for (int i = 0; i < 150; ++i) {
        const float x = float(rng.bounded(900)) / 10.0f, y = float(rng.bounded(900)) / 10.0f;
        Shape *r = s.Add(x, y, x + 1 + float(rng.bounded(50)) / 10.0f,
                         y + 1 + float(rng.bounded(50)) / 10.0f);
        if (i % 3 != 0)
            selection.append(r);
    }
    for (int dir = 0; dir < 4; ++dir) {
        ShapeDocker a = Docker(false, false), b = Docker(false, false);
        b.useIndex = false;
        ASSERT_TRUE(a.Run(selection, s.all, dir));
        ASSERT_TRUE(b.Run(selection, s.all, dir));
        ASSERT_EQ(a.moves.size(), b.moves.size()) << dir;
        for (size_t i = 0; i < a.moves.size(); ++i) {
            EXPECT_EQ(a.moves[i].shapes, b.moves[i].shapes);
            EXPECT_EQ(a.moves[i].offset.x, b.moves[i].offset.x);
            EXPECT_EQ(a.moves[i].offset.y, b.moves[i].offset.y);
        }
        EXPECT_GT(a.moves.size(), 5u);
    }
}
