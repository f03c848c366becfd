/*
 * Tests how a change to one shape spreads along its links, how groups treat their members, and how
 * edit serials and cached bounds follow those changes. Most tests wire shapes together by hand,
 * reset flags so that construction leaves no trace, make one change, then read flags and
 * notification counters. Marks travel from a shape to its array and its linked owner, and from a
 * group down to its members, but not from a member up to its group. A group owns the shapes added
 * to it, so members are made with new and deleted by hand only once they have been removed. The
 * serials are static counters shared by all shapes or lists, so tests compare two readings instead
 * of expecting fixed values.
 */
#include "ShapeTestDouble.h"

#include "core/document/CutSetting.h"
#include "core/shapes/ArrayShape.h"
#include "core/document/Project.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/RectShape.h"
#include "core/shapes/ShapeList.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace {

// An array that counts the notifications that reach it.
class ProbeArray : public ArrayShape
{
public:
    // Counts first and then runs the base version, so the array still does its real work and a
    // test can check both the count and the effects.
    void NotifyOwner() override
    {
        ++notifications;
        ArrayShape::NotifyOwner();
    }
    int notifications = 0;
};

// Clears all state flags but takes only the changed bit out of the edit flags, so an Edit_Linked
// set earlier survives. Nothing is rebuilt: the shape merely looks up to date. Notification
// counters and an array's copiesDirty are not touched, so a test that depends on them must reset
// them itself.
void Clean(Shape &s)
{
    s.stateFlags = 0;
    s.editFlags &= quint8(~Shape::Edit_Changed);
}

} // namespace

// Every kind of change, applied to a shape that is in a group, repeated by an array and
// linked to an owner: the array and the owner hear of it, the group does not.
TEST(ShapeChange, ReachesArrayAndOwnerNeverParentGroup)
{
    // The placement field picks the marks the changed shape itself must carry: true expects
    // PlacementMarks, false expects FormMarks. The array and the owner are held to the same checks
    // in both cases.
    struct Case { const char *name; std::function<void(ProbeShape &)> change; bool placement; };
    const Case cases[] = {
        {"SetXForm", [](ProbeShape &s) { s.SetXForm(XForm::FromScale(3)); }, true},
        {"Translate", [](ProbeShape &s) { s.Translate({1, 2}); }, true},
        {"InvalidateAll", [](ProbeShape &s) { s.InvalidateAll(); }, true},
        {"SetIntProperty", [](ProbeShape &s) { s.SetIntProperty(0, 4); }, false},
        {"SetFloatProperty", [](ProbeShape &s) { s.SetFloatProperty(1, 40.0f); }, false},
        {"MarkOutlineDirty", [](ProbeShape &s) { s.MarkOutlineDirty(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GroupShape group;
        auto *child = new ProbeShape;
        group.AddChild(child, false);
        ProbeArray array;
        // Both ends of the array link are set by hand: the array lists the child, and the child
        // points back at the array that must hear of its changes.
        array.sources.append(child);
        child->arrayUser = &array;
        ProbeShape owner;
        child->owner = &owner;
        child->editFlags |= Shape::Edit_Linked;

        // Bounds are read before the cleaning, so any flags this touches are settled before the
        // snapshots below are taken.
        group.Bounds();
        Clean(group);
        Clean(array);
        Clean(owner);
        Clean(*child);
        // A new array starts with copiesDirty true. Without this line the check after the change
        // would pass even if the array heard nothing.
        array.copiesDirty = false;
        const quint8 groupFlags = group.stateFlags;
        const quint8 groupEdit = group.editFlags;

        c.change(*child);

        EXPECT_EQ(group.stateFlags, groupFlags);
        EXPECT_EQ(group.editFlags, groupEdit);

        EXPECT_EQ(array.notifications, 1);
        EXPECT_TRUE(array.copiesDirty);
        // Comparing with the whole mask demands all of its bits; a test for nonzero would be
        // content with one.
        EXPECT_EQ(array.stateFlags & Shape::PlacementMarks, Shape::PlacementMarks);

        // Owner: form marks and placement marks, two notifications.
        EXPECT_EQ(owner.stateFlags & (Shape::PlacementMarks | Shape::FormMarks),
                  Shape::PlacementMarks | Shape::FormMarks);
        EXPECT_EQ(owner.notifications, 2);
        EXPECT_TRUE(owner.IsChanged());

        // The child is checked for the marks of its own kind of change; further marks on it are
        // not ruled out.
        const quint8 marks = c.placement ? quint8(Shape::PlacementMarks) : quint8(Shape::FormMarks);
        EXPECT_EQ(child->stateFlags & marks, marks);
        EXPECT_TRUE(child->IsChanged());
        EXPECT_EQ(child->notifications, 1);
    }
}

// The owner pointer is set here but Edit_Linked is not, and the pointer alone must not be enough:
// the owner's flags and counter both stay at zero.
TEST(ShapeChange, OwnerNotifiedOnlyWhileLinked)
{
    ProbeShape owner, s;
    s.owner = &owner;
    Clean(owner);
    s.SetXForm(XForm::FromScale(2));
    EXPECT_EQ(owner.notifications, 0);
    EXPECT_EQ(owner.stateFlags, 0);
}

// A change that gets through adds two to the owner's counter. It reads 2 after the first move,
// stays 2 through another move and a property change, and reaches 4 once the outline mark is
// cleared and s moves again.
TEST(ShapeChange, OwnerWithDirtyOutlineIsNotNotifiedAgain)
{
    ProbeShape owner, s;
    s.owner = &owner;
    s.editFlags |= Shape::Edit_Linked;
    Clean(owner);
    s.Translate({1, 0});
    EXPECT_EQ(owner.notifications, 2);
    // The owner's outline is dirty now: later changes pass it by until it is rebuilt.
    s.Translate({1, 0});
    s.SetIntProperty(0, 3);
    EXPECT_EQ(owner.notifications, 2);
    // The owner's other marks stay raised, which shows that they do not hold back the next
    // notification; the outline mark does.
    owner.stateFlags &= quint8(~Shape::State_OutlineDirty);
    s.Translate({1, 0});
    EXPECT_EQ(owner.notifications, 4);
}

// Each shape owns the other, so a change could circle for ever. It ends because an owner whose
// outline is already dirty is passed by. The count for a may be 1 to 3: one for its own change and
// up to two as the owner of b.
TEST(ShapeChange, MutuallyLinkedShapesStop)
{
    ProbeShape a, b;
    a.owner = &b;
    b.owner = &a;
    a.editFlags |= Shape::Edit_Linked;
    b.editFlags |= Shape::Edit_Linked;
    // Both outlines must start clean, or the dirty mark would stop the notification before it went
    // round at all.
    Clean(a);
    Clean(b);
    a.SetXForm(XForm::FromScale(2));
    EXPECT_EQ(b.notifications, 2);
    EXPECT_GE(a.notifications, 1);
    EXPECT_LE(a.notifications, 3);
}

TEST(ShapeChange, ChainedOwnersAndArrayOfOwner)
{
    // path -> text (owner) -> array repeating the text.
    ProbeShape path, text;
    ProbeArray array;
    path.owner = &text;
    path.editFlags |= Shape::Edit_Linked;
    // Only the back pointer is set and array.sources stays empty, so the array can hear of the
    // move solely through the text's arrayUser. The path has no link to the array, which means the
    // text must pass on what it receives as an owner.
    text.arrayUser = &array;
    Clean(text);
    array.copiesDirty = false;
    path.SetXForm(XForm::FromTranslation({3, 3}));
    EXPECT_TRUE(array.copiesDirty);
    // A lower bound, not an exact count, because one change can notify the owner more than once
    // and each of those may reach the array.
    EXPECT_GE(array.notifications, 1);
}

// An array takes a new transform without marking itself or its layer as changed, yet its copies
// still go stale and it is notified once. Both changed marks are lowered beforehand so that a
// raised one could only come from SetXForm.
TEST(ShapeChange, ArrayIgnoresChangedMarksButNotifies)
{
    ProbeArray array;
    CutSetting cs;
    cs.changed = false;
    array.cutSetting = &cs;
    array.editFlags = 0;
    array.copiesDirty = false;
    array.SetXForm(XForm::FromScale(2));
    EXPECT_FALSE(array.IsChanged());
    EXPECT_FALSE(cs.changed);
    EXPECT_TRUE(array.copiesDirty);
    EXPECT_EQ(array.notifications, 1);
}

// --- groups ---

TEST(ShapeGroup, TransformReachesEveryDescendant)
{
    GroupShape group;
    auto *a = new ProbeShape;
    auto *inner = new GroupShape;
    auto *b = new ProbeShape;
    b->local = Rect2(20, 0, 5, 5);
    inner->AddChild(b, false);
    group.AddChild(a, false);
    group.AddChild(inner, false);
    // The first member spans x from 0 to 10 and the second from 20 to 25, so the union is 25 wide;
    // the height of 10 comes from the first.
    EXPECT_EQ(group.Bounds(), Rect2(0, 0, 25, 10));
    Clean(*a);
    Clean(*b);

    group.Translate({10, 0});
    EXPECT_EQ(a->xform, XForm::Identity);
    EXPECT_EQ(b->xform, XForm::Identity);
    for (ProbeShape *leaf : {a, b}) {
        EXPECT_EQ(leaf->stateFlags & (Shape::PlacementMarks | Shape::FormMarks),
                  Shape::PlacementMarks | Shape::FormMarks);
        EXPECT_TRUE(leaf->IsChanged());
    }
    EXPECT_EQ(a->Bounds(), Rect2(10, 0, 10, 10));
    EXPECT_EQ(b->Bounds(), Rect2(30, 0, 5, 5));
    EXPECT_EQ(group.Bounds(), Rect2(10, 0, 25, 10));
}

// A member does not tell its group that it moved, so the group goes on returning (0, 0, 10, 10)
// after the move by (5, 5). Code that moves a member directly has to invalidate the group before
// relying on the group's bounds.
TEST(ShapeGroup, ChildChangeLeavesGroupBoundsStaleUntilGroupInvalidated)
{
    GroupShape group;
    auto *a = new ProbeShape;
    group.AddChild(a, false);
    EXPECT_EQ(group.Bounds(), Rect2(0, 0, 10, 10));
    a->SetXForm(XForm::FromTranslation({5, 5}));
    EXPECT_EQ(group.Bounds(), Rect2(0, 0, 10, 10));
    group.InvalidateAll();
    EXPECT_EQ(group.Bounds(), Rect2(5, 5, 10, 10));
}

TEST(ShapeGroup, AddAndRemoveChild)
{
    GroupShape group;
    auto *a = new ProbeShape;
    auto *b = new ProbeShape;
    group.AddChild(a, false);
    Clean(group);
    // A null predecessor puts the new child in front of the existing one. With true as the last
    // argument the group ends up marked; the removal further down passes false and leaves the
    // group's flags at zero.
    group.InsertChildAfter(b, nullptr, true);
    EXPECT_EQ(group.FirstChild(), b);
    EXPECT_EQ(b->parent, &group);
    EXPECT_EQ(group.stateFlags & Shape::PlacementMarks, Shape::PlacementMarks);

    Clean(group);
    Clean(*a);
    a->notifications = 0;
    group.RemoveChild(a, false);
    EXPECT_EQ(a->parent, nullptr);
    // The removed shape is marked and notified although its group is not: its bounds no longer
    // take in the group's transform, so whatever it had cached may be wrong.
    EXPECT_EQ(a->stateFlags & Shape::PlacementMarks, Shape::PlacementMarks);
    EXPECT_EQ(a->notifications, 1);
    EXPECT_EQ(group.stateFlags, 0);
    EXPECT_EQ(group.children.count, 1);
    // Removing a shape that is not a child changes nothing.
    group.RemoveChild(a, true);
    EXPECT_EQ(group.children.count, 1);
    delete a; // the remover owns it
}

// One group and three members make four live shapes, and deleting the group alone must bring the
// count back to where it began.
TEST(ShapeGroup, DeletingGroupDeletesDescendants)
{
    const int before = Shape::liveCount;
    auto *group = new GroupShape;
    for (int i = 0; i < 3; ++i)
        group->AddChild(new ProbeShape, false);
    EXPECT_EQ(Shape::liveCount, before + 4);
    // Deleting through the base pointer checks that the group's own destructor still runs;
    // otherwise the three members would stay alive.
    delete static_cast<Shape *>(group);
    EXPECT_EQ(Shape::liveCount, before);
}

// MarkChanged takes the outer group's layer down the tree and marks the leaves on that layer. The
// inner group is on layerB but is still walked, so deepA is reached; onB is skipped, and neither
// layerB nor the group itself is marked.
TEST(ShapeGroup, MarkChangedOnlyTouchesChildrenOnGroupLayer)
{
    CutSetting layerA, layerB;
    GroupShape group;
    group.cutSetting = &layerA;
    auto *onA = new ProbeShape;
    onA->cutSetting = &layerA;
    auto *onB = new ProbeShape;
    onB->cutSetting = &layerB;
    auto *inner = new GroupShape;
    inner->cutSetting = &layerB; // walked with the outer group's layer
    auto *deepA = new ProbeShape;
    deepA->cutSetting = &layerA;
    inner->AddChild(deepA, false);
    group.AddChild(onA, false);
    group.AddChild(onB, false);
    group.AddChild(inner, false);
    // The casts give the braced list one element type; with mixed pointer types the loop would not
    // compile.
    for (Shape *s : {static_cast<Shape *>(&group), static_cast<Shape *>(onA),
                     static_cast<Shape *>(onB), static_cast<Shape *>(deepA)})
        s->editFlags = 0;
    layerB.changed = false;

    group.MarkChanged();
    EXPECT_TRUE(onA->IsChanged());
    EXPECT_TRUE(deepA->IsChanged());
    EXPECT_FALSE(onB->IsChanged());
    EXPECT_FALSE(group.IsChanged());
    EXPECT_FALSE(layerB.changed);

    group.ClearChanged();
    EXPECT_FALSE(onA->IsChanged());
    EXPECT_FALSE(deepA->IsChanged());
}

// With no member to say otherwise, an empty group counts as closed and hidden, with output off. It
// has default bounds and a null outline, so callers must be ready for a group without an outline
// path.
TEST(ShapeGroup, EmptyAndMixedGroups)
{
    GroupShape empty;
    EXPECT_TRUE(empty.IsClosed());
    EXPECT_TRUE(empty.IsHidden());
    EXPECT_FALSE(empty.IsOutputEnabled());
    EXPECT_EQ(empty.Bounds(), Rect2());
    EXPECT_EQ(empty.OutlinePath(), nullptr);

    // A single open member is enough to make the whole group open, even next to a closed one.
    struct OpenProbe : ProbeShape
    {
        bool IsClosed() override { return false; }
    };
    GroupShape mixed;
    mixed.AddChild(new ProbeShape, false);
    mixed.AddChild(new OpenProbe, false);
    EXPECT_FALSE(mixed.IsClosed());
    // Cached until the closed state is marked stale.
    EXPECT_EQ(mixed.stateFlags & Shape::State_ClosedDirty, 0);
    EXPECT_EQ(mixed.CountDeep(), 2);
}

// CountDeep includes inner groups but not the group it is called on: a, inner, b and c make 4.
// CollectLeaves drops inner and lists the leaves depth first in child order.
TEST(ShapeGroup, CountsLeavesAndClones)
{
    GroupShape group;
    auto *a = new ProbeShape;
    auto *inner = new GroupShape;
    auto *b = new ProbeShape;
    auto *c = new ProbeShape;
    inner->AddChild(b, false);
    inner->AddChild(c, false);
    group.AddChild(a, false);
    group.AddChild(inner, false);
    EXPECT_EQ(group.CountDeep(), 4);
    EXPECT_TRUE(group.ContainsDeep(c));
    EXPECT_FALSE(inner->ContainsDeep(a));
    const std::vector<Shape *> leaves = group.CollectLeaves();
    EXPECT_EQ(leaves, (std::vector<Shape *>{a, b, c}));

    const int before = Shape::liveCount;
    group.SetLocked(true);
    Shape *copy = group.Clone();
    // The clone is deep: the outer group and its four descendants add five live shapes, and
    // deleting the copy must take all five away.
    EXPECT_EQ(Shape::liveCount, before + 5);
    auto *g = static_cast<GroupShape *>(copy);
    EXPECT_TRUE(g->IsLocked());
    EXPECT_EQ(g->CountDeep(), 4);
    // The copied child must point at the copied group; a parent pointer carried over unchanged
    // would tie it to the original tree.
    EXPECT_EQ(g->FirstChild()->parent, g);
    EXPECT_FALSE(g->ContainsDeep(a));
    delete copy;
    EXPECT_EQ(Shape::liveCount, before);
}

// HitProbe says yes to any rectangle and counts how often it is asked, so a refusal can come only
// from the group's own check of bounds. Being first in the list, far is met before near by a walk
// in list order, and its zero count then shows that it was skipped on its bounds.
TEST(ShapeGroup, HitTestsPruneByBounds)
{
    struct HitProbe : ProbeShape
    {
        bool HitTestRect(const Rect2 &, bool) override { ++asked; return true; }
        int asked = 0;
    };
    GroupShape group;
    auto *near = new HitProbe;
    auto *far = new HitProbe;
    far->local = Rect2(100, 100, 1, 1);
    group.AddChild(far, false);
    group.AddChild(near, false);
    EXPECT_TRUE(group.HitTestRect(Rect2(5, 5, 1, 1), false));
    EXPECT_EQ(far->asked, 0);
    EXPECT_EQ(near->asked, 1);
    EXPECT_FALSE(group.HitTestRect(Rect2(-50, -50, 1, 1), false));
}

// Every way a shape's place or form changes, and every change of a document or selection
// list, moves the edit serials on (the canvas rebuilds its index of shape bounds on them).
TEST(ShapeChange, EditSerialsMoveWithEveryChange)
{
    Project project;
    auto *a = new PathShape;
    a->AddLine(Point2(0, 0), Point2(10, 0));
    auto *g = new GroupShape;
    auto *member = new PathShape;
    member->AddLine(Point2(0, 0), Point2(0, 10));
    ShapeList selection(ShapeList::Selection);
    // The entries run in this order on the same objects and build on each other: a has to be in
    // the project before it can be removed, and member has to be in g before it can leave.
    const std::pair<const char *, std::function<void()>> changes[] = {
        {"add", [&] { project.AddShape(a, false); }},
        {"set transform", [&] { a->SetXForm(XForm::FromTranslation(Point2(1, 1))); }},
        {"translate", [&] { a->Translate(Point2(1, 0)); }},
        {"outline", [&] { a->MarkOutlineDirty(); }},
        {"property", [&] { a->SetFloatProperty(1, 0.5f); }},
        {"group member added", [&] { g->AddChild(member, false); }},
        {"group member removed", [&] { g->RemoveChild(member, false); }},
        {"remove", [&] { project.RemoveShape(a, false); }},
    };
    for (const auto &c : changes) {
        // Read afresh for each entry, so a change that fails to move the serial is not hidden by
        // an earlier one.
        const quint64 before = Shape::editSerial;
        c.second();
        EXPECT_NE(Shape::editSerial, before) << c.first;
    }
    // The last two entries go round the list's methods and edit its vector through the helper
    // functions, which must move the serial too. They rely on the clear before them: the insert
    // goes into an empty vector and the removal at 0 takes out that same entry.
    const std::pair<const char *, std::function<void()>> listChanges[] = {
        {"select", [&] { selection.Add(a); }},
        {"deselect", [&] { selection.Remove(a); }},
        {"set", [&] { selection.SetShapes({a}); }},
        {"clear", [&] { selection.Clear(); }},
        {"vector insert", [&] { ShapeVectorInsert(selection.shapes, 0, a); }},
        {"vector remove", [&] { ShapeVectorRemoveAt(selection.shapes, 0); }},
    };
    for (const auto &c : listChanges) {
        const quint64 before = ShapeList::editSerial;
        c.second();
        EXPECT_NE(ShapeList::editSerial, before) << c.first;
    }
    // By now a has left the project and member has left g, both without being deleted, so the test
    // frees all three itself.
    delete a;
    delete member;
    delete g;
}

// Caches compare two readings: with no change between them they are equal, so nothing is
// rebuilt for nothing; any number of changes between them, on this thread or another, moves
// the reading on, and it never comes back to an earlier value.
TEST(ShapeChange, EditSerialHoldsStillUntilAChange)
{
    PathShape a;
    a.AddLine(Point2(0, 0), Point2(10, 0));
    quint64 last = Shape::editSerial;
    // Reading the serial must not move it. The cast takes the counter's value as a plain number
    // for the comparison.
    EXPECT_EQ(quint64(Shape::editSerial), last);
    // Two changes catch what one cannot: a mark that merely flips would be back at its old value
    // after the second.
    for (int changes : {1, 2, 1000}) {
        for (int i = 0; i < changes; ++i)
            a.Translate(Point2(1, 0));
        const quint64 now = Shape::editSerial;
        EXPECT_GT(now, last) << changes << " changes";
        EXPECT_EQ(quint64(Shape::editSerial), now) << changes << " changes";
        last = now;
    }
    // join waits for the thread to end, so the serial is read after the change and the shape is
    // never used by two threads at once.
    std::thread([&] { a.SetXForm(XForm::FromTranslation(Point2(5, 5))); }).join();
    EXPECT_GT(quint64(Shape::editSerial), last) << "a change on another thread";
}

// A move of a top-level shape whose bounds are current shifts them without walking the
// geometry again, and they equal the bounds computed afresh; every other change (a turn, a
// member of a group, geometry edited since the bounds were read, the same transform set
// again) still recomputes them.
TEST(ShapeChange, PureMovesShiftCurrentBounds)
{
    // Takes the bounds as they are kept, raises both dirty marks to force a new computation, and
    // compares the two. The tolerance is needed because shifting a rectangle and walking the
    // geometry round differently.
    auto expectFresh = [](Shape &s, const char *what) {
        const Rect2 kept = s.Bounds(), keptControl = s.ControlBounds();
        s.stateFlags |= Shape::State_BoundsDirty | Shape::State_ControlBoundsDirty;
        const Rect2 fresh = s.Bounds(), freshControl = s.ControlBounds();
        for (const auto &pair : {std::make_pair(kept, fresh), std::make_pair(keptControl, freshControl)}) {
            EXPECT_NEAR(pair.first.x, pair.second.x, 1e-4f) << what;
            EXPECT_NEAR(pair.first.y, pair.second.y, 1e-4f) << what;
            EXPECT_NEAR(pair.first.width, pair.second.width, 1e-4f) << what;
            EXPECT_NEAR(pair.first.height, pair.second.height, 1e-4f) << what;
        }
    };
    const std::pair<const char *, std::function<void(ProbeShape &)>> moves[] = {
        {"translate", [](ProbeShape &s) { s.Translate({3.5f, -2.25f}); }},
        {"set moved transform", [](ProbeShape &s) {
             // Copying the current transform and altering just dx and dy leaves the other terms
             // exactly equal, which is what makes this a pure move.
             XForm t = s.xform;
             t.dx += 7.0f;
             t.dy += 1.5f;
             s.SetXForm(t);
         }},
    };
    for (const auto &m : moves) {
        ProbeShape s;
        // Since 0.8² + 0.6² = 1, this is a turn without scaling. Starting turned shows that the
        // shortcut does not depend on an untransformed shape.
        s.SetXForm(XForm(0.8f, 0.6f, -0.6f, 0.8f, 20, 30));
        // Shifting needs current bounds, so they are computed once here, and the counter is reset
        // afterwards to leave that computation out.
        s.Bounds();
        s.boundsUpdates = 0;
        m.second(s);
        s.Bounds();
        EXPECT_EQ(s.boundsUpdates, 0) << m.first;
        expectFresh(s, m.first);
    }
    const std::pair<const char *, std::function<void(ProbeShape &)>> recomputed[] = {
        {"turn", [](ProbeShape &s) { s.SetXForm(XForm(0, 1, -1, 0, 20, 30)); }},
        {"same transform", [](ProbeShape &s) { s.SetXForm(s.xform); }},
        {"edited then moved", [](ProbeShape &s) {
             // The width goes from 10 to 40 and the bounds are marked stale before the move.
             // Shifting the kept rectangle would carry the old width along and lose the edit.
             s.local.width = 40;
             s.stateFlags |= Shape::State_BoundsDirty;
             s.Translate({1, 1});
         }},
        {"linked", [](ProbeShape &s) {
             // The flag alone turns the shortcut off; no linked shape has to exist for this case.
             s.editFlags |= Shape::Edit_HasLinked;
             s.Translate({1, 1});
         }},
    };
    for (const auto &c : recomputed) {
        ProbeShape s;
        s.SetXForm(XForm(0.8f, 0.6f, -0.6f, 0.8f, 20, 30));
        s.Bounds();
        s.boundsUpdates = 0;
        c.second(s);
        s.Bounds();
        EXPECT_EQ(s.boundsUpdates, 1) << c.first;
    }
    {
        // The group stays where it is; having a parent is enough for the member's bounds to be
        // computed again.
        GroupShape group;
        auto *member = new ProbeShape;
        group.AddChild(member, false);
        member->Bounds();
        member->boundsUpdates = 0;
        member->Translate({2, 2});
        member->Bounds();
        EXPECT_EQ(member->boundsUpdates, 1) << "group member";
    }

    // Real kinds, curves included: the shifted bounds match a fresh walk, and after moves
    // forth and back (undo, redo) they are where they began.
    auto *path = new PathShape;
    path->AddLine(Point2(0, 0), Point2(10, 0));
    path->AddSagittaArc(Point2(10, 0), Point2(4, 9), 3.0f);
    auto *ellipse = new EllipseShape;
    ellipse->radiusX = 12;
    ellipse->radiusY = 5;
    auto *rect = new RectShape;
    rect->halfWidth = 6;
    rect->halfHeight = 3;
    rect->cornerRadius = 1;
    for (Shape *s : {static_cast<Shape *>(path), static_cast<Shape *>(ellipse),
                     static_cast<Shape *>(rect)}) {
        std::unique_ptr<Shape> owned(s);
        // The pairs (0.9, 0.3) and (-0.2, 1.1) have a dot product of 0.15, not zero, so the shape
        // is slanted as well as turned and scaled.
        s->SetXForm(XForm(0.9f, 0.3f, -0.2f, 1.1f, 40, 25));
        const Rect2 start = s->Bounds();
        const XForm before = s->xform;
        s->Translate({1.0f, 0.0f});
        expectFresh(*s, s->TypeName().toUtf8().constData());
        const XForm after = s->xform;
        // Together with the call after the loop, this makes 21 transform changes, each one unit
        // forth or back. An error added by each shift would pile up here and show against the
        // starting bounds.
        for (int i = 0; i < 10; ++i) {
            s->SetXForm(before);
            s->SetXForm(after);
        }
        s->SetXForm(before);
        EXPECT_NEAR(s->Bounds().x, start.x, 1e-4f);
        EXPECT_NEAR(s->Bounds().y, start.y, 1e-4f);
        expectFresh(*s, s->TypeName().toUtf8().constData());
    }
}
