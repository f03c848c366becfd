#include "geometry/vector/HullBuilder.h"

#include <gtest/gtest.h>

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
