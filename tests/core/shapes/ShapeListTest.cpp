#include "ShapeTestDouble.h"

#include "PathFixtures.h"

#include "core/shapes/ArrayShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapeList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

TEST(ShapeListSelection, AddRemoveClearKeepSelectedFlags)
{
    ProbeShape a, b;
    ShapeList sel(ShapeList::Selection);
    EXPECT_FALSE(sel.Add(nullptr));
    EXPECT_TRUE(sel.Add(&a));
    EXPECT_TRUE(a.IsSelected());
    a.editFlags |= Shape::Edit_Locked;
    const quint8 flags = a.editFlags;
    EXPECT_FALSE(sel.Add(&a)); // already there: nothing changes
    EXPECT_EQ(sel.Count(), 1);
    EXPECT_EQ(a.editFlags, flags);
    EXPECT_TRUE(sel.Add(&b));

    EXPECT_TRUE(sel.Remove(&a));
    EXPECT_FALSE(a.IsSelected());
    EXPECT_FALSE(sel.Remove(&a));
    sel.Clear();
    EXPECT_FALSE(b.IsSelected());
    EXPECT_TRUE(sel.IsEmpty());

    sel.SetShapes({&a, nullptr, &b, &a});
    EXPECT_EQ(sel.Shapes(), (QVector<Shape *>{&a, &b}));
    EXPECT_TRUE(a.IsSelected());
    EXPECT_TRUE(b.IsSelected());
    sel.SetShapes({&b});
    EXPECT_FALSE(a.IsSelected());
    EXPECT_TRUE(b.IsSelected());

    // A shape that carries the flag from elsewhere (a copy of a selected shape) is taken,
    // before or after a repeat.
    ProbeShape copy;
    copy.SetSelected(true);
    sel.SetShapes({&a, &a, &copy, &b});
    EXPECT_EQ(sel.Shapes(), (QVector<Shape *>{&a, &copy, &b}));
    sel.SetShapes({&copy, &b, &copy});
    EXPECT_EQ(sel.Shapes(), (QVector<Shape *>{&copy, &b}));
    EXPECT_FALSE(a.IsSelected());
    EXPECT_TRUE(copy.IsSelected());
    sel.Clear();
    EXPECT_FALSE(copy.IsSelected());
}

// The vector helpers accept a null entry in the selection's own vector; the list's later
// operations step over it.
TEST(ShapeListSelection, NullFromVectorHelpersIsHarmless)
{
    ProbeShape a;
    ShapeList sel(ShapeList::Selection);
    sel.Add(&a);
    ASSERT_TRUE(ShapeVectorInsert(sel.shapes, 0, nullptr));
    EXPECT_TRUE(sel.Remove(nullptr));
    ASSERT_TRUE(ShapeVectorInsert(sel.shapes, 1, nullptr));
    sel.SetShapes(sel.Shapes());
    EXPECT_EQ(sel.Shapes(), QVector<Shape *>{&a});
    ASSERT_TRUE(ShapeVectorInsert(sel.shapes, 0, nullptr));
    sel.Clear();
    EXPECT_FALSE(a.IsSelected());
}

// The list's kept bounds answer as a fresh walk after every kind of change of the list or
// of a listed shape.
TEST(ShapeListSelection, KeptBoundsFollowEveryChange)
{
    ProbeShape a, b, c;
    a.local = Rect2(0, 0, 10, 10);
    b.local = Rect2(20, 20, 5, 5);
    c.local = Rect2(-30, 5, 1, 1);
    ShapeList sel(ShapeList::Selection);
    struct Case
    {
        const char *name;
        std::function<void()> change;
    } cases[] = {
        {"added", [&] { sel.Add(&a); }},
        {"second added", [&] { sel.Add(&b); }},
        {"moved", [&] { b.Translate(Point2(4, -2)); }},
        {"transform set", [&] { a.SetXForm(XForm::FromScale(3)); }},
        {"geometry edited", [&] {
             b.local = Rect2(20, 20, 50, 5);
             b.InvalidateAll();
         }},
        {"replaced by a vector helper", [&] { ShapeVectorReplace(sel.shapes, &a, &c); }},
        {"inserted by a vector helper", [&] { ShapeVectorInsert(sel.shapes, 0, &a); }},
        {"removed", [&] { sel.Remove(&c); }},
        {"set", [&] { sel.SetShapes({&c}); }},
        {"cleared", [&] { sel.Clear(); }},
    };
    Rect2 before(1, 2, 3, 4);
    for (const Case &k : cases) {
        k.change();
        Rect2 kept(1, 2, 3, 4), fresh(1, 2, 3, 4);
        const bool found = sel.Bounds(kept);
        EXPECT_EQ(found, ShapesBounds(sel.Shapes(), fresh)) << k.name;
        EXPECT_EQ(kept, fresh) << k.name;
        EXPECT_NE(kept, before) << k.name; // each step changes the bounds
        before = kept;
        // Asked again with nothing changed: the same answer.
        Rect2 again(1, 2, 3, 4);
        EXPECT_EQ(sel.Bounds(again), found) << k.name;
        EXPECT_EQ(again, kept) << k.name;
    }
}

// A selection long enough to be taken in threads takes each shape once, in order, clears
// the flags of the shapes it lets go, and keeps the bounds the plain union gives, stale
// bounds worked out on the way.
TEST(ShapeListSelection, LongListsTakeTheShapesAndBoundsOfThePlainWalk)
{
    constexpr int n = 70000;
    std::vector<ProbeShape> probes(n);
    for (int i = 0; i < n; ++i) {
        probes[size_t(i)].local = Rect2(float(i % 331) * 0.37f, float(i % 97) * -1.3f, 0.5f + float(i % 7), 1.0f);
        if (i % 3 == 0)
            probes[size_t(i)].Bounds(); // current; the others are stale
    }
    QVector<Shape *> all;
    for (ProbeShape &p : probes)
        all.append(&p);
    ShapeList sel(ShapeList::Selection);
    struct Case
    {
        const char *name;
        QVector<Shape *> given;
        QVector<Shape *> expect;
    };
    QVector<Shape *> withNulls = all, twice = all, firstHalf = all.mid(0, n / 2);
    withNulls[5] = nullptr;
    withNulls[n - 1] = nullptr;
    twice.append(all[7]);
    QVector<Shape *> withoutNulls = all;
    withoutNulls.remove(n - 1);
    withoutNulls.remove(5);
    const Case cases[] = {
        {"every shape", all, all},
        {"half of them", firstHalf, firstHalf},
        {"with nulls", withNulls, withoutNulls},
        {"one given twice", twice, all},
        {"every shape again", all, all},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sel.SetShapes(c.given);
        ASSERT_EQ(sel.Shapes(), c.expect);
        int selected = 0;
        for (ProbeShape &p : probes)
            selected += p.IsSelected();
        EXPECT_EQ(selected, c.expect.size());
        Rect2 kept, fresh;
        ASSERT_TRUE(sel.Bounds(kept));
        ASSERT_TRUE(ShapesBounds(sel.Shapes(), fresh));
        EXPECT_EQ(std::memcmp(&kept, &fresh, sizeof kept), 0);
    }
    // A shape that carries the flag from elsewhere is taken as well.
    sel.Clear();
    probes[3].SetSelected(true);
    sel.SetShapes(all);
    EXPECT_EQ(sel.Shapes(), all);
    sel.Clear();
    for (ProbeShape &p : probes)
        ASSERT_FALSE(p.IsSelected());
}

TEST(ShapeListSelection, DestructorClearsFlagsDeletesNothing)
{
    const int before = Shape::liveCount;
    ProbeShape a;
    {
        ShapeList sel(ShapeList::Selection);
        sel.Add(&a);
    }
    EXPECT_FALSE(a.IsSelected());
    EXPECT_EQ(Shape::liveCount, before + 1);
}

TEST(ShapeListOwning, RemoveClearAndDestructorDelete)
{
    const int before = Shape::liveCount;
    {
        ShapeList clip(ShapeList::Owning);
        auto *a = new ProbeShape;
        auto *b = new ProbeShape;
        auto *c = new ProbeShape;
        clip.Add(a);
        clip.Add(b);
        clip.Add(c);
        EXPECT_FALSE(a->IsSelected()); // the owning list leaves the flag alone
        EXPECT_EQ(Shape::liveCount, before + 3);
        EXPECT_TRUE(clip.Remove(b));
        EXPECT_EQ(Shape::liveCount, before + 2);
        ProbeShape outside;
        EXPECT_FALSE(clip.Remove(&outside)); // not ours: not deleted
        clip.Clear();
        EXPECT_EQ(Shape::liveCount, before + 1);
        clip.Add(new ProbeShape);
    }
    EXPECT_EQ(Shape::liveCount, before);
}

TEST(ShapeListOwning, SetShapesTakesEachShapeOnce)
{
    const int before = Shape::liveCount;
    {
        ShapeList clip(ShapeList::Owning);
        auto *a = new ProbeShape;
        auto *b = new ProbeShape;
        clip.SetShapes({a, b, a, nullptr, b});
        EXPECT_EQ(clip.Shapes(), (QVector<Shape *>{a, b}));
        EXPECT_EQ(Shape::liveCount, before + 2);
        // Replacing the contents deletes the previous shapes once each.
        auto *c = new ProbeShape;
        clip.SetShapes({c, c});
        EXPECT_EQ(Shape::liveCount, before + 1);
    }
    EXPECT_EQ(Shape::liveCount, before);
}

// Setting an owning list to contents that include its own shapes (its own vector among them)
// keeps those shapes alive and deletes only the ones left out.
TEST(ShapeListOwning, SetShapesKeepsShapesGivenAgain)
{
    const int before = Shape::liveCount;
    {
        ShapeList clip(ShapeList::Owning);
        auto *a = new ProbeShape;
        auto *b = new ProbeShape;
        clip.SetShapes({a, b});
        clip.SetShapes(clip.Shapes());
        EXPECT_EQ(clip.Shapes(), (QVector<Shape *>{a, b}));
        EXPECT_EQ(Shape::liveCount, before + 2);
        auto *c = new ProbeShape;
        clip.SetShapes({b, c});
        EXPECT_EQ(clip.Shapes(), (QVector<Shape *>{b, c}));
        EXPECT_EQ(Shape::liveCount, before + 2); // only a went
        b->local = Rect2(1, 1, 1, 1);           // still alive
    }
    EXPECT_EQ(Shape::liveCount, before);

    // The selection ends with exactly the new shapes flagged.
    ProbeShape x, y;
    ShapeList selection(ShapeList::Selection);
    selection.SetShapes({&x, &y});
    selection.SetShapes({&y});
    EXPECT_FALSE(x.IsSelected());
    EXPECT_TRUE(y.IsSelected());
    selection.SetShapes(selection.Shapes());
    EXPECT_TRUE(y.IsSelected());
}

TEST(ShapeVectorHelpers, InsertRemoveReplace)
{
    ProbeShape a, b, c;
    QVector<Shape *> v;
    EXPECT_FALSE(ShapeVectorInsert(v, 1, &a));
    EXPECT_FALSE(ShapeVectorInsert(v, -1, &a));
    EXPECT_FALSE(a.IsSelected());
    EXPECT_TRUE(ShapeVectorInsert(v, 0, &a));
    EXPECT_TRUE(ShapeVectorInsert(v, 1, &b));
    EXPECT_TRUE(a.IsSelected());
    EXPECT_EQ(v, (QVector<Shape *>{&a, &b}));

    ShapeVectorReplace(v, &c, &a); // c absent: nothing
    EXPECT_TRUE(a.IsSelected());
    ShapeVectorReplace(v, &a, &c);
    EXPECT_EQ(v, (QVector<Shape *>{&c, &b}));
    EXPECT_FALSE(a.IsSelected());
    EXPECT_TRUE(c.IsSelected());

    EXPECT_FALSE(ShapeVectorRemoveAt(v, 2));
    EXPECT_TRUE(ShapeVectorRemoveAt(v, 1));
    EXPECT_FALSE(b.IsSelected());
    EXPECT_EQ(v, (QVector<Shape *>{&c}));
}

TEST(ShapeVectorHelpers, Bounds)
{
    EXPECT_EQ(ShapesBounds({}), Rect2());
    ProbeShape a, b;
    b.local = Rect2(20, -5, 2, 2);
    EXPECT_EQ(ShapesBounds({nullptr, &a, &b}), Rect2(0, -5, 22, 15));
}

// Positions and handles count, under the full transform; groups are looked into, arrays not.
TEST(ShapeVectorHelpers, FiniteCoordinates)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto square = [] { return pathtest::Polyline({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true); };
    EXPECT_TRUE(HasFiniteCoordinates(nullptr));
    EXPECT_TRUE(HasFiniteCoordinates(square().get()));

    auto nanPos = square();
    nanPos->verts.Writable()[1].pos.y = nan;
    auto infHandle = square();
    infHandle->verts.Writable()[2].out.x = -inf;
    auto overflow = square();
    overflow->verts.Writable()[2].pos = Point2(1e20f, 1e20f);
    overflow->SetXForm(XForm::FromScale(1e30f));
    for (PathShape *bad : {nanPos.get(), infHandle.get(), overflow.get()})
        EXPECT_FALSE(HasFiniteCoordinates(bad));

    GroupShape group;
    group.AddChild(square().release(), false);
    EXPECT_TRUE(HasFiniteCoordinates(&group));
    group.AddChild(nanPos.release(), false);
    EXPECT_FALSE(HasFiniteCoordinates(&group));

    ArrayShape array;
    EXPECT_TRUE(HasFiniteCoordinates(&array));
}
