/*
 * Drives a PathWalker over small paths of known length and checks where it stands, how far it has
 * come and whether it crossed a gap. Advance spends a distance across as many prims as it needs,
 * and NextPrimitive skips what is left of the current one. Both return false when the path runs
 * out and, without wrap, stand at the first prim again. The walker holds only a pointer, so each
 * path is kept alive beside it.
 */
#include "PathFixtures.h"

#include "core/shapes/PathWalker.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pathtest;

namespace {

// Closed, with sides of 10 and a length of 40; prim 0 runs from (0, 0) to (10, 0).
std::unique_ptr<PathShape> Square10()
{
    return Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
}

void ExpectAt(const PathWalker &w, float x, float y)
{
    const Point2 p = w.Position();
    EXPECT_NEAR(p.x, x, 1e-4f);
    EXPECT_NEAR(p.y, y, 1e-4f);
}

} // namespace

TEST(PathWalker, WalksASquareAndStopsAtItsEnd)
{
    auto sq = Square10();
    PathWalker w(sq.get());
    EXPECT_TRUE(w.jumped);
    ASSERT_TRUE(w.Advance(25.0f));
    // 25 is two full sides and 5 along the third, which runs from (10, 10) back to (0, 10).
    EXPECT_EQ(w.primIndex, 2);
    ExpectAt(w, 5, 10);
    EXPECT_FLOAT_EQ(w.totalDistance, 25.0f);
    const Point2 d = w.Direction();
    // The direction is not normalized: it has the length of the side, 10.
    EXPECT_FLOAT_EQ(d.x, -10.0f);
    EXPECT_FLOAT_EQ(d.y, 0.0f);

    // 25 and 20 make 45, more than the 40 there are.
    EXPECT_FALSE(w.Advance(20.0f));
    EXPECT_EQ(w.primIndex, 0);
    EXPECT_EQ(w.t, 0.0f);
    EXPECT_EQ(w.segmentDistance, 0.0f);
}

TEST(PathWalker, WrapsWhenAsked)
{
    auto sq = Square10();
    PathWalker w;
    w.wrap = true;
    w.Attach(sq.get());
    EXPECT_TRUE(w.wrap); // attaching keeps the wrap setting
    // 45 is one lap of 40 and 5 along the first side again.
    ASSERT_TRUE(w.Advance(45.0f));
    EXPECT_EQ(w.primIndex, 0);
    ExpectAt(w, 5, 0);
}

TEST(PathWalker, ZeroAndNegativeDistances)
{
    // Zero-length line first: Advance(0) moves onto the real line.
    auto p = MakePath({V(0, 0), V(0, 0), V(10, 0)}, {L(0, 1), L(1, 2)});
    PathWalker w(p.get());
    EXPECT_TRUE(w.Advance(0.0f));
    EXPECT_EQ(w.primIndex, 1);

    // A negative distance is refused unless the second argument allows it, and even then the
    // walker does not step back.
    EXPECT_FALSE(w.Advance(-1.0f));
    EXPECT_TRUE(w.Advance(-1.0f, true));
    EXPECT_EQ(w.primIndex, 1);
    ExpectAt(w, 0, 0);

    // Only zero-length lines: Advance(0) runs off the end.
    auto dot = MakePath({V(3, 3), V(3, 3)}, {L(0, 1)});
    PathWalker z(dot.get());
    EXPECT_FALSE(z.Advance(0.0f));
    EXPECT_EQ(z.primIndex, 0);

    // A cubic stays where it is.
    auto c = MakePath({C(0, 0, {10, 0}, {}), C(30, 0, {}, {20, 0})}, {B(0, 1)});
    PathWalker cw(c.get());
    EXPECT_TRUE(cw.Advance(0.0f));
    EXPECT_EQ(cw.t, 0.0f);
}

TEST(PathWalker, StraightCubicMeasuresLikeALine)
{
    // The control points lie at 0, 10, 20 and 30, evenly spaced on a line, so equal steps of the
    // parameter cover equal lengths.
    auto c = MakePath({C(0, 0, {10, 0}, {}), C(30, 0, {}, {20, 0})}, {B(0, 1)});
    PathWalker w(c.get());
    EXPECT_NEAR(w.PrimitiveLength(), 30.0f, 1e-3f);
    ASSERT_TRUE(w.Advance(15.0f));
    ExpectAt(w, 15, 0);
    EXPECT_NEAR(w.totalDistance, 15.0f, 1e-3f);
    // 15 and 15.01 together pass the end at 30.
    EXPECT_FALSE(w.Advance(15.01f));
}

TEST(PathWalker, QuarterCircleCubicLength)
{
    // Quarter circle of radius 10 as one cubic: arc length 5 pi within the curve's error.
    const float k = 0.5522847f * 10.0f;
    auto c = MakePath({C(10, 0, {10, k}, {}), C(0, 10, {}, {k, 10})}, {B(0, 1)});
    PathWalker w(c.get());
    EXPECT_NEAR(w.PrimitiveLength(), 5.0f * float(M_PI), 0.01f);
    ASSERT_TRUE(w.Advance(w.PrimitiveLength() / 2.0f));
    const Point2 p = w.Position();
    EXPECT_NEAR(p.x, p.y, 1e-2f); // half way lies on the diagonal
    EXPECT_NEAR(std::hypot(p.x, p.y), 10.0f, 0.01f);
}

TEST(PathWalker, NextPrimitiveCountsTheRestAndFlagsJumps)
{
    auto p = MakePath({V(0, 0), V(10, 0), V(20, 0), V(30, 0)}, {L(0, 1), L(2, 3)});
    PathWalker w(p.get());
    // A new walker starts with the flag raised, so it must be lowered before a jump can show.
    w.jumped = false;
    ASSERT_TRUE(w.Advance(4.0f));
    EXPECT_TRUE(w.NextPrimitive());
    EXPECT_TRUE(w.jumped);
    // 4 walked and 6 skipped; the gap from x = 10 to x = 20 adds nothing.
    EXPECT_FLOAT_EQ(w.totalDistance, 10.0f);
    EXPECT_EQ(w.primIndex, 1);
    EXPECT_FALSE(w.NextPrimitive());
    EXPECT_EQ(w.primIndex, 0);

    // Connected prims leave the flag alone; walking across a gap raises it.
    auto sq = Square10();
    PathWalker c(sq.get());
    c.jumped = false;
    c.NextPrimitive();
    EXPECT_FALSE(c.jumped);
    PathWalker g(p.get());
    g.jumped = false;
    // 10 are used up on the first line and 5 on the second, which starts at x = 20.
    ASSERT_TRUE(g.Advance(15.0f));
    EXPECT_TRUE(g.jumped);
    ExpectAt(g, 25, 0);
}

TEST(PathWalker, CurveDistanceCountsOnceInTheTotal)
{
    auto c = MakePath({C(0, 0, {10, 0}, {}), C(30, 0, {}, {20, 0}), V(40, 0)},
                      {B(0, 1), L(1, 2)});
    PathWalker w(c.get());
    ASSERT_TRUE(w.Advance(12.0f));
    // Skipping adds the 18 left after 12, not the whole 30 again, which would make 42.
    EXPECT_TRUE(w.NextPrimitive());
    EXPECT_NEAR(w.totalDistance, 30.0f, 1e-3f);
    ASSERT_TRUE(w.Advance(5.0f));
    EXPECT_NEAR(w.totalDistance, 35.0f, 1e-3f);
}

TEST(PathWalker, MeasuresUnderThePathTransform)
{
    auto sq = Square10();
    XForm xf = XForm::Identity;
    xf.m11 = 2.0f;
    xf.m22 = 2.0f;
    sq->xform = xf;
    PathWalker w(sq.get());
    EXPECT_FLOAT_EQ(w.PrimitiveLength(), 20.0f);
    ASSERT_TRUE(w.Advance(30.0f));
    // With the scale of 2 a side is 20 long, so 30 is one side and half of the next.
    ExpectAt(w, 20, 10);
    Point2 end, dir;
    // This reports the end of the whole path and the direction of its last side, and leaves the
    // walker where it was.
    ASSERT_TRUE(w.EndPointAndDirection(end, dir));
    ExpectAt(w, 20, 10);
    EXPECT_FLOAT_EQ(end.x, 0.0f);
    EXPECT_FLOAT_EQ(end.y, 0.0f);
    EXPECT_FLOAT_EQ(dir.y, -20.0f);
}

TEST(PathWalker, DegeneratePathsNeverWalkForEver)
{
    // No prims, no path, a wrapped path of zero length, NaN geometry: every advance ends.
    PathShape empty;
    PathWalker e(&empty);
    EXPECT_FALSE(e.Advance(5.0f));
    EXPECT_FALSE(e.NextPrimitive());
    Point2 p, d;
    EXPECT_FALSE(e.EndPointAndDirection(p, d));
    ExpectAt(e, 0, 0);

    PathWalker none;
    EXPECT_FALSE(none.Advance(1.0f));

    auto dot = MakePath({V(3, 3), V(3, 3)}, {L(0, 1), L(1, 0)});
    PathWalker z;
    // With wrap on, a lap that covers no distance would repeat without end if the walker did not
    // notice it.
    z.wrap = true;
    z.Attach(dot.get());
    EXPECT_FALSE(z.Advance(1.0f));

    // Comparisons with NaN are false, so a loop that waits for a distance to be reached could not
    // rely on them here.
    auto bad = MakePath({V(0, 0), V(NAN, 0)}, {L(0, 1)});
    PathWalker n(bad.get());
    n.wrap = true;
    EXPECT_FALSE(n.Advance(1.0f));
    EXPECT_FALSE(e.Advance(INFINITY));
}
