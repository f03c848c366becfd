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
    if (backwards)
        std::reverse(c.begin(), c.end());
    auto p = std::make_unique<PathShape>();
    QVector<Vert> vs;
    for (int i = 0; i < 4; ++i) {
        const Point2 &q = c[(first + i) % 4];
        vs.append(V(q.x + dx, q.y + dy));
    }
    p->verts = vs;
    p->prims = QVector<Prim>{L(0, 1), L(1, 2), L(2, 3), L(3, 0)};
    return p;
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
    cases[4].other->SetXForm(XForm::FromTranslation(Point2(0, 5)));
    for (Case &c : cases) {
        EXPECT_EQ(a->MatchesPath(c.other.get(), 0.1f), c.match) << c.name;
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
    EXPECT_FALSE(whole->MatchesPath(halves.get(), 0.1f));

    PathShape empty, empty2;
    EXPECT_FALSE(empty.MatchesPath(&empty2, 0.1f));
    EXPECT_FALSE(whole->MatchesPath(nullptr, 0.1f));
    // No distance is at most a negative tolerance (its square is positive).
    auto same = Polyline({{0, 0}, {10, 0}}, false);
    EXPECT_TRUE(whole->MatchesPath(same.get(), 0.0f));
    EXPECT_FALSE(whole->MatchesPath(same.get(), -0.1f));
    EXPECT_FALSE(whole->MatchesPath(same.get(), std::nanf("")));

    // A cubic and a line on the same ends never match.
    auto curve = MakePath({C(0, 0, {3, 3}, {1, 0}), C(10, 0, {1, 0}, {7, 3})}, {B(0, 1)});
    EXPECT_FALSE(curve->MatchesPath(whole.get(), 0.1f));
    EXPECT_FALSE(whole->MatchesPath(curve.get(), 0.1f));
}

TEST(CompareMatchesPath, CubicControlsFollowTheDirection)
{
    auto curve = MakePath({C(0, 0, {3, 3}, {1, 0}), C(10, 0, {1, 0}, {7, 3})}, {B(0, 1)});
    // The same curve stored backwards: its controls sit on the other handles.
    auto back = MakePath({C(10, 0, {7, 3}, {1, 0}), C(0, 0, {1, 0}, {3, 3})}, {B(0, 1)});
    EXPECT_TRUE(curve->MatchesPath(back.get(), 0.01f));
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
    EXPECT_TRUE(ShapesShareProperty(1, PropertyValue::Float(2, 50.0f), {}));

    auto a = Square(0, false);
    auto b = Square(1, false);
    a->powerScale = 0.5f;
    b->powerScale = 0.5f;
    a->cutOrderPriority = 3;
    b->cutOrderPriority = 4;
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
    EXPECT_TRUE(ShapesShareProperty(2, PropertyValue::Int(0, 7), both));
}

TEST(CompareShareProperty, GroupsAreWalkedForBaseIndicesOnly)
{
    GroupShape outer;
    auto *inner = new GroupShape;
    auto *deep = Square(0, false).release();
    auto *flat = Square(1, false).release();
    inner->AddChild(deep, false);
    outer.AddChild(inner, false);
    outer.AddChild(flat, false);
    const QVector<Shape *> list{&outer};
    EXPECT_TRUE(ShapesShareProperty(0, PropertyValue::Int(1, 0), list));
    deep->cutOrderPriority = 9;
    EXPECT_FALSE(ShapesShareProperty(0, PropertyValue::Int(1, 0), list));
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
    ASSERT_GT(r1.PropertyCount(), 3);
    ASSERT_TRUE(r1.PropertyInfo(3, info));
    const QVector<Shape *> both{&r1, &r2};
    if (info.kind >= 2) {
        float v = 0;
        ASSERT_TRUE(r1.GetFloatProperty(3, v));
        EXPECT_TRUE(ShapesShareProperty(3, PropertyValue::Float(info.kind, v), both));
        EXPECT_FALSE(ShapesShareProperty(3, PropertyValue::Float(info.kind, v + 1), both));
        EXPECT_FALSE(ShapesShareProperty(3, PropertyValue::Float(info.kind ^ 1, v), both));
    } else {
        int v = 0;
        ASSERT_TRUE(r1.GetIntProperty(3, v));
        EXPECT_TRUE(ShapesShareProperty(3, PropertyValue::Int(info.kind, v), both));
        EXPECT_FALSE(ShapesShareProperty(3, PropertyValue::Int(info.kind, v + 1), both));
    }
    const int past = r1.PropertyCount();
    EXPECT_FALSE(ShapesShareProperty(past, PropertyValue::Int(0, 0), both));
    // A path has no kind properties.
    auto p = Square(0, false);
    EXPECT_FALSE(ShapesShareProperty(3, PropertyValue::Int(0, 0), {p.get()}));
}
