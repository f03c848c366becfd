/*
 * Feeds points to HullBuilder and compares the resulting ring entry by entry, so the order of the
 * hull is fixed as well as its shape. HullOf takes one builder from points to hull, and
 * ExpectPoints checks the ring against a written list. The second test keeps one builder over two
 * Compute calls, because the points dropped by the first must stay dropped for the second.
 */
#include "geometry/vector/HullBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

QVector<Point2> HullOf(std::initializer_list<Point2> pts, XForm out = XForm::Identity)
{
    HullBuilder h;
    for (const Point2 &p : pts)
        h.AddPoint(p);
    h.output = out;
    h.Compute();
    return h.hull;
}

void ExpectPoints(const QVector<Point2> &got, std::initializer_list<Point2> want)
{
    // A size mismatch returns from this helper, so got[i] below stays in range.
    ASSERT_EQ(got.size(), int(want.size()));
    int i = 0;
    for (const Point2 &w : want) {
        EXPECT_FLOAT_EQ(got[i].x, w.x) << i;
        EXPECT_FLOAT_EQ(got[i].y, w.y) << i;
        ++i;
    }
}

} // namespace

TEST(HullBuilder, PointOrderOfTheKnownCases)
{
    // The ring starts at the largest x, with the larger y first among equals, and repeats that
    // point at its end, so four corners give five entries.
    ExpectPoints(HullOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), {{1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}});
    // Interior points and a point on an edge are dropped.
    ExpectPoints(HullOf({{0.5f, 0.5f}, {0, 0}, {0.5f, 0}, {1, 0}, {1, 1}, {0, 1}, {0.2f, 0.7f}}),
                 {{1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}});
    ExpectPoints(HullOf({{2, 1}, {2, 5}, {2, 3}}), {{2, 5}, {2, 1}, {2, 5}});
    ExpectPoints(HullOf({{3, 4}}), {{3, 4}, {3, 4}});
    XForm shift = XForm::Identity;
    XForm::Translate(shift, {10, 20});
    ExpectPoints(HullOf({{2, 1}, {2, 5}}, shift), {{12, 25}, {12, 21}, {12, 25}});
    ExpectPoints(HullOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, shift),
                 {{11, 21}, {10, 21}, {10, 20}, {11, 20}, {11, 21}});
    EXPECT_TRUE(HullOf({}).isEmpty());
}

// Points that are not finite would break the sort's order: they are dropped and the hull
// refused with a reason.
TEST(HullBuilder, PointsThatAreNotFiniteAreDroppedAndRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    HullBuilder h;
    for (int i = 0; i < 200; ++i)
        h.AddPoint(i % 3 == 1 ? Point2(nan, float(i)) : Point2(float(i % 17), float(i % 5)));
    h.AddPoint({std::numeric_limits<float>::infinity(), 0});
    EXPECT_FALSE(h.Compute());
    EXPECT_EQ(h.error, QStringLiteral("Some points have invalid coordinates."));
    EXPECT_TRUE(h.hull.isEmpty());
    // i % 3 == 1 holds for 67 of the 200 indexes (1, 4, ... 199), which leaves 133 points; the
    // infinite one goes too.
    EXPECT_EQ(h.points.size(), 133);
    for (const Point2 &p : h.points)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    // The builder is sound again afterwards.
    EXPECT_TRUE(h.Compute());
    EXPECT_EQ(h.hull.first(), h.hull.last());
    EXPECT_TRUE(h.error.isEmpty());
}
