/*
 * Checks the crossing routines for lines, segments, rectangles and cubics, mostly on small shapes
 * whose answer can be worked out by hand. Crossings with cubics arrive in a list of points and a
 * parallel list of curve parameters, and a test clears both before it expects a fresh result.
 * Several tests put the reported points back on the curve through their parameters, which catches
 * pairs that do not belong together. NaN coordinates must not yield a crossing.
 */
#include <gtest/gtest.h>

#include "core/geometry/CubicCurve.h"
#include "core/geometry/Distance.h"
#include "core/geometry/LineIntersect.h"

#include <cmath>
#include <limits>

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

} // namespace

TEST(LineSegment, InfiniteLines)
{
    Point2 x(-1, -1);
    // The line y = x meets x + y = 4 at (2, 2), outside both pairs of points, since they stand for
    // infinite lines.
    EXPECT_TRUE(LineIntersection({0, 0}, {1, 1}, {0, 4}, {1, 3}, x));
    EXPECT_NEAR(x.x, 2, 1e-6f);
    EXPECT_NEAR(x.y, 2, 1e-6f);
    x = {-1, -1};
    EXPECT_FALSE(LineIntersection({0, 0}, {1, 1}, {0, 1}, {1, 2}, x)); // parallel
    EXPECT_FALSE(LineIntersection({0, 0}, {1, 1}, {2, 2}, {3, 3}, x)); // coincident
    EXPECT_FALSE(LineIntersection({1, 1}, {1, 1}, {0, 4}, {1, 3}, x)); // zero length
    EXPECT_FALSE(LineIntersection({kNaN, 0}, {1, 1}, {0, 4}, {1, 3}, x));
    EXPECT_EQ(x, Point2(-1, -1)); // untouched on failure

    Point2D xd;
    EXPECT_TRUE(LineIntersectionD({0, 0}, {1, 1}, {0, 4}, {1, 3}, xd));
    EXPECT_NEAR(xd.x, 2, 1e-12);
    EXPECT_FALSE(LineIntersectionD({0, 0}, {1, 1}, {0, 1}, {1, 2}, xd));
}

TEST(LineSegment, SegmentsEndsIncluded)
{
    // u is the position along P and v along Q, from 0 at the first point to 1 at the second; they
    // are compared only for hits.
    struct Case { const char *name; Point2 p0, p1, q0, q1; bool hit; Point2 x; float u, v; };
    // Both ends count, so touching at u = 1, v = 0 is a hit. Overlapping collinear segments have
    // no single crossing and are reported as a miss, like parallel ones.
    const Case cases[] = {
        {"cross", {0, 0}, {4, 4}, {0, 4}, {4, 0}, true, {2, 2}, 0.5f, 0.5f},
        {"touch-at-ends", {0, 0}, {2, 2}, {2, 2}, {4, 0}, true, {2, 2}, 1.0f, 0.0f},
        {"t-junction", {0, 0}, {4, 0}, {2, 0}, {2, 3}, true, {2, 0}, 0.5f, 0.0f},
        {"short-of-crossing", {0, 0}, {1, 1}, {0, 4}, {4, 0}, false, {}, 0, 0},
        {"parallel", {0, 0}, {4, 0}, {0, 1}, {4, 1}, false, {}, 0, 0},
        {"collinear-overlap", {0, 0}, {4, 0}, {2, 0}, {6, 0}, false, {}, 0, 0},
        {"zero-length", {1, 1}, {1, 1}, {0, 0}, {2, 2}, false, {}, 0, 0},
        {"nan", {kNaN, 0}, {4, 4}, {0, 4}, {4, 0}, false, {}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Point2 x;
        float u = -1, v = -1;
        EXPECT_EQ(SegmentIntersectionParams(c.p0, c.p1, c.q0, c.q1, x, u, v), c.hit);
        EXPECT_EQ(SegmentIntersection(c.p0, c.p1, c.q0, c.q1, x), c.hit);
        if (c.hit) {
            EXPECT_NEAR(x.x, c.x.x, 1e-6f);
            EXPECT_NEAR(x.y, c.x.y, 1e-6f);
            EXPECT_NEAR(u, c.u, 1e-6f);
            EXPECT_NEAR(v, c.v, 1e-6f);
        }
    }
}

TEST(LineSegment, ParamsWrittenInTestOrder)
{
    Point2 x(-1, -1);
    float u = -1, v = -1;
    // Crossing beyond P's end: u is stored, v is not reached.
    EXPECT_FALSE(SegmentIntersectionParams({0, 0}, {1, 1}, {0, 4}, {4, 0}, x, u, v));
    EXPECT_FLOAT_EQ(u, 2.0f);
    EXPECT_EQ(v, -1.0f);
    EXPECT_EQ(x, Point2(-1, -1));
    // Crossing within P but beyond Q: both stored.
    EXPECT_FALSE(SegmentIntersectionParams({0, 0}, {4, 4}, {0, 4}, {1, 3}, x, u, v));
    // Q runs from (0, 4) to (1, 3), so (2, 2) lies at twice its length. A failed call can leave
    // both parameters changed, so they describe a crossing of the segments only after a true
    // result.
    EXPECT_FLOAT_EQ(u, 0.5f);
    EXPECT_FLOAT_EQ(v, 2.0f);
}

TEST(LineSegment, CrossesRect)
{
    const Rect2 r(0, 0, 10, 5);
    struct Case { const char *name; Point2 p, q; bool crosses; };
    // The rectangle reaches from (0, 0) to (10, 5). Segments along x + y = 15 pass through that
    // far corner and count; the one along x + y = 17 stays outside. A segment of no length is
    // refused even inside.
    const Case cases[] = {
        {"inside", {2, 2}, {3, 3}, true},
        {"through", {-5, 2}, {15, 2}, true},
        {"vertical-through", {4, -3}, {4, 9}, true},
        {"both-left", {-3, -1}, {-1, 8}, false},
        {"both-above", {0, 6}, {10, 7}, false},
        {"touches-corner", {8, 7}, {12, 3}, true},
        {"misses-corner", {9, 8}, {13, 4}, false},
        {"clips-corner", {9, 6}, {11, 4}, true},
        {"degenerate-inside", {3, 3}, {3, 3}, false}, // no direction to test
        {"nan-end", {kNaN, 2}, {3, 3}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SegmentCrossesRect(c.p, c.q, r), c.crosses) << c.name;
}

TEST(LineSegment, GapBetweenSegments)
{
    // gap is the x of A minus the x of B at a shared y, so its sign tells which one lies to the
    // right.
    struct Case { const char *name; Point2 a0, a1, b0, b1; bool ok; float gap; };
    // The slanted pair has gaps of 5 and 6 at the ends of the shared y range and yields the
    // smaller; a difference of 0.005 already counts as zero. With one NaN end the remaining end
    // still gives 5 - 2 = 3.
    const Case cases[] = {
        {"right-of", {5, 0}, {5, 10}, {2, 3}, {2, 12}, true, 3.0f},
        {"left-of", {2, 10}, {2, 0}, {5, 3}, {5, 12}, true, -3.0f},
        {"snaps-to-zero", {2.005f, 0}, {2.005f, 10}, {2, 3}, {2, 12}, true, 0.0f},
        {"slanted", {4, 0}, {6, 10}, {0, 5}, {0, 20}, true, 5.0f}, // samples 5 (y 5) and 6 (y 10)
        {"no-y-overlap", {5, 0}, {5, 1}, {2, 3}, {2, 12}, false, 0},
        {"both-horizontal", {0, 1}, {5, 1}, {7, 1}, {9, 1}, false, 0},
        {"point-beside-segment", {3, 5}, {3, 5}, {2, 0}, {2, 10}, true, 1.0f},
        {"two-points", {3, 5}, {3, 5}, {2, 5}, {2, 5}, false, 0},
        {"nan-end-skipped", {kNaN, 0}, {5, 10}, {2, 0}, {2, 10}, true, 3.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        float gap = -99;
        EXPECT_EQ(SegmentGapX(c.a0, c.a1, c.b0, c.b1, gap), c.ok);
        if (c.ok) {
            EXPECT_NEAR(gap, c.gap, 1e-5f);
        }
        // The y form is the x form with the axes exchanged.
        auto sw = [](Point2 p) { return Point2(p.y, p.x); };
        float gy = -99;
        EXPECT_EQ(SegmentGapY(sw(c.a0), sw(c.a1), sw(c.b0), sw(c.b1), gy), c.ok);
        if (c.ok) {
            EXPECT_NEAR(gy, c.gap, 1e-5f);
        }
    }
}

namespace {

// Every reported crossing lies on the segment's line and on the cubic at its parameter.
void ExpectOnBoth(const Point2 &s0, const Point2 &s1, const CubicBezier &c,
                  const QVector<Point2> &pts, const QVector<float> &ts, float eps)
{
    ASSERT_EQ(pts.size(), ts.size());
    for (int i = 0; i < pts.size(); ++i) {
        EXPECT_LT(PointSegmentDistance(pts[i], s0, s1), eps) << i;
        EXPECT_LT(Point2::Length(CubicPoint(c, ts[i]) - pts[i]), eps) << i;
        // The ends of the cubic are excluded here, so a crossing reported at parameter 0 must not
        // be passed to this helper.
        EXPECT_GT(ts[i], 1e-5f);
        EXPECT_LT(ts[i], 0.99999f);
    }
}

} // namespace

TEST(LineCubic, Crossings)
{
    // Its height is 30 t (1 - t)(1 - 2t): above the axis up to t = 0.5, below it after.
    const CubicBezier s({0, 0}, {3, 10}, {7, -10}, {10, 0}); // S through (5, 0)
    QVector<Point2> pts;
    QVector<float> ts;
    EXPECT_TRUE(IntersectLineCubic({-1, 0.6f}, {11, -0.6f}, s, pts, ts));
    EXPECT_EQ(pts.size(), 3);
    ExpectOnBoth({-1, 0.6f}, {11, -0.6f}, s, pts, ts, 1e-3f);
    for (int i = 1; i < ts.size(); ++i)
        EXPECT_LT(ts[i - 1], ts[i]);
    EXPECT_NEAR(ts[1], 0.5f, 1e-4f);

    pts.clear();
    ts.clear();
    EXPECT_TRUE(IntersectLineCubic({-1, 0.5f}, {11, 0.5f}, s, pts, ts));
    EXPECT_EQ(pts.size(), 2); // the S only rises above 0.5 on its first half
    ExpectOnBoth({-1, 0.5f}, {11, 0.5f}, s, pts, ts, 1e-3f);

    // The cubic's start on the segment is reported with parameter 0.
    pts.clear();
    ts.clear();
    // The segment ends at x = 4, short of the crossing at (5, 0), so the start is the only report.
    EXPECT_TRUE(IntersectLineCubic({-5, 0}, {4, 0}, s, pts, ts));
    ASSERT_EQ(ts.size(), 1);
    EXPECT_EQ(ts[0], 0.0f);
    EXPECT_EQ(pts[0], s.p0);

    // Segment stopping short of the curve.
    pts.clear();
    ts.clear();
    EXPECT_FALSE(IntersectLineCubic({20, 0.5f}, {30, 0.5f}, s, pts, ts));

    // Touching only at the cubic's end points yields nothing.
    const CubicBezier arch({0, 0}, {0, 40}, {60, 40}, {60, 0});
    pts.clear();
    ts.clear();
    EXPECT_FALSE(IntersectLineCubic({0, 0}, {60, 0}, arch, pts, ts));

    // Tangent at the apex (y = 30 at t = 0.5): found, all reports at the apex.
    pts.clear();
    ts.clear();
    // A double root may be reported more than once, so the number of hits is left open.
    EXPECT_TRUE(IntersectLineCubic({-10, 30}, {70, 30}, arch, pts, ts));
    for (int i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(pts[i].x, 30.0f, 0.05f);
        EXPECT_NEAR(ts[i], 0.5f, 2e-3f);
    }
}

TEST(LineCubic, DegenerateCases)
{
    // Quadratic in cubic form: the leading coefficient of the crossing equation is 0.
    const CubicBezier quad({0, 0}, {10.0f / 3, 20.0f / 3}, {20.0f / 3, 20.0f / 3}, {10, 0});
    QVector<Point2> pts;
    QVector<float> ts;
    // The height is 20 t (1 - t); setting it to 2 gives t (1 - t) = 0.1 and the two roots below,
    // about 0.113 and 0.887.
    EXPECT_TRUE(IntersectLineCubic({-1, 2}, {11, 2}, quad, pts, ts));
    ASSERT_EQ(ts.size(), 2);
    EXPECT_NEAR(ts[0], (1 - std::sqrt(0.6f)) / 2, 1e-4f);
    EXPECT_NEAR(ts[1], (1 + std::sqrt(0.6f)) / 2, 1e-4f);
    ExpectOnBoth({-1, 2}, {11, 2}, quad, pts, ts, 1e-3f);

    // Nearly a quadratic: tiny leading coefficient must not produce points off the line.
    const CubicBezier nearQuad({0, 0}, {10.0f / 3, 20.0f / 3}, {20.0f / 3, 20.0f / 3 + 1e-4f}, {10, 0});
    pts.clear();
    ts.clear();
    // The leading coefficient of the height is only about -3e-4; dividing by it magnifies
    // rounding, which the check against line and curve would show.
    IntersectLineCubic({-1, 2}, {11, 2}, nearQuad, pts, ts);
    EXPECT_EQ(pts.size(), 2);
    ExpectOnBoth({-1, 2}, {11, 2}, nearQuad, pts, ts, 1e-3f);

    // Segment lying on a straight cubic: its ends are reported, nothing else.
    const CubicBezier line({0, 0}, {10.0f / 3, 0}, {20.0f / 3, 0}, {10, 0});
    pts.clear();
    ts.clear();
    // The curve and the segment share all points between x = 2 and x = 8, so no single crossing
    // exists; the ends lie at t = 0.2 and 0.8.
    EXPECT_TRUE(IntersectLineCubic({2, 0}, {8, 0}, line, pts, ts));
    ASSERT_EQ(pts.size(), 2);
    EXPECT_EQ(pts[0], Point2(2, 0));
    EXPECT_EQ(pts[1], Point2(8, 0));

    // Zero-length segment: its point from both end tests, when on the curve; no NaN.
    pts.clear();
    ts.clear();
    EXPECT_TRUE(IntersectLineCubic({5, 0}, {5, 0}, line, pts, ts));
    ASSERT_EQ(pts.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(pts[i], Point2(5, 0));
        EXPECT_NEAR(ts[i], 0.5f, 1e-3f);
    }
    pts.clear();
    ts.clear();
    EXPECT_FALSE(IntersectLineCubic({5, 3}, {5, 3}, line, pts, ts));
    EXPECT_FALSE(IntersectLineCubic({kNaN, 3}, {5, 3}, line, pts, ts));
    EXPECT_TRUE(pts.isEmpty());
}

TEST(LineCubic, SegmentHits)
{
    const CubicBezier arch({0, 0}, {0, 40}, {60, 40}, {60, 0});
    QVector<Point2> pts;
    QVector<float> ts;
    // x = 30 meets the arch only at its top, (30, 30); the second segment stops 10 below.
    EXPECT_TRUE(SegmentHitsCubic({30, 0}, {30, 50}, arch, pts, ts));
    EXPECT_EQ(pts.size(), 1);
    pts.clear();
    ts.clear();
    EXPECT_FALSE(SegmentHitsCubic({30, 0}, {30, 20}, arch, pts, ts));
}

TEST(CubicCubic, Crossings)
{
    const CubicBezier up({0, 0}, {0, 40}, {60, 40}, {60, 0});
    const CubicBezier down({0, 30}, {0, -10}, {60, -10}, {60, 30});
    QVector<Point2> pts;
    QVector<float> ts;
    // The heights are 120 t (1 - t) and 30 minus that, so they meet at 15, where t is about 0.146
    // and 0.854. More than two reports are accepted.
    EXPECT_TRUE(CubicBezier::IntersectCubic(up, down, 0.01f, pts, ts));
    ASSERT_GE(pts.size(), 2);
    ASSERT_EQ(pts.size(), ts.size());
    for (int i = 0; i < pts.size(); ++i) {
        EXPECT_LT(Point2::Length(CubicPoint(up, ts[i]) - pts[i]), 0.05f);
        float tb;
        EXPECT_LT(DistanceToCubic(pts[i], down.p0, down.c1, down.c2, down.p3, tb), 0.05f);
        EXPECT_NEAR(pts[i].y, 15.0f, 0.05f); // symmetric pair meets at y = 15
    }

    // Parameters are mapped into the caller's range of the first curve.
    pts.clear();
    ts.clear();
    CubicBezier::IntersectCubic(up, down, 0.01f, pts, ts, 0.5f, 1.0f);
    for (float t : ts) {
        EXPECT_GT(t, 0.5f);
        EXPECT_LT(t, 1.0f);
    }
}

TEST(CubicCubic, EdgeCases)
{
    const CubicBezier up({0, 0}, {0, 40}, {60, 40}, {60, 0});
    struct Case { const char *name; CubicBezier other; bool expectNone; };
    // Curves that coincide have no separate crossings and report none, and a shared end is not a
    // crossing either. Where expectNone is false the number is left open: the call only has to end
    // with consistent lists.
    const Case cases[] = {
        {"identical", up, true},
        {"nearly-identical", {{0.0001f, 0}, {0, 40}, {60, 40.0001f}, {60, 0}}, true},
        {"parallel-offset", {{0, 5}, {0, 45}, {60, 45}, {60, 5}}, true},
        {"shared-end-only", {{60, 0}, {80, -20}, {100, -20}, {120, 0}}, true},
        {"far-away", {{200, 200}, {210, 200}, {220, 210}, {230, 200}}, true},
        {"nan", {{kNaN, 0}, {0, 40}, {60, 40}, {60, 0}}, true},
        {"reversed-same", {{60, 0}, {60, 40}, {0, 40}, {0, 0}}, false},   // must just end
        {"tangent-at-apex", {{0, 60}, {0, 20}, {60, 20}, {60, 60}}, false},
        {"cusp", {{0, 40}, {60, -20}, {0, -20}, {60, 40}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVector<Point2> pts;
        QVector<float> ts;
        const bool r = CubicBezier::IntersectCubic(up, c.other, 0.05f, pts, ts);
        EXPECT_EQ(r, !pts.isEmpty());
        EXPECT_EQ(pts.size(), ts.size());
        if (c.expectNone) {
            EXPECT_TRUE(pts.isEmpty());
        }
        for (float t : ts)
            EXPECT_TRUE(t > 1e-5f && t < 0.99999f);
    }
}

TEST(CubicCubic, SelfIntersections)
{
    const CubicBezier loop({0, 0}, {30, 20}, {-20, 20}, {10, 0});
    QVector<Point2> pts;
    QVector<float> ts;
    EXPECT_TRUE(CubicBezier::SelfIntersections(loop, 0.01f, pts, ts));
    // The one point where the loop crosses itself is reported twice, once for each parameter, on
    // either side of t = 0.5.
    ASSERT_EQ(pts.size(), 2);
    EXPECT_LT(ts[0], 0.5f);
    EXPECT_GT(ts[1], 0.5f);
    EXPECT_LT(Point2::Length(pts[0] - pts[1]), 0.05f);
    EXPECT_LT(Point2::Length(CubicPoint(loop, ts[0]) - CubicPoint(loop, ts[1])), 0.05f);
    EXPECT_NEAR(pts[0].x, 5.0f, 0.05f); // the loop is symmetric about x = 5

    for (const CubicBezier &c : {CubicBezier({0, 0}, {0, 40}, {60, 40}, {60, 0}),
                                 CubicBezier({0, 0}, {3, 10}, {7, -10}, {10, 0}),
                                 CubicBezier({0, 0}, {0, 0}, {0, 0}, {0, 0}),
                                 CubicBezier({0, 0}, {kNaN, 1}, {2, 2}, {3, 0})}) {
        pts.clear();
        ts.clear();
        EXPECT_FALSE(CubicBezier::SelfIntersections(c, 0.01f, pts, ts));
        EXPECT_TRUE(pts.isEmpty());
    }
}

TEST(CubicSplit, SplitPointsAndFlatness)
{
    const CubicBezier c({0, 0}, {0, 40}, {60, 40}, {60, 0});
    for (float t : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
        // The seven points hold both halves, which share s[3], the split point. At t = 0 or 1 one
        // half shrinks to a single point.
        const auto s = CubicBezier::SplitAt(c, t);
        EXPECT_EQ(s[0], c.p0);
        EXPECT_EQ(s[6], c.p3);
        EXPECT_LT(Point2::Length(s[3] - CubicPoint(c, t)), 1e-4f);
        // Both halves trace the original curve.
        const CubicBezier left(s[0], s[1], s[2], s[3]), right(s[3], s[4], s[5], s[6]);
        // The middle of the left half is at t / 2 on the original, and that of the right half
        // halfway between t and 1: 0.125 and 0.625 for t = 0.25.
        EXPECT_LT(Point2::Length(CubicPoint(left, 0.5f) - CubicPoint(c, t * 0.5f)), 1e-3f);
        EXPECT_LT(Point2::Length(CubicPoint(right, 0.5f) - CubicPoint(c, t + (1 - t) * 0.5f)), 1e-3f);
    }
    CubicBezier l, r;
    CubicBezier::SplitHalf(c, l, r);
    CubicBezier l2, r2;
    CubicBezier::SplitAt(c, 0.5f, l2, r2);
    EXPECT_EQ(l, l2);
    EXPECT_EQ(r, r2);
    CubicBezier self = c;
    CubicBezier::SplitHalf(self, self, r); // output may alias the input
    EXPECT_EQ(self, l2);

    // The tolerance is a squared distance, and a deviation equal to it still counts as flat.
    EXPECT_TRUE(CubicBezier::IsFlat({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0.0f));
    EXPECT_FALSE(CubicBezier::IsFlat(c, 29.9f * 29.9f)); // B(0.5) lies 30 above the chord
    EXPECT_TRUE(CubicBezier::IsFlat(c, 30.0f * 30.0f));

    // Hulls that share just the edge x = 60 overlap; a gap of 1 separates them.
    EXPECT_TRUE(CubicBezier::HullsOverlap(c, {{60, 0}, {70, 0}, {80, 0}, {90, 0}})); // touching
    EXPECT_FALSE(CubicBezier::HullsOverlap(c, {{61, 0}, {70, 0}, {80, 0}, {90, 0}}));
}
