/*
 * Checks two shape comparisons: whether two paths draw the same outline within a tolerance, and
 * whether the shapes in a list agree on given property values. The path tests build small outlines
 * from the fixture helpers and vary one thing at a time, such as start vertex, direction,
 * transform or a control point. The property tests set fields directly, then ask by index. Single
 * questions go through a one-query wrapper around the batched call, and the last test uses that
 * wrapper as the reference for batches of several queries.
 */
#include "PathFixtures.h"

#include "core/shapes/GroupShape.h"
#include "core/shapes/RectShape.h"
#include "core/shapes/ShapeCompare.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pathtest;

namespace {

// Square starting at corner `first`, counter-clockwise or backwards, offset by (dx, dy).
std::unique_ptr<PathShape> Square(int first, bool backwards, float dx = 0, float dy = 0)
{
    QVector<Point2> c = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Reversing before the rotation means `first` counts in the reversed list: Square(1, true)
    // runs (10, 10), (10, 0), (0, 0), (0, 10).
    if (backwards)
        std::reverse(c.begin(), c.end());
    auto p = std::make_unique<PathShape>();
    QVector<Vert> vs;
    for (int i = 0; i < 4; ++i) {
        // The modulo wraps the start around, so first = 2 gives corners 2, 3, 0, 1.
        const Point2 &q = c[(first + i) % 4];
        vs.append(V(q.x + dx, q.y + dy));
    }
    p->verts = vs;
    // The prims refer to positions in the rotated list, so they stay the same for any start; L(3,
    // 0) closes the outline.
    p->prims = QVector<Prim>{L(0, 1), L(1, 2), L(2, 3), L(3, 0)};
    return p;
}

// One property asked on its own.
bool ShapesShareProperty(int index, const PropertyValue &value, const QVector<Shape *> &shapes)
{
    // One query gives one answer, so front() has an element to read even when `shapes` is empty.
    return ShapesShareProperties({{index, value}}, shapes).front();
}

} // namespace

TEST(CompareMatchesPath, StartAndDirectionDoNotMatter)
{
    auto a = Square(0, false);
    struct Case
    {
        const char *name;
        std::unique_ptr<PathShape> other;
        bool match;
    };
    Case cases[] = {
        {"third corner", Square(2, false), true},
        {"backwards", Square(1, true), true},
        {"half tolerance off", Square(0, false, 0.05f, 0), true},
        {"twice tolerance off", Square(0, false, 0.2f, 0), false},
        {"moved by transform", Square(0, false), false},
    };
    // The stored vertices stay equal to those of `a`; the transform alone moves this square 5
    // units, far beyond the 0.1 tolerance, so a match on raw positions would show up here as a
    // failure.
    cases[4].other->SetXForm(XForm::FromTranslation(Point2(0, 5)));
    for (Case &c : cases) {
        EXPECT_EQ(a->MatchesPath(c.other.get(), 0.1f), c.match) << c.name;
        // Asked the other way round as well, since the answer must not depend on which path is the
        // receiver.
        EXPECT_EQ(c.other->MatchesPath(a.get(), 0.1f), c.match) << c.name;
    }
    // The same transform on both sides matches again.
    a->SetXForm(XForm::FromTranslation(Point2(0, 5)));
    EXPECT_TRUE(a->MatchesPath(cases[4].other.get(), 0.1f));
}

TEST(CompareMatchesPath, CountsKindsAndEmptyPaths)
{
    auto whole = Polyline({{0, 0}, {10, 0}}, false);
    auto halves = Polyline({{0, 0}, {5, 0}, {10, 0}}, false);
    // Both draw the same 10-unit segment, but one has a single prim and the other two, and an
    // extra vertex on a straight line is not merged away.
    EXPECT_FALSE(whole->MatchesPath(halves.get(), 0.1f));

    PathShape empty, empty2;
    // Two empty paths do not count as equal, so a caller cannot take "nothing against nothing" for
    // a match.
    EXPECT_FALSE(empty.MatchesPath(&empty2, 0.1f));
    EXPECT_FALSE(whole->MatchesPath(nullptr, 0.1f));
    // No distance is at most a negative tolerance (its square is positive).
    auto same = Polyline({{0, 0}, {10, 0}}, false);
    // Zero tolerance is valid and still accepts exact copies, because a distance of 0 is at most
    // 0.
    EXPECT_TRUE(whole->MatchesPath(same.get(), 0.0f));
    EXPECT_FALSE(whole->MatchesPath(same.get(), -0.1f));
    // Comparisons with NaN are false, so the distance test has to be written to accept on "at
    // most" rather than reject on "greater than".
    EXPECT_FALSE(whole->MatchesPath(same.get(), std::nanf("")));

    // A cubic and a line on the same ends never match.
    auto curve = MakePath({C(0, 0, {3, 3}, {1, 0}), C(10, 0, {1, 0}, {7, 3})}, {B(0, 1)});
    EXPECT_FALSE(curve->MatchesPath(whole.get(), 0.1f));
    EXPECT_FALSE(whole->MatchesPath(curve.get(), 0.1f));
}

TEST(CompareMatchesPath, CubicControlsFollowTheDirection)
{
    // A cubic leaves its start by that vertex's first handle and reaches its end by the second
    // one, here (3, 3) and (7, 3). The (1, 0) handles belong to no prim and must not affect the
    // match.
    auto curve = MakePath({C(0, 0, {3, 3}, {1, 0}), C(10, 0, {1, 0}, {7, 3})}, {B(0, 1)});
    // The same curve stored backwards: its controls sit on the other handles.
    auto back = MakePath({C(10, 0, {7, 3}, {1, 0}), C(0, 0, {1, 0}, {3, 3})}, {B(0, 1)});
    EXPECT_TRUE(curve->MatchesPath(back.get(), 0.01f));
    // The ends agree and one control is moved by 1 unit, from (3, 3) to (3, 4), so the difference
    // lies in the controls alone.
    auto bent = MakePath({C(0, 0, {3, 4}, {1, 0}), C(10, 0, {1, 0}, {7, 3})}, {B(0, 1)});
    EXPECT_FALSE(curve->MatchesPath(bent.get(), 0.01f));
}

TEST(CompareMatchesPath, OnlyTheFirstCandidateIsTried)
{
    // Two triangles sharing the edge a -> b, drawn a b c a b d a. The other path is the same
    // drawing started at its second a -> b: aligning on its first a -> b fails at once, and
    // the second occurrence, which would fit, is never tried.
    const Point2 a(0, 0), b(10, 0), c(5, 8), d(5, -8);
    auto me = Polyline({a, b, c, a, b, d, a}, false);
    auto other = Polyline({a, b, d, a, b, c, a}, false);
    EXPECT_FALSE(me->MatchesPath(other.get(), 0.01f));
    auto same = Polyline({a, b, c, a, b, d, a}, false);
    EXPECT_TRUE(me->MatchesPath(same.get(), 0.01f));
}

TEST(CompareShareProperty, BaseProperties)
{
    // With no shapes nothing can differ, so the answer is true for an empty list.
    EXPECT_TRUE(ShapesShareProperty(1, PropertyValue::Float(2, 50.0f), {}));

    auto a = Square(0, false);
    auto b = Square(1, false);
    // The field holds a fraction while property 1 is asked in percent: 0.5 is matched by 50 and
    // not by 50.1.
    a->powerScale = 0.5f;
    b->powerScale = 0.5f;
    a->cutOrderPriority = 3;
    b->cutOrderPriority = 4;
    // With one shape locked and the other not, property 2 is shared for neither 1 nor 0.
    b->SetLocked(true);
    const QVector<Shape *> both{a.get(), b.get()};
    struct Case
    {
        int index;
        PropertyValue value;
        bool shared;
    } cases[] = {
        {1, PropertyValue::Float(2, 50.0f), true},
        {1, PropertyValue::Float(2, 50.1f), false},
        {0, PropertyValue::Int(1, 3), false},
        {2, PropertyValue::Int(0, 1), false},
        {2, PropertyValue::Int(0, 0), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShapesShareProperty(c.index, c.value, both), c.shared) << c.index;
    b->cutOrderPriority = 3;
    a->SetLocked(true);
    EXPECT_TRUE(ShapesShareProperty(0, PropertyValue::Int(1, 3), both));
    // Any nonzero integer stands for "locked", so 7 matches two locked shapes just as 1 would.
    EXPECT_TRUE(ShapesShareProperty(2, PropertyValue::Int(0, 7), both));
}

TEST(CompareShareProperty, GroupsAreWalkedForBaseIndicesOnly)
{
    GroupShape outer;
    auto *inner = new GroupShape;
    // release() hands the bare pointer over to the group; it stays usable below for changing
    // fields while the child sits in the tree.
    auto *deep = Square(0, false).release();
    auto *flat = Square(1, false).release();
    inner->AddChild(deep, false);
    outer.AddChild(inner, false);
    outer.AddChild(flat, false);
    // Only the outermost group is listed, so a difference in `deep` is found by walking down two
    // levels.
    const QVector<Shape *> list{&outer};
    EXPECT_TRUE(ShapesShareProperty(0, PropertyValue::Int(1, 0), list));
    deep->cutOrderPriority = 9;
    EXPECT_FALSE(ShapesShareProperty(0, PropertyValue::Int(1, 0), list));
    // Put back to 0 so that the next check fails because of `inner` alone.
    deep->cutOrderPriority = 0;
    inner->cutOrderPriority = 9; // nested groups are tested too
    EXPECT_FALSE(ShapesShareProperty(0, PropertyValue::Int(1, 0), list));
    inner->cutOrderPriority = 0;
    EXPECT_FALSE(ShapesShareProperty(3, PropertyValue::Int(1, 0), list));
}

TEST(CompareShareProperty, KindProperties)
{
    RectShape r1, r2;
    ShapePropertyInfo info;
    // Indices 0 to 2 are the base properties, so a count above 3 guarantees that index 3 exists
    // and belongs to the rectangle.
    ASSERT_GT(r1.PropertyCount(), 3);
    ASSERT_TRUE(r1.PropertyInfo(3, info));
    const QVector<Shape *> both{&r1, &r2};
    // Kinds from 2 up are read as floats and lower ones as integers; branching on the reported
    // kind keeps the test independent of which one index 3 has.
    if (info.kind >= 2) {
        float v = 0;
        ASSERT_TRUE(r1.GetFloatProperty(3, v));
        EXPECT_TRUE(ShapesShareProperty(3, PropertyValue::Float(info.kind, v), both));
        EXPECT_FALSE(ShapesShareProperty(3, PropertyValue::Float(info.kind, v + 1), both));
        // Flipping the low bit turns kind 2 into 3 or 3 into 2, still a float kind. The value is
        // unchanged, so the kind mismatch alone must give false.
        EXPECT_FALSE(ShapesShareProperty(3, PropertyValue::Float(info.kind ^ 1, v), both));
    } else {
        int v = 0;
        ASSERT_TRUE(r1.GetIntProperty(3, v));
        EXPECT_TRUE(ShapesShareProperty(3, PropertyValue::Int(info.kind, v), both));
        EXPECT_FALSE(ShapesShareProperty(3, PropertyValue::Int(info.kind, v + 1), both));
    }
    // Valid indices end at the count minus one, so the count itself is the first index out of
    // range.
    const int past = r1.PropertyCount();
    EXPECT_FALSE(ShapesShareProperty(past, PropertyValue::Int(0, 0), both));
    // A path has no kind properties.
    auto p = Square(0, false);
    EXPECT_FALSE(ShapesShareProperty(3, PropertyValue::Int(0, 0), {p.get()}));
}

// Several properties asked in one walk answer as each asked on its own, whether the walk
// runs to the end or stops once every property has differed, nulls and groups included.
TEST(CompareShareProperty, SeveralQueriesAnswerAsEachAlone)
{
    auto a = Square(0, false);
    auto b = Square(1, false);
    auto c = Square(2, false);
    RectShape r1, r2;
    GroupShape group;
    auto *child = Square(3, false).release();
    group.AddChild(child, false);
    b->cutOrderPriority = 2;
    c->powerScale = 0.5f;
    c->SetLocked(true);
    child->cutOrderPriority = 2;
    int rectValue = 0;
    r1.GetIntProperty(3, rectValue);
    float rectFloat = 0.0f;
    r1.GetFloatProperty(3, rectFloat);
    ShapePropertyInfo rectInfo;
    ASSERT_TRUE(r1.PropertyInfo(3, rectInfo));
    // Just the value read by the getter that fits the kind is used; the other variable is ignored.
    const PropertyValue rectOwn = rectInfo.kind >= 2 ? PropertyValue::Float(rectInfo.kind, rectFloat)
                                                     : PropertyValue::Int(rectInfo.kind, rectValue);
    // Property 0 is asked twice, for 0 and for 2, so a shape with either priority settles one
    // query while the other stays open.
    const std::vector<PropertyQuery> base = {{0, PropertyValue::Int(1, 0)},
                                             {1, PropertyValue::Float(2, 100.0f)},
                                             {2, PropertyValue::Int(0, 0)},
                                             {0, PropertyValue::Int(1, 2)}};
    struct Case
    {
        const char *name;
        QVector<Shape *> shapes;
        std::vector<PropertyQuery> queries;
    } cases[] = {
        {"none", {}, base},
        {"all alike", {a.get(), nullptr, a.get()}, base},
        {"one differs late", {a.get(), a.get(), b.get()}, base},
        {"all differ by the end", {a.get(), b.get(), c.get(), a.get()}, base},
        {"group child differs", {a.get(), &group}, base},
        {"kind property", {&r1, &r2}, {{3, rectOwn}, {0, PropertyValue::Int(1, 0)}}},
        {"kind property of a group", {&r1, &group}, {{3, rectOwn}, {1, PropertyValue::Float(2, 100.0f)}}},
        {"no queries", {a.get()}, {}},
    };
    for (const Case &k : cases) {
        const std::vector<bool> together = ShapesShareProperties(k.queries, k.shapes);
        // Must stop the test on a wrong size, as the loop below indexes `together` by query
        // number.
        ASSERT_EQ(together.size(), k.queries.size()) << k.name;
        for (size_t q = 0; q < k.queries.size(); ++q)
            EXPECT_EQ(together[q], ShapesShareProperty(k.queries[q].index, k.queries[q].value, k.shapes))
                << k.name << " query " << q;
    }
    // Against known answers too: the walk that stops early still marks every differing one.
    const std::vector<bool> late = ShapesShareProperties(base, {a.get(), b.get(), c.get()});
    // `a` has priority 0 and rules out the last query, `b` with priority 2 the first, and `c` the
    // two middle ones by its power of 50 and its lock.
    EXPECT_EQ(late, (std::vector<bool>{false, false, false, false}));
    const std::vector<bool> mixed = ShapesShareProperties(base, {a.get(), &group});
    // The group's child has priority 2, against 0 for `a`, so both priority queries fail, while
    // power and lock agree throughout and stay true.
    EXPECT_EQ(mixed, (std::vector<bool>{false, true, true, false}));
}
