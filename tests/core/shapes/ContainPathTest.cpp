#include "core/geometry/CubicCurve.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/RectShape.h"

#include "PathFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace pathtest;

namespace {

constexpr float kPi = 3.14159265f;

std::unique_ptr<PathShape> Square(float x0, float y0, float x1, float y1)
{
    return Polyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true);
}

// Closed polygon of n corners on a circle.
std::unique_ptr<PathShape> Circle(Point2 c, float r, int n)
{
    auto p = std::make_unique<PathShape>();
    QVector<Vert> vs;
    QVector<Prim> ps;
    for (int i = 0; i < n; ++i) {
        const float a = 2 * kPi * float(i) / float(n);
        vs.append(V(c.x + r * std::cos(a), c.y + r * std::sin(a)));
        ps.append(L(i, (i + 1) % n));
    }
    p->verts = vs;
    p->prims = ps;
    return p;
}

// A square (0, 0)-(30, 30) with a notch from the top edge down to y = 10 between x 10 and 20,
// with extra points on its bottom edge so that it has more than 8 vertices.
std::unique_ptr<PathShape> NotchedSquare()
{
    return Polyline({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10},
                     {10, 30}, {0, 30}},
                    true);
}

// Outer square (0, 0)-(30, 30) and a hole (10, 10)-(20, 20), both closed runs.
std::unique_ptr<PathShape> SquareWithHole()
{
    return MakePath({V(0, 0), V(30, 0), V(30, 30), V(0, 30), V(10, 10), V(10, 20), V(20, 20),
                     V(20, 10)},
                    {L(0, 1), L(1, 2), L(2, 3), L(3, 0), L(4, 5), L(5, 6), L(6, 7), L(7, 4)});
}

TEST(ContainPoint, CrossingRuleOnASquareAndADiamond)
{
    auto square = Square(0, 0, 10, 10);
    auto diamond = Polyline({{5, 0}, {10, 5}, {5, 10}, {0, 5}}, true);
    struct Case { PathShape *path; Point2 p; bool inside; };
    const Case cases[] = {
        {square.get(), {5, 5}, true},
        {square.get(), {0, 5}, true},          // on the left edge
        {square.get(), {-0.0001f, 5}, false},  // just outside it
        {square.get(), {10, 5}, true},         // on the right edge
        {square.get(), {5, 0}, true},          // on the bottom edge
        {square.get(), {0, 0}, true},          // corner
        {square.get(), {10.5f, 5}, false},
        {diamond.get(), {5, 5}, true},
        {diamond.get(), {5, 0}, true},         // lowest vertex: on the outline
        {diamond.get(), {5, 10}, true},
        {diamond.get(), {1, 1}, false},        // inside the bounds, outside the diamond
        {diamond.get(), {2.5f, 2.5f}, true},   // on a slanted edge
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.path->ContainsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;

    PathShape empty;
    EXPECT_FALSE(empty.ContainsPoint({0, 0}));
    // No closing segment is implied for an open path: without its right edge the square's
    // middle has no crossing.
    auto open = Polyline({{10, 10}, {0, 10}, {0, 0}, {10, 0}}, false);
    EXPECT_FALSE(open->ContainsPoint({5, 5}));
}

TEST(ContainPoint, CubicOutlineUnderTheFullTransform)
{
    // A circle of radius 10 of four cubics, inside a group moved by (100, 0).
    const float k = 5.5228f;
    auto *p = MakePath({C(10, 0, {10, k}, {10, -k}), C(0, 10, {-k, 10}, {k, 10}),
                        C(-10, 0, {-10, -k}, {-10, k}), C(0, -10, {k, -10}, {-k, -10})},
                       {B(0, 1), B(1, 2), B(2, 3), B(3, 0)})
                  .release();
    GroupShape g;
    g.SetXForm(XForm::FromTranslation({100.0f, 0.0f}));
    g.AddChild(p, true);
    EXPECT_TRUE(p->ContainsPoint({100, 0}));
    EXPECT_TRUE(p->ContainsPoint({106.9f, 6.9f}));
    EXPECT_FALSE(p->ContainsPoint({107.5f, 7.5f})); // inside the bounds, outside the circle
    EXPECT_FALSE(p->ContainsPoint({0, 0}));
}

namespace {

struct ContainCase
{
    const char *name;
    PathShape *a;
    PathShape *b;
    bool inside;
};

// Outlines of a few vertices each, and whether the first holds the second.
struct FewVertexCases
{
    std::unique_ptr<PathShape> big = Square(0, 0, 20, 20), small = Square(5, 5, 10, 10),
                               poking = Square(15, 5, 25, 10),
                               // L shape: the square (0, 0)-(20, 20) without its top-right quarter.
                               ell = Polyline({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}, true),
                               // Thin rectangle from (4, 16) to (16, 4), turned 45 degrees: its
                               // corners lie in the arms of the L, its long edges cross the notch.
                               thin = Polyline({{3.5f, 15.5f}, {4.5f, 16.5f}, {16.5f, 4.5f}, {15.5f, 3.5f}}, true),
                               notched = NotchedSquare(),
                               // bounds corners in the arms, middle in the notch
                               inMouth = Circle({15, 20}, 8, 16), inArm = Circle({5, 20}, 3, 16);
    std::vector<ContainCase> Cases() const
    {
        return {
            {"small in big", big.get(), small.get(), true},
            {"big in small", small.get(), big.get(), false},
            {"pokes out", big.get(), poking.get(), false},
            {"thin across the notch", ell.get(), thin.get(), false},
            {"circle in the mouth", notched.get(), inMouth.get(), false},
            {"circle in an arm", notched.get(), inArm.get(), true},
        };
    }
};

} // namespace

TEST(ContainPath, BothTestsOnTheSameCases)
{
    const FewVertexCases few;
    auto copy = Square(0, 0, 20, 20);
    auto holed = SquareWithHole();
    auto inHole = Square(12, 12, 18, 18);
    auto inRing = Square(2, 2, 8, 8);
    auto around = Square(5, 5, 25, 25);
    PathShape empty;

    std::vector<ContainCase> cases = few.Cases();
    cases.insert(cases.end(), {
        {"identical copy", few.big.get(), copy.get(), true},
        {"in the hole", holed.get(), inHole.get(), false},
        {"in the ring", holed.get(), inRing.get(), true},
        // Its outline lies in the ring and crosses nothing, though it encloses the hole.
        {"around the hole", holed.get(), around.get(), true},
        {"empty inner", few.big.get(), &empty, false},
        {"empty outer", &empty, few.small.get(), false},
    });
    for (const ContainCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a->ContainsPath(c.b), c.inside);
        EXPECT_EQ(c.a->ContainsPolygon(c.b), c.inside);
        // The quick test never says yes where the full test says no.
        if (!c.inside) {
            EXPECT_FALSE(c.a->QuickContainsPath(c.b, true));
            EXPECT_FALSE(c.a->QuickContainsPath(c.b, false));
        }
    }
    // A large path well inside another passes the quick test.
    auto ring = Circle({15, 15}, 14, 32);
    auto core = Circle({15, 15}, 5, 32);
    EXPECT_TRUE(ring->QuickContainsPath(core.get(), true));
    EXPECT_TRUE(ring->ContainsPath(core.get()));
}

TEST(ContainPath, CubicsAndTransforms)
{
    const float k = 5.5228f;
    auto circle = MakePath({C(10, 0, {10, k}, {10, -k}), C(0, 10, {-k, 10}, {k, 10}),
                            C(-10, 0, {-10, -k}, {-10, k}), C(0, -10, {k, -10}, {-k, -10})},
                           {B(0, 1), B(1, 2), B(2, 3), B(3, 0)});
    auto inner = Square(-5, -5, 5, 5);
    auto corner = Square(6, 6, 9.5f, 9.5f); // inside the circle's bounds, outside the circle
    auto crossing = Square(5, -2, 12, 2);
    EXPECT_FALSE(circle->IsAllLines());
    EXPECT_TRUE(inner->IsAllLines());
    EXPECT_TRUE(circle->ContainsPath(inner.get()));
    EXPECT_FALSE(circle->ContainsPath(corner.get()));
    EXPECT_FALSE(circle->ContainsPath(crossing.get()));

    // ContainsPath maps by the transforms; ContainsPolygon works on stored positions.
    auto a = Square(0, 0, 10, 10);
    auto b = Square(2, 2, 4, 4);
    b->SetXForm(XForm::FromTranslation({5.0f, 0.0f})); // (7, 2)-(9, 4): still inside
    EXPECT_TRUE(a->ContainsPath(b.get()));
    b->SetXForm(XForm::FromTranslation({7.0f, 0.0f})); // (9, 2)-(11, 4): pokes out
    EXPECT_FALSE(a->ContainsPath(b.get()));
}

namespace {

// A polygon with each edge cut into cuts shorter edges: the same outline, more vertices.
std::unique_ptr<PathShape> Densified(const PathShape &p, int cuts)
{
    std::vector<Point2> pts;
    for (const Prim &r : p.prims.Data()) {
        const Point2 a = p.verts[r.start].pos, b = p.verts[r.end].pos;
        for (int k = 0; k < cuts; ++k) {
            const float t = float(k) / float(cuts);
            pts.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
    }
    return Polyline(pts, true);
}

// Even-odd test in doubles, for points off every edge.
bool InsideOf(const std::vector<Point2> &poly, Point2 p)
{
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const double xi = poly[i].x, yi = poly[i].y, xj = poly[j].x, yj = poly[j].y;
        if ((yi > p.y) != (yj > p.y) && p.x < (xj - xi) * (p.y - yi) / (yj - yi) + xi)
            in = !in;
    }
    return in;
}

bool ProperlyCross(Point2 a, Point2 b, Point2 c, Point2 d)
{
    const auto side = [](Point2 p, Point2 q, Point2 r) {
        return (double(q.x) - p.x) * (double(r.y) - p.y) - (double(q.y) - p.y) * (double(r.x) - p.x);
    };
    return (side(a, b, c) > 0) != (side(a, b, d) > 0) && (side(c, d, a) > 0) != (side(c, d, b) > 0);
}

} // namespace

// Outlines of many vertices, where each vertex and edge is tested only against the edges of
// the other outline at its height: the answers of the few-vertex cases, and of rings in
// general position as a plain test of every vertex and every pair of edges gives them.
TEST(ContainPath, ManyVerticesAnswerAsAPlainTestOfEveryPair)
{
    const FewVertexCases few;
    for (const ContainCase &c : few.Cases()) {
        for (const int cuts : {1, 4, 9}) {
            SCOPED_TRACE(std::string(c.name) + " edges cut in " + std::to_string(cuts));
            auto a = Densified(*c.a, cuts), b = Densified(*c.b, cuts);
            EXPECT_EQ(a->ContainsPolygon(b.get()), c.inside);
            EXPECT_EQ(a->ContainsPath(b.get()), c.inside);
        }
    }

    std::mt19937 rng(5);
    std::uniform_real_distribution<float> at(0, 40), radius(1, 15), unit(0, 1);
    const auto ring = [&](std::vector<Point2> &pts) {
        const float cx = at(rng), cy = at(rng), r = radius(rng), wave = 0.4f * unit(rng);
        const int n = 8 + int(unit(rng) * 60);
        pts.clear();
        for (int k = 0; k < n; ++k) {
            const float t = 2 * kPi * float(k) / float(n);
            const float rr = r * (1.0f + wave * std::sin(5 * t + cx));
            pts.push_back({cx + rr * std::cos(t), cy + rr * std::sin(t)});
        }
        return Polyline(pts, true);
    };
    int inside = 0, tested = 0;
    std::vector<Point2> pa, pb;
    for (int i = 0; i < 40000 && tested < 800; ++i) {
        auto a = ring(pa);
        auto b = ring(pb);
        if (!Rect2::ContainsRect(a->Bounds(), b->Bounds()))
            continue;
        bool expected = std::all_of(pb.begin(), pb.end(), [&](Point2 p) { return InsideOf(pa, p); });
        for (size_t j = 0; j < pa.size() && expected; ++j)
            for (size_t k = 0; k < pb.size() && expected; ++k)
                expected = !ProperlyCross(pa[j], pa[(j + 1) % pa.size()], pb[k], pb[(k + 1) % pb.size()]);
        SCOPED_TRACE(i);
        EXPECT_EQ(a->ContainsPolygon(b.get()), expected);
        EXPECT_EQ(a->ContainsPath(b.get()), expected);
        ++tested;
        inside += expected;
    }
    EXPECT_GT(inside, 150);
    EXPECT_GT(tested - inside, 150);
}

TEST(ContainEdges, SideOfTheInside)
{
    auto square = Square(0, 0, 10, 10); // prims: bottom, right, top, left
    EXPECT_TRUE(square->InsideAboveEdge(0));
    EXPECT_FALSE(square->InsideBelowEdge(0));
    EXPECT_FALSE(square->InsideAboveEdge(2));
    EXPECT_TRUE(square->InsideBelowEdge(2));
    EXPECT_FALSE(square->InsideRightOfEdge(0)); // horizontal edge
    EXPECT_FALSE(square->InsideAboveEdge(1));   // vertical edge
    EXPECT_TRUE(square->InsideRightOfEdge(3));
    EXPECT_TRUE(square->InsideLeftOfEdge(1));
    EXPECT_FALSE(square->InsideRightOfEdge(1));
    EXPECT_FALSE(square->InsideAboveEdge(7));   // no such prim
    auto open = Polyline({{0, 0}, {10, 0}, {10, 10}}, false);
    EXPECT_TRUE(open->InsideAboveEdge(0));
    EXPECT_TRUE(open->InsideBelowEdge(0));
}

// Length of all prims of a straight path.
float LineLength(const PathShape &p)
{
    float sum = 0;
    for (const Prim &q : p.prims.Data())
        sum += Point2::Length(p.verts[q.end].pos - p.verts[q.start].pos);
    return sum;
}

TEST(ContainSplit, LinesAgainstASquareCutter)
{
    auto cutter = Square(0, 0, 10, 10);
    auto diamond = Polyline({{5, 0}, {10, 5}, {5, 10}, {0, 5}}, true);
    struct Case {
        const char *name;
        PathShape *cutter;
        Point2 a, b;
        bool split;
        float inLength, outLength; // -1: that side is the path itself / not set
    };
    const Case cases[] = {
        {"through", cutter.get(), {-10, 5}, {20, 5}, true, 10, 20},
        {"wholly inside", cutter.get(), {2, 2}, {8, 8}, false, -1, 0},
        {"misses", cutter.get(), {20, 20}, {30, 30}, false, 0, -1},
        {"ends on the edge from outside", cutter.get(), {-5, 5}, {0, 5}, false, 0, -1},
        {"ends on the edge from inside", cutter.get(), {5, 5}, {10, 5}, false, -1, 0},
        {"through two cutter vertices", diamond.get(), {-10, 5}, {20, 5}, true, 10, 20},
        {"touches a cutter vertex", diamond.get(), {-5, 10}, {15, 10}, false, 0, -1},
        {"through the lowest and highest vertices", diamond.get(), {5, -5}, {5, 20}, true, 10, 15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto line = Polyline({c.a, c.b}, false);
        PathShape *in = reinterpret_cast<PathShape *>(1), *out = in;
        const bool split = line->SplitByCutter(c.cutter, in, out);
        EXPECT_EQ(split, c.split);
        if (split) {
            ASSERT_NE(in, nullptr);
            ASSERT_NE(out, nullptr);
            EXPECT_NE(in, line.get());
            EXPECT_NEAR(LineLength(*in), c.inLength, 1e-4f);
            EXPECT_NEAR(LineLength(*out), c.outLength, 1e-4f);
            for (const Prim &q : in->prims.Data())
                EXPECT_TRUE(c.cutter->ContainsPoint(
                    (in->verts[q.start].pos + in->verts[q.end].pos) * 0.5f));
            for (const Prim &q : out->prims.Data())
                EXPECT_FALSE(c.cutter->ContainsPoint(
                    (out->verts[q.start].pos + out->verts[q.end].pos) * 0.5f));
            delete in;
            delete out;
        } else {
            EXPECT_EQ(in, c.inLength < 0 ? line.get() : nullptr);
            EXPECT_EQ(out, c.outLength < 0 ? line.get() : nullptr);
        }
    }
}

TEST(ContainSplit, PiecesKeepTheirOrderJoinsAndTransform)
{
    auto cutter = Square(0, 0, 10, 10);
    // Enters, leaves, enters again: in gets two pieces, out three.
    auto zig = Polyline({{-5, 2}, {5, 2}, {15, 2}, {15, 8}, {5, 8}, {-5, 8}}, false);
    PathShape *in = nullptr, *out = nullptr;
    ASSERT_TRUE(zig->SplitByCutter(cutter.get(), in, out));
    std::unique_ptr<PathShape> inOwned(in), outOwned(out);
    EXPECT_NEAR(LineLength(*in), 20.0f, 1e-4f);
    EXPECT_NEAR(LineLength(*out), 26.0f, 1e-4f);
    // Pieces that meet share a vertex: (-5,2)-(0,2) | (0,2)-(5,2)-(10,2) | (10,2)-...-(10,8)
    EXPECT_EQ(in->prims.size(), 4);
    EXPECT_EQ(in->verts.size(), 6);
    EXPECT_TRUE(in->HasValidIndices());
    // The outputs are stale-bounded copies of the path's base, not of its bounds.
    EXPECT_NEAR(in->Bounds().x, 0.0f, 1e-4f);
    EXPECT_NEAR(in->Bounds().width, 10.0f, 1e-4f);

    // A cutter inside a moved group is used where the document shows it.
    GroupShape g;
    g.SetXForm(XForm::FromTranslation({100.0f, 0.0f}));
    auto *rect = new RectShape;
    rect->halfWidth = 5;
    rect->halfHeight = 5;
    rect->SetXForm(XForm::FromTranslation({5.0f, 5.0f}));
    g.AddChild(rect, true);
    auto line = Polyline({{95, 5}, {115, 5}}, false);
    ASSERT_TRUE(line->SplitByCutter(rect, in, out));
    EXPECT_NEAR(LineLength(*in), 10.0f, 1e-3f);
    EXPECT_NEAR(in->Bounds().x, 100.0f, 1e-3f);
    delete in;
    delete out;

    // Nothing to split.
    PathShape empty;
    in = out = reinterpret_cast<PathShape *>(1);
    EXPECT_FALSE(empty.SplitByCutter(cutter.get(), in, out));
    EXPECT_EQ(in, nullptr);
    EXPECT_EQ(out, nullptr);
    GroupShape noOutline;
    EXPECT_FALSE(line->SplitByCutter(&noOutline, in, out));
    EXPECT_EQ(out, line.get());
}

TEST(ContainSplit, CubicsSplitOnTheCurveAndTouchesArePlacedByTheirMiddle)
{
    auto cutter = Square(0, 0, 10, 10);
    // An arch from (2, 5) up to y 12.5 and down to (8, 5), crossing the top edge twice.
    const CubicBezier arch(Point2(2, 5), Point2(2, 15), Point2(8, 15), Point2(8, 5));
    auto curve = MakePath({C(2, 5, arch.c1, {0, 0}), C(8, 5, {0, 0}, arch.c2)}, {B(0, 1)});
    PathShape *in = nullptr, *out = nullptr;
    ASSERT_TRUE(curve->SplitByCutter(cutter.get(), in, out));
    std::unique_ptr<PathShape> inOwned(in), outOwned(out);
    // Every piece lies on the original arch, sampled along its length.
    for (PathShape *p : {in, out}) {
        for (const Prim &q : p->prims.Data()) {
            ASSERT_EQ(q.kind, PRIM_CUBIC);
            const CubicBezier c = PrimCubic(p->verts[q.start], p->verts[q.end]);
            for (float s : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
                float t;
                const Point2 x = CubicPoint(c, s);
                EXPECT_LT(DistanceToCubic(x, arch.p0, arch.c1, arch.c2, arch.p3, t), 1e-3f);
                if (s > 0.0f && s < 1.0f) {
                    EXPECT_EQ(p == in, cutter->ContainsPoint(x));
                }
            }
        }
    }
    EXPECT_EQ(in->prims.size(), 2);  // both ends inside the square
    EXPECT_EQ(out->prims.size(), 1); // the top of the arch

    // A cubic from corner to corner: touches at both ends, placed by its point at 0.05.
    auto bulgeOut = MakePath({C(0, 10, {0, 20}, {0, 0}), C(10, 10, {0, 0}, {10, 20})}, {B(0, 1)});
    auto bulgeIn = MakePath({C(0, 10, {0, 2}, {0, 0}), C(10, 10, {0, 0}, {10, 2})}, {B(0, 1)});
    in = out = nullptr;
    EXPECT_FALSE(bulgeOut->SplitByCutter(cutter.get(), in, out));
    EXPECT_EQ(out, bulgeOut.get());
    EXPECT_EQ(in, nullptr);
    in = out = nullptr;
    EXPECT_FALSE(bulgeIn->SplitByCutter(cutter.get(), in, out));
    EXPECT_EQ(in, bulgeIn.get());
    EXPECT_EQ(out, nullptr);
}

TEST(ContainSplit, CoincidentPathIsInside)
{
    auto cutter = Square(0, 0, 10, 10);
    auto same = Square(0, 0, 10, 10);
    PathShape *in = nullptr, *out = nullptr;
    EXPECT_FALSE(same->SplitByCutter(cutter.get(), in, out));
    EXPECT_EQ(in, same.get());
    EXPECT_EQ(out, nullptr);
}

} // namespace
