#include "FitGeometry.h"

#include <gtest/gtest.h>

using namespace fittest;

namespace {

QVector<Point2> ArcPoints(Point2 c, float r, float a0, float step, int count)
{
    QVector<Point2> pts;
    for (int i = 0; i < count; ++i)
        pts.append(c + Point2(r * std::cos(a0 + step * i), r * std::sin(a0 + step * i)));
    return pts;
}

int CountKind(const PathShape &path, int kind)
{
    int n = 0;
    for (const Prim &p : path.prims)
        n += p.kind == kind;
    return n;
}

} // namespace

TEST(FitArcs, RegularPolygonBecomesClosedArcs)
{
    struct Case
    {
        int sides;
        float radius, tol;
    };
    const Case cases[] = {{36, 20.0f, 0.1f}, {72, 20.0f, 0.05f}, {90, 2.0f, 0.01f}};
    for (const Case &c : cases) {
        const Lists original = Polyline(RegularPolygon(c.sides, c.radius, {3, -2}), true);
        PathShape path;
        FillPath(path, original);
        ASSERT_TRUE(path.FitArcs(c.tol)) << c.sides;
        // Runs of at most a quarter turn each, all cubics, still one closed loop.
        EXPECT_EQ(CountKind(path, PRIM_LINE), 0) << c.sides;
        EXPECT_GE(path.prims.size(), 4);
        EXPECT_LE(path.prims.size(), 8);
        EXPECT_TRUE(path.IsClosed());
        EXPECT_FALSE(path.HasBreaks());
        EXPECT_LE(Deviation(original, ListsOf(path)), c.tol * 1.02f) << c.sides;
        EXPECT_TRUE(path.IsChanged());
    }
}

TEST(FitArcs, LeavesPathsWithoutArcsAlone)
{
    struct Case
    {
        const char *name;
        Lists lists;
    };
    Lists cubics = Polyline({{0, 0}, {1, 1}, {2, 0}, {3, 1}}, false);
    for (Prim &p : cubics.prims)
        p.kind = PRIM_CUBIC;
    const Case cases[] = {
        {"radius below 0.1", Polyline(RegularPolygon(24, 0.05f), true)},
        {"radius above 5000", Polyline(ArcPoints({0, -20000}, 20000.0f, 1.56f, 0.002f, 8), false)},
        {"all cubics", cubics},
        {"two prims", Polyline(ArcPoints({0, 0}, 10.0f, 0, 0.05f, 3), false)},
        {"zig-zag", Polyline({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}, false)},
    };
    for (const Case &c : cases) {
        PathShape path;
        FillPath(path, c.lists);
        path.stateFlags = 0;
        EXPECT_FALSE(path.FitArcs(0.05f)) << c.name;
        EXPECT_EQ(path.prims.Data().size(), c.lists.prims.size()) << c.name;
        EXPECT_EQ(path.verts.Data().size(), c.lists.verts.size()) << c.name;
        EXPECT_EQ(path.stateFlags, 0) << c.name;
    }
}

TEST(FitArcs, OpenArcBetweenLines)
{
    // A straight lead, a 60-degree arc of radius 10 in 12 steps, a straight tail.
    QVector<Point2> pts = {{-5, 0}};
    pts += ArcPoints({0, 10}, 10.0f, -1.5707964f, 1.0471976f / 12, 13);
    pts.append(pts.last() + Point2(5, 5));
    const Lists original = Polyline(pts, false);
    PathShape path;
    FillPath(path, original);
    ASSERT_TRUE(path.FitArcs(0.02f));
    EXPECT_FALSE(path.IsClosed());
    EXPECT_FALSE(path.HasBreaks());
    EXPECT_EQ(path.StartPoint(0), Point2(-5, 0));
    EXPECT_EQ(path.EndPoint(path.prims.size() - 1), pts.last());
    EXPECT_EQ(CountKind(path, PRIM_CUBIC), 1);
    EXPECT_LE(Deviation(original, ListsOf(path)), 0.0205f);
}

TEST(FitArcs, SeparateLoopsStayClosedAndApart)
{
    // Two circles in one path: each becomes its own closed loop of arcs.
    const Lists original = Concatenate({Polyline(RegularPolygon(60, 10.0f), true),
                                        Polyline(RegularPolygon(60, 10.0f, {30, 0}), true)});
    PathShape path;
    FillPath(path, original);
    path.startVertex = 60; // the first vertex of the second circle
    ASSERT_TRUE(path.FitArcs(0.05f));
    // A single segment left over at the end of a loop stays straight.
    EXPECT_LE(CountKind(path, PRIM_LINE), 2);
    EXPECT_LE(path.prims.size(), 12);
    EXPECT_TRUE(path.IsClosed());
    EXPECT_LE(Deviation(original, ListsOf(path)), 0.051f);
    ASSERT_GE(path.startVertex, 0);
    EXPECT_EQ(path.verts[path.startVertex].pos, original.verts[60].pos);

    // Arc pieces of one circle with gaps between them are never bridged.
    QVector<Lists> pieces;
    for (int k = 0; k < 3; ++k)
        pieces.append(Polyline(ArcPoints({0, 0}, 50.0f, 0.2f * k, 0.04f, 5), false));
    const Lists gapped = Concatenate(pieces);
    PathShape broken;
    FillPath(broken, gapped);
    broken.FitArcs(0.05f);
    EXPECT_TRUE(broken.HasBreaks());
    EXPECT_LE(Deviation(gapped, ListsOf(broken)), 0.051f);
}

// A curve sampled ten and a hundred times more finely, with the same noise, is reduced as its
// coarse sampling is: its circles are fitted through points the tolerance apart, so the noise
// between them never reads as turns. Every form stays within the tolerance of its points.
TEST(FitArcs, FineSamplingsReduceAsTheCoarseOne)
{
    const float tol = 0.05f;
    QVector<int> counts;
    for (int n : {1000, 10000, 100000}) {
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> noise(-0.005f, 0.005f);
        QVector<Point2> pts;
        for (int i = 0; i < n; ++i) {
            const float a = 6.2831855f * float(i) / float(n);
            const float r = 40.0f + 5.0f * std::sin(3.0f * a);
            pts.append(Point2(r * std::cos(a) + noise(rng), r * std::sin(a) + noise(rng)));
        }
        PathShape path;
        const Lists in = Polyline(pts, true);
        FillPath(path, in);
        ASSERT_TRUE(path.FitArcs(tol)) << n;
        const Lists out = ListsOf(path);
        counts.append(out.prims.size());
        // Every 25th input point lies near the fit, and the fit near the input polyline.
        const Segs fitted = SampledSegments(out.verts, out.prims, 48);
        float worst = 0.0f;
        for (int i = 0; i < n; i += 25) {
            float best = 3.4e38f;
            for (int k = 0; k < fitted.a.size(); ++k)
                best = std::min(best, PointSegmentDistance(pts[i], fitted.a[k], fitted.b[k]));
            worst = std::max(worst, best);
        }
        EXPECT_LE(worst, tol * 1.05f) << n;
        EXPECT_LE(DirectedDeviation(out, in), tol * 1.05f) << n;
    }
    for (int c : counts) {
        EXPECT_LE(c, 2 * counts[0]) << counts[0];
        EXPECT_GE(2 * c, counts[0]) << counts[0];
    }
    EXPECT_LT(counts[0], 40);
}
