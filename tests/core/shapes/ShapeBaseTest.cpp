/*
 * Pins the behaviour that shapes share through their base class, using a probe shape that counts
 * bounds updates and notifications. Much of it concerns stale marks: changes set bits, and the
 * accessors recompute a cached value when its bit is set and then clear it, so tests inspect the
 * bits or counters before calling an accessor. The rest covers property access, the two tab lists,
 * copying of base fields, and the use counts kept on cut settings and their layers.
 */
#include "ShapeTestDouble.h"

#include "core/document/CutSetting.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/GroupShape.h"
#include "tests/support/ScopedDebugLogging.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <thread>
#include <vector>

namespace {

// A Qt message handler is a plain function and carries no state, so the active capture publishes
// its list here. Null means that messages are dropped.
QStringList *g_messages = nullptr;

void CollectMessage(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    if (g_messages)
        g_messages->append(msg);
}

// Captures Qt log output for the scope.
struct MessageCapture
{
    // The handler is installed before the list is published; a message arriving in between is
    // dropped by the null check in CollectMessage.
    MessageCapture() : previous(qInstallMessageHandler(CollectMessage)) { g_messages = &lines; }
    ~MessageCapture()
    {
        // The old handler goes back before the pointer is cleared, and lines is destroyed only
        // after this body. Ending a capture sets null instead of an outer list, so captures must
        // not be nested.
        qInstallMessageHandler(previous);
        g_messages = nullptr;
    }
    QStringList lines;
    QtMessageHandler previous;
};

// Both cached boxes count as current only when neither of these bits is set.
constexpr quint8 kBoundsBits = Shape::State_BoundsDirty | Shape::State_ControlBoundsDirty;

} // namespace

TEST(ShapeBase, NewShapeDefaultsAndLiveCount)
{
    // Other shapes may be alive in the process, so the count is compared with its starting value
    // and not with zero.
    const int before = Shape::liveCount;
    auto *s = new ProbeShape;
    EXPECT_EQ(Shape::liveCount, before + 1);
    EXPECT_EQ(s->cutOrderPriority, 0);
    EXPECT_FLOAT_EQ(s->powerScale, 1.0f);
    EXPECT_EQ(s->orderNumber, -1);
    EXPECT_EQ(s->xform, XForm::Identity);
    // 0xFA is 0xEA and 0x1A combined, the placement and form marks, so a new shape starts with
    // both sets stale.
    EXPECT_EQ(s->stateFlags, 0xFA);
    EXPECT_EQ(s->editFlags, 0xB0);
    EXPECT_EQ(s->sourceFlags, 0);
    EXPECT_EQ(s->cutSetting, nullptr);
    EXPECT_EQ(s->parent, nullptr);
    EXPECT_EQ(s->owner, nullptr);
    EXPECT_EQ(s->arrayUser, nullptr);
    EXPECT_EQ(s->originTag, 0u);
    EXPECT_TRUE(s->tabs.isEmpty());
    EXPECT_TRUE(s->altTabs.isEmpty());
    // Deleting through the base pointer runs the derived destructor as well, and the count has to
    // drop exactly once.
    delete static_cast<Shape *>(s);
    EXPECT_EQ(Shape::liveCount, before);
}

// The count holds across threads: shapes made on threads that have ended, freed on another
// thread than the one that made them, and made and freed on many threads at once.
TEST(ShapeBase, LiveCountHoldsAcrossThreads)
{
    const int before = Shape::liveCount;
    std::vector<Shape *> made(8 * 500, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < 500; ++i) {
                delete static_cast<Shape *>(new ProbeShape); // made and freed here
                // Each thread writes only its own 500 slots, thread 2 for example 1000 to 1499,
                // and the vector is not resized while they run, so no lock is needed.
                made[size_t(t * 500 + i)] = new ProbeShape;
            }
        });
    // Joining comes before the count is read and before another thread touches the slots; it makes
    // all the writes visible.
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(Shape::liveCount, before + 4000);
    // Frees the even slots, half of the 4000, on a thread that made none of them. The odd ones go
    // on the main thread afterwards.
    std::thread freeing([&made] {
        for (size_t i = 0; i < made.size(); i += 2)
            delete made[i];
    });
    freeing.join();
    EXPECT_EQ(Shape::liveCount, before + 2000);
    for (size_t i = 1; i < made.size(); i += 2)
        delete made[i];
    EXPECT_EQ(Shape::liveCount, before);
}

TEST(ShapeBase, MarkSetsHaveTheirBits)
{
    EXPECT_EQ(quint8(Shape::PlacementMarks), 0xEA);
    EXPECT_EQ(quint8(Shape::FormMarks), 0x1A);
    // Moving a shape must not make its outline stale. If this bit joined the placement marks, each
    // move would ask for a rebuild.
    EXPECT_EQ(Shape::PlacementMarks & Shape::State_OutlineDirty, 0);
}

TEST(ShapeBase, TypeNamesByIdAndOutOfRange)
{
    // The position in this list is the type id, so the order is part of what is tested.
    const char *names[] = {"Path", "Ellipse", "Rect", "Text", "Polygon",
                           "Bitmap", "QrCode", "Model", "Group", "VirtualArray"};
    for (int id = 0; id < 10; ++id)
        EXPECT_EQ(Shape::TypeNameOf(id), QString::fromLatin1(names[id])) << id;
    EXPECT_TRUE(Shape::TypeNameOf(-1).isEmpty());
    EXPECT_TRUE(Shape::TypeNameOf(10).isEmpty());
    ArrayShape array;
    // The name comes from the id table and differs from the class name.
    EXPECT_EQ(array.TypeName(), "VirtualArray");
}

TEST(ShapeBase, PropertyGettersAndSetters)
{
    ProbeShape s;
    EXPECT_EQ(s.PropertyCount(), 3);
    // The property is a percentage while the field is a factor, so 50 is stored as 0.5.
    EXPECT_TRUE(s.SetFloatProperty(1, 50.0f));
    EXPECT_FLOAT_EQ(s.powerScale, 0.5f);
    float f = -7.0f;
    EXPECT_TRUE(s.GetFloatProperty(1, f));
    EXPECT_FLOAT_EQ(f, 50.0f);
    // Index 0 is an integer property. The float getter still returns true but leaves the variable
    // alone: true means that the index is known, not that a value was written.
    f = -7.0f;
    EXPECT_TRUE(s.GetFloatProperty(0, f));
    EXPECT_FLOAT_EQ(f, -7.0f);
    EXPECT_FALSE(s.GetFloatProperty(3, f));

    EXPECT_TRUE(s.SetIntProperty(0, -12));
    int i = 99;
    EXPECT_TRUE(s.GetIntProperty(0, i));
    EXPECT_EQ(i, -12);
    // Any nonzero value locks the shape, and reading back gives 1, not the 7 that was set.
    EXPECT_TRUE(s.SetIntProperty(2, 7));
    EXPECT_TRUE(s.IsLocked());
    EXPECT_TRUE(s.GetIntProperty(2, i));
    EXPECT_EQ(i, 1);
    EXPECT_TRUE(s.SetIntProperty(2, 0));
    EXPECT_FALSE(s.IsLocked());
    i = 99;
    EXPECT_TRUE(s.GetIntProperty(1, i));
    EXPECT_EQ(i, 99);
}

TEST(ShapeBase, PropertySetterRunsProtocolOnlyForKnownIndex)
{
    ProbeShape s;
    // A new shape has marks set already, so both flag bytes are zeroed to make marks added by a
    // setter visible.
    s.stateFlags = 0;
    s.editFlags = 0;
    const int n0 = s.notifications;
    // An unknown index has to be turned down before any marking or notifying takes place.
    EXPECT_FALSE(s.SetIntProperty(5, 1));
    EXPECT_FALSE(s.SetFloatProperty(-1, 1.0f));
    EXPECT_EQ(s.stateFlags, 0);
    EXPECT_EQ(s.editFlags, 0);
    EXPECT_EQ(s.notifications, n0);

    EXPECT_TRUE(s.SetIntProperty(1, 3)); // accepted, changes nothing, still notifies
    EXPECT_EQ(s.stateFlags, Shape::FormMarks | Shape::State_BoundsDirty);
    EXPECT_TRUE(s.IsChanged());
    EXPECT_EQ(s.notifications, n0 + 1);
}

TEST(ShapeBase, PropertyInfoRowsAndToolLayer)
{
    ProbeShape s;
    ShapePropertyInfo info;
    // A leftover value goes in so that the check for 0 below proves the row overwrites the field.
    info.flag = 5;
    ASSERT_TRUE(s.PropertyInfo(0, info));
    EXPECT_EQ(info.name, "Cut Order Priority");
    EXPECT_EQ(info.kind, ShapePropertyInfo::Int);
    EXPECT_EQ(info.minInt, -2000000001);
    EXPECT_EQ(info.maxInt, 2000000000);
    EXPECT_EQ(info.flag, 0);
    ASSERT_TRUE(s.PropertyInfo(1, info));
    EXPECT_EQ(info.name, "Power Scale");
    EXPECT_EQ(info.kind, ShapePropertyInfo::Float);
    EXPECT_FLOAT_EQ(info.minFloat, -1.0f);
    EXPECT_FLOAT_EQ(info.maxFloat, 100.0f);
    EXPECT_TRUE(info.description.contains('\n'));
    EXPECT_FALSE(s.PropertyInfo(3, info));

    // On a tool layer the first two rows are refused while Locked stays available under its old
    // index 2; rows are not renumbered.
    CutSetting tool;
    tool.Primary().type = CutType_Tool;
    s.cutSetting = &tool;
    EXPECT_FALSE(s.PropertyInfo(0, info));
    EXPECT_FALSE(s.PropertyInfo(1, info));
    ASSERT_TRUE(s.PropertyInfo(2, info));
    EXPECT_EQ(info.index, 2);
    EXPECT_EQ(info.name, "Locked");
    EXPECT_EQ(info.kind, ShapePropertyInfo::Bool);
    EXPECT_EQ(info.minInt, 0);
    EXPECT_EQ(info.maxInt, 1);
}

TEST(ShapeBase, LayerFlagsGateHiddenAndOutput)
{
    ProbeShape s;
    EXPECT_FALSE(s.IsHidden());
    // Without a cut setting a shape is neither hidden nor output, so the two answers are not
    // opposites of each other.
    EXPECT_FALSE(s.IsOutputEnabled());
    CutSetting cs;
    s.cutSetting = &cs;
    EXPECT_FALSE(s.IsHidden());
    EXPECT_TRUE(s.IsOutputEnabled());
    cs.hide = true;
    cs.doOutput = false;
    EXPECT_TRUE(s.IsHidden());
    EXPECT_FALSE(s.IsOutputEnabled());
    EXPECT_EQ(s.LayerOf(), cs.layer);
}

TEST(ShapeBase, BoundsRefreshOnlyWhenStale)
{
    ProbeShape s;
    EXPECT_EQ(s.Bounds(), Rect2(0, 0, 10, 10));
    // One update refreshes both boxes, which is why asking for the control bounds below adds
    // nothing to the counter.
    EXPECT_EQ(s.boundsUpdates, 1);
    EXPECT_EQ(s.stateFlags & kBoundsBits, 0);
    s.Bounds();
    s.ControlBounds();
    EXPECT_EQ(s.boundsUpdates, 1);

    // Only the control bit stale is enough to refresh.
    s.stateFlags |= Shape::State_ControlBoundsDirty;
    s.ControlBounds();
    EXPECT_EQ(s.boundsUpdates, 2);

    // A move alone shifts current bounds; a scale makes them stale.
    s.SetXForm(XForm::FromTranslation({5, 0}));
    EXPECT_EQ(s.Bounds(), Rect2(5, 0, 10, 10));
    EXPECT_EQ(s.boundsUpdates, 2);
    // SetXForm only marks the boxes here. The update waits for Bounds, where the 10 by 10 box
    // doubles and keeps its offset of 5.
    s.SetXForm(XForm(2, 0, 0, 2, 5, 0));
    EXPECT_EQ(s.boundsUpdates, 2);
    EXPECT_EQ(s.Bounds(), Rect2(5, 0, 20, 20));
    EXPECT_EQ(s.boundsUpdates, 3);

    s.SetFloatProperty(1, 20.0f);
    EXPECT_NE(s.stateFlags & Shape::State_BoundsDirty, 0);
    s.Bounds();
    EXPECT_EQ(s.boundsUpdates, 4);
}

TEST(ShapeBase, InverseRefreshOnlyWhenStale)
{
    ProbeShape s;
    s.SetXForm(XForm(2, 0, 0, 2, 4, 6));
    EXPECT_NE(s.stateFlags & Shape::State_InverseDirty, 0);
    const XForm inv = s.InverseXForm();
    EXPECT_EQ(s.stateFlags & Shape::State_InverseDirty, 0);
    // Undoes the scale and move: (8 - 4) / 2 = 2 and (10 - 6) / 2 = 2.
    const Point2 p = inv.Map({8, 10});
    EXPECT_FLOAT_EQ(p.x, 2.0f);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    // A stale value is not recomputed until the bit says so.
    s.xform = XForm::Identity;
    // Writing xform directly bypasses the marking in SetXForm, so code that does so has to set the
    // inverse bit itself.
    EXPECT_EQ(s.InverseXForm(), inv);
    s.stateFlags |= Shape::State_InverseDirty;
    EXPECT_EQ(s.InverseXForm(), XForm::Identity);
}

TEST(ShapeBase, TranslateMovesBoundsAtOnce)
{
    ProbeShape s;
    // Makes the cached boxes current first; the test is about shifting valid boxes, not
    // recomputing stale ones.
    s.Bounds();
    s.Translate({2, 3});
    // Reads the field and not the accessor, which could hide a missing shift by refreshing.
    EXPECT_EQ(s.bounds, Rect2(2, 3, 10, 10));
    EXPECT_EQ(s.controlBounds, Rect2(2, 3, 10, 10));
    // The other placement marks are set; the shifted bounds stay current.
    EXPECT_EQ(s.stateFlags & Shape::PlacementMarks, Shape::PlacementMarks & ~kBoundsBits);
    EXPECT_EQ(s.xform.dx, 2.0f);
    EXPECT_EQ(s.xform.dy, 3.0f);
    EXPECT_EQ(s.Bounds(), Rect2(2, 3, 10, 10));
}

TEST(ShapeBase, MarkChangedReachesCutSetting)
{
    ProbeShape s;
    CutSetting cs;
    cs.changed = false;
    s.cutSetting = &cs;
    s.ClearChanged();
    EXPECT_FALSE(s.IsChanged());
    s.MarkChanged();
    EXPECT_TRUE(s.IsChanged());
    EXPECT_TRUE(cs.changed);
    s.ClearChanged();
    EXPECT_FALSE(s.IsChanged());
    // Clearing works on the setting too, although other shapes may point to the same one.
    EXPECT_FALSE(cs.changed);
}

TEST(ShapeBase, FullTransformAppliesOwnFirst)
{
    GroupShape outer;
    outer.xform = XForm::FromTranslation({100, 0});
    auto *inner = new GroupShape;
    inner->xform = XForm::FromScale(2);
    outer.AddChild(inner, false);
    auto *leaf = new ProbeShape;
    leaf->xform = XForm::FromTranslation({1, 1});
    inner->AddChild(leaf, false);
    const Point2 p = leaf->FullTransform().Map({0, 0});
    // The order matters: applying the outermost transform first would give 201 here instead of
    // 102.
    EXPECT_FLOAT_EQ(p.x, 102.0f); // (0+1)*2 + 100
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    EXPECT_EQ(outer.FullTransform(), outer.xform);
}

TEST(ShapeBase, MoveCentreToPlacesBoundsCentre)
{
    ProbeShape s;
    s.MoveCentreTo({50, -20});
    // The box starts at (0, 0) with its centre at (5, 5), so it has to shift by (45, -25).
    EXPECT_EQ(s.Bounds(), Rect2(45, -25, 10, 10));
}

// --- tabs ---

TEST(ShapeTabs, AddRemoveClearOnActiveList)
{
    ProbeShape s;
    // Clears the manual bit so that the checks do not depend on what a new shape starts with.
    s.editFlags &= quint8(~Shape::Edit_TabsAManual);
    s.AddTab({1, 1}, false);
    EXPECT_FALSE(s.ActiveTabsManual());
    s.AddTab({2, 2}, true);
    // Adding an automatic tab later does not take the manual state away, and a duplicate point is
    // kept, so there are three entries.
    s.AddTab({1, 1}, false);
    EXPECT_TRUE(s.ActiveTabsManual());
    ASSERT_EQ(s.tabs.size(), 3);

    // Removes both entries at this point, not just the first.
    s.RemoveTab({1, 1}, false);
    ASSERT_EQ(s.tabs.size(), 1);
    EXPECT_EQ(s.tabs[0], Point2(2, 2));

    // A point that is not there leaves the list object as it was (still shared).
    const QVector<Point2> held = s.tabs;
    s.RemoveTab({9, 9}, false);
    EXPECT_TRUE(s.tabs.isSharedWith(held));

    // Switches to list B without copying list A, so the edits that follow must leave list A at one
    // entry.
    s.SelectTabList(true, false);
    s.editFlags &= quint8(~Shape::Edit_TabsBManual);
    s.AddTab({5, 5}, false);
    EXPECT_EQ(s.altTabs.size(), 1);
    EXPECT_EQ(s.tabs.size(), 1);
    s.ClearTabs();
    EXPECT_TRUE(s.altTabs.isEmpty());
    // Clearing turns the manual bit on, so an emptied list counts as manual.
    EXPECT_TRUE(s.editFlags & Shape::Edit_TabsBManual);
    EXPECT_EQ(s.tabs.size(), 1);
}

TEST(ShapeTabs, SelectTabListCopiesListAndManualBit)
{
    ProbeShape s;
    s.SetTabs({{1, 0}, {2, 0}}, false);
    EXPECT_FALSE(s.editFlags & Shape::Edit_TabsAManual);
    s.ClearChanged();
    // The second argument asks for a copy from the list being left, including its manual bit,
    // which is false here.
    s.SelectTabList(true, true);
    EXPECT_TRUE(s.UsesTabListB());
    EXPECT_EQ(s.altTabs, s.tabs);
    EXPECT_FALSE(s.editFlags & Shape::Edit_TabsBManual);
    EXPECT_TRUE(s.IsChanged());

    s.SetTabs({{7, 7}}, true); // edits list B only
    s.SelectTabList(false, false);
    EXPECT_FALSE(s.UsesTabListB());
    EXPECT_EQ(s.tabs.size(), 2);

    s.SelectTabList(false, true); // A takes B's list and manual bit
    EXPECT_EQ(s.tabs, QVector<Point2>({{7, 7}}));
    EXPECT_TRUE(s.editFlags & Shape::Edit_TabsAManual);
}

TEST(ShapeTabs, SetTabsAutoOnListBCopiesListAFirst)
{
    ProbeShape s;
    s.SetTabs({{3, 3}}, true);
    s.SelectTabList(true, false);
    s.SetTabs({{8, 8}}, false);
    // Leaving automatic mode on list B replaces its own (8, 8) with the points of list A.
    s.SetTabsAuto(false);
    EXPECT_EQ(s.altTabs, QVector<Point2>({{3, 3}}));
    EXPECT_TRUE(s.ActiveTabsManual());
    // Going back to automatic changes only the bit; the points stay until something else replaces
    // them.
    s.SetTabsAuto(true);
    EXPECT_FALSE(s.ActiveTabsManual());
    EXPECT_EQ(s.altTabs, QVector<Point2>({{3, 3}}));
}

// --- copy of the base fields ---

TEST(ShapeCopy, CopyBaseFromTakesListedFieldsOnly)
{
    CutSetting cs;
    ProbeShape src;
    src.cutSetting = &cs;
    src.xform = XForm(1, 0, 0, 1, 3, 4);
    // Bounds and UpdateInverse clear the source's stale bits, so the copied boxes and inverse are
    // valid and arrive marked as such.
    src.Bounds();
    src.UpdateInverse();
    src.orderNumber = 12;
    src.cutOrderPriority = 5;
    src.powerScale = 0.25f;
    src.originTag = 77;
    src.tabs = {{1, 2}};
    src.altTabs = {{3, 4}};
    src.editFlags = Shape::Edit_Selected | Shape::Edit_Locked | Shape::Edit_Linked
                    | Shape::Edit_HasLinked | Shape::Edit_TabsAManual | Shape::Edit_UseTabsB;
    src.sourceFlags = Shape::Source_CarriedAlong;
    ProbeShape other;
    src.owner = &other;
    ArrayShape array;
    src.arrayUser = &array;

    ProbeShape dst;
    dst.CopyBaseFrom(src);
    EXPECT_EQ(dst.xform, src.xform);
    EXPECT_EQ(dst.inverseXForm, src.inverseXForm);
    EXPECT_EQ(dst.bounds, src.bounds);
    EXPECT_EQ(dst.controlBounds, src.controlBounds);
    // Bits 5-7 follow the source (clean), the rest stay as they were.
    EXPECT_EQ(dst.stateFlags, 0x1A);
    EXPECT_EQ(dst.cutSetting, &cs);
    EXPECT_EQ(dst.orderNumber, 12);
    EXPECT_EQ(dst.cutOrderPriority, 5);
    EXPECT_FLOAT_EQ(dst.powerScale, 0.25f);
    EXPECT_EQ(dst.originTag, 77u);
    // The lists are shared through Qt's copy on write, so a later edit on one shape detaches it
    // and leaves the other alone.
    EXPECT_TRUE(dst.tabs.isSharedWith(src.tabs));
    EXPECT_TRUE(dst.altTabs.isSharedWith(src.altTabs));
    EXPECT_TRUE(dst.IsLocked());
    EXPECT_FALSE(dst.IsSelected());
    EXPECT_FALSE(dst.editFlags & (Shape::Edit_Linked | Shape::Edit_HasLinked));
    EXPECT_FALSE(dst.UsesTabListB());
    EXPECT_TRUE(dst.IsChanged()); // the target's own changed bit stays
    EXPECT_EQ(dst.owner, nullptr);
    EXPECT_EQ(dst.arrayUser, nullptr);
    EXPECT_EQ(dst.parent, nullptr);
    EXPECT_EQ(dst.sourceFlags, 0);
    // Copying the pointer does not register a use. That is a separate step through
    // UpdateRefCounts.
    EXPECT_EQ(cs.useCount, 0);
}

TEST(ShapeCopy, ListBManualFollowsSourceListA)
{
    struct Case { quint8 srcBits; bool aManual; bool bManual; };
    // Both lists are copied one to one, but both manual bits come from the source's list A bit: a
    // source with only the B bit set gives false for both.
    const Case cases[] = {
        {Shape::Edit_TabsAManual, true, true},
        {Shape::Edit_TabsBManual, false, false},
        {0, false, false},
        {Shape::Edit_TabsAManual | Shape::Edit_TabsBManual, true, true},
    };
    for (const Case &c : cases) {
        ProbeShape src, dst;
        src.editFlags = c.srcBits;
        dst.CopyBaseFrom(src);
        EXPECT_EQ(bool(dst.editFlags & Shape::Edit_TabsAManual), c.aManual) << int(c.srcBits);
        EXPECT_EQ(bool(dst.editFlags & Shape::Edit_TabsBManual), c.bManual) << int(c.srcBits);
    }
}

// --- use counts ---

TEST(ShapeRefCounts, LastShapeResetsPriorityAndUnderflowIsCorrected)
{
    LayerInfo layer; // outlives the setting that shares it
    // The layer is a local variable, so it is marked as not owned.
    layer.owned = false;
    CutSetting cs;
    cs.priority = 4;
    cs.SetLayer(&layer);
    ProbeShape s;
    s.cutSetting = &cs;
    s.UpdateRefCounts(1);
    EXPECT_EQ(cs.useCount, 1);
    EXPECT_EQ(layer.useCount, 1);
    EXPECT_EQ(cs.priority, 4);

    // Debug lines are switched on before the capture starts; the messages expected below depend on
    // it.
    kxtest::ScopedDebugLogging debugLines;
    MessageCapture log;
    s.UpdateRefCounts(-1);
    EXPECT_EQ(cs.useCount, 0);
    EXPECT_EQ(layer.useCount, 0);
    // Dropping to zero resets the priority from 4 to -1. This is the normal end of use, so nothing
    // is logged.
    EXPECT_EQ(cs.priority, -1);
    EXPECT_TRUE(log.lines.isEmpty());

    // A fresh priority makes the second reset visible. The counts would fall to -1 and are put
    // back to 0, with one message for the setting and one for its layer.
    cs.priority = 2;
    s.UpdateRefCounts(-1);
    EXPECT_EQ(cs.useCount, 0); // corrected, and the unused layer loses its priority
    EXPECT_EQ(layer.useCount, 0);
    EXPECT_EQ(cs.priority, -1);
    EXPECT_TRUE(log.lines.contains("Cut RefCount < 0"));
    EXPECT_TRUE(log.lines.contains("Layer RefCount < 0"));
}

TEST(ShapeRefCounts, GroupCountsLeavesOnlyAtAnyDepth)
{
    CutSetting groupLayer, leafLayer;
    GroupShape group;
    group.cutSetting = &groupLayer;
    auto *inner = new GroupShape;
    inner->cutSetting = &groupLayer;
    auto *deep = new GroupShape;
    // The groups are linked before the leaves go in; counting starts only with the explicit call
    // on the outermost group.
    inner->AddChild(deep, false);
    // Puts one leaf at each of the three depths, so a count of 3 shows that the walk reaches all
    // of them.
    for (GroupShape *g : {&group, inner, deep}) {
        auto *leaf = new ProbeShape;
        leaf->cutSetting = &leafLayer;
        g->AddChild(leaf, false);
    }
    group.AddChild(inner, false);
    group.UpdateRefCounts(1);
    EXPECT_EQ(leafLayer.useCount, 3);
    // Two of the groups carry this setting, yet it stays at 0 because groups pass the call on
    // without counting themselves.
    EXPECT_EQ(groupLayer.useCount, 0);
    EXPECT_EQ(leafLayer.layer->useCount, 3);
}
