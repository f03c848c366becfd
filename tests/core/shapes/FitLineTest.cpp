#include "FitGeometry.h"

#include "core/shapes/PathFitting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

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

// A straight run stops at the first prim it cannot take wherever that lies among the prims
// gathered ahead: a bulging cubic, or a prim not joined to the one before it.
TEST(FitLine, RunsStopAtTheFirstPrimTheyCannotTake)
{
    const QVector<Point2> line = Collinear(60);
    for (int at = 1; at <= 40; ++at) {
        SCOPED_TRACE(at);
        Lists bulge = Polyline(line, false);
        bulge.prims[at].kind = PRIM_CUBIC;
        bulge.verts[at].out = line[at] + Point2(0, 5);
        bulge.verts[at + 1].in = line[at + 1] + Point2(0, 5);
        PathShape path;
        FillPath(path, bulge);
        EXPECT_TRUE(LineFit(&path, 0.01f));
        ASSERT_EQ(path.prims.size(), 3);
        EXPECT_EQ(path.prims[1].kind, PRIM_CUBIC);
        EXPECT_EQ(path.StartPoint(1), line[at]);
        EXPECT_EQ(path.EndPoint(1), line[at + 1]);

        // Two pieces of the same line, the second starting at its own vertex.
        PathShape split;
        FillPath(split, Concatenate({Polyline(line.mid(0, at + 1), false), Polyline(line.mid(at + 1), false)}));
        LineFit(&split, 0.01f);
        ASSERT_EQ(split.prims.size(), 2);
        EXPECT_EQ(split.EndPoint(0), line[at]);
        EXPECT_EQ(split.StartPoint(1), line[at + 1]);
    }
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

// A flat cubic anywhere in a long collinear path is found and straightened, and the whole path
// becomes one prim: the prim check steps four or eight prims at a time, and a cubic in any
// of a step's three loads, in its tail or in the last prims counts.
TEST(FitLine, AFlatCubicAnywhereInALongPathIsStraightened)
{
    const int n = 100;
    for (const bool wide : {false, true}) {
        const LaneWidth width(wide);
        if (wide && !width.Set())
            break;
        for (const int at : {1, 2, 5, 7, 8, 11, 14, 93, 95, n - 2}) {
            Lists lists = Polyline(Collinear(n), false);
            Prim &p = lists.prims[at];
            p.kind = PRIM_CUBIC;
            const Point2 a = lists.verts[p.start].pos, b = lists.verts[p.end].pos;
            lists.verts[p.start].out = a + (b - a) * (1.0f / 3.0f);
            lists.verts[p.end].in = a + (b - a) * (2.0f / 3.0f);
            PathShape path;
            FillPath(path, lists);
            EXPECT_TRUE(LineFit(&path, 0.01f)) << "cubic " << at << (wide ? ", wide" : "");
            ASSERT_EQ(path.prims.size(), 1) << "cubic " << at << (wide ? ", wide" : "");
            EXPECT_EQ(path.prims[0].kind, PRIM_LINE);
        }
    }
}

// A bent cubic (kept as it is) or a break in the chain (the prim starting at a copy of its
// vertex) anywhere in a long collinear path splits the merge there: the straight prims ahead
// of a run are gathered four or eight at a time, and either stops the gather in any lane of
// a step, in the first batch and in later, larger ones.
TEST(FitLine, ABentCubicOrABreakSplitsTheMergeInAnyLane)
{
    const int n = 300;
    struct Case
    {
        const char *name;
        bool cubic;
        int prims; // after the fit
    } cases[] = {{"bent cubic", true, 3}, {"break", false, 2}};
    for (const bool wide : {false, true}) {
        const LaneWidth width(wide);
        if (wide && !width.Set())
            break;
        for (const Case &c : cases) {
            for (int at = 1; at < n - 2; at += at < 40 ? 1 : 23) {
                Lists lists = Polyline(Collinear(n), false);
                Prim &p = lists.prims[at];
                if (c.cubic) {
                    p.kind = PRIM_CUBIC;
                    lists.verts[p.start].out = lists.verts[p.start].pos + Point2(0.0f, 1.0f);
                    lists.verts[p.end].in = lists.verts[p.end].pos + Point2(0.0f, 1.0f);
                } else {
                    lists.verts.append(lists.verts[p.start]);
                    p.start = lists.verts.size() - 1;
                }
                PathShape path;
                FillPath(path, lists);
                SCOPED_TRACE(testing::Message() << c.name << " at " << at << (wide ? ", wide" : ""));
                EXPECT_TRUE(LineFit(&path, 0.01f));
                ASSERT_EQ(path.prims.size(), c.prims);
                EXPECT_EQ(path.prims[c.prims - 2].kind, c.cubic ? PRIM_CUBIC : PRIM_LINE);
            }
        }
    }
}

// A square's outline of 40 points from the middle of its bottom side back to it, its chain
// broken at one point (the prim from there starts at a copy of it): no longer one loop, so
// the first run does not take the last prims (the last one, back onto vertex 0, stays on its
// own) and the break splits its side. The prim check finds the break four or eight prims at
// a time, in any of a step's lanes.
TEST(FitLine, ABrokenChainIsNotClosed)
{
    QVector<Point2> pts;
    const Point2 corners[] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}};
    for (int i = 0; i < 5; ++i)
        pts.append(Point2(0.5f + 0.1f * float(i), 0.0f));
    for (int side = 0; side < 4; ++side) {
        for (int i = 0; i < 10; ++i) {
            const float t = 0.1f * float(i);
            pts.append(corners[side] + (corners[side + 1] - corners[side]) * t);
        }
    }
    pts.resize(40); // (0.5, 0) ahead is vertex 0
    for (const bool wide : {false, true}) {
        const LaneWidth width(wide);
        if (wide && !width.Set())
            break;
        for (const int at : {2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 22, 30, 38}) {
            Lists lists = Polyline(pts, true);
            lists.verts.append(lists.verts[at]);
            lists.prims[at].start = lists.verts.size() - 1;
            PathShape path;
            FillPath(path, lists);
            EXPECT_TRUE(LineFit(&path, 0.01f));
            EXPECT_EQ(path.prims.size(), 7) << "break at " << at << (wide ? ", wide" : "");
        }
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
    // Vertex 3 is a corner of the square (kept), vertex 2 a side midpoint (dropped); the
    // square has no vertex 8.
    const Case cases[] = {{3, {2, 2}}, {2, {-1, -1}}, {-1, {-1, -1}}, {8, {-1, -1}}};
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
        {"negative end, after the steps of eight", 2994, false, -5, false},
    };
    // The check steps over the prims four or eight at a time.
    for (const bool wide : {false, true}) {
        const LaneWidth width(wide);
        if (wide && !width.Set())
            break;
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
}

namespace {

// The greedy rule on an open polyline, plainly: each run from its first point takes the next
// point while every inner point lies within tol of the chord to it. Answers the run ends.
QVector<int> GreedyRunEnds(const QVector<Point2> &pts, float tol)
{
    QVector<int> ends{0};
    int start = 0;
    while (start + 1 < pts.size()) {
        int end = start + 1;
        for (; end + 1 < pts.size(); ++end) {
            const Point2 a = pts[start], b = pts[end + 1];
            bool fits = true;
            for (int i = start + 1; i <= end && fits; ++i)
                fits = PointSegmentDistance(pts[i], a, b) <= tol;
            if (!fits)
                break;
        }
        ends.append(end);
        start = end;
    }
    return ends;
}

enum class Dense { NoisyLine, NoisyArc, Wobble, Spikes, Repeats, ReachingBack, FarAway };

// Dense polylines of n points: long runs with noise below, near and past their spacing.
QVector<Point2> DensePoints(Dense shape, int n, std::mt19937 &rng, float tol)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    QVector<Point2> pts;
    while (pts.size() < n) {
        const float i = float(pts.size());
        switch (shape) {
        case Dense::NoisyLine:
            pts.append(Point2(0.01f * i + 0.01f * unit(rng), 3.0f * std::sin(0.0001f * i) + 0.01f * unit(rng)));
            break;
        case Dense::NoisyArc: {
            const double a = 0.0004 * i;
            pts.append(Point2(float(50.0 * std::cos(a)) + 0.004f * unit(rng), float(50.0 * std::sin(a)) + 0.004f * unit(rng)));
            break;
        }
        case Dense::Wobble: {
            const double a = 0.0005 * i, r = 40.0 + 5.0 * std::sin(3.0 * a);
            pts.append(Point2(float(r * std::cos(a)), float(r * std::sin(a))));
            break;
        }
        case Dense::Spikes: {
            // Straight, now and then one point off the line or ahead along it by about tol,
            // or a step aside.
            const Point2 last = pts.isEmpty() ? Point2(0.0f, 0.0f) : pts.last();
            const int pick = int(rng() % 400u);
            if (pick == 0 && pts.size() > 1) {
                const float off = tol * (1.0f + 0.02f * unit(rng));
                pts.append(Point2(last.x + 0.005f, last.y + off));
                pts.append(Point2(last.x + 0.01f, last.y));
            } else if (pick == 1) {
                pts.append(Point2(last.x, last.y + 0.005f));
            } else if (pick == 2) {
                // A point ahead along the line by about tol, the next one back.
                pts.append(Point2(last.x + 0.005f + tol * (1.0f + 0.02f * unit(rng)), last.y));
                pts.append(Point2(last.x + 0.005f, last.y));
            } else {
                pts.append(Point2(last.x + 0.005f, last.y));
            }
            break;
        }
        case Dense::Repeats: {
            // A noisy line whose points come once to four times, with now and then a long stall.
            const Point2 p(0.01f * i + 0.005f * unit(rng), 0.01f * unit(rng));
            const int times = rng() % 50u == 0 ? 40 : 1 + int(rng() % 4u);
            for (int k = 0; k < times; ++k)
                pts.append(p);
            break;
        }
        case Dense::ReachingBack:
            // Noise three times the spacing: points reach back past earlier ones.
            pts.append(Point2(0.01f * i + 0.03f * unit(rng), 0.02f * unit(rng)));
            break;
        case Dense::FarAway:
            pts.append(Point2(20000.0f + 0.005f * i + 0.004f * unit(rng), 20000.0f + 0.002f * unit(rng)));
            break;
        }
    }
    pts.resize(n);
    return pts;
}

} // namespace

// Long open runs end where the plain greedy rule ends them, point for point: noisy lines and
// arcs, a clean curve, straight runs with spikes about tol high, repeated points, noise
// reaching back past earlier points, far from the origin; at a round tolerance and at ones
// set exactly on (or just below) a deviation the plain rule measured.
TEST(FitLine, LongRunsEndWhereThePlainRuleEnds)
{
    // Each end of a run is checked against the points before it: lists and the fit run
    // through the same comparison below.
    auto check = [](const QVector<Point2> &pts, float tol) {
        const QVector<int> ends = GreedyRunEnds(pts, tol);
        // Each vertex carries its index in a handle, to tell repeated points apart.
        Lists lists = Polyline(pts, false);
        for (int i = 0; i < lists.verts.size(); ++i)
            lists.verts[i].out = Point2(float(i), 0.0f);
        PathShape path;
        FillPath(path, lists);
        LineFit(&path, tol);
        const Lists after = ListsOf(path);
        EXPECT_EQ(after.prims.size(), ends.size() - 1);
        for (int k = 0; k < std::min(after.prims.size(), ends.size() - 1); ++k) {
            EXPECT_EQ(int(after.verts[after.prims[k].start].out.x), ends[k]) << "run " << k;
            EXPECT_EQ(int(after.verts[after.prims[k].end].out.x), ends[k + 1]) << "run " << k;
        }
        return int(after.prims.size());
    };
    // A straight line with one point ahead along it: just over tol past the next point, or
    // twice tol with the line then walking back past it in small steps. At every offset
    // past the run's first hundreds of points the run ends as the plain rule ends it.
    for (int at = 300; at < 364; ++at) {
        for (const bool walkBack : {false, true}) {
            SCOPED_TRACE(testing::Message() << "point ahead at " << at << (walkBack ? ", walking back" : ""));
            const QVector<Point2> pts = fittest::LineWithAPointAhead(at, walkBack, 600);
            EXPECT_GE(check(pts, 0.05f), 2);
        }
    }
    const Dense shapes[] = {Dense::NoisyLine, Dense::NoisyArc, Dense::Wobble, Dense::Spikes,
                            Dense::Repeats, Dense::ReachingBack, Dense::FarAway};
    std::mt19937 rng(23);
    int runs = 0;
    for (const Dense shape : shapes) {
        for (int trial = 0; trial < 3; ++trial) {
            SCOPED_TRACE(testing::Message() << "shape " << int(shape) << " trial " << trial);
            float tol = 0.05f;
            const QVector<Point2> pts = DensePoints(shape, 4000, rng, tol);
            if (trial > 0) {
                // On the deviation of a chord inside the first run, or the float below it.
                const QVector<int> first = GreedyRunEnds(pts, tol);
                const int k = 2 + int(rng() % unsigned(std::max(first[1] - 1, 1)));
                const Point2 a = pts[0], b = pts[k];
                float worst = 0.0f;
                for (int i = 1; i < k; ++i)
                    worst = std::max(worst, PointSegmentDistance(pts[i], a, b));
                tol = trial == 2 ? std::nextafter(worst, 0.0f) : worst;
                if (!(tol > 0.0f))
                    tol = 0.05f;
            }
            runs += check(pts, tol);
        }
    }
    EXPECT_GT(runs, 200);
}
