/*
 * Checks the conversion between circular arcs and cubic Bezier pieces in both directions, and the
 * fitting of a circle to a list of points. ArcToCubics appends four points for each piece, and its
 * output is fed back into CubicIsArc and CubicIsArcD, which must recover the same circle.
 * FitCircleToPoints returns its deviation, with 1e23 standing for failure, so a caller has to
 * compare against that value before using the circle. Angles are in radians throughout.
 */
#include <gtest/gtest.h>

#include "core/geometry/Arcs.h"
#include "core/geometry/CubicCurve.h"

#include <cmath>
#include <limits>

namespace {

const float kPi = 3.14159265f;

} // namespace

TEST(ArcToCubics, PieceCountsAndEnds)
{
    struct Case { const char *name; float a0, a1; int pieces; };
    // A piece spans at most a quarter turn. From -pi/4 to -2 pi is 3.5 quarters and needs 4
    // pieces, while 3 pi is cut to one full turn, also 4.
    const Case cases[] = {
        {"half", 0, kPi, 2},
        {"quarter", 0, kPi / 2, 1},
        {"just-over-quarter", 0, kPi / 2 + 0.01f, 2},
        {"three-pi-is-one-turn", 0, 3 * kPi, 4},
        {"clockwise", kPi, 0, 2},
        {"negative-angles", -kPi / 4, -2 * kPi, 4},
        {"tiny", 1, 1 + 1e-6f, 0},
        {"nothing", 2, 2, 0},
    };
    const Point2 c(5, -3);
    const float r = 7;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        QVector<Point2> pts;
        EXPECT_EQ(ArcToCubics(c, r, k.a0, k.a1, pts), k.pieces);
        ASSERT_EQ(pts.size(), 4 * k.pieces);
        if (!k.pieces)
            continue;
        const float sweep = std::min(std::fabs(k.a1 - k.a0), 2 * kPi);
        // Mirrors the cap of one turn and keeps the direction: for 0 to 3 pi the last point is
        // expected at 2 pi.
        const float end = k.a0 + (k.a1 > k.a0 ? sweep : -sweep);
        EXPECT_NEAR(pts.first().x, c.x + r * std::cos(k.a0), 1e-4f);
        EXPECT_NEAR(pts.first().y, c.y + r * std::sin(k.a0), 1e-4f);
        EXPECT_NEAR(pts.last().x, c.x + r * std::cos(end), 1e-3f);
        EXPECT_NEAR(pts.last().y, c.y + r * std::sin(end), 1e-3f);
        for (int i = 4; i < pts.size(); i += 4)
            EXPECT_EQ(pts[i], pts[i - 1]); // pieces repeat their common point
    }

    QVector<Point2> pts(4);
    // The result counts all pieces in the list, not only the new ones: the four points already
    // there make one, the half turn adds two.
    EXPECT_EQ(ArcToCubics({0, 0}, 1, 0, kPi, pts), 3); // appended to what is there

    // Angles so large that a quarter turn is lost in the float still end.
    pts.clear();
    // Near 1e10 neighbouring floats are 1024 apart, so adding 3 pi changes nothing.
    EXPECT_LE(ArcToCubics({0, 0}, 1, 1e10f, 1e10f + 3 * kPi, pts), 16);
    // Full turn from 1e10: each quarter turn is lost in the float, yet no NaN comes out.
    pts.clear();
    EXPECT_LE(ArcToCubics({0, 0}, 1, 1e10f, -1e10f, pts), 16);
    EXPECT_FALSE(pts.isEmpty());
    for (const Point2 &p : pts)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    pts.clear();
    // No result is checked for these two; the calls only have to return.
    ArcToCubics({0, 0}, 1, std::numeric_limits<float>::quiet_NaN(), 1, pts);
    ArcToCubics({0, 0}, 1, 0, std::numeric_limits<float>::infinity(), pts);
}

TEST(ArcToCubics, RoundTripThroughCubicIsArc)
{
    struct Case { Point2 c; float r, a0, a1; };
    const Case cases[] = {
        {{0, 0}, 10, 0, kPi / 2},
        {{5, -3}, 7, 0.3f, 2.9f},
        {{-40, 12}, 250, -1, 4},
        {{100, 100}, 2, kPi, -kPi / 3},
        {{0, 0}, 1000, 0.1f, 0.6f},
    };
    for (const Case &k : cases) {
        QVector<Point2> pts;
        const int n = ArcToCubics(k.c, k.r, k.a0, k.a1, pts);
        ASSERT_GT(n, 0);
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            // The four points of piece i. The radius tolerance below scales with r, because a
            // quarter circle drawn as a cubic is off by about 0.027 percent of the radius.
            const Point2 *p = pts.constData() + 4 * i;
            // The piece stays on the circle.
            for (float t : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f})
                EXPECT_NEAR(Point2::Length(CubicPoint(p[0], p[1], p[2], p[3], t) - k.c), k.r,
                            3e-4f * k.r + 1e-4f);
            Point2 centre;
            float radius = 0;
            ASSERT_TRUE(CubicIsArc(p[0], p[1], p[2], p[3], centre, radius));
            EXPECT_NEAR(centre.x, k.c.x, 1e-3f * k.r);
            EXPECT_NEAR(centre.y, k.c.y, 1e-3f * k.r);
            EXPECT_NEAR(radius, k.r, 1e-3f * k.r);
            Point2D cd;
            double rd = 0;
            ASSERT_TRUE(CubicIsArcD(Point2D(p[0]), Point2D(p[1]), Point2D(p[2]), Point2D(p[3]), cd, rd));
            EXPECT_NEAR(rd, k.r, 1e-3 * k.r);
        }
    }
}

TEST(CubicIsArc, AcceptsCirclesOnly)
{
    // 0.5523 is the usual control distance for a quarter circle of radius 1.
    const float k = 0.5523f * 10;
    Point2 c;
    float r = 0;
    EXPECT_TRUE(CubicIsArc({10, 0}, {10, k}, {k, 10}, {0, 10}, c, r));
    EXPECT_NEAR(c.x, 0, 1e-4f);
    EXPECT_NEAR(c.y, 0, 1e-4f);
    EXPECT_NEAR(r, 10, 1e-4f);

    struct Case { const char *name; Point2 p0, c1, c2, p3; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case rejects[] = {
        {"ellipse-quarter", {10, 0}, {10, 0.5523f * 12}, {k, 12}, {0, 12}},
        {"s-curve", {0, 0}, {3, 10}, {7, -10}, {10, 0}},
        {"straight", {0, 0}, {3, 0}, {6, 0}, {9, 0}},       // parallel normals
        {"control-on-start", {10, 0}, {10, 0}, {k, 10}, {0, 10}},
        {"nan", {10, 0}, {10, nan}, {k, 10}, {0, 10}},
    };
    for (const Case &x : rejects) {
        Point2 cc(-7, -7);
        float rr = -7;
        EXPECT_FALSE(CubicIsArc(x.p0, x.c1, x.c2, x.p3, cc, rr)) << x.name;
        EXPECT_EQ(rr, -7.0f) << x.name; // outputs untouched
    }
}

TEST(FitCircle, CircleZigZagAndBadInput)
{
    QVector<Point2> arc;
    const int n = 9;
    const float step = (kPi / 2) / (n - 1);
    for (int i = 0; i < n; ++i)
        arc.append({3 + 10 * std::cos(i * step), -2 + 10 * std::sin(i * step)});
    Point2 c;
    float r = 0, dev = -1;
    const float res = FitCircleToPoints(arc, c, r, dev);
    EXPECT_NEAR(c.x, 3, 1e-3f);
    EXPECT_NEAR(c.y, -2, 1e-3f);
    EXPECT_NEAR(r, 10, 1e-3f);
    // The points lie on the circle, but the middle of a chord lies inside it by 10 * (1 -
    // cos(5.625 degrees)), about 0.048. That gap, not zero, is the deviation expected.
    const float sagitta = 10 * (1 - std::cos(step / 2));
    EXPECT_NEAR(res, sagitta, 1e-3f);
    EXPECT_EQ(res, dev);

    // Reversed order turns the other way, consistently: still a circle.
    QVector<Point2> rev(arc.rbegin(), arc.rend());
    EXPECT_NEAR(FitCircleToPoints(rev, c, r, dev), sagitta, 1e-3f);

    // Doubles back around the fitted centre (0.5, 3.5).
    const QVector<Point2> zigzag{{0, 0}, {3, 1}, {1, 2}, {4, 3}, {2, 4}, {5, 5}, {3, 6}};
    c = {-5, -5};
    EXPECT_EQ(FitCircleToPoints(zigzag, c, r, dev), 1e23f);
    EXPECT_EQ(dev, 1e23f);
    EXPECT_EQ(c, Point2(-5, -5)); // centre not written on a turning failure

    // Points in a line fail as well, but here the centre, radius and deviation are reset to zero,
    // so the outputs after a failure depend on its cause.
    const QVector<Point2> line{{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    EXPECT_EQ(FitCircleToPoints(line, c, r, dev), 1e23f);
    EXPECT_EQ(c, Point2(0, 0));
    EXPECT_EQ(r, 0.0f);
    EXPECT_EQ(dev, 0.0f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In turn: no points, two points, a NaN coordinate, and points that all coincide.
    for (const QVector<Point2> &bad : {QVector<Point2>{}, QVector<Point2>{{1, 1}, {2, 2}},
                                       QVector<Point2>{{0, 10}, {nan, 0}, {10, 0}, {0, -10}},
                                       QVector<Point2>{{0, 0}, {0, 0}, {0, 0}}})
        EXPECT_EQ(FitCircleToPoints(bad, c, r, dev), 1e23f) << bad.size();
}
