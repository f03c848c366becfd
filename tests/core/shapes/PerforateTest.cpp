/*
 * Checks how a path is cut into dashes and how its length is tested, on polylines short enough to
 * work out by hand. Perforate hands back a new path that the test owns, and ExpectRuns compares
 * its connected runs with the expected stretches. The later tests push the same walk to its
 * limits: tiny dashes, an empty path and points that are not finite.
 */
#include "PathRuns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pathtest;

TEST(Perforate, DashesAlongThePath)
{
    struct Case {
        const char *name;
        std::unique_ptr<PathShape> path;
        float on, off, first;
        // First and last point of a run. With 6 on and 2 off round the corner, the first dash ends
        // 2 past it at (4, 2), and the next starts at length 8, which is (4, 4).
        QVector<Stretch> want;
    } cases[] = {
        {"shorter than on + off and 2 off: on first", Polyline({{0, 0}, {3, 0}}, false), 2, 5, 0,
         {{{0, 0}, {2, 0}}}},
        {"long enough: on first", Polyline({{0, 0}, {12, 0}}, false), 1, 5, 0,
         {{{0, 0}, {1, 0}}, {{6, 0}, {7, 0}}}},
        {"first dash of its own length", Polyline({{0, 0}, {12, 0}}, false), 1, 5, 3,
         {{{0, 0}, {3, 0}}, {{8, 0}, {9, 0}}}},
        {"below on + off but 2 off long: off first", Polyline({{0, 0}, {8, 0}}, false), 5, 4, 0,
         {{{4, 0}, {8, 0}}}},
        {"dash round a corner stays one run", Polyline({{0, 0}, {4, 0}, {4, 10}}, false), 6, 2,
         0, {{{0, 0}, {4, 2}}, {{4, 4}, {4, 10}}}},
        {"zero dash: continuous", Polyline({{0, 0}, {4, 0}, {4, 10}}, false), 0, 2, 0,
         {{{0, 0}, {4, 10}}}},
        {"zero gap: continuous", Polyline({{0, 0}, {12, 0}}, false), 1, 0, 0,
         {{{0, 0}, {12, 0}}}},
        {"no prims", std::make_unique<PathShape>(), 1, 1, 0, {}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PathShape> r(c.path->Perforate(c.on, c.off, c.first));
        ExpectRuns(*r, c.want);
    }
}

TEST(Perforate, TinyDashesEnd)
{
    auto p = Polyline({{0, 0}, {1000, 0}}, false);
    // Taken literally, 1000 units at 1e-9 on and off would need 5e11 dashes, so the count has to
    // be limited.
    std::unique_ptr<PathShape> r(p->Perforate(1e-9f, 1e-9f, 0));
    EXPECT_GT(r->prims.size(), 100000);
    EXPECT_LE(r->prims.size(), 500001);
}

TEST(Perforate, LengthAtLeast)
{
    auto p = Polyline({{0, 0}, {3, 0}, {3, 4}}, false);
    // 3 + 4 is exactly 7, and equality counts.
    EXPECT_TRUE(p->LengthAtLeast(7));
    EXPECT_FALSE(p->LengthAtLeast(7.01f));
    EXPECT_TRUE(p->LengthAtLeast(0));
    // Length is measured after the transform, so 7 becomes 14.
    p->SetXForm(XForm::FromScale(2));
    EXPECT_TRUE(p->LengthAtLeast(14));
    // Without prims even a length of 0 is not reached.
    EXPECT_FALSE(PathShape().LengthAtLeast(0));
}

// A line of no finite length ends the walk: the dashes before it stay, nothing hangs.
TEST(Perforate, NonFiniteLengthEndsTheWalk)
{
    const float inf = std::numeric_limits<float>::infinity();
    for (const Point2 bad : {Point2(inf, 0), Point2(0, -inf), Point2(std::nanf(""), 0)}) {
        auto p = Polyline({{0, 0}, {4, 0}, bad, {8, 0}}, false);
        std::unique_ptr<PathShape> r(p->Perforate(1, 1, 0));
        ExpectRuns(*r, {{{0, 0}, {1, 0}}, {{2, 0}, {3, 0}}});
        p->tabs = {{2, 0}};
        std::unique_ptr<PathShape> t(p->ApplyTabsAndPerforate(0.5f, 0, 0.05f, 1, 1, 0));
        EXPECT_LE(t->prims.size(), 4);
        // Only the 4 units before the bad point count.
        EXPECT_FALSE(p->LengthAtLeast(5));
    }
}
