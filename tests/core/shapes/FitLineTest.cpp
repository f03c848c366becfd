#include "FitGeometry.h"

#include "core/shapes/PathFitting.h"

#include <gtest/gtest.h>

#include <limits>

using namespace fittest;

namespace {

QVector<Point2> Collinear(int n)
{
    QVector<Point2> pts;
    for (int i = 0; i < n; ++i)
        pts.append(Point2(0.5f * i, 0.25f * i));
    return pts;
}

// A square of side 2 with a point in the middle of every side, starting mid-side.
QVector<Point2> SquareWithMidpoints(Point2 origin)
{
    const Point2 corner[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    QVector<Point2> pts;
    for (int i = 0; i < 4; ++i) {
        const Point2 a = corner[i], b = corner[(i + 1) % 4];
        pts.append(origin + (a + b) * 0.5f);
        pts.append(origin + b);
    }
    return pts;
}

} // namespace

TEST(FitLine, CollinearRunsMerge)
{
    struct Case
    {
        const char *name;
        Lists lists;
        int prims;
        bool changed;
    };
    const Case cases[] = {
        {"100 collinear points", Polyline(Collinear(100), false), 1, true},
        {"closed square keeps its corners", Polyline(RegularPolygon(4, 5.0f), true), 4, false},
        // The run that would end on the first run's start vertex stops one prim short.
        {"square with side midpoints, seam mid-side", Polyline(SquareWithMidpoints({0, 0}), true), 5, true},
        {"zig-zag beyond tolerance", Polyline({{0, 0}, {1, 0.1f}, {2, 0}, {3, 0.1f}}, false), 3, false},
    };
    for (const Case &c : cases) {
        PathShape path;
        FillPath(path, c.lists);
        EXPECT_EQ(LineFit(&path, 0.01f), c.changed) << c.name;
        EXPECT_EQ(path.prims.size(), c.prims) << c.name;
        const Lists after = ListsOf(path);
        EXPECT_LE(Deviation(c.lists, after), 0.0101f) << c.name;
        EXPECT_EQ(after.closed, c.lists.closed) << c.name;
    }

    // The merged line joins the end points; the inner vertices are gone.
    PathShape path;
    FillPath(path, Polyline(Collinear(100), false));
    LineFit(&path, 0.01f);
    ASSERT_EQ(path.verts.size(), 2);
    EXPECT_LE(path.verts.Data().capacity(), 4) << "the room made for 100 vertices is given back";
    EXPECT_EQ(path.StartPoint(0), Point2(0, 0));
    EXPECT_EQ(path.EndPoint(0), Point2(49.5f, 24.75f));
    EXPECT_TRUE(path.stateFlags & Shape::State_BoundsDirty);
    EXPECT_TRUE(path.IsChanged());
}

TEST(FitLine, FlatCubicsBecomeStraight)
{
    // Two prims: only the cubic stage runs. Control offsets 0.02 from the chord.
    Lists l = Polyline({{0, 0}, {10, 0}, {20, 0}}, false);
    l.prims[0].kind = l.prims[1].kind = PRIM_CUBIC;
    l.verts[0].out = {3, 0.02f};
    l.verts[1].in = {7, -0.02f};
    l.verts[1].out = {13, 2.0f}; // a real curve
    l.verts[2].in = {17, 2.0f};

    struct Case
    {
        float scale;
        bool straightened;
    };
    // The cubic test measures under the shape's own transform.
    const Case cases[] = {{1.0f, true}, {2.0f, false}};
    for (const Case &c : cases) {
        PathShape path;
        FillPath(path, l);
        path.xform = XForm::FromScale(c.scale);
        EXPECT_EQ(LineFit(&path, 0.03f), c.straightened) << c.scale;
        EXPECT_EQ(path.prims[0].kind, c.straightened ? PRIM_LINE : PRIM_CUBIC);
        EXPECT_EQ(path.prims[1].kind, PRIM_CUBIC);
        EXPECT_EQ(path.prims.size(), 2);
    }
}

TEST(FitLine, StraightenedCubicsStillCountInRuns)
{
    // Line, flat cubic (controls 0.009 off its chord), line ending 0.009 low: the vertices
    // alone lie within 0.01 of the merged chord, the cubic's bulge would not.
    Lists l = Polyline({{0, 0}, {5, 0}, {10, 0}, {15, -0.009f}}, false);
    l.prims[1].kind = PRIM_CUBIC;
    l.verts[1].out = {6, 0.009f};
    l.verts[2].in = {9, 0.009f};
    PathShape path;
    FillPath(path, l);
    LineFit(&path, 0.01f);
    EXPECT_LE(Deviation(l, ListsOf(path)), 0.0101f);
}

TEST(FitLine, NoPrimIsDropped)
{
    // Two squares sharing a corner vertex (merged by Rebuild): the second one must survive.
    Lists twoSquares = Concatenate({Polyline(SquareWithMidpoints({0, 0}), true),
                                    Polyline(SquareWithMidpoints({2, 2}), true)});
    PathShape shared;
    FillPath(shared, twoSquares);
    shared.Rebuild();
    ASSERT_LT(shared.verts.size(), twoSquares.verts.size());
    const Lists before = ListsOf(shared);
    EXPECT_TRUE(LineFit(&shared, 0.01f));
    EXPECT_LT(shared.prims.size(), 16);
    EXPECT_LE(Deviation(before, ListsOf(shared)), 0.0101f);

    // A tiny closed run that lies within the tolerance of itself keeps all its prims.
    Lists tiny = Polyline({{0, 0}, {0.001f, 0}, {0, 0.001f}}, true);
    PathShape loop;
    FillPath(loop, tiny);
    EXPECT_FALSE(LineFit(&loop, 0.01f));
    EXPECT_EQ(loop.prims.size(), 3);
    EXPECT_TRUE(loop.IsClosed());
}

TEST(FitLine, StartVertexFollowsRenumbering)
{
    struct Case
    {
        int startVertex;
        Point2 expected; // (-1, -1): dropped
    };
    // Vertex 3 is a corner of the square (kept), vertex 2 a side midpoint (dropped).
    const Case cases[] = {{3, {2, 2}}, {2, {-1, -1}}, {-1, {-1, -1}}};
    for (const Case &c : cases) {
        PathShape path;
        FillPath(path, Polyline(SquareWithMidpoints({0, 0}), true));
        path.startVertex = c.startVertex;
        ASSERT_TRUE(LineFit(&path, 0.01f));
        if (c.expected.x < 0) {
            EXPECT_EQ(path.startVertex, -1) << c.startVertex;
        } else {
            ASSERT_GE(path.startVertex, 0);
            EXPECT_EQ(path.verts[path.startVertex].pos, c.expected);
        }
    }
    EXPECT_FALSE(LineFit(nullptr, 0.01f));
}

TEST(FitLine, PrimIndexOutOfRangeLeavesThePath)
{
    // The index check goes over the prims in chunks: bad indices at the start, inside a later
    // chunk and at the very end are all caught. A flat cubic elsewhere stays a cubic.
    const int n = 3000;
    const int kCubic = 5;
    struct Case
    {
        const char *name;
        int prim;
        bool atStart;
        int index;
        bool flatCubic;
    } cases[] = {
        {"negative start, first prim", 0, true, -1, false},
        {"end one past the vertices, later chunk", 2100, false, n, false},
        {"most negative start, last prim", n - 2, true, std::numeric_limits<int>::min(), false},
        {"far too large end, chunk edge", 1024, false, std::numeric_limits<int>::max(), false},
        {"end one past the vertices, beside a flat cubic", 2100, false, n, true},
    };
    for (const Case &c : cases) {
        Lists lists = Polyline(Collinear(n), false);
        if (c.flatCubic) {
            Prim &p = lists.prims[kCubic];
            p.kind = PRIM_CUBIC;
            const Point2 a = lists.verts[p.start].pos, b = lists.verts[p.end].pos;
            lists.verts[p.start].out = a + (b - a) * (1.0f / 3.0f);
            lists.verts[p.end].in = a + (b - a) * (2.0f / 3.0f);
        }
        (c.atStart ? lists.prims[c.prim].start : lists.prims[c.prim].end) = c.index;
        PathShape path;
        FillPath(path, lists);
        EXPECT_FALSE(LineFit(&path, 0.01f)) << c.name;
        const Lists after = ListsOf(path);
        ASSERT_EQ(after.prims.size(), lists.prims.size()) << c.name;
        EXPECT_EQ(after.prims[c.prim].start, lists.prims[c.prim].start) << c.name;
        EXPECT_EQ(after.prims[c.prim].end, lists.prims[c.prim].end) << c.name;
        EXPECT_EQ(after.verts.size(), lists.verts.size()) << c.name;
        EXPECT_EQ(after.prims[kCubic].kind, lists.prims[kCubic].kind) << c.name;
    }
}
