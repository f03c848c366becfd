#include "FitGeometry.h"

#include "core/shapes/PathFitting.h"

#include <gtest/gtest.h>

#include <random>

using namespace fittest;

TEST(FitReduceNodes, ShortPrimsAndCollinearJoints)
{
    struct Case
    {
        const char *name;
        QVector<Point2> pts;
        int startVertex;
        bool changed;
        int prims;
    };
    const Case cases[] = {
        {"short middle prim", {{0, 0}, {5, 0}, {5, 0.001f}, {5, 5}}, -1, true, 2},
        {"prim 0 is never removed", {{0, 0}, {0, 0.002f}, {5, 0.002f}}, -1, false, 2},
        {"three collinear points", {{0, 0}, {1, 1}, {2, 2}}, -1, true, 1},
        {"collinear joint at the start vertex stays", {{0, 0}, {1, 1}, {2, 2}}, 1, false, 2},
        {"collinear but folding back", {{0, 0}, {2, 0}, {1, 0}}, -1, false, 2},
        {"four collinear points in passes", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, -1, true, 1},
    };
    // A path's own list is merged where it is; one another copy shares stays as it was there.
    for (const bool shared : {false, true}) {
        for (const Case &c : cases) {
            PathShape path;
            FillPath(path, Polyline(c.pts, false));
            path.startVertex = c.startVertex;
            path.stateFlags = 0;
            PrimitiveArray held;
            if (shared)
                held = path.prims;
            const QVector<Prim> before = path.prims.Data();
            EXPECT_EQ(path.ReduceNodes(0.0025f), c.changed) << c.name;
            EXPECT_EQ(path.prims.size(), c.prims) << c.name;
            EXPECT_EQ(path.stateFlags, 0) << c.name; // callers mark
            EXPECT_EQ(path.StartPoint(0), c.pts.first()) << c.name;
            EXPECT_EQ(path.EndPoint(path.prims.size() - 1), c.pts.last()) << c.name;
            if (shared) {
                ASSERT_EQ(held.size(), before.size()) << c.name;
                for (int i = 0; i < before.size(); ++i)
                    EXPECT_TRUE(SameRecord(held[i], before[i])) << c.name << " prim " << i;
            }
        }
    }
}

TEST(FitReduceNodes, RebuildAloneCountsAsChange)
{
    // Two equal vertex records become one.
    Lists l = Polyline({{0, 0}, {3, 0}, {3, 3}}, false);
    l.verts.append(l.verts[1]);
    l.prims[1].start = 3;
    PathShape path;
    FillPath(path, l);
    EXPECT_TRUE(path.ReduceNodes(0.0025f));
    EXPECT_EQ(path.verts.size(), 3);
    EXPECT_EQ(path.prims.size(), 2);
}

TEST(FitReduceNodes, KeepsGeometry)
{
    // A lone short prim (a dot burned on its own) is geometry, not noise.
    Lists dot = Concatenate({Polyline({{0, 0}, {10, 0}, {10, 10}}, false),
                             Polyline({{20, 20}, {20.001f, 20}}, false)});
    PathShape withDot;
    FillPath(withDot, dot);
    withDot.ReduceNodes(0.0025f);
    EXPECT_EQ(withDot.prims.size(), 3);
    EXPECT_LE(Deviation(dot, ListsOf(withDot)), 0.003f);

    // Two cubics of an S whose joint lies on the line of their ends are not merged.
    Lists s = Polyline({{0, 0}, {10, 0}, {20, 0}}, false);
    s.prims[0].kind = s.prims[1].kind = PRIM_CUBIC;
    s.verts[0].out = {3, 4};
    s.verts[1].in = {7, 4};
    s.verts[1].out = {13, -4};
    s.verts[2].in = {17, -4};
    PathShape curve;
    FillPath(curve, s);
    curve.ReduceNodes(0.0025f);
    EXPECT_EQ(curve.prims.size(), 2);
    EXPECT_LE(Deviation(s, ListsOf(curve)), 1e-4f);

    // A cubic loop whose ends meet is no short prim: its controls span it.
    Lists loop = Polyline({{0, 0}, {10, 0}}, false);
    loop.verts[1].out = {14, 4};
    loop.verts[1].in = {14, -4};
    AddPrim(loop, PRIM_CUBIC, 1, 1);
    PathShape withLoop;
    FillPath(withLoop, loop);
    withLoop.ReduceNodes(0.0025f);
    EXPECT_EQ(withLoop.prims.size(), 2);
    EXPECT_LE(Deviation(loop, ListsOf(withLoop)), 1e-4f);

    // A short line after a cubic goes; the cubic keeps its own second control point.
    Lists tail = Polyline({{0, 0}, {10, 0}, {10.001f, 0}}, false);
    tail.prims[0].kind = PRIM_CUBIC;
    tail.verts[0].out = {3, 4};
    tail.verts[1].in = {7, 4};
    PathShape shortTail;
    FillPath(shortTail, tail);
    EXPECT_TRUE(shortTail.ReduceNodes(0.0025f));
    ASSERT_EQ(shortTail.prims.size(), 1);
    EXPECT_EQ(shortTail.verts[shortTail.prims[0].end].in, Point2(7, 4));
    EXPECT_LE(Deviation(tail, ListsOf(shortTail)), 0.003f);
}

TEST(FitReduceNodes, NoisyPolylinesStayClose)
{
    for (unsigned seed = 1; seed <= 30; ++seed) {
        PathGenerator gen(seed);
        QVector<Point2> pts = gen.NoisyPolyline(0.0005f);
        // Sprinkle very short prims in.
        for (int i = pts.size() - 1; i > 0; i -= 3)
            pts.insert(i, pts[i] + Point2(gen.Uniform(-0.001f, 0.001f), gen.Uniform(-0.001f, 0.001f)));
        const Lists original = Polyline(pts, seed % 2 == 0);
        PathShape path;
        FillPath(path, original);
        path.ReduceNodes(0.0025f);
        EXPECT_LE(Deviation(original, ListsOf(path)), 0.004f) << "seed " << seed;
    }
}

namespace {

// Collinear merging as it was done before it remembered the joints it had looked at: every
// pass looks at every joint again.
int MergeCollinearPassByPass(QVector<Prim> &prims, const QVector<Vert> &verts, int startVertex)
{
    int merged = 0;
    bool again = true;
    while (again) {
        again = false;
        QVector<bool> gone(prims.size(), false);
        for (int k = prims.size() - 2; k >= 0; --k) {
            const Prim a = prims[k];
            const Prim b = prims[k + 1];
            if (a.end != b.start || a.kind != PRIM_LINE || b.kind != PRIM_LINE || a.end == startVertex)
                continue;
            float t = 0.0f;
            const float dist = PointLineProjection(verts[a.end].pos, verts[a.start].pos,
                                                   verts[b.end].pos, t);
            if (dist < 0.001f && t >= 0.0f && t <= 1.0f) {
                prims[k].end = b.end;
                gone[k + 1] = true;
                ++merged;
                again = true;
                --k;
            }
        }
        QVector<Prim> kept;
        for (int i = 0; i < prims.size(); ++i)
            if (!gone[i])
                kept.append(prims[i]);
        prims = kept;
    }
    return merged;
}

} // namespace

// Runs of points along lines with noise around the limit, folds, cubics, breaks and a start
// vertex: the same prims as looking at every joint in every pass.
TEST(FitReduceNodes, CollinearMergingMatchesLookingAtEveryJointEachPass)
{
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> unit(0, 1);
    int mergedInAll = 0;
    for (int round = 0; round < 300; ++round) {
        const int n = 3 + int(unit(rng) * 200);
        QVector<Vert> verts;
        Point2 at(unit(rng) * 10, unit(rng) * 10), step(unit(rng) - 0.5f, unit(rng) - 0.5f);
        for (int i = 0; i < n; ++i) {
            if (unit(rng) < 0.05f)
                step = Point2(unit(rng) - 0.5f, unit(rng) - 0.5f); // a corner
            const float back = unit(rng) < 0.03f ? -1.0f : 1.0f;  // a fold
            const float noise = (unit(rng) - 0.5f) * 0.0025f;
            at = Point2(at.x + back * step.x * unit(rng) * 2 - step.y * noise,
                        at.y + back * step.y * unit(rng) * 2 + step.x * noise);
            Vert v;
            v.pos = v.out = v.in = at;
            verts.append(v);
        }
        QVector<Prim> prims;
        for (int i = 0; i + 1 < n; ++i) {
            const int kind = unit(rng) < 0.05f ? PRIM_CUBIC : PRIM_LINE;
            const int end = unit(rng) < 0.03f ? int(unit(rng) * float(n - 1)) : i + 1; // a break
            prims.append(Prim{kind, i, end});
        }
        const int start = unit(rng) < 0.5f ? int(unit(rng) * float(n)) : -1;
        QVector<Prim> expected = prims;
        const int wanted = MergeCollinearPassByPass(expected, verts, start);
        const int got = MergeCollinearJoints(prims, verts, start);
        ASSERT_EQ(got, wanted) << round;
        ASSERT_EQ(prims.size(), expected.size()) << round;
        for (int i = 0; i < prims.size(); ++i) {
            ASSERT_EQ(prims[i].kind, expected[i].kind) << round << ' ' << i;
            ASSERT_EQ(prims[i].start, expected[i].start) << round << ' ' << i;
            ASSERT_EQ(prims[i].end, expected[i].end) << round << ' ' << i;
        }
        mergedInAll += got;
    }
    EXPECT_GT(mergedInAll, 500);
}
