/*
 * Tests how groups hold shapes and how a tree of them is walked. Adding a child links it to its
 * group, after which its bounds and full transform take in each parent outward. Adds that would
 * break the tree must be refused without changing it, and adding many at once must leave the same
 * marks as adding one by one. The iterator tests then check the order of a walk and that it ends.
 */
#include "core/shapes/GroupShape.h"
#include "core/shapes/ShapeTreeIterator.h"

#include "ShapeTestDouble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Takes degrees, while SetRotation expects radians and writes into its first argument.
XForm Rotation(float degrees)
{
    XForm t;
    XForm::SetRotation(t, degrees * float(M_PI) / 180.0f);
    return t;
}

// Allows for rounding, since a turn by 90 degrees computed in float does not give exact zeros.
void ExpectNear(const Rect2 &a, const Rect2 &b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.width, b.width, 1e-4f);
    EXPECT_NEAR(a.height, b.height, 1e-4f);
}

TEST(GroupShape, GroupingKeepsDocumentPositions)
{
    auto *a = new ProbeShape;
    a->SetXForm(XForm::FromTranslation({10, 20}));
    auto *b = new ProbeShape;
    b->local = Rect2(-5, -5, 2, 3);
    const Rect2 aBefore = a->Bounds();
    const Rect2 bBefore = b->Bounds();

    GroupShape group;
    // Exact comparison is possible below because the new group's transform is still the identity
    // and adds no rounding.
    ASSERT_TRUE(group.AddChild(a, true));
    ASSERT_TRUE(group.AddChild(b, true));
    EXPECT_EQ(a->Bounds(), aBefore);
    EXPECT_EQ(b->Bounds(), bBefore);
    // The union runs from b's corner at (-5, -5) to (20, 30), where a ends, hence a size of 25 by
    // 35.
    EXPECT_EQ(group.Bounds(), Rect2(-5, -5, 25, 35));
}

TEST(GroupShape, NestedTransformsApplyOwnThenEachParentOutward)
{
    // Rotation and translation do not commute, so the wrong order lands elsewhere.
    GroupShape outer;
    auto *inner = new GroupShape;
    auto *leaf = new ProbeShape;
    leaf->local = Rect2(1, 0, 1, 1);
    leaf->SetXForm(XForm::FromTranslation({1, 0}));
    inner->AddChild(leaf, false);
    outer.AddChild(inner, false);
    // Set after the shapes were added, so the bounds must come from the transforms as they are now
    // and not from values stored by AddChild.
    inner->SetXForm(Rotation(90));
    outer.SetXForm(XForm::FromTranslation({100, 0}));

    // The left factor applies first: the leaf's own transform, then inner, then outer. Moving by
    // 100 before the turn would put the box near y = -103 instead.
    const XForm expected = XForm::Multiply(
        XForm::Multiply(leaf->xform, inner->xform), outer.xform);
    EXPECT_EQ(leaf->FullTransform(), expected);
    // Local (2..3, 0..1) turned 90 degrees clockwise about the origin, then moved by 100.
    ExpectNear(leaf->Bounds(), Rect2(100, -3, 1, 1));
    ExpectNear(outer.Bounds(), Rect2(100, -3, 1, 1));
}

TEST(GroupShape, EmptyGroupAndGroupOfOne)
{
    GroupShape empty;
    EXPECT_TRUE(empty.CollectLeaves().empty());
    EXPECT_EQ(empty.CountDeep(), 0);
    EXPECT_FALSE(empty.HitTestPoint({0, 0}, 1.0f, nullptr, true));
    // The rectangle surrounds the origin, so a group that treated missing bounds as a point at
    // zero would wrongly report a hit.
    EXPECT_FALSE(empty.HitTestRect(Rect2(-1, -1, 2, 2), true));

    GroupShape one;
    auto *only = new ProbeShape;
    only->SetXForm(XForm::FromTranslation({3, 4}));
    one.AddChild(only, true);
    // With one member the group adds nothing of its own, so its bounds, control bounds and
    // closedness match the child's.
    EXPECT_EQ(one.Bounds(), only->Bounds());
    EXPECT_EQ(one.ControlBounds(), only->ControlBounds());
    EXPECT_TRUE(one.IsClosed());
    EXPECT_EQ(one.CollectLeaves(), std::vector<Shape *>{only});
    EXPECT_EQ(one.CountDeep(), 1);
}

TEST(GroupShape, RefusesMembershipThatWouldCorruptTheTree)
{
    GroupShape outer;
    auto *inner = new GroupShape;
    outer.AddChild(inner, false);
    auto *member = new ProbeShape;
    inner->AddChild(member, false);
    GroupShape other;
    // Has no parent and could be added anywhere, so its refusal below can only be due to the
    // sibling it is to follow.
    ProbeShape loose;

    struct Case {
        const char *what;
        GroupShape *group;
        Shape *child;
        Shape *sibling;
        bool insert;
    } cases[] = {
        {"null", &other, nullptr, nullptr, false},
        {"itself", &other, &other, nullptr, false},
        {"its ancestor", inner, &outer, nullptr, false},
        {"its parent, inserted", inner, &outer, nullptr, true},
        {"a child of another group", &other, member, nullptr, false},
        {"after a sibling of another group", &other, &loose, member, true},
    };
    for (const Case &c : cases) {
        // Names the case in the failure message, since the checks below are shared by the whole
        // table.
        SCOPED_TRACE(c.what);
        const int before = c.group->children.count;
        const bool added = c.insert ? c.group->InsertChildAfter(c.child, c.sibling, true)
                                    : c.group->AddChild(c.child, true);
        EXPECT_FALSE(added);
        // Returning false is not enough; the child list must also be left as it was. A half-done
        // add would leave a child linked to a group that does not count it.
        EXPECT_EQ(c.group->children.count, before);
    }
    EXPECT_EQ(member->parent, inner);
    EXPECT_EQ(inner->children.count, 1);
    // Had inner accepted outer, each would contain the other and a walk through them would go
    // round for ever.
    EXPECT_EQ(outer.parent, nullptr);
    EXPECT_EQ(loose.parent, nullptr);
    // Counts inner and its member, at both levels.
    EXPECT_EQ(outer.CountDeep(), 2); // a walk still ends
}

TEST(GroupShape, AddingManyAtOnceLeavesTheMarksOfOneNotificationEach)
{
    // Marks cleared before the adds, so that every mark left comes from them.
    auto fresh = [](int n) {
        QVector<Shape *> list;
        for (int k = 0; k < n; ++k) {
            auto *p = new ProbeShape;
            p->stateFlags = 0;
            p->editFlags = 0;
            list.append(p);
        }
        return list;
    };
    // Runs once with and once without notification, since the batch call must match the single
    // calls in both.
    for (const bool notify : {true, false}) {
        SCOPED_TRACE(notify ? "notify" : "silent");
        GroupShape oneByOne, atOnce;
        oneByOne.stateFlags = atOnce.stateFlags = 0;
        oneByOne.editFlags = atOnce.editFlags = 0;
        for (Shape *s : fresh(3))
            oneByOne.AddChild(s, notify);
        GroupShape other;
        auto *taken = new ProbeShape;
        other.AddChild(taken, false);
        QVector<Shape *> list = fresh(3);
        list.insert(1, nullptr);
        list.append(taken); // refused: a child of another group
        // The list holds five entries: three new shapes, a null and one owned elsewhere. The
        // return value counts those added, and a refused entry must not stop the ones after it.
        EXPECT_EQ(atOnce.AddChildren(list, notify), 3);
        EXPECT_EQ(taken->parent, &other);
        ASSERT_EQ(atOnce.children.count, 3);
        EXPECT_EQ(atOnce.stateFlags, oneByOne.stateFlags);
        EXPECT_EQ(atOnce.editFlags, oneByOne.editFlags);
        // Steps through both groups side by side. The loop ends with the shorter list, which is
        // why the count is asserted before.
        for (Shape *a = atOnce.FirstChild(), *b = oneByOne.FirstChild(); a && b;
             a = GroupShape::NextSibling(a), b = GroupShape::NextSibling(b)) {
            EXPECT_EQ(a->parent, &atOnce);
            EXPECT_EQ(a->stateFlags, b->stateFlags);
            EXPECT_EQ(a->editFlags, b->editFlags);
        }
        // Equal marks would also be found if neither way set any. This makes sure that notifying
        // does leave a mark and that the silent way leaves none.
        EXPECT_EQ(atOnce.FirstChild()->stateFlags != 0, notify);
    }
}

// --- tree walk ---

struct Tree {
    // The layout is [group(a, b), c]: c comes after the group at the top level and is not one of
    // its children.
    MinList top{true};
    GroupShape *group = new GroupShape;
    ProbeShape *a = new ProbeShape;
    ProbeShape *b = new ProbeShape;
    ProbeShape *c = new ProbeShape;
    Tree()
    {
        group->AddChild(a, false);
        group->AddChild(b, false);
        top.AddTail(group);
        top.AddTail(c);
    }
};

// Takes the iterator by value, so the caller's own is not moved. A fresh iterator already stands
// on its first shape, which is why that one is recorded before the first Next.
std::vector<Shape *> Walk(ShapeTreeIterator it, bool descend)
{
    std::vector<Shape *> seen;
    if (!it.Current())
        return seen;
    seen.push_back(it.Current());
    // The limit of 100 ends a walk that runs in circles. Such a walk still has a current shape, so
    // the check below fails instead of the test hanging.
    while (it.Next(descend) && seen.size() < 100)
        seen.push_back(it.Current());
    EXPECT_EQ(it.Current(), nullptr);
    EXPECT_FALSE(it.Next(descend)); // stays over
    return seen;
}

TEST(ShapeTreeIterator, VisitsGroupsBeforeTheirChildren)
{
    Tree t;
    EXPECT_EQ(Walk(ShapeTreeIterator(t.top), true),
              (std::vector<Shape *>{t.group, t.a, t.b, t.c}));
    // Without descending, a and b are skipped and the walk goes from the group straight to c.
    EXPECT_EQ(Walk(ShapeTreeIterator(t.top), false), (std::vector<Shape *>{t.group, t.c}));
}

TEST(ShapeTreeIterator, EmptyAndNestedGroups)
{
    // [empty, g1(g2(x)), y]: an empty group's sibling follows it; leaving two levels at
    // once returns to the outer sibling.
    MinList top{true};
    auto *empty = new GroupShape;
    auto *g1 = new GroupShape;
    auto *g2 = new GroupShape;
    auto *x = new ProbeShape;
    auto *y = new ProbeShape;
    g2->AddChild(x, false);
    g1->AddChild(g2, false);
    top.AddTail(empty);
    top.AddTail(g1);
    top.AddTail(y);
    // After x there is nothing left in g2 or in g1, so a single Next has to climb two levels to
    // reach y.
    EXPECT_EQ(Walk(ShapeTreeIterator(top), true), (std::vector<Shape *>{empty, g1, g2, x, y}));

    MinList none;
    EXPECT_TRUE(Walk(ShapeTreeIterator(none), true).empty());
    GroupShape lone;
    // An iterator made from one shape covers that shape and what is below it. An empty group thus
    // yields just itself.
    EXPECT_EQ(Walk(ShapeTreeIterator(&lone), true), std::vector<Shape *>{&lone});
}

} // namespace
