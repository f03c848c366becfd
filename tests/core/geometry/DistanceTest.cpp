/*
 * Runs one table of points and lines through the float and double distance functions, for the
 * infinite line, for the projection with its parameter t, and for the bounded segment.
 */
#include <gtest/gtest.h>

#include "core/geometry/Distance.h"

#include <cmath>

TEST(Distance, LinesAndSegments)
{
    struct Case { Point2 p, a, b; float line, segment, t; };
    // For (-4, 3) the foot of the perpendicular lies at t = -0.4, which is not clamped, while the
    // segment distance is measured to the start: sqrt(16 + 9) = 5.
    const Case cases[] = {
        {{5, 3}, {0, 0}, {10, 0}, 3, 3, 0.5f},
        {{-4, 3}, {0, 0}, {10, 0}, 3, 5, -0.4f},   // before the start
        {{13, -4}, {0, 0}, {10, 0}, 4, 5, 1.3f},   // past the end
        {{1, 1}, {0, 0}, {2, 2}, 0, 0, 0.5f},      // on the line
        {{3, 4}, {0, 0}, {0, 0}, 5, 5, 0},         // zero length: distance to the point
        {{2, 2}, {2, 2}, {2, 2}, 0, 0, 0},
    };
    for (const Case &c : cases) {
        float t = -9;
        EXPECT_NEAR(PointLineDistance(c.p, c.a, c.b), c.line, 1e-5f);
        EXPECT_NEAR(PointLineProjection(c.p, c.a, c.b, t), c.line, 1e-5f);
        EXPECT_NEAR(t, c.t, 1e-6f);
        EXPECT_NEAR(PointSegmentDistance(c.p, c.a, c.b), c.segment, 1e-5f);
        double td = -9;
        const Point2D p(c.p), a(c.a), b(c.b);
        EXPECT_NEAR(PointLineDistanceD(p, a, b), c.line, 1e-5);
        EXPECT_NEAR(PointLineProjectionD(p, a, b, td), c.line, 1e-9);
        EXPECT_NEAR(td, c.t, 1e-6);
    }
}
