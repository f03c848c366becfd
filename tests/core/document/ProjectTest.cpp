/*
 * Checks a Project's bookkeeping: the order of its shape list, the use counts of cut settings and
 * layers, who deletes a shape, and the links between shapes. Leaves without geometry take the
 * place of real shapes, so the expected numbers follow from the group structure alone. With
 * counting on, adding or removing a group reaches through nested groups to the leaves. A project
 * deletes the shapes it still holds, while a removed shape is left to the test.
 */
#include "core/document/CutSetting.h"
#include "core/document/Project.h"
#include "core/shapes/GroupShape.h"

#include <gtest/gtest.h>

namespace {

// A leaf shape with no geometry, enough for list and use-count bookkeeping.
class LeafShape : public Shape
{
public:
    explicit LeafShape(CutSetting *cs = nullptr) { cutSetting = cs; }
    int Type() const override { return Type_Ellipse; }
    PathShape *OutlinePath() override { return nullptr; }
    bool IsClosed() override { return true; }
    Shape *Clone() const override { return new LeafShape(cutSetting); }
    void UpdateBounds() override {}
    void AddOutputBounds(const XForm &, Rect2 &, bool &, bool, bool) override {}
    void FindSnapPoints(const Point2 &, float, QVector<SnapPoint> &, int) override {}
};

std::vector<Shape *> ListOf(const Project &p)
{
    std::vector<Shape *> out;
    // Shapes are themselves the list nodes, so the cast needs no lookup; it relies on the list
    // holding nothing but shapes.
    for (MinNode *n = p.shapes.head; n; n = n->next)
        out.push_back(static_cast<Shape *>(n));
    return out;
}

} // namespace

TEST(Project, UseCountsFollowAddAndRemoveOfNestedGroups)
{
    LayerInfo layer;
    layer.owned = false;
    CutSetting a, b, groupSetting;
    a.SetLayer(&layer);
    b.SetLayer(&layer);
    // A value other than -1, so that the reset after the last use is gone can be seen below.
    a.priority = 3;

    // group { leaf(a), group { leaf(a), leaf(b) } }
    auto *outer = new GroupShape;
    outer->cutSetting = &groupSetting;
    auto *inner = new GroupShape;
    outer->AddChild(new LeafShape(&a), false);
    inner->AddChild(new LeafShape(&a), false);
    inner->AddChild(new LeafShape(&b), false);
    outer->AddChild(inner, false);

    Project p;
    a.changed = false;
    groupSetting.changed = false;
    p.AddShape(outer, true);
    // One leaf in outer and one in inner use a, and one leaf uses b, which gives the layer 2 + 1 =
    // 3. A group's own setting is marked as changed but not counted.
    EXPECT_EQ(a.useCount, 2);
    EXPECT_EQ(b.useCount, 1);
    EXPECT_EQ(groupSetting.useCount, 0);
    EXPECT_EQ(layer.useCount, 3);
    EXPECT_TRUE(p.modified);
    EXPECT_TRUE(groupSetting.changed);

    p.modified = false;
    EXPECT_EQ(p.RemoveShape(outer, true), &groupSetting);
    EXPECT_TRUE(p.shapes.IsEmpty());
    EXPECT_TRUE(p.modified);
    EXPECT_EQ(a.useCount, 0);
    EXPECT_EQ(layer.useCount, 0);
    EXPECT_EQ(a.priority, -1);

    // Without counting only the list and the flags change.
    p.InsertShape(outer, false, nullptr);
    EXPECT_EQ(a.useCount, 0);
    // Groups count too: outer, its leaf, inner and the two leaves in inner make 5.
    EXPECT_EQ(p.ShapeCount(), 5);
    p.RemoveShape(outer, false);
    EXPECT_EQ(a.useCount, 0);
    // outer was removed before p ends, so p will not delete it.
    delete outer;
}

TEST(Project, InsertPlacesShapesAndDestructorDeletesThem)
{
    // The counter is shared by the whole process, so the test compares with its starting value and
    // not with zero.
    const int live = Shape::liveCount;
    {
        Project p;
        auto *s1 = new LeafShape, *s2 = new LeafShape, *s3 = new LeafShape;
        p.AddShape(s1, true);
        p.AddShape(s2, true);
        // A null position puts the shape at the front; otherwise it goes right after the shape
        // given, as s4 does after s1.
        p.InsertShape(s3, true, nullptr);
        EXPECT_EQ(ListOf(p), (std::vector<Shape *>{s3, s1, s2}));
        auto *s4 = new LeafShape;
        p.InsertShape(s4, true, s1);
        EXPECT_EQ(ListOf(p), (std::vector<Shape *>{s3, s1, s4, s2}));
        EXPECT_EQ(p.FirstShape(), s3);
        EXPECT_EQ(p.LastShape(), s2);
        EXPECT_TRUE(p.ContainsShape(s4));

        // A removed shape belongs to the caller.
        p.RemoveShape(s4, true);
        EXPECT_FALSE(p.ContainsShape(s4));
        EXPECT_EQ(ListOf(p), (std::vector<Shape *>{s3, s1, s2}));
        // Without this delete the live count after the block would be one too high.
        delete s4;

        // A group's child is not a top-level shape: removing it leaves everything alone.
        auto *g = new GroupShape;
        auto *child = new LeafShape;
        g->AddChild(child, false);
        p.AddShape(g, true);
        EXPECT_EQ(p.RemoveShape(child, true), nullptr);
        EXPECT_EQ(g->FirstChild(), child);
        // The four are s3, s1, s2 and g; the child is reached through g and is not in this list.
        EXPECT_EQ(p.shapes.count, 4);
    }
    EXPECT_EQ(Shape::liveCount, live);
}

TEST(Project, ShapeCountAndEmptiness)
{
    Project p;
    EXPECT_TRUE(p.IsEmpty());
    // Two top-level shapes, one a group holding a leaf and a group of three leaves.
    auto *g = new GroupShape;
    auto *inner = new GroupShape;
    for (int i = 0; i < 3; ++i)
        inner->AddChild(new LeafShape, false);
    g->AddChild(new LeafShape, false);
    g->AddChild(inner, false);
    p.AddShape(g, false);
    p.AddShape(new LeafShape, false);
    // g, its leaf, inner and three leaves make 6, and the single leaf brings it to 7.
    EXPECT_EQ(p.ShapeCount(), 7);
    EXPECT_FALSE(p.IsEmpty());

    Project named;
    // A file path or the modified flag is enough to make a project non-empty, even when it has no
    // shapes.
    named.filePath = "/tmp/x.kxpt";
    EXPECT_FALSE(named.IsEmpty());
    Project touched;
    touched.modified = true;
    EXPECT_FALSE(touched.IsEmpty());
}

TEST(Project, LinksAreRemovedInBothDirections)
{
    Project p;
    LeafShape text, path, bitmap;
    // Linking does not require the shapes to be in the project's list; these are locals that were
    // never added.
    p.AddShapeLink(&text, &path);
    // Called with the target, yet the lookup from text has to come back null as well.
    p.RemoveShapeLink(&path);
    EXPECT_EQ(p.LinkedShape(&text), nullptr);
    EXPECT_EQ(p.LinkedShape(&path), nullptr);

    // RemoveShapeLinks acts on link targets only, and descends into groups.
    GroupShape group;
    auto *inGroup = new LeafShape;
    group.AddChild(inGroup, false);
    p.AddShapeLink(&bitmap, inGroup);
    p.AddShapeLink(&text, &path);
    p.RemoveShapeLinks(&text); // an owner, not a target
    EXPECT_EQ(p.LinkedShape(&text), &path);
    // The test marks the target itself before asking for removal. The call on text, which owns the
    // link, left the link standing.
    path.editFlags |= Shape::Edit_Linked;
    p.RemoveShapeLinks(&path);
    EXPECT_EQ(p.LinkedShape(&text), nullptr);
    inGroup->editFlags |= Shape::Edit_Linked;
    // The group has no link of its own; the one that goes belongs to its child.
    p.RemoveShapeLinks(&group);
    EXPECT_EQ(p.LinkedShape(&bitmap), nullptr);
    EXPECT_EQ(p.LinkedShape(inGroup), nullptr);
}
