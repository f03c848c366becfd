#include "ShapeTestDouble.h"

#include "core/document/CutSetting.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/QrCodeShape.h"
#include "core/shapes/ShapeFactory.h"
#include "core/shapes/TextShape.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Every kind that keeps an outline of its own hands it out current: made on first use, the
// outline-dirty bit cleared, the same path again until a form change dirties it.
TEST(ShapeKinds, OwnedOutlineIsCurrentAfterOutlinePath)
{
    for (int id : {Shape::Type_Ellipse, Shape::Type_Rect, Shape::Type_Text, Shape::Type_Polygon,
                   Shape::Type_Bitmap, Shape::Type_QrCode, Shape::Type_Model}) {
        SCOPED_TRACE(Shape::TypeNameOf(id).toStdString());
        std::unique_ptr<Shape> s(ShapeFactory::Create(id));
        ASSERT_NE(s->stateFlags & Shape::State_OutlineDirty, 0);
        PathShape *outline = s->OutlinePath();
        ASSERT_NE(outline, nullptr);
        EXPECT_NE(static_cast<Shape *>(outline), s.get());
        EXPECT_EQ(s->stateFlags & Shape::State_OutlineDirty, 0);
        EXPECT_EQ(s->OutlinePath(), outline);
        s->MarkOutlineDirty();
        EXPECT_NE(s->stateFlags & Shape::State_OutlineDirty, 0);
        // A text's layout may hand back a new outline (welding replaces it); the others
        // rebuild theirs in place.
        PathShape *rebuilt = s->OutlinePath();
        ASSERT_NE(rebuilt, nullptr);
        if (id != Shape::Type_Text) {
            EXPECT_EQ(rebuilt, outline);
        }
        EXPECT_EQ(s->stateFlags & Shape::State_OutlineDirty, 0);
    }
}

// A text laid on a path and a bitmap masked by a shape hear every change of the linked
// shape once, and again only after their outline has been brought up to date.
TEST(ShapeKinds, LinkedOwnerHearsChangesOncePerRefresh)
{
    struct Case
    {
        const char *name;
        std::function<Shape *(Shape *linked)> make;
        std::function<bool(Shape *)> heard;
        std::function<void(Shape *)> forget;
    };
    const Case cases[] = {
        {"text",
         [](Shape *linked) {
             auto *t = new TextShape;
             t->followedPath = linked;
             return t;
         },
         [](Shape *s) { return static_cast<TextShape *>(s)->squeezeCacheInvalid; },
         [](Shape *s) { static_cast<TextShape *>(s)->squeezeCacheInvalid = false; }},
        {"bitmap",
         [](Shape *linked) {
             auto *b = new BitmapShape;
             b->mask = linked;
             return b;
         },
         [](Shape *s) { return static_cast<BitmapShape *>(s)->maskDirty; },
         [](Shape *s) { static_cast<BitmapShape *>(s)->maskDirty = false; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathShape linked;
        linked.AddLine({0, 0}, {10, 0});
        std::unique_ptr<Shape> owner(c.make(&linked));
        owner->editFlags |= Shape::Edit_HasLinked;
        linked.owner = owner.get();
        linked.editFlags |= Shape::Edit_Linked;

        owner->OutlinePath();
        c.forget(owner.get());
        owner->editFlags &= quint8(~Shape::Edit_Changed);
        linked.Translate({1, 0});
        EXPECT_TRUE(c.heard(owner.get()));
        EXPECT_TRUE(owner->IsChanged());
        EXPECT_EQ(owner->stateFlags & (Shape::PlacementMarks | Shape::FormMarks),
                  Shape::PlacementMarks | Shape::FormMarks);

        c.forget(owner.get());
        linked.Translate({1, 0});
        EXPECT_FALSE(c.heard(owner.get())); // outline still stale: not told again

        owner->OutlinePath();
        linked.SetXForm(XForm::FromScale(2));
        EXPECT_TRUE(c.heard(owner.get()));
        linked.owner = nullptr;
    }
}

// A copy of any kind can be changed and outlive its source: tabs, transform and members
// are its own.
TEST(ShapeKinds, CopiesAreIndependentOfTheirSource)
{
    CutSetting layer;
    for (int id = 0; id < Shape::Type_Count; ++id) {
        SCOPED_TRACE(Shape::TypeNameOf(id).toStdString());
        const int live = Shape::liveCount;
        Shape *source = ShapeFactory::Create(id);
        source->cutSetting = &layer;
        source->SetTabs({{1, 1}}, true);
        PathShape *child = nullptr;
        if (id == Shape::Type_Path) {
            static_cast<PathShape *>(source)->AddLine({0, 0}, {5, 0});
        } else if (id == Shape::Type_Group) {
            child = new PathShape;
            child->AddLine({0, 0}, {5, 0});
            static_cast<GroupShape *>(source)->AddChild(child, true);
        }
        source->OutlinePath(); // kinds with an outline own one before the copy
        const Rect2 sourceBounds = source->Bounds();

        Shape *copy = source->Clone();
        copy->AddTab({2, 2}, true);
        copy->SetXForm(XForm::FromTranslation({50, 0}));
        if (id == Shape::Type_Path) {
            static_cast<PathShape *>(copy)->AddLine({5, 0}, {5, 5});
            EXPECT_EQ(static_cast<PathShape *>(source)->prims.size(), 1);
        } else if (id == Shape::Type_Group) {
            auto *copied = static_cast<GroupShape *>(copy)->FirstChild();
            ASSERT_NE(copied, nullptr);
            EXPECT_NE(copied, child);
            copied->SetXForm(XForm::FromTranslation({0, 9}));
            EXPECT_EQ(child->xform, XForm::Identity);
        }
        EXPECT_EQ(source->tabs, (QVector<Point2>{{1, 1}}));
        EXPECT_EQ(source->xform, XForm::Identity);
        EXPECT_EQ(source->Bounds(), sourceBounds);

        delete source;
        copy->InvalidateAll();
        copy->Bounds();
        copy->OutlinePath();
        EXPECT_EQ(copy->tabs, (QVector<Point2>{{1, 1}, {2, 2}}));
        delete copy;
        EXPECT_EQ(Shape::liveCount, live);
    }
}

TEST(ShapeKinds, QrCodeCopyBuildsItsOwnOutline)
{
    QrCodeShape qr;
    qr.halfWidth = qr.halfHeight = 5;
    ASSERT_NE(qr.OutlinePath(), nullptr);
    std::unique_ptr<QrCodeShape> copy(static_cast<QrCodeShape *>(qr.Clone()));
    EXPECT_EQ(copy->outline, nullptr);
    EXPECT_NE(copy->stateFlags & Shape::State_OutlineDirty, 0);
    EXPECT_NE(copy->OutlinePath(), qr.outline);
}

TEST(ShapeKinds, LayerHiddenOfShapesAndGroups)
{
    CutSetting shown, hidden;
    hidden.hide = true;
    ProbeShape bare;
    EXPECT_FALSE(bare.IsLayerHidden());
    bare.cutSetting = &hidden;
    EXPECT_TRUE(bare.IsLayerHidden());

    GroupShape group;
    group.cutSetting = &shown; // the group's own setting does not count
    EXPECT_TRUE(group.IsLayerHidden());
    auto *a = new ProbeShape;
    a->cutSetting = &hidden;
    group.AddChild(a, false);
    EXPECT_TRUE(group.IsLayerHidden());
    auto *inner = new GroupShape;
    auto *b = new ProbeShape;
    b->cutSetting = &shown;
    inner->AddChild(b, false);
    group.AddChild(inner, false);
    EXPECT_FALSE(group.IsLayerHidden());
    b->cutSetting = &hidden;
    EXPECT_TRUE(group.IsLayerHidden());
}

// A group's copy comes with every copied child and the group itself marked stale, so that
// the copy refreshes from its own members.
TEST(ShapeKinds, GroupCopyMarksCopiedMembersStale)
{
    GroupShape group;
    for (int i = 0; i < 3; ++i) {
        auto *child = new ProbeShape;
        child->local = Rect2(float(10 * i), 0, 5, 5);
        group.AddChild(child, false);
    }
    EXPECT_EQ(group.Bounds(), Rect2(0, 0, 25, 5));
    for (Shape *c = group.FirstChild(); c; c = GroupShape::NextSibling(c))
        c->Bounds();

    std::unique_ptr<GroupShape> copy(static_cast<GroupShape *>(group.Clone()));
    EXPECT_EQ(copy->stateFlags & Shape::PlacementMarks, Shape::PlacementMarks);
    int children = 0;
    for (Shape *c = copy->FirstChild(); c; c = GroupShape::NextSibling(c), ++children) {
        EXPECT_EQ(c->parent, copy.get());
        EXPECT_EQ(c->stateFlags & (Shape::PlacementMarks | Shape::FormMarks),
                  Shape::PlacementMarks | Shape::FormMarks);
    }
    EXPECT_EQ(children, 3);
    EXPECT_EQ(copy->Bounds(), Rect2(0, 0, 25, 5));

    GroupShape empty;
    empty.Bounds();
    std::unique_ptr<Shape> emptyCopy(empty.Clone());
    EXPECT_EQ(emptyCopy->stateFlags & Shape::State_BoundsDirty, 0); // taken from the source
}
