/*
 * Exercises the steps that prepare paths and groups: deciding whether a path is closed, choosing
 * its first prim, splitting long lines and ordering the children of a group by distance. Paths are
 * built from short vertex and prim lists, changed by one call, and then compared by records,
 * indices or positions. Closed answers are cached in state flags, so several tests set or inspect
 * the stale bits to tell a fresh answer from a stored one. The ordering tests walk the sibling
 * list afterwards, to show that relinking neither loses children nor breaks the chain.
 */
#include "PathFixtures.h"

#include "core/shapes/GroupShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace pathtest;

namespace {

// Square with corners a at (x, y) counter-clockwise, as separate vertex records per prim end
// so that closure is decided by records, not by indices.
void AppendSquareRecords(QVector<Vert> &vs, QVector<Prim> &ps, float x, float y, float s)
{
    const Point2 c[4] = {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}};
    for (int i = 0; i < 4; ++i) {
        // Each side adds two vertices of its own, so one square takes 8 vertices and 4 prims. In a
        // second square the vertices start at 8; the closing vertices of the two are 7 and 15.
        const int a = vs.size();
        vs.append(V(c[i].x, c[i].y));
        vs.append(V(c[(i + 1) % 4].x, c[(i + 1) % 4].y));
        ps.append(L(a, a + 1));
    }
}

std::unique_ptr<PathShape> FromLists(const QVector<Vert> &vs, const QVector<Prim> &ps)
{
    auto p = std::make_unique<PathShape>();
    p->verts = vs;
    p->prims = ps;
    return p;
}

} // namespace

TEST(PrepUpdateClosed, TrianglesAndSubpaths)
{
    // Last line ends on a separate vertex at the first point (not closed by index).
    auto exact = MakePath({V(0, 0), V(10, 0), V(5, 8), V(0, 0)}, {L(0, 1), L(1, 2), L(2, 3)});
    // IsClosed goes by index: the path ends on vertex 3, not on vertex 0, although both are at (0,
    // 0). UpdateClosed compares the vertices themselves and accepts it.
    EXPECT_FALSE(exact->IsClosed());
    // Marks the answer as stale, so that the next call has to work it out again.
    exact->stateFlags |= Shape::State_SingleLoopDirty;
    EXPECT_TRUE(exact->UpdateClosed());
    EXPECT_FALSE(exact->stateFlags & Shape::State_SingleLoopDirty);

    auto off = MakePath({V(0, 0), V(10, 0), V(5, 8), V(0.0001f, 0)}, {L(0, 1), L(1, 2), L(2, 3)});
    // Positions must match exactly; a gap of 0.0001 already leaves the path open.
    EXPECT_FALSE(off->UpdateClosed());

    QVector<Vert> vs;
    QVector<Prim> ps;
    AppendSquareRecords(vs, ps, 0, 0, 10);
    AppendSquareRecords(vs, ps, 20, 0, 10);
    auto two = FromLists(vs, ps);
    EXPECT_TRUE(two->UpdateClosed());

    // First square's closing vertex differs from its start only in a handle.
    vs[7].out = Point2(0.5f, 0.0f);
    auto broken = FromLists(vs, ps);
    EXPECT_FALSE(broken->UpdateClosed());
    // A mismatch found at an inner run returns without clearing the bit. The corrected handle
    // below is therefore noticed without marking the path again.
    EXPECT_TRUE(broken->stateFlags & Shape::State_SingleLoopDirty); // not cached
    broken->verts.At(7).out = Point2(1.0f, 0.0f);
    EXPECT_TRUE(broken->UpdateClosed());

    // Second run open: decided at the end, by position.
    vs[7].out = Point2(1.0f, 0.0f);
    vs[15].pos = Point2(20.0f, 1.0f);
    auto openLast = FromLists(vs, ps);
    EXPECT_FALSE(openLast->UpdateClosed());
    // Unlike the inner mismatch, an open last run is a stored result, and the bit is cleared.
    EXPECT_FALSE(openLast->stateFlags & Shape::State_SingleLoopDirty);
}

TEST(PrepUpdateClosed, FewPrimsGoThroughIsClosedAndCacheIsKept)
{
    // A single cubic that starts and ends on vertex 0 is a closed loop by index.
    auto loop = MakePath({C(0, 0, {10, 10}, {-10, 10})}, {B(0, 0)});
    EXPECT_TRUE(loop->UpdateClosed());
    EXPECT_FALSE(loop->stateFlags & (Shape::State_ClosedDirty | Shape::State_SingleLoopDirty));

    auto line = MakePath({V(0, 0), V(5, 0)}, {L(0, 1)});
    EXPECT_FALSE(line->UpdateClosed());
    PathShape empty;
    EXPECT_FALSE(empty.UpdateClosed());

    // The cached answer stands until the stale bit is set again.
    auto tri = MakePath({V(0, 0), V(10, 0), V(5, 8), V(0, 0)}, {L(0, 1), L(1, 2), L(2, 3)});
    EXPECT_TRUE(tri->UpdateClosed());
    // Writing through At does not mark the path, so the next call still gives the old answer. Code
    // that edits vertices directly has to call SetFormMarks, as done below.
    tri->verts.At(3).pos = Point2(1, 1);
    EXPECT_TRUE(tri->UpdateClosed());
    tri->SetFormMarks();
    EXPECT_FALSE(tri->UpdateClosed());
}

TEST(PrepStartPrim, RotatesOnlyForInnerIndices)
{
    auto p = Polyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true); // a b c d
    const PrimitiveArray before = p->prims;
    // Index 0 is already the start, and 4 is one past the last prim; neither these nor the values
    // beyond them may change the list.
    for (int index : {-1, 0, 4, 5}) {
        p->SetStartPrim(index);
        EXPECT_TRUE(p->prims == before) << index;
    }
    const VertexArray verts(p->verts.Data());
    p->SetStartPrim(2);
    ASSERT_EQ(p->prims.size(), 4);
    // The order 0 1 2 3 becomes 2 3 0 1. Only prims move; the vertices stay put, so the indices in
    // the prims remain valid and the ring is still closed.
    EXPECT_TRUE(SameRecord(p->prims[0], before[2]));
    EXPECT_TRUE(SameRecord(p->prims[1], before[3]));
    EXPECT_TRUE(SameRecord(p->prims[2], before[0]));
    EXPECT_TRUE(SameRecord(p->prims[3], before[1]));
    EXPECT_TRUE(p->verts == verts);
    EXPECT_TRUE(p->IsClosed());
}

TEST(PrepStartPrim, CachedClosedAnswerIsRenewed)
{
    // Two closed triangles; starting in the middle of the first splits it in two runs.
    auto p = MakePath({V(0, 0), V(1, 0), V(0, 1), V(5, 0), V(6, 0), V(5, 1)},
                      {L(0, 1), L(1, 2), L(2, 0), L(3, 4), L(4, 5), L(5, 3)});
    // Stores the answer "closed" before the change, so that a missing reset would show up below.
    ASSERT_TRUE(p->IsClosed());
    p->SetStartPrim(1);
    // The list now begins 1-2, 2-0, then jumps to vertex 3, and the side 0-1 comes last. The
    // triangle's sides are all there but no longer follow each other.
    EXPECT_FALSE(p->IsClosed());
    EXPECT_FALSE(p->UpdateClosed());
}

TEST(PrepNearestPrimStart, UsesFullTransformAndFirstOnTies)
{
    PathShape empty;
    // An empty path gives 0, which is not a valid prim index there, so callers must check for
    // prims themselves.
    EXPECT_EQ(empty.NearestPrimStart(Point2(3, 3)), 0);

    auto sq = Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    struct Case
    {
        Point2 point;
        int prim;
    } cases[] = {
        {{9, 1}, 1}, {{1, 9}, 3}, {{11, 11}, 2}, {{5, 0}, 0}, // (5, 0): ties 0 and 1
        {{-100, -100}, 0},
    };
    // Distance is taken to the start points of the prims, not to the lines. (5, 0) lies on the
    // first side, but counts as 5 away from both of its ends, and the lower index wins.
    for (const Case &c : cases)
        EXPECT_EQ(sq->NearestPrimStart(c.point), c.prim) << c.point.x << "," << c.point.y;

    sq->SetXForm(XForm::FromTranslation(Point2(100, 0)));
    EXPECT_EQ(sq->NearestPrimStart(Point2(109, 1)), 1);
    // Before the move this point gave prim 1. Now all the starts are near x = 100, and (100, 0) is
    // the closest.
    EXPECT_EQ(sq->NearestPrimStart(Point2(9, 1)), 0);
}

TEST(PrepSubdivide, SplitsLongLinesIntoEqualPieces)
{
    Vert a = V(0, 0);
    a.out = a.in = Point2(0.6f, 0.0f); // power factor
    Vert b = V(25, 0);
    b.out = b.in = Point2(0.9f, 0.0f);
    Vert c = V(25, 10); // exactly maxLength away from b
    auto p = MakePath({a, b, c}, {L(0, 1), L(1, 2)});
    // 25 / 10 is rounded up to 3 pieces of 8.33 each, rather than two of 10 and a rest of 5. The
    // second line, exactly 10 long, is not split.
    EXPECT_EQ(p->SubdivideLines(10.0f), 0);

    ASSERT_EQ(p->prims.size(), 4);
    // Three original vertices plus the two new ones inside the first line.
    ASSERT_EQ(p->verts.size(), 5);
    const float xs[] = {0.0f, 25.0f / 3, 50.0f / 3, 25.0f};
    for (int i = 0; i < 3; ++i) {
        const Prim &pr = p->prims[i];
        EXPECT_EQ(pr.kind, PRIM_LINE);
        EXPECT_NEAR(p->verts[pr.start].pos.x, xs[i], 1e-4f);
        EXPECT_NEAR(p->verts[pr.end].pos.x, xs[i + 1], 1e-4f);
        if (i > 0) {
            // New vertices take the handles of the line's start, 0.6, and are not blended towards
            // the 0.9 at its end. For a line these hold the power factor, so every piece keeps the
            // power of the original.
            const Vert &m = p->verts[pr.start];
            EXPECT_EQ(m.out, Point2(0.6f, 0.0f));
            EXPECT_EQ(m.in, Point2(0.6f, 0.0f));
            EXPECT_EQ(m.flag, 0);
        }
        // Neighbouring pieces share a vertex index. The last piece has no successor in this loop,
        // so it compares -1 with itself.
        EXPECT_EQ(i + 1 < 3 ? p->prims[i + 1].start : -1, i + 1 < 3 ? pr.end : -1);
    }
    // The line of exactly maxLength is whole and still joined.
    EXPECT_EQ(p->prims[3].start, p->prims[2].end);
    EXPECT_EQ(p->verts[p->prims[3].end].pos, Point2(25, 10));
}

TEST(PrepSubdivide, LeavesShortLinesCubicsAndBadLengthsAlone)
{
    auto shortLines = Polyline({{0, 0}, {3, 0}, {3, 3}}, false);
    // Clone returns a raw pointer that the test has to delete.
    auto keep = shortLines->Clone();
    shortLines->SubdivideLines(5.0f);
    EXPECT_TRUE(SameLists(*shortLines, *keep));
    delete keep;

    auto curve = MakePath({C(0, 0, {10, 20}, {1, 0}), C(100, 0, {1, 0}, {90, 20})}, {B(0, 1)});
    auto curveKeep = curve->Clone();
    // The curve spans 100 units, far over the limit, but only lines are split.
    curve->SubdivideLines(10.0f);
    EXPECT_TRUE(SameLists(*curve, *curveKeep));
    delete curveKeep;

    auto line = Polyline({{0, 0}, {100, 0}}, false);
    // No piece count can be derived from a limit that is zero, negative or not a number, so the
    // line stays whole.
    for (float bad : {0.0f, -1.0f, std::nanf("")}) {
        line->SubdivideLines(bad);
        EXPECT_EQ(line->prims.size(), 1);
    }
}

TEST(PrepSubdivide, ClosedRingStaysClosed)
{
    auto sq = Polyline({{0, 0}, {30, 0}, {30, 30}, {0, 30}}, true);
    sq->SubdivideLines(10.0f);
    EXPECT_EQ(sq->prims.size(), 12);
    // Each side of 30 becomes 3 pieces and gains 2 vertices: 4 + 4 * 2 = 12, with no duplicate
    // where the ring closes.
    EXPECT_EQ(sq->verts.size(), 12);
    // Forces IsClosed to look at the new prims instead of repeating an earlier answer.
    sq->stateFlags |= Shape::State_ClosedDirty;
    EXPECT_TRUE(sq->IsClosed());
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(sq->prims[i].start, sq->prims[(i + 11) % 12].end);
}

TEST(PrepOrderChildren, NearestFirstFromTheChosenCorner)
{
    // Children: small squares centred at the given points.
    auto square = [](float cx, float cy) {
        auto p = Polyline({{cx - 1, cy - 1}, {cx + 1, cy - 1}, {cx + 1, cy + 1}, {cx - 1, cy + 1}},
                          true);
        return p.release();
    };
    struct Case
    {
        float sx, sy;
        QVector<Point2> expected;
    } cases[] = {
        {-1, -1, {{10, 10}, {20, 10}, {50, 50}}},
        {1, 1, {{50, 50}, {20, 10}, {10, 10}}},
    };
    for (const Case &c : cases) {
        GroupShape g;
        g.AddChild(square(50, 50), false);
        g.AddChild(square(10, 10), false);
        g.AddChild(square(20, 10), false);
        g.AddChild(Polyline({{0, 0}, {0, 0}}, false).release(), false); // bounds from (0, 0)
        // The signs pick the corner of the group's bounds where the walk starts; each next child
        // is the one nearest to the last picked. From (50, 50), the squared distance to (20, 10)
        // is 2500 and to (10, 10) 3200, so (20, 10) comes first.
        g.OrderChildrenByNearest(c.sx, c.sy);
        QVector<Point2> got;
        for (Shape *s = g.FirstChild(); s; s = GroupShape::NextSibling(s)) {
            EXPECT_EQ(s->parent, &g);
            // The child without extent takes part in the ordering but is left out of the
            // comparison; the count below still includes it.
            if (s->Bounds().width > 0)
                got.append(s->Bounds().Centre());
        }
        EXPECT_EQ(got, c.expected) << c.sx;
        EXPECT_EQ(g.children.count, 4);
    }
}

TEST(PrepOrderChildren, TiesKeepListOrderAndEmptyGroupIsFine)
{
    GroupShape empty;
    empty.OrderChildrenByNearest(-1, -1);
    EXPECT_TRUE(empty.children.IsEmpty());

    // The first pick leaves a gap in the work list; the later two share one centre and
    // must come out in list order.
    GroupShape g;
    // The centres are (-9, -9) for this one and (2, 2) for both of the others, whose diagonals
    // cross. The walk starts at (-10, -10).
    Shape *first = Polyline({{-10, -10}, {-8, -8}}, false).release();
    Shape *a = Polyline({{0, 0}, {4, 4}}, false).release();
    Shape *b = Polyline({{4, 0}, {0, 4}}, false).release();
    g.AddChild(first, false);
    g.AddChild(a, false);
    g.AddChild(b, false);
    g.OrderChildrenByNearest(-1, -1);
    EXPECT_EQ(g.FirstChild(), first);
    EXPECT_EQ(GroupShape::NextSibling(first), a);
    EXPECT_EQ(GroupShape::NextSibling(a), b);
    // Following the next pointers alone would not reveal a stale tail or a last child that still
    // points on.
    EXPECT_EQ(g.children.tail, b);
    EXPECT_EQ(b->next, nullptr);
}

TEST(PrepOrderChildren, LargeGroupsGiveTheSameOrderAsTheFullScan)
{
    // Centres on a coarse lattice, so that many distances tie exactly, plus clusters and
    // duplicates; both corners. The reference is the plain greedy scan.
    std::mt19937 rng(7);
    for (int round = 0; round < 6; ++round) {
        const int n = round < 3 ? 70 : 1500;
        // A spread of 4 leaves only 4 x 3 = 12 positions for 70 or 1500 children, so many
        // coincide; 400 scatters them widely. Each spread is used with both sizes, and the sign
        // differs between the two.
        const int spread = round % 3 == 0 ? 4 : round % 3 == 1 ? 30 : 400;
        const float sign = round % 2 ? 1.0f : -1.0f;
        GroupShape g;
        QVector<Shape *> made;
        for (int i = 0; i < n; ++i) {
            const float x = float(int(rng() % unsigned(spread))) * 2.0f;
            const float y = float(int(rng() % unsigned(spread / 2 + 1))) * 2.0f;
            Shape *s = Polyline({{x - 1, y - 1}, {x + 1, y + 1}}, false).release();
            made.append(s);
            g.AddChild(s, false);
        }
        const Rect2 box = g.Bounds();
        // The reference starts from the same corner of the bounds that the signs select in the
        // call below.
        Point2 cur(sign > 0 ? box.x + box.width : box.x, sign > 0 ? box.y + box.height : box.y);
        QVector<Shape *> left = made, expected;
        while (!left.isEmpty()) {
            int best = 0;
            double bestDist = 0;
            for (int i = 0; i < left.size(); ++i) {
                const Point2 c = left[i]->Bounds().Centre();
                const double d = double(c.x - cur.x) * (c.x - cur.x)
                                 + double(c.y - cur.y) * (c.y - cur.y);
                // The strict comparison keeps the earliest child on a tie, and removeAt preserves
                // the order of the rest. Ties therefore resolve in list order, which the tested
                // method has to match. The centres are small even numbers, so equal distances
                // compare as exactly equal.
                if (i == 0 || d < bestDist) {
                    best = i;
                    bestDist = d;
                }
            }
            cur = left[best]->Bounds().Centre();
            expected.append(left[best]);
            left.removeAt(best);
        }
        g.OrderChildrenByNearest(sign, sign);
        QVector<Shape *> got;
        for (Shape *s = g.FirstChild(); s; s = GroupShape::NextSibling(s))
            got.append(s);
        EXPECT_EQ(got, expected) << "round " << round;
        EXPECT_EQ(g.children.count, n);
    }
}

TEST(PrepOrderChildren, NonFiniteCentresKeepEveryChild)
{
    GroupShape g;
    for (int i = 0; i < 100; ++i) {
        // One child in the middle gets a NaN x, and comparisons with its distance are always
        // false. A search that waits for a smaller distance might never pick it.
        const float x = i == 50 ? std::nanf("") : float(i);
        g.AddChild(Polyline({{x, 0}, {x + 1, 1}}, false).release(), false);
    }
    g.OrderChildrenByNearest(-1, -1);
    int count = 0;
    for (Shape *s = g.FirstChild(); s; s = GroupShape::NextSibling(s))
        ++count;
    // Only completeness is required here, not a particular order. The walked list and the stored
    // count are checked separately, since either could go wrong alone.
    EXPECT_EQ(count, 100);
    EXPECT_EQ(g.children.count, 100);
}
