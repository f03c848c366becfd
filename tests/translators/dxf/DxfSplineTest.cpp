#include "core/geometry/Distance.h"
#include "tests/translators/dxf/DxfTestSupport.h"
#include "translators/dxf/DxfNurbs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace kxtest;

namespace {

struct Spline
{
    int degree = 3;
    int flags = 0;
    std::vector<Point2D> points;
    std::vector<double> knots;
    std::vector<double> weights;

    QByteArray Entity() const
    {
        QByteArray out = DxfPairs({{0, "SPLINE"}, {8, "0"}, {70, QByteArray::number(flags)},
                                   {71, QByteArray::number(degree)}});
        for (double k : knots)
            out += DxfPairs({{40, QByteArray::number(k, 'g', 17)}});
        for (double w : weights)
            out += DxfPairs({{41, QByteArray::number(w, 'g', 17)}});
        for (const Point2D &p : points)
            out += DxfPairs({{10, QByteArray::number(p.x, 'g', 17)},
                             {20, QByteArray::number(p.y, 'g', 17)}, {30, "0"}});
        return out;
    }
    DxfNurbs Nurbs() const
    {
        DxfNurbs n;
        n.degree = degree;
        n.points = points;
        n.knots = knots;
        n.weights = weights;
        n.Prepare(flags & 2);
        return n;
    }
};

PathShape *ImportPath(const Spline &s, DxfImport &imp)
{
    imp = ImportDxf(DxfDrawing(s.Entity()));
    const auto paths = imp.LeavesOf<PathShape>(Shape::Type_Path);
    return paths.size() == 1 ? paths[0] : nullptr;
}

int CountKind(const PathShape *p, int kind)
{
    int n = 0;
    for (const Prim &prim : p->prims)
        n += prim.kind == kind;
    return n;
}

} // namespace

TEST(DxfSpline, DirectConversionsToCubics)
{
    ImportEnv env;
    env.prefs.DXFAutoClose = 0.0f;
    DxfImport imp;
    Spline one{3, 0, {{0, 0}, {10, 20}, {30, 20}, {40, 0}}, {0, 0, 0, 0, 1, 1, 1, 1}, {}};
    PathShape *p = ImportPath(one, imp);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->prims.size(), 1);
    EXPECT_EQ(p->prims[0].kind, PRIM_CUBIC);
    EXPECT_EQ(p->verts[p->prims[0].start].out, Point2(10, 20));
    EXPECT_EQ(p->verts[p->prims[0].end].in, Point2(30, 20));

    Spline two{3, 0, {{0, 0}, {10, 20}, {20, -10}, {30, 20}, {40, 0}},
               {0, 0, 0, 0, 1, 2, 2, 2, 2}, {}};
    p = ImportPath(two, imp);
    ASSERT_TRUE(p);
    ASSERT_EQ(CountKind(p, PRIM_CUBIC), 2);
    DxfNurbs reference = two.Nurbs();
    const Point2D joint = reference.Evaluate(0.5);
    const Point2 middle = p->verts[p->prims[0].end].pos;
    EXPECT_NEAR(middle.x, joint.x, 1e-4);
    EXPECT_NEAR(middle.y, joint.y, 1e-4);

    // A straight quadratic becomes a line.
    Spline straight{2, 0, {{0, 0}, {5, 5}, {10, 10}}, {0, 0, 0, 1, 1, 1}, {}};
    p = ImportPath(straight, imp);
    ASSERT_TRUE(p);
    EXPECT_EQ(CountKind(p, PRIM_CUBIC), 0);
    EXPECT_EQ(p->prims.size(), 1);
}

TEST(DxfSpline, KnotSpacingDecidesTheConversion)
{
    // Spans 1, 1, 2: a knot splits the double span; 1, 1, 3 cannot be converted.
    Spline doubled{2, 0, {{0, 0}, {1, 2}, {2, 0}, {3, 2}, {4, 0}, {5, 2}},
                   {0, 0, 0, 1, 2, 4, 5, 5, 5}, {}};
    DxfNurbs a = doubled.Nurbs();
    EXPECT_TRUE(a.ToBezier());
    Spline uneven = doubled;
    uneven.knots = {0, 0, 0, 1, 2, 5, 6, 6, 6};
    DxfNurbs b = uneven.Nurbs();
    EXPECT_FALSE(b.ToBezier());
    Spline weighted{3, 0, {{0, 0}, {1, 2}, {3, 2}, {4, 0}}, {0, 0, 0, 0, 1, 1, 1, 1},
                    {1, 0.5, 1, 1}};
    DxfNurbs w = weighted.Nurbs();
    EXPECT_FALSE(w.ToBezier());
    Spline high{5, 0, {{0, 0}, {1, 2}, {2, 0}, {3, 2}, {4, 0}, {5, 2}},
                {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}, {}};
    DxfNurbs h = high.Nurbs();
    EXPECT_FALSE(h.ToBezier());
}

// Splines that cannot be converted are flattened onto the curve and then fitted with arcs.
TEST(DxfSpline, FlattenedSplinesFollowTheCurve)
{
    ImportEnv env;
    env.prefs.DXFAutoClose = 0.0f;
    const Spline cases[] = {
        {3, 0, {{0, 0}, {10, 20}, {30, 20}, {40, 0}}, {0, 0, 0, 0, 1, 1, 1, 1}, {1, 0.5, 1, 1}},
        {5, 0, {{0, 0}, {10, 20}, {20, -10}, {30, 20}, {40, 0}, {50, 10}},
         {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}, {}},
    };
    for (const Spline &s : cases) {
        DxfImport imp;
        PathShape *p = ImportPath(s, imp);
        ASSERT_TRUE(p);
        DxfNurbs reference = s.Nurbs();
        for (int i = 1; i < 20; ++i) {
            const Point2D q = reference.Evaluate(i / 20.0);
            float best = 1e9f;
            for (const auto &seg : DocumentSegments(p))
                best = std::min(best, PointSegmentDistance(Point2(float(q.x), float(q.y)),
                                                           seg.first, seg.second));
            EXPECT_LT(best, 0.02f) << "degree " << s.degree << " t " << i / 20.0;
        }
    }
}

TEST(DxfSpline, ClosedFlagAndShortSegments)
{
    ImportEnv env;
    env.prefs.DXFAutoClose = 0.0f;
    DxfImport imp;
    Spline loop{3, 1, {{0, 0}, {10, 20}, {30, 20}, {0, 0}}, {0, 0, 0, 0, 1, 1, 1, 1}, {}};
    PathShape *p = ImportPath(loop, imp);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->prims.size(), 1);
    EXPECT_EQ(p->prims[0].end, 0);
    Spline open = loop;
    open.points.back() = Point2D(40, 0);
    p = ImportPath(open, imp);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->prims.size(), 2);
    EXPECT_EQ(p->prims[1].kind, PRIM_LINE);
    EXPECT_EQ(p->prims[1].end, 0);
    // A straight cubic shorter than the tolerance is dropped; alone it leaves no shape.
    Spline tiny{3, 0, {{0, 0}, {0, 0}, {0.0005, 0}, {0.0005, 0}}, {0, 0, 0, 0, 1, 1, 1, 1}, {}};
    EXPECT_FALSE(ImportPath(tiny, imp));
}

// Memoised basis values give the very numbers of the plain recursion, at any degree.
TEST(DxfSpline, MemoisedBasisMatchesTheRecursion)
{
    std::mt19937 random(13);
    for (int round = 0; round < 40; ++round) {
        Spline s;
        s.degree = 1 + int(random() % 7);
        const int n = s.degree + 1 + int(random() % 6);
        for (int i = 0; i < n; ++i)
            s.points.emplace_back(double(random() % 100), double(random() % 100));
        double k = 0;
        for (int i = 0; i < n + s.degree + 1; ++i) {
            s.knots.push_back(k);
            if (i >= s.degree && i < n)
                k += 0.5 + double(random() % 3);
        }
        if (round % 2)
            for (int i = 0; i < n; ++i)
                s.weights.push_back(0.25 + double(random() % 8) / 4);
        DxfNurbs memo = s.Nurbs(), plain = s.Nurbs();
        plain.memoised = false;
        memo.Flatten(0.01, false);
        plain.Flatten(0.01, false);
        ASSERT_EQ(memo.flat.size(), plain.flat.size()) << round;
        for (size_t i = 0; i < memo.flat.size(); ++i)
            ASSERT_EQ(memo.flat[i], plain.flat[i]) << round << " " << i;
    }
}

// A high degree or a jump in the curve stays bounded; a degree beyond the limit is left out.
TEST(DxfSpline, HostileSplinesStayBounded)
{
    ImportEnv env;
    env.prefs.DXFAutoClose = 0.0f;
    DxfImport imp;
    Spline high;
    high.degree = 30;
    for (int i = 0; i < 32; ++i)
        high.points.emplace_back(i, (i % 2) * 10);
    for (int i = 0; i < 63; ++i)
        high.knots.push_back(i < 31 ? 0 : i < 32 ? 0.5 : 1);
    EXPECT_TRUE(ImportPath(high, imp));

    Spline beyond = high;
    beyond.degree = 40;
    EXPECT_FALSE(ImportPath(beyond, imp));

    Spline steps{0, 0, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {0, 1, 2, 3, 4}, {}};
    PathShape *p = ImportPath(steps, imp);
    ASSERT_TRUE(p);
    EXPECT_LT(p->verts.size(), 500000);

    // Too few knots: a clamped uniform vector stands in.
    Spline bare{3, 0, {{0, 0}, {10, 20}, {30, 20}, {40, 0}}, {}, {}};
    p = ImportPath(bare, imp);
    ASSERT_TRUE(p);
    EXPECT_EQ(CountKind(p, PRIM_CUBIC), 1);
}

// A closed periodic cubic over a square: written with its points wrapped and n + p + 1 knots
// (as ezdxf and most writers store it) or unwrapped with n + 1 knots, the same closed loop
// inside the square's control hull, through the curve points B-spline theory gives.
TEST(DxfSpline, PeriodicSplinesByTheirKnotCount)
{
    ImportEnv env;
    env.prefs.DXFAutoClose = 0.0f;
    const std::vector<Point2D> square = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
    Spline wrapped{3, 3, square, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}};
    wrapped.points.insert(wrapped.points.end(), square.begin(), square.begin() + 3);
    Spline unwrapped{3, 3, square, {0, 1, 2, 3, 4}, {}};
    Spline rational{3, 7, wrapped.points, wrapped.knots, {1, 2, 1, 2, 1, 2, 1}};
    for (const Spline *s : {&wrapped, &unwrapped, &rational}) {
        DxfImport imp;
        PathShape *p = ImportPath(*s, imp);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->prims.last().end, 0) << "a closed loop";
        const Rect2 b = p->Bounds();
        EXPECT_GE(b.x, -1e-3f);
        EXPECT_GE(b.y, -1e-3f);
        EXPECT_LE(b.x + b.width, 20.001f);
        EXPECT_LE(b.y + b.height, 20.001f);
        // A uniform cubic passes through (P0 + 4 P1 + P2) / 6 at each knot: (16.67, 3.33)
        // after the first three points; the rational one through its weighted mean.
        const Point2 q = s->weights.empty() ? Point2(50.0f / 3, 10.0f / 3) : Point2(18, 2);
        float best = 1e9f;
        for (const auto &seg : DocumentSegments(p))
            best = std::min(best, PointSegmentDistance(q, seg.first, seg.second));
        EXPECT_LT(best, 0.005f);
    }
}

// A spline given by fit points only passes through each of them; with end tangents it
// leaves and arrives along them.
TEST(DxfSpline, FitPointSplines)
{
    ImportEnv env;
    env.prefs.DXFAutoClose = 0.0f;
    const std::vector<Point2> fit = {{0, 0}, {15, 10}, {30, -5}, {45, 5}, {50, 20}};
    QByteArray entity = DxfPairs({{0, "SPLINE"}, {8, "0"}, {70, "8"}, {71, "3"}, {74, "5"}});
    for (const Point2 &f : fit)
        entity += DxfPairs({{11, QByteArray::number(f.x)}, {21, QByteArray::number(f.y)},
                            {31, "0"}});
    for (const QByteArray &tangents :
         {QByteArray(), DxfPairs({{12, "0"}, {22, "1"}, {32, "0"}, {13, "1"}, {23, "0"}})}) {
        DxfImport imp = ImportDxf(DxfDrawing(entity + tangents));
        const auto paths = imp.LeavesOf<PathShape>(Shape::Type_Path);
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_TRUE(imp.translator->Warning().isEmpty());
        PathShape *p = paths[0];
        EXPECT_EQ(p->prims.size(), 4);
        for (const Point2 &f : fit) {
            float best = 1e9f;
            for (const auto &seg : DocumentSegments(p))
                best = std::min(best, PointSegmentDistance(f, seg.first, seg.second));
            EXPECT_LT(best, 1e-3f) << f.x << ", " << f.y;
        }
        if (!tangents.isEmpty()) {
            const Point2 out = p->verts[0].out - p->verts[0].pos;
            EXPECT_NEAR(out.x, 0.0f, 1e-4f);
            EXPECT_GT(out.y, 0.0f);
            const Vert &last = p->verts[p->verts.size() - 1];
            EXPECT_NEAR((last.pos - last.in).y, 0.0f, 1e-4f);
            EXPECT_GT((last.pos - last.in).x, 0.0f);
        }
        // Smooth at every inner fit point: the handles on either side are in line.
        for (int i = 1; i + 1 < p->verts.size(); ++i) {
            const Vert &v = p->verts[i];
            const Point2 a = v.pos - v.in, b = v.out - v.pos;
            EXPECT_NEAR(a.x * b.y - a.y * b.x, 0.0f, 1e-3f * Point2::Length(a) * Point2::Length(b));
        }
    }
}

TEST(DxfSpline, FindSpanTakesTheFirstOfARunOfEqualKnots)
{
    const std::vector<double> knots{0, 0, 0, 1, 2, 2, 2, 3, 4, 4, 4};
    struct Case
    {
        double u;
        int lo, hi, expected;
    } cases[] = {
        {0.0, 0, 10, 0},  // a run at the start
        {2.0, 0, 10, 4},  // a run inside: its first knot
        {4.0, 0, 10, 8},  // a run at the end
        {1.5, 0, 10, 4},  // not a knot: the first knot above it
        {5.0, 0, 10, 11}, // beyond every knot
        {2.0, 5, 4, 5},   // an empty range gives its start
        {0.5, 2, 7, 3},   // inside a sub-range
    };
    for (const Case &c : cases)
        EXPECT_EQ(DxfNurbs::FindSpan(c.u, knots, c.lo, c.hi), c.expected) << c.u;
}
