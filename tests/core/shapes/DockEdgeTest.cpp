#include "core/shapes/DockEdge.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

DockEdge Edge(Point2 a, Point2 b, int direction, bool touching = false)
{
    DockEdge e;
    e.start = a;
    e.end = b;
    e.direction = direction;
    e.touching = touching;
    return e;
}

} // namespace

TEST(DockTravel, EmptyTreeFindsNothing)
{
    const DockEdge moving = Edge({10, 0}, {10, 5}, 0);
    bool found = true;
    EXPECT_EQ(DockEdge::TravelDistance(nullptr, moving, found), FLT_MAX);
    EXPECT_FALSE(found);
}

TEST(DockTravel, GapsAlongX)
{
    // Moving vertical edge at x = 10, y 0..5, travelling towards smaller x (direction 0).
    const DockEdge moving = Edge({10, 0}, {10, 5}, 0);
    struct Case
    {
        const char *name;
        DockEdge fixed;
        bool found;
        float distance;
    } cases[] = {
        {"gap of 3", Edge({7, 1}, {7, 4}, 0), true, 3.0f},
        {"already touching", Edge({10, 1}, {10, 4}, 0), true, 0.0f},
        {"behind", Edge({12, 1}, {12, 4}, 0), false, FLT_MAX},
        {"crossing, nearest part behind", Edge({6, 0}, {11, 5}, 0), false, FLT_MAX},
        {"range only touches", Edge({7, 5}, {7, 9}, 0), false, FLT_MAX},
        {"range touches, counted", Edge({7, 5}, {7, 9}, 0, true), true, 3.0f},
        {"range apart", Edge({7, 6}, {7, 9}, 0, true), false, FLT_MAX},
    };
    for (const Case &c : cases) {
        bool found = !c.found;
        const float d = DockEdge::TravelDistance(&c.fixed, moving, found);
        EXPECT_EQ(found, c.found) << c.name;
        EXPECT_FLOAT_EQ(d, c.distance) << c.name;
    }
}

TEST(DockTravel, OtherDirectionsSwapArguments)
{
    // Direction 1: the moving edge travels towards larger x.
    const DockEdge right = Edge({0, 0}, {0, 5}, 1);
    DockEdge wall = Edge({4, 2}, {4, 8}, 1);
    bool found = false;
    EXPECT_FLOAT_EQ(DockEdge::TravelDistance(&wall, right, found), 4.0f);
    EXPECT_TRUE(found);

    // Direction 2: along y, ranges in x; the fixed edge lies below.
    const DockEdge down = Edge({0, 10}, {6, 10}, 2);
    DockEdge floor = Edge({2, 1}, {9, 1}, 2);
    EXPECT_FLOAT_EQ(DockEdge::TravelDistance(&floor, down, found), 9.0f);
    EXPECT_TRUE(found);

    // Direction 3: the fixed edge above.
    const DockEdge up = Edge({0, 0}, {6, 0}, 3);
    DockEdge ceiling = Edge({-3, 2.5f}, {3, 2.5f}, 3);
    EXPECT_FLOAT_EQ(DockEdge::TravelDistance(&ceiling, up, found), 2.5f);
    EXPECT_TRUE(found);

    DockEdge odd = Edge({7, 1}, {7, 4}, 5);
    EXPECT_EQ(DockEdge::TravelDistance(&odd, Edge({10, 0}, {10, 5}, 5), found), FLT_MAX);
    EXPECT_FALSE(found);
}

TEST(DockTravel, WalksTheListFromTheFirstOverlapAndKeepsTheSmallest)
{
    // Tree: root (no overlap) with a child subtree; the list runs from the first overlap.
    DockEdge root = Edge({0, 20}, {0, 30}, 0);
    DockEdge far = Edge({2, 0}, {2, 5}, 0);
    DockEdge near = Edge({6, 1}, {6, 3}, 0);
    DockEdge miss = Edge({8, 40}, {8, 50}, 0);
    DockEdge closer = Edge({9, 2}, {9, 4}, 0);
    root.child = &far;
    far.sibling = &near;
    far.next = &near;
    near.next = &miss;
    miss.next = &closer;
    const DockEdge moving = Edge({10, 0}, {10, 5}, 0);
    EXPECT_EQ(DockTreeFindOverlap(&root, moving), &far);
    bool found = false;
    EXPECT_FLOAT_EQ(DockEdge::TravelDistance(&root, moving, found), 1.0f);
    EXPECT_TRUE(found);

    // A subtree is skipped when the moving edge lies above its node.
    const DockEdge high = Edge({10, 35}, {10, 36}, 0);
    root.child = &miss;
    miss.child = nullptr;
    EXPECT_EQ(DockTreeFindOverlap(&root, high), nullptr);
}
