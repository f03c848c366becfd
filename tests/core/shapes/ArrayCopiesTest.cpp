#include "core/document/Project.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GridArrayBuilder.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/QrCodeShape.h"
#include "core/shapes/ShapeCloner.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/TextShape.h"

#include "ShapeTestDouble.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Links text to path the way a text laid out along a path is linked.
void Follow(TextShape &text, Shape &path)
{
    text.followedPath = &path;
    text.editFlags |= Shape::Edit_HasLinked;
    path.editFlags |= Shape::Edit_Linked;
    path.owner = &text;
}

struct Owned {
    std::vector<std::unique_ptr<Shape>> shapes;
    explicit Owned(const std::vector<Shape *> &list)
    {
        for (Shape *s : list)
            shapes.emplace_back(s);
    }
};

TEST(ArrayCopies, EveryCellButTheFirstGetsACopyOwnedByTheCaller)
{
    ProbeShape src;
    ArrayShape array;
    array.builder.columns = 3;
    array.builder.rows = 2;
    array.AddSources({&src});
    const int live = Shape::liveCount;

    const std::vector<Shape *> copies = array.TakeGeneratedShapes();
    Owned owned(copies);
    ASSERT_EQ(copies.size(), 5u);
    EXPECT_EQ(Shape::liveCount, live + 5);
    EXPECT_TRUE(array.builder.copies.empty()); // handed over, not kept
    const Rect2 expected[] = {{15, 0, 10, 10}, {30, 0, 10, 10}, {0, 15, 10, 10},
                              {15, 15, 10, 10}, {30, 15, 10, 10}};
    for (size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(copies[i]->Bounds(), expected[i]);
        EXPECT_EQ(copies[i]->arrayUser, nullptr);
        EXPECT_EQ(copies[i]->parent, nullptr);
    }
    // The source stays where it is, still claimed by the array.
    EXPECT_EQ(src.Bounds(), Rect2(0, 0, 10, 10));
    EXPECT_EQ(src.arrayUser, &array);
    array.ReleaseSources();
}

TEST(ArrayCopies, ArrayNeverOwnsItsSources)
{
    ProbeShape src;
    const int live = Shape::liveCount;
    {
        auto *array = new ArrayShape;
        array->builder.columns = 4;
        array->AddSources({&src});
        // Copies still held by the builder go with the array; the source does not.
        array->Rebuild(true);
        ASSERT_TRUE(array->builder.Build(false));
        EXPECT_EQ(Shape::liveCount, live + 1 + 3);
        array->ReleaseSources();
        delete static_cast<Shape *>(array);
    }
    EXPECT_EQ(Shape::liveCount, live);
    EXPECT_EQ(src.arrayUser, nullptr);
    EXPECT_EQ(src.Bounds(), Rect2(0, 0, 10, 10));
}

TEST(ArrayCopies, SelectedSourcesOnly)
{
    ProbeShape picked, other;
    other.SetXForm(XForm::FromTranslation({0, 100}));
    picked.SetSelected(true);
    ArrayShape array;
    array.builder.columns = 2;
    array.AddSources({&picked, &other});
    array.selectedSourcesOnly = true;

    Rect2 out;
    bool found = false;
    array.AddOutputBounds(XForm::Identity, out, found, false, false);
    // Only the picked source and its copy (the step spans both sources' width: 10 + 5).
    EXPECT_EQ(out, Rect2(0, 0, 25, 10));

    const std::vector<Shape *> copies = array.TakeGeneratedShapes();
    Owned owned(copies);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0]->Bounds(), Rect2(15, 0, 10, 10));
    array.selectedSourcesOnly = false;
    array.ReleaseSources();
}

TEST(ArrayCopies, TextOnPathCopiesFollowTheirOwnPathCopies)
{
    TextShape text;
    ProbeShape path;
    Follow(text, path);
    ArrayShape array;
    array.builder.columns = 3;
    array.AddSource(&text, false, false);
    ASSERT_EQ(array.sources.size(), 2);
    EXPECT_EQ(path.sourceFlags & Shape::Source_CarriedAlong, Shape::Source_CarriedAlong);
    array.ClaimSources();

    array.Rebuild(true);
    EXPECT_EQ(array.builder.sources, std::vector<Shape *>{&text}); // the path is carried along

    const std::vector<Shape *> copies = array.TakeGeneratedShapes();
    Owned owned(copies);
    ASSERT_EQ(copies.size(), 4u); // text and path for each of two cells
    for (size_t i = 0; i < copies.size(); i += 2) {
        SCOPED_TRACE(i);
        ASSERT_EQ(copies[i]->Type(), Shape::Type_Text);
        auto *t = static_cast<TextShape *>(copies[i]);
        Shape *p = copies[i + 1];
        EXPECT_EQ(t->followedPath, p);
        EXPECT_TRUE(t->editFlags & Shape::Edit_HasLinked);
        EXPECT_EQ(p->owner, t);
        EXPECT_TRUE(p->editFlags & Shape::Edit_Linked);
    }
    EXPECT_NE(copies[1], copies[3]);
    // Variable text advances by the increment per copy.
    EXPECT_EQ(static_cast<TextShape *>(copies[0])->variableOffset, 1);
    EXPECT_EQ(static_cast<TextShape *>(copies[2])->variableOffset, 2);
    // The source pair is untouched.
    EXPECT_EQ(text.followedPath, &path);
    EXPECT_EQ(path.owner, &text);
    EXPECT_EQ(text.variableOffset, 0);
    array.ReleaseSources();
}

TEST(ArrayCopies, VariableTextIncrements)
{
    struct Case {
        bool increment;
        qint32 amount;
        qint32 first, second;
    } cases[] = {{true, 2, 2, 4}, {true, 1, 1, 2}, {false, 2, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.increment << " by " << c.amount);
        QrCodeShape qr;
        qr.variableOffset = 10;
        GridArrayBuilder b;
        b.columns = 3;
        b.incVariableText = c.increment;
        b.variableInc = c.amount;
        b.sources = {&qr};
        ASSERT_TRUE(b.Build(false));
        ASSERT_EQ(b.copies.size(), 2u);
        EXPECT_EQ(static_cast<QrCodeShape *>(b.copies[0])->variableOffset, 10 + c.first);
        EXPECT_EQ(static_cast<QrCodeShape *>(b.copies[1])->variableOffset, 10 + c.second);
        EXPECT_EQ(qr.variableOffset, 10);
    }
}

// --- cloning with links ---

TEST(ShapeCloner, TextAlonePullsItsPathIn)
{
    TextShape text;
    ProbeShape path;
    Follow(text, path);
    ShapeCloner cloner;
    cloner.CloneOne(&text, 0);
    cloner.RelinkClones();
    Owned owned(cloner.clones);
    ASSERT_EQ(cloner.clones.size(), 2u);
    auto *t = static_cast<TextShape *>(cloner.clones[0]);
    EXPECT_EQ(t->followedPath, cloner.clones[1]);
    EXPECT_EQ(cloner.clones[1]->owner, t);
}

TEST(ShapeCloner, LinksInsideACopiedGroup)
{
    // A group holding a bitmap and its mask: nothing is added, the link is restored inside.
    GroupShape group;
    auto *bitmap = new BitmapShape;
    auto *mask = new ProbeShape;
    bitmap->mask = mask;
    bitmap->editFlags |= Shape::Edit_HasLinked;
    mask->editFlags |= Shape::Edit_Linked;
    mask->owner = bitmap;
    group.AddChild(bitmap, false);
    group.AddChild(mask, false);

    ShapeCloner cloner;
    cloner.CloneOne(&group, 0);
    cloner.RelinkClones();
    Owned owned(cloner.clones);
    ASSERT_EQ(cloner.clones.size(), 1u);
    auto *g = static_cast<GroupShape *>(cloner.clones[0]);
    auto *b = static_cast<BitmapShape *>(g->FirstChild());
    Shape *m = GroupShape::NextSibling(b);
    EXPECT_EQ(b->mask, m);
    EXPECT_EQ(m->owner, b);
    EXPECT_EQ(bitmap->mask, mask);
}

TEST(ShapeCloner, ListingsThatMustNotMisplaceLinks)
{
    // The same path listed twice, the pair listed together, and an empty list.
    TextShape text;
    ProbeShape path, spare;
    Follow(text, path);
    ShapeCloner cloner;
    cloner.Clone({&path, &path, &text, &spare}, 0);
    cloner.RelinkClones();
    {
        Owned owned(cloner.clones);
        ASSERT_EQ(cloner.clones.size(), 4u);
        auto *t = static_cast<TextShape *>(cloner.clones[2]);
        EXPECT_EQ(t->followedPath, cloner.clones[0]);
        EXPECT_EQ(cloner.linkHolders.size(), 1u);
    }
    cloner.Clone({}, 0);
    EXPECT_TRUE(cloner.clones.empty());
    EXPECT_TRUE(cloner.linkHolders.empty());
    cloner.RelinkClones(); // nothing left of the earlier call to touch
}

} // namespace

TEST(ShapeCloner, LinksRegisteredInTheProjectAndDiscarded)
{
    TextShape text;
    PathShape path; // a real path: the cloner pools the lists of path shapes
    Follow(text, path);
    Project project;
    ShapeCloner cloner;
    cloner.project = &project;
    cloner.CloneOne(&text, 0);
    cloner.RelinkClones();
    cloner.RegisterLinks();
    ASSERT_EQ(cloner.clones.size(), 2u);
    Shape *t = cloner.clones[0];
    Shape *p = cloner.clones[1];
    EXPECT_EQ(project.LinkedShape(t), p);
    EXPECT_EQ(project.LinkedShape(p), t);
    EXPECT_EQ(project.LinkedShape(&text), nullptr);
    cloner.Discard();
    EXPECT_TRUE(cloner.clones.empty());
    EXPECT_EQ(project.LinkedShape(t), nullptr);
    EXPECT_EQ(project.LinkedShape(p), nullptr);
}
