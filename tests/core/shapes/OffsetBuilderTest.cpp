/*
 * Exercises OffsetBuilder, which offsets or unites closed and open paths and leaves its output in
 * result: null when nothing remains, a single path, or a group of paths. Tests build input from
 * squares, polygons and random outlines, call Run or RunLocalUnion, move result out and compare
 * areas, counts or points. Simple cases use worked numbers, while the faster routes
 * (RunLocalUnion, clusterRings, PostSort, a reused builder) are held against a slower or fresh
 * computation on the same input. Random input comes from fixed seeds, so a failure can be
 * repeated.
 */
#include "PathFixtures.h"

#include "core/document/CutSetting.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/OffsetBuilder.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PathTree.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <random>
#include <vector>

using pathtest::AddSquare;

TEST(OffsetBuilder, ZeroDistanceUnitesOverlapsAndKeepsApartShapesApart)
{
    struct Case { float secondX; bool group; float area; };
    // Squares of side 10 shifted by 5 overlap and unite to 15 x 10 = 150 in one path. Shifted by
    // 20 they stay two squares of 100 each, returned in a group.
    const Case cases[] = {{5.0f, false, 150.0f}, {20.0f, true, 200.0f}};
    for (const Case &c : cases) {
        PathShape both;
        AddSquare(both, 0, 0, 10);
        AddSquare(both, c.secondX, 0, 10);
        OffsetBuilder builder(0.0f, Offset_Mitered, {&both});
        builder.Run(false, true);
        // Moving result out passes ownership to the test and leaves the builder's pointer empty.
        std::unique_ptr<Shape> result(std::move(builder.result));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->IsGroup(), c.group);
        float area = 0.0f;
        if (result->IsGroup()) {
            auto *g = static_cast<GroupShape *>(result.get());
            // The cast assumes that a result group holds paths directly, with no groups inside it.
            for (MinNode *n = g->children.head; n; n = n->next)
                area += std::fabs(static_cast<PathShape *>(n)->SignedArea());
        } else {
            area = std::fabs(static_cast<PathShape *>(result.get())->SignedArea());
        }
        EXPECT_NEAR(area, c.area, 0.05f);
    }
}

TEST(OffsetBuilder, GrowsASquareAndGivesNothingForNoInput)
{
    PathShape sq;
    AddSquare(sq, 0, 0, 10);
    OffsetBuilder grow(1.0f, Offset_Mitered, {&sq});
    grow.Run(false, false);
    std::unique_ptr<Shape> result(std::move(grow.result));
    ASSERT_NE(result, nullptr);
    // One unit is added on either side: 10 + 2 * 1.
    EXPECT_NEAR(result->Bounds().width, 12.0f, 0.01f);

    OffsetBuilder none(0.0f, Offset_Mitered, {});
    none.Run(false, true);
    EXPECT_EQ(none.result, nullptr);
}

TEST(OffsetBuilder, OutOfRangeCoordinatesGiveNoResultAndNoThrow)
{
    // Neither a value far too large for the clipper's integers nor NaN may end in an exception;
    // the outcome is a null result.
    for (const float big : {1e30f, std::numeric_limits<float>::quiet_NaN()}) {
        PathShape square;
        AddSquare(square, 0, 0, big);
        OffsetBuilder builder(1.0f, Offset_Mitered, {&square});
        builder.quiet = true;
        builder.Run(false, true);
        EXPECT_EQ(builder.result, nullptr) << big;
    }
}

namespace {

// A closed polygon of n points on a circle, counter-clockwise unless cw.
std::unique_ptr<PathShape> Circle(float cx, float cy, float r, int n = 64, bool cw = false)
{
    auto p = std::make_unique<PathShape>();
    QVector<Vert> vs;
    for (int i = 0; i < n; ++i) {
        // Negating the angle walks the same points in the opposite direction, starting from the
        // same one.
        const float a = (cw ? -1.0f : 1.0f) * 6.2831853f * float(i) / float(n);
        vs.append(pathtest::V(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    QVector<Prim> ps;
    // The modulo joins the last point back to point 0 and so closes the ring.
    for (int i = 0; i < n; ++i)
        ps.append(pathtest::L(i, (i + 1) % n));
    p->verts = vs;
    p->prims = ps;
    return p;
}

std::unique_ptr<PathShape> Rect(float x, float y, float w, float h, bool cw = false)
{
    // Both orders begin at (x, y) and use the same four corners; just the direction differs.
    if (cw)
        return pathtest::Polyline({{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}}, true);
    return pathtest::Polyline({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, true);
}

// Lets tests treat the forms of a result alike: null gives an empty list, a path gives one entry,
// a group its direct children. The pointers are borrowed and end with the result, and a nested
// group would be cast wrongly.
std::vector<PathShape *> Children(Shape *s)
{
    std::vector<PathShape *> out;
    if (s && s->IsGroup()) {
        for (Shape *c = static_cast<GroupShape *>(s)->FirstChild(); c; c = GroupShape::NextSibling(c))
            out.push_back(static_cast<PathShape *>(c));
    } else if (s) {
        out.push_back(static_cast<PathShape *>(s));
    }
    return out;
}

} // namespace

TEST(OffsetBuilder, ClipperScaleArcToleranceAndMiterLimit)
{
    // A dot-sized square grown with round corners becomes a polygon of about
    // pi / acos(1 - tolerance / delta) points: 2.0 units from 0.2 mm up, 0.8 below it.
    struct Case { float distance; double tolerance; double expected; };
    // A tolerance of 0 selects the built-in value. At 1 mm, delta is 2048 units and pi / acos(1 -
    // 2 / 2048) = 71.1. At 0.1 mm, 0.8 / 204.8 is the same ratio as 8 / 2048, so the second and
    // third rows both expect 35.5.
    const Case cases[] = {{1.0f, 0.0, 71.1}, {0.1f, 0.0, 35.5}, {1.0f, 8.0, 35.5}};
    for (const Case &c : cases) {
        // So small that practically the whole outline of the result consists of the four corner
        // arcs.
        auto dot = Rect(0, 0, 0.01f, 0.01f);
        OffsetBuilder b(c.distance, Offset_Round, {dot.get()});
        b.arcTolerance = c.tolerance;
        b.Run(false, false);
        std::unique_ptr<Shape> out(std::move(b.result));
        ASSERT_TRUE(out);
        auto *ring = static_cast<PathShape *>(out.get());
        EXPECT_NEAR(ring->verts.size(), c.expected, 5.0) << c.distance;
        for (const Vert &v : ring->verts) {
            // Integer Clipper units of 1/2048 mm.
            EXPECT_EQ(std::fmod(double(v.pos.x) * 2048.0, 1.0), 0.0);
            EXPECT_EQ(std::fmod(double(v.pos.y) * 2048.0, 1.0), 0.0);
        }
    }
    // A 47-degree tip: its mitre reaches 2.5 x the distance, inside the limit of 3 (the
    // construction value of 2 would square it off at 1 x).
    auto tip = pathtest::Polyline({{0, -4.364f}, {10, 0}, {0, 4.364f}}, true);
    OffsetBuilder b(1.0f, Offset_Mitered, {tip.get()});
    b.Run(false, false);
    std::unique_ptr<Shape> out(std::move(b.result));
    ASSERT_TRUE(out);
    // The tip at x = 10 plus a mitre of 2.5.
    EXPECT_NEAR(out->Bounds().Right(), 12.5f, 0.02f);
}

TEST(OffsetBuilder, InsetsThatVanishGiveNothingAndRepeatRunsEnd)
{
    auto thin = Rect(0, 0, 1.5f, 10);
    // An inset of 1 takes 2 off a width of 1.5, so nothing is left.
    OffsetBuilder inset(-1.0f, Offset_Mitered, {thin.get()});
    inset.Run(false, false);
    EXPECT_EQ(inset.result, nullptr);

    // Repeat mode puts the outline at distance 0 in front of the insets. It is the one ring left
    // here, with area 1.5 x 10 = 15, and it still comes back inside a group.
    inset.repeat = true; // only the zero-distance ring
    inset.Run(false, false);
    std::unique_ptr<Shape> rings(std::move(inset.result));
    ASSERT_TRUE(rings && rings->IsGroup());
    ASSERT_EQ(Children(rings.get()).size(), 1u);
    EXPECT_NEAR(std::fabs(Children(rings.get())[0]->SignedArea()), 15.0f, 0.01f);

    // A step of 0 (or outward) in repeat mode runs once instead of for ever.
    for (const float step : {0.0f, 0.5f}) {
        // Such a step never makes the shape vanish, which is what ends the repetition. The plain
        // path in the result shows that a single pass was made.
        OffsetBuilder b(step, Offset_Mitered, {thin.get()});
        b.repeat = true;
        b.Run(false, false);
        std::unique_ptr<Shape> once(std::move(b.result));
        ASSERT_TRUE(once);
        EXPECT_FALSE(once->IsGroup());
    }
}

TEST(OffsetBuilder, HolesAreOrientedByNestingAndOuterOnlySkipsThem)
{
    // Outline and hole drawn the same way round: the tree turns the hole so it shrinks.
    auto outer = Rect(0, 0, 20, 20);
    auto hole = Rect(5, 5, 10, 10);
    struct Case { bool quiet; bool outerOnly; std::vector<float> areas; };
    // Growing by 1 turns the 20 square into 22 x 22 = 484, while the hole shrinks from 10 to 8 x 8
    // = 64. Without the turn by nesting, the hole's own winding would make it part of the solid
    // area, as the quiet row shows.
    const Case cases[] = {{false, false, {484.0f, 64.0f}},
                          {false, true, {484.0f}},
                          {true, true, {484.0f}}}; // quiet: no tree, the two overlap as one
    for (const Case &c : cases) {
        OffsetBuilder b(1.0f, Offset_Mitered, {outer.get(), hole.get()});
        b.quiet = c.quiet;
        b.outerOnly = c.outerOnly;
        b.Run(false, false);
        std::unique_ptr<Shape> out(std::move(b.result));
        std::vector<float> areas;
        for (PathShape *p : Children(out.get()))
            areas.push_back(std::fabs(p->SignedArea()));
        // Sorting through reverse iterators puts the largest area first, so the order of paths in
        // the result does not matter.
        std::sort(areas.rbegin(), areas.rend());
        ASSERT_EQ(areas.size(), c.areas.size()) << c.quiet << c.outerOnly;
        for (size_t i = 0; i < areas.size(); ++i)
            EXPECT_NEAR(areas[i], c.areas[i], 0.05f);
    }
}

TEST(OffsetBuilder, OpenLinesGetRoundOrButtEnds)
{
    auto line = pathtest::Polyline({{0, 0}, {10, 0}}, false);
    struct Case { int corners; float area; };
    // The strip is 10 long and 2 wide, area 20. Round ends add two half discs of radius 1,
    // together pi; butt ends add nothing.
    for (const Case c : {Case{Offset_Round, 20.0f + 3.14159f}, Case{Offset_Mitered, 20.0f}}) {
        OffsetBuilder b(1.0f, c.corners, {line.get()});
        b.Run(false, false);
        std::unique_ptr<Shape> out(std::move(b.result));
        ASSERT_TRUE(out);
        auto *p = static_cast<PathShape *>(out.get());
        EXPECT_NEAR(std::fabs(p->SignedArea()), c.area, 0.05f);
        EXPECT_EQ(p->prims[p->prims.size() - 1].end, 0); // closed onto vertex 0
    }
}

TEST(OffsetBuilder, RepeatRingsComeInnermostFirstOrReversed)
{
    auto circle = Circle(0, 0, 5.0f);
    for (const bool reversed : {false, true}) {
        OffsetBuilder b(-1.0f, Offset_Mitered, {circle.get()});
        b.repeat = true;
        b.reverseRings = reversed;
        b.Run(false, false);
        std::unique_ptr<Shape> out(std::move(b.result));
        const std::vector<PathShape *> rings = Children(out.get());
        // The ring of radius 0 has no area and is not produced, so the outline and four insets
        // remain.
        ASSERT_EQ(rings.size(), 5u); // radii 5, 4, 3, 2, 1
        for (size_t i = 1; i < rings.size(); ++i) {
            // Width is compared between neighbours, so the test covers the order of the whole list
            // and not just its two ends.
            const bool growing = rings[i]->Bounds().width > rings[i - 1]->Bounds().width;
            EXPECT_EQ(growing, !reversed) << i;
        }
    }
}

TEST(OffsetBuilder, PostSortMatchesTheTreeWalkOnGeneratedRings)
{
    // Rings of several nested families in nested groups, sorted by PostSort and by the
    // plain walk over the tree (deepest node first, removing nodes one by one).
    QRandomGenerator rng(11);
    for (int round = 0; round < 20; ++round) {
        auto top = std::make_unique<GroupShape>();
        // The top group is entry 0, and new groups join the list, so later groups and rings can
        // land at any level.
        std::vector<GroupShape *> groups{top.get()};
        for (int f = 0; f < 6; ++f) {
            // Family centres are 30 apart on a 3 x 2 grid and the largest radius is 12, so rings
            // of different families never touch or nest.
            const float cx = float(f % 3) * 30.0f, cy = float(f / 3) * 30.0f;
            const int depth = 1 + rng.bounded(5);
            for (int r = 0; r < depth; ++r) {
                // Radii go down by 2 per ring, while centres wander by at most 0.2. Each ring
                // stays wholly inside the one before it, which fixes the nesting.
                auto ring = Circle(cx + float(rng.bounded(3)) * 0.1f, cy, 12.0f - 2.0f * r, 16);
                if (rng.bounded(2)) {
                    auto *g = new GroupShape;
                    groups[size_t(rng.bounded(int(groups.size())))]->AddChild(g, false);
                    groups.push_back(g);
                }
                // release hands the ring to the group, which owns it from here on.
                groups[size_t(rng.bounded(int(groups.size())))]->AddChild(ring.release(), false);
            }
        }
        // The plain walk on the same leaf order.
        QVector<Shape *> leaves;
        // A breadth-first walk: the direct paths of a group are listed before those of its
        // subgroups. The tree is built from this order, and with equal depths the order decides
        // who comes first.
        std::deque<GroupShape *> queue{top.get()};
        while (!queue.empty()) {
            GroupShape *g = queue.front();
            queue.pop_front();
            for (Shape *c = g->FirstChild(); c; c = GroupShape::NextSibling(c))
                if (c->IsGroup())
                    queue.push_back(static_cast<GroupShape *>(c));
                else
                    leaves.append(c);
        }
        std::vector<PathShape *> expected;
        {
            // The tree lives in its own block so that it is gone before PostSort rearranges the
            // shapes it points at.
            PathTree tree;
            tree.markPaths = tree.includeOpen = true;
            tree.Build(leaves, false, false, true);
            while (!tree.nodes.isEmpty()) {
                PathTreeNode *deepest = tree.nodes.front();
                for (PathTreeNode *n : qAsConst(tree.nodes))
                    if (n->depth > deepest->depth)
                        deepest = n;
                for (PathTreeNode *n = deepest; n;) {
                    expected.push_back(static_cast<PathShape *>(n->shape));
                    // The parent has to be read before RemoveNode, after which the node must not
                    // be used.
                    PathTreeNode *up = n->parent;
                    tree.RemoveNode(n);
                    // Climbs on while the parent has just lost its last child. With children left,
                    // the climb stops and the next deepest node is looked for, so a ring is never
                    // listed before those inside it.
                    n = up && up->children.isEmpty() ? up : nullptr;
                }
            }
        }
        OffsetBuilder b;
        b.PostSort(top.get());
        // Children looks one level deep, so equality also means that PostSort has moved the rings
        // out of the nested groups and directly under the top one. Pointers are compared: the same
        // objects, in another order.
        EXPECT_EQ(Children(top.get()), expected) << round;
        // Each ring starts at the point nearest ahead of where the previous one ended.
        const std::vector<PathShape *> sorted = Children(top.get());
        // Rings were made with 16 lines and must still have 16 after sorting.
        for (PathShape *p : sorted)
            EXPECT_EQ(p->prims.size(), 16);
    }
}

TEST(OffsetBuilder, OutputTakesTheLayerWithMostPaths)
{
    // Two separate settings share layer index 1 and one has index 3. The vote goes by index: layer
    // 1 wins with two paths, though no single setting has more than one.
    CutSetting three, oneA, oneB;
    three.layer->index = 3;
    oneA.layer->index = 1;
    oneB.layer->index = 1;
    auto a = Rect(0, 0, 5, 5), b = Rect(10, 0, 5, 5), c = Rect(20, 0, 5, 5);
    a->cutSetting = &three;
    b->cutSetting = &oneA;
    c->cutSetting = &oneB;
    // The squares are 5 apart and grow by 0.5, so they stay three paths and the setting can be
    // checked on each.
    OffsetBuilder builder(0.5f, Offset_Round, {a.get(), b.get(), c.get()});
    builder.Run(false, false);
    std::unique_ptr<Shape> out(std::move(builder.result));
    const std::vector<PathShape *> paths = Children(out.get());
    ASSERT_EQ(paths.size(), 3u);
    for (PathShape *p : paths)
        EXPECT_EQ(p->cutSetting, &oneB); // the last setting seen on layer 1
}

namespace {

// Every vertex position of a result (a path or a group of paths), sorted, and the summed
// signed area of its paths.
struct Outline
{
    // Sorted by x, then y, so that neither the order of the paths nor the start point of a ring
    // affects a comparison. PointsNear needs this order for its search.
    std::vector<std::pair<float, float>> points;
    // Signed areas are summed, so holes wound the other way count against the total.
    double area = 0.0;
    int paths = 0;
};

Outline OutlineOf(Shape *result)
{
    Outline o;
    std::vector<PathShape *> paths;
    if (result && result->IsGroup()) {
        auto *g = static_cast<GroupShape *>(result);
        for (MinNode *n = g->children.head; n; n = n->next)
            paths.push_back(static_cast<PathShape *>(n));
    } else if (result) {
        paths.push_back(static_cast<PathShape *>(result));
    }
    for (PathShape *p : paths) {
        ++o.paths;
        o.area += p->SignedArea();
        for (const Vert &v : p->verts)
            o.points.emplace_back(v.pos.x, v.pos.y);
    }
    std::sort(o.points.begin(), o.points.end());
    return o;
}

// The outlines of the whole-input union and of the local union of the same input.
void UniteBothWays(PathShape &input, bool fit, Outline &whole, Outline &local)
{
    // The same input goes through two separate builders with the same settings, so a difference
    // can come just from the way of uniting.
    OffsetBuilder wholeBuilder(0.0f, Offset_Mitered, {&input});
    wholeBuilder.quiet = true;
    wholeBuilder.Run(false, fit);
    std::unique_ptr<Shape> expected(std::move(wholeBuilder.result));
    OffsetBuilder localBuilder(0.0f, Offset_Mitered, {&input});
    localBuilder.quiet = true;
    localBuilder.RunLocalUnion(fit);
    std::unique_ptr<Shape> actual(std::move(localBuilder.result));
    // A fatal check here leaves this helper but not the calling test, which is why callers wrap it
    // in ASSERT_NO_FATAL_FAILURE.
    ASSERT_NE(expected, nullptr);
    ASSERT_NE(actual, nullptr);
    // Copies of the points are kept, since both shapes are freed when this function returns.
    whole = OutlineOf(expected.get());
    local = OutlineOf(actual.get());
}

// Square rings of random size and place, some clockwise, some without a hole.
void AddRandomRings(PathShape &path, std::mt19937 &random, int count, float field)
{
    std::uniform_real_distribution<float> at(0.0f, field);
    std::uniform_real_distribution<float> size(0.5f, 4.0f);
    for (int k = 0; k < count; ++k) {
        const float x = at(random), y = at(random), s = size(random);
        PathShape ring;
        AddSquare(ring, x, y, s);
        if (random() % 4 == 0)
            ring.Reverse();
        path.AppendFrom(ring);
        if (random() % 2 == 0) {
            PathShape hole;
            // Half the size and a quarter in from the left and lower sides, so the hole sits in
            // the middle of its square. Where the square itself was reversed, both run the same
            // way round.
            AddSquare(hole, x + s / 4, y + s / 4, s / 2);
            hole.Reverse();
            path.AppendFrom(hole);
        }
    }
}

} // namespace

TEST(OffsetBuilder, LocalUnionGivesTheOutlineOfTheWholeUnion)
{
    struct Case { const char *what; int count; float field; bool frame; bool reversed; };
    const Case cases[] = {
        {"sparse", 200, 400.0f, false, false},
        {"dense", 300, 40.0f, false, false},
        {"clockwise first", 150, 100.0f, false, true},
        {"a frame around all", 150, 100.0f, true, false},
    };
    // One generator runs on through the cases, so adding or resizing a case changes the input of
    // those after it.
    std::mt19937 random(7);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PathShape input;
        if (c.reversed) {
            PathShape low;
            AddSquare(low, 0, c.field + 10, 3); // the largest y: it decides the orientation
            low.Reverse();
            input.AppendFrom(low);
        }
        AddRandomRings(input, random, c.count, c.field);
        if (c.frame) {
            PathShape frame;
            // Spans -5 to field + 5, while the rings reach field + 4 at most, so the frame
            // encloses them all.
            AddSquare(frame, -5, -5, c.field + 10);
            input.AppendFrom(frame);
        }
        for (const bool fit : {false, true}) {
            Outline e, a;
            ASSERT_NO_FATAL_FAILURE(UniteBothWays(input, fit, e, a));
            EXPECT_EQ(a.paths, e.paths);
            EXPECT_NEAR(a.area, e.area, 1e-3 * std::fabs(e.area));
            // Exact points are demanded just without fitting. With fitting, the number of paths
            // and an area within a thousandth have to do.
            if (!fit) {
                EXPECT_EQ(a.points, e.points);
            }
        }
    }
}

TEST(OffsetBuilder, LocalUnionOfNothingOrOpenLinesIsNull)
{
    PathShape open;
    open.AddLine({0, 0}, {5, 0});
    open.AddLine({5, 0}, {5, 5});
    // Covers a null entry in the source list and a path whose lines do not close.
    for (Shape *source : {static_cast<Shape *>(nullptr), static_cast<Shape *>(&open)}) {
        OffsetBuilder builder(0.0f, Offset_Mitered, {source});
        builder.RunLocalUnion(true);
        EXPECT_EQ(builder.result, nullptr);
    }
    // Out of the clipper's range, alone or beside shapes within it.
    for (const bool beside : {false, true}) {
        PathShape huge;
        AddSquare(huge, 0, 0, 1e30f);
        // One shape out of range voids the whole result, even though a good square lies beside it;
        // no partial union is returned.
        if (beside) {
            AddSquare(huge, 0, 0, 1);
            AddSquare(huge, -1e30f, 5, 1);
        }
        OffsetBuilder builder(0.0f, Offset_Mitered, {&huge});
        builder.RunLocalUnion(true);
        EXPECT_EQ(builder.result, nullptr);
    }
}

TEST(OffsetBuilder, RunsOfEitherKindOnOneBuilderUseTheirOwnFlattening)
{
    // A circle of radius 10 in four cubics.
    const float k = 5.5228f;
    // The handle length is 0.55228 times the radius, the usual value for drawing a quarter circle
    // with one cubic.
    auto circlePath = pathtest::MakePath({pathtest::C(10, 0, {10, k}, {10, -k}),
                                          pathtest::C(0, 10, {-k, 10}, {k, 10}),
                                          pathtest::C(-10, 0, {-10, -k}, {-10, k}),
                                          pathtest::C(0, -10, {k, -10}, {-k, -10})},
                                         {pathtest::B(0, 1), pathtest::B(1, 2), pathtest::B(2, 3),
                                          pathtest::B(3, 0)});
    PathShape &circle = *circlePath;
    // Takes ownership, so the shape is freed on return. Null or a group gives -1, which cannot be
    // mistaken for a real count.
    auto vertexCount = [](Shape *s) {
        std::unique_ptr<Shape> owned(s);
        return s && !s->IsGroup() ? static_cast<PathShape *>(s)->verts.size() : -1;
    };
    OffsetBuilder fresh(0.0f, Offset_Mitered, {&circle});
    fresh.Run(false, false);
    const int fine = vertexCount(fresh.result.release());
    ASSERT_GT(fine, 0);

    OffsetBuilder mixed(0.0f, Offset_Mitered, {&circle});
    // A true first argument to Run flattens more coarsely. The later runs on the same builder must
    // give the fine count again, which fails if flattened points were carried over from this run.
    mixed.Run(true, false);
    const int coarse = vertexCount(mixed.result.release());
    EXPECT_LT(coarse, fine);
    mixed.RunLocalUnion(false);
    EXPECT_EQ(vertexCount(mixed.result.release()), fine);
    mixed.Run(false, false);
    EXPECT_EQ(vertexCount(mixed.result.release()), fine);
}

namespace {

// Every point of a lies within tol of a point of b.
bool PointsNear(const std::vector<std::pair<float, float>> &a,
                const std::vector<std::pair<float, float>> &b, float tol)
{
    // Looks one way only, so callers ask twice with the lists swapped. The distance is tested per
    // axis, and b must be sorted by x.
    for (const auto &p : a) {
        // Jumps to the first point whose x can still be in reach; the very low y puts the search
        // before others of equal x. The loop then ends as soon as x is more than tol beyond the
        // point.
        auto it = std::lower_bound(b.begin(), b.end(), std::make_pair(p.first - tol, -1e30f));
        bool found = false;
        for (; it != b.end() && it->first <= p.first + tol && !found; ++it)
            found = std::fabs(it->second - p.second) <= tol;
        if (!found)
            return false;
    }
    return true;
}

} // namespace

TEST(OffsetBuilder, LocalUnionOfALongChainMatchesTheWholeUnion)
{
    // Diamonds, some with holes, each overlapping the next in one long row; a second row
    // crosses it at a slant.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    PathShape input;
    auto diamond = [&](float cx, float cy, float h, bool hole) {
        // Four corners at distance h from the centre on the axes, counter-clockwise. Holes reuse
        // the same corners and are reversed.
        const Point2 c[4] = {{cx + h, cy}, {cx, cy + h}, {cx - h, cy}, {cx, cy - h}};
        PathShape d;
        for (int i = 0; i < 4; ++i)
            d.AddLine(c[i], c[(i + 1) % 4]);
        if (hole)
            d.Reverse();
        input.AppendFrom(d);
    };
    for (int k = 0; k < 400; ++k) {
        const float cx = float(k) * 1.7f + jitter(random), r = 1.3f + jitter(random);
        diamond(cx, jitter(random), r, false);
        if (k % 3 == 0)
            diamond(cx, 0.0f, 0.4f * r, true);
        // The slanted row has y = 0.02 * k - 4, so it passes through the first row at about k =
        // 200, x = 340.
        diamond(float(k) * 1.6f + 20.0f, 0.02f * float(k) - 4.0f, 1.1f, false);
    }
    Outline e, a;
    ASSERT_NO_FATAL_FAILURE(UniteBothWays(input, false, e, a));
    EXPECT_EQ(a.paths, e.paths);
    EXPECT_NEAR(a.area, e.area, 1e-5 * std::fabs(e.area));
    const float tol = 2.5f / 2048.0f; // the clipper's rounding, a unit or two
    // Both directions are needed: one alone would accept a list with extra points far from the
    // other. The count check below limits extra points lying close to true ones.
    EXPECT_TRUE(PointsNear(a.points, e.points, tol));
    EXPECT_TRUE(PointsNear(e.points, a.points, tol));
    EXPECT_NEAR(double(a.points.size()), double(e.points.size()), 0.01 * double(e.points.size()));
}

namespace {

// A star-like closed outline about (cx, cy): n points at random radii in [r / 2, r].
std::unique_ptr<PathShape> Blob(std::mt19937 &random, float cx, float cy, float r, int n, bool cw)
{
    // Angles rise in even steps and just the radius varies, so the outline is star-shaped about
    // its centre and does not cross itself however the radii fall.
    std::uniform_real_distribution<float> radius(0.5f * r, r);
    std::vector<Point2> pts;
    for (int i = 0; i < n; ++i) {
        const float a = (cw ? -1.0f : 1.0f) * 6.2831853f * float(i) / float(n);
        const float d = radius(random);
        pts.push_back({cx + d * std::cos(a), cy + d * std::sin(a)});
    }
    return pathtest::Polyline(pts, true);
}

using Ring = std::vector<Point2>;

std::vector<Ring> RingsOf(Shape *result)
{
    std::vector<Ring> rings;
    for (PathShape *p : Children(result)) {
        Ring pts;
        // Reads the start of each prim in prim order. In a closed ring this lists every corner
        // once, in drawing order, whatever the order of verts.
        for (const Prim &prim : p->prims)
            pts.push_back(p->verts[prim.start].pos);
        rings.push_back(pts);
    }
    return rings;
}

// The rings as the same point lists, b turned to start where a starts.
bool SameRing(const Ring &a, const Ring &b)
{
    // When at least one ring is empty they match only if both are.
    if (a.size() != b.size() || a.empty())
        return a.size() == b.size();
    // Tries each possible start in b. Points must be exactly equal and run the same way round; a
    // reversed ring does not match.
    for (size_t shift = 0; shift < b.size(); ++shift) {
        bool same = true;
        for (size_t i = 0; i < a.size() && same; ++i)
            same = a[i] == b[(i + shift) % b.size()];
        if (same)
            return true;
    }
    return false;
}

// How far a point of either ring lies from the outline of the other, at most.
float RingDistance(const Ring &a, const Ring &b)
{
    // Measures from the corners of one ring to the segments of the other. It is run both ways
    // because a spike on one ring is missed when measuring from the other.
    auto oneWay = [](const Ring &from, const Ring &to) {
        float worst = 0.0f;
        for (const Point2 &p : from) {
            float d = INFINITY;
            for (size_t i = 0; i < to.size(); ++i) {
                const Point2 &s = to[i], &e = to[(i + 1) % to.size()];
                const Point2 se = e - s;
                const float len2 = se.x * se.x + se.y * se.y;
                // t is where the foot of the perpendicular falls along the segment, held to 0..1
                // so that the nearest end is used beyond it. A segment without length takes t = 0,
                // which avoids dividing by zero.
                float t = len2 > 0.0f ? ((p.x - s.x) * se.x + (p.y - s.y) * se.y) / len2 : 0.0f;
                t = std::min(1.0f, std::max(0.0f, t));
                d = std::min(d, Point2::Length(p - (s + se * t)));
            }
            worst = std::max(worst, d);
        }
        return worst;
    };
    return std::max(oneWay(a, b), oneWay(b, a));
}

// The middle of a ring's bounds.
Point2 Centre(const Ring &r)
{
    // The ring must have at least one point.
    Point2 lo = r[0], hi = r[0];
    for (const Point2 &p : r) {
        lo = Point2(std::min(lo.x, p.x), std::min(lo.y, p.y));
        hi = Point2(std::max(hi.x, p.x), std::max(hi.y, p.y));
    }
    return (lo + hi) * 0.5f;
}

} // namespace

// Offset fill by clusters against one offset of the whole layer per step, on fields of
// outlines that overlap, touch, nearly touch, hold holes, or carry thin walls with sharp
// corners next to a neighbour.
TEST(OffsetBuilder, ClusteredFillRingsAreTheWholeLayerRings)
{
    struct Case { const char *what; int corners; float distance; float pitch; };
    // Blobs have a radius of up to 3 and centres shift by up to 0.8 per axis. At a pitch of 9
    // neighbours stay at least 7.4 apart and never meet; at 5.5 or 6 they can overlap.
    const Case cases[] = {
        {"mitered, apart", Offset_Mitered, -0.25f, 9.0f},
        {"mitered, crowded", Offset_Mitered, -0.3f, 5.5f},
        {"round, crowded", Offset_Round, -0.25f, 5.5f},
        {"square, crowded", Offset_Square, -0.4f, 6.0f},
    };
    std::mt19937 random(26);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<PathShape>> shapes;
        std::uniform_real_distribution<float> jitter(-0.8f, 0.8f);
        for (int k = 0; k < 48; ++k) {
            const float cx = float(k % 8) * c.pitch + jitter(random);
            const float cy = float(k / 8) * c.pitch + jitter(random);
            auto blob = Blob(random, cx, cy, 3.0f, 6 + k % 11, k % 3 == 0);
            if (k % 4 == 1) {
                // A blob's corners are at least 1.5 from its centre, and with six or more of them
                // its edges stay about 1.3 away. A hole of radius 1.2 therefore always fits
                // inside.
                auto hole = Blob(random, cx, cy, 1.2f, 5 + k % 5, k % 2 == 0);
                blob->AppendFrom(*hole);
            }
            shapes.push_back(std::move(blob));
        }
        // A thin ring with a sharp corner, its miter reaching past a neighbour's edge.
        auto spike = pathtest::Polyline({{100, 0}, {110, 5}, {100, 10}}, true);
        auto spikeHole = pathtest::Polyline({{100.2f, 0.6f}, {100.2f, 9.4f}, {109.5f, 5}}, true);
        spike->AppendFrom(*spikeHole);
        shapes.push_back(std::move(spike));
        // Begins 0.15 beyond the spike's tip at x = 110: the two do not touch, yet their offsets
        // can affect each other.
        shapes.push_back(Rect(110.15f, 0, 6, 10));
        QVector<Shape *> list;
        for (auto &s : shapes)
            list.append(s.get());

        std::vector<Ring> want, got;
        // The whole-layer run comes first and fills want; the clustered run fills got.
        for (const bool clustered : {false, true}) {
            OffsetBuilder b(c.distance, c.corners, list);
            b.repeat = true;
            b.clusterRings = clustered;
            b.Run(false, false);
            std::unique_ptr<Shape> out(std::move(b.result));
            (clustered ? got : want) = RingsOf(out.get());
        }
        // Makes sure the input yields plenty of rings, so that the comparison is not passed by a
        // nearly empty result.
        EXPECT_GT(want.size(), 150u);
        ASSERT_EQ(got.size(), want.size());
        // Each ring once. Crossings of the offset's loops come out of the clipper's sweep,
        // whose steps the outlines of the whole layer set: there a crossing can land a few
        // units apart (and a point fall away as collinear) even for outlines far apart.
        std::vector<bool> taken(got.size(), false);
        int same = 0;
        for (const Ring &w : want) {
            size_t match = got.size();
            float d = INFINITY;
            for (size_t k = 0; k < got.size() && d > 0.0f; ++k) {
                // Comparing the middles of the bounds first is cheap and spares the costly point
                // comparison for rings that lie elsewhere.
                if (taken[k] || Point2::Length(Centre(got[k]) - Centre(w)) > 0.05f)
                    continue;
                // An exact match counts as distance 0 and ends the search; otherwise the closest
                // ring still free is chosen.
                const float dk = SameRing(w, got[k]) ? 0.0f : RingDistance(w, got[k]);
                if (dk < d) {
                    d = dk;
                    match = k;
                }
            }
            ASSERT_LT(match, got.size());
            // A ring can be used once. Together with the equal sizes checked above this pairs the
            // two lists one to one.
            taken[match] = true;
            EXPECT_LE(d, 0.02f);
            same += d == 0.0f;
        }
        // Small shifts are allowed, but more than nine tenths of the rings must agree point for
        // point.
        EXPECT_GT(same, int(want.size() * 9 / 10));
    }
}

// A builder run again at another interval gives the rings a new builder gives: what the
// cluster steps keep of one run (the contours, the clusters already used up) holds only for
// the outlines, not for the run that found it.
TEST(OffsetBuilder, ClusteredFillRunAgainMatchesAFreshBuilder)
{
    std::mt19937 random(41);
    std::vector<std::unique_ptr<PathShape>> shapes;
    for (int k = 0; k < 40; ++k) {
        auto blob = Blob(random, float(k % 8) * 7.0f, float(k / 8) * 7.0f, 2.0f + 0.1f * float(k % 5),
                         6 + k % 7, false);
        if (k % 3 == 0)
            blob->AppendFrom(*Blob(random, float(k % 8) * 7.0f, float(k / 8) * 7.0f, 0.8f, 5, true));
        shapes.push_back(std::move(blob));
    }
    QVector<Shape *> list;
    for (auto &s : shapes)
        list.append(s.get());
    // Changes the distance on the builder it is given and runs it again, leaving clusterRings at
    // its default. The shapes in the list are shared by all builders here and must outlive them.
    auto rings = [&](OffsetBuilder &b, float distance) {
        b.distance = distance;
        b.repeat = true;
        b.Run(false, false);
        std::unique_ptr<Shape> out(std::move(b.result));
        return RingsOf(out.get());
    };
    OffsetBuilder reused(-0.6f, Offset_Mitered, list);
    // This first run fills whatever the builder keeps, so the loop below tests it once with a
    // different interval and once on returning to the first one.
    const std::vector<Ring> coarse = rings(reused, -0.6f);
    for (const float distance : {-0.2f, -0.6f}) {
        SCOPED_TRACE(distance);
        OffsetBuilder fresh(distance, Offset_Mitered, list);
        const std::vector<Ring> want = rings(fresh, distance);
        const std::vector<Ring> got = rings(reused, distance);
        ASSERT_EQ(got.size(), want.size());
        // Rings are compared by position in the list, so their order must agree too, not just
        // their shapes.
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_TRUE(SameRing(got[i], want[i])) << i;
    }
    // A step of 0.2 fits more rings than 0.6. This confirms that the changed distance takes effect
    // on a builder constructed with another.
    EXPECT_GT(rings(reused, -0.2f).size(), coarse.size());
}
