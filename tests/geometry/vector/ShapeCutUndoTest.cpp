#include "OperationUndoFixture.h"
#include "VectorTestSupport.h"

#include "core/document/CutSetting.h"
#include "core/undo/UndoBitmapCrop.h"
#include "geometry/vector/ShapeCut.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace vectortest;

namespace {

using ShapeCutUndo = OperationUndoTest;

BitmapShape *NewBitmap(float x, float y)
{
    auto *bitmap = new BitmapShape;
    QImage img(20, 20, QImage::Format_Grayscale8);
    img.fill(128);
    bitmap->SetImage(img, false, false, false);
    bitmap->Translate({x, y});
    return bitmap;
}

int ChildCount(Shape *group)
{
    int n = 0;
    for (Shape *c = static_cast<GroupShape *>(group)->FirstChild(); c; c = GroupShape::NextSibling(c))
        ++n;
    return n;
}

} // namespace

// A line-layer square, a fill-layer square, a bitmap crossing the cutter, one already
// cropped and a locked square: the selection leaves except the cropped bitmap and the
// locked square, "Outside" and "Inside" come in,
// the bitmap copies are cropped and "Outside" is selected, as one step.
TEST_F(ShapeCutUndo, InsideAndOutsideGroupsReplaceTheSelection)
{
    CutSettingForLayer(2, false)->Primary().type = CutType_Scan;
    PathShape *line = Add(Rect(5, 5, 15, 15));
    PathShape *fill = Add(Rect(-5, -5, 5, 5), 2);
    BitmapShape *bitmap = Add(std::unique_ptr<BitmapShape>(NewBitmap(10, 5)));
    BitmapShape *cropped = Add(std::unique_ptr<BitmapShape>(NewBitmap(0, 0)), 1);
    PathShape *crop = Add(Rect(1, 1, 3, 3), 30);
    LinkImageCrop(cropped, crop);
    PathShape *outside = Add(Rect(100, 100, 110, 110));
    PathShape *locked = Add(Rect(2, 2, 12, 4));
    locked->SetLocked(true);
    PathShape *cutter = Add(Rect(0, 0, 10, 10));
    const std::vector<Shape *> chosen = {line, fill, bitmap, cropped, outside, locked, cutter};
    window.SetSelection(QVector<Shape *>(chosen.begin(), chosen.end()));
    const QByteArray before = SavedBytes();

    ShapeCut cut;
    ASSERT_TRUE(cut.SetShapes(chosen));
    cut.Run();
    ASSERT_TRUE(cut.Commit(Stack()));
    EXPECT_TRUE(cut.insidePieces.empty() && cut.outsideMasks.empty()); // handed over
    for (Shape *s : {static_cast<Shape *>(line), static_cast<Shape *>(fill),
                     static_cast<Shape *>(bitmap), static_cast<Shape *>(outside),
                     static_cast<Shape *>(cutter)})
        EXPECT_FALSE(project->ContainsShape(s));
    EXPECT_TRUE(project->ContainsShape(cropped));
    EXPECT_TRUE(project->ContainsShape(locked));
    EXPECT_EQ(cropped->mask, crop);

    Shape *inside = project->LastShape();
    Shape *outsideGroup = static_cast<Shape *>(inside->prev);
    ASSERT_TRUE(inside->IsGroup());
    ASSERT_TRUE(outsideGroup->IsGroup());
    EXPECT_EQ(window.Selection().Shapes(), QVector<Shape *>{outsideGroup});
    // Outside: the far square, a piece of the line square, the fill remainder, bitmap and mask.
    EXPECT_EQ(ChildCount(outsideGroup), 5);
    // Inside: a piece of the line square, the fill part, bitmap and mask.
    EXPECT_EQ(ChildCount(inside), 4);
    int croppedCopies = 0;
    for (Shape *g : {inside, outsideGroup})
        for (Shape *c = static_cast<GroupShape *>(g)->FirstChild(); c; c = GroupShape::NextSibling(c))
            if (c->Type() == Shape::Type_Bitmap) {
                auto *copy = static_cast<BitmapShape *>(c);
                ASSERT_TRUE(copy->mask);
                EXPECT_EQ(copy->mask->parent, static_cast<GroupShape *>(g));
                ++croppedCopies;
            }
    EXPECT_EQ(croppedCopies, 2);
    ExpectStep(before, QStringLiteral("Cut Shapes"));
}

// All inside: only "Inside" comes in, and it is selected.
TEST_F(ShapeCutUndo, EverythingInsideImportsOnlyInside)
{
    PathShape *small = Add(Rect(2, 2, 3, 3));
    PathShape *cutter = Add(Rect(0, 0, 10, 10));
    const QByteArray before = SavedBytes();
    ShapeCut cut;
    ASSERT_TRUE(cut.SetShapes({small, cutter}));
    cut.Run();
    ASSERT_TRUE(cut.Commit(Stack()));
    ASSERT_EQ(window.Selection().Shapes().size(), 1);
    Shape *inside = window.Selection().Shapes()[0];
    EXPECT_EQ(project->FirstShape(), inside);
    EXPECT_EQ(project->LastShape(), inside);
    EXPECT_EQ(ChildCount(inside), 1);
    ExpectStep(before, QStringLiteral("Cut Shapes"));
}

// Bad input: too few shapes, an open or broken cutter, nothing left to cut (a cropped bitmap
// alone) push nothing; a self-intersecting cutter or targets far outside give a defined cut.
TEST_F(ShapeCutUndo, BadInputPushesNothingOrCutsDefinedly)
{
    PathShape *target = Add(Rect(2, 2, 3, 3));
    PathShape *open = Add(Line({0, 0}, {5, 5}));
    PathShape *broken = Add(Rect(0, 0, 4, 4));
    broken->AppendFrom(*Rect(1, 1, 2, 2));
    BitmapShape *cropped = Add(std::unique_ptr<BitmapShape>(NewBitmap(0, 0)), 1);
    PathShape *crop = Add(Rect(1, 1, 3, 3), 30);
    LinkImageCrop(cropped, crop);
    PathShape *cutter = Add(Rect(0, 0, 10, 10));
    const QByteArray before = SavedBytes();
    struct Case
    {
        const char *name;
        std::vector<Shape *> shapes;
        bool accepted;
    };
    const Case cases[] = {
        {"empty selection", {}, false},
        {"the cutter alone", {cutter}, false},
        {"an open cutter", {target, open}, false},
        {"a cutter with breaks", {target, broken}, false},
        {"only a cropped bitmap", {cropped, cutter}, true},
    };
    for (const Case &c : cases) {
        ShapeCut cut;
        EXPECT_EQ(cut.SetShapes(c.shapes), c.accepted) << c.name;
        EXPECT_EQ(cut.error.isEmpty(), c.accepted) << c.name;
        cut.Run();
        EXPECT_FALSE(cut.Commit(Stack())) << c.name;
        EXPECT_EQ(UndoCount(), 0) << c.name;
        EXPECT_TRUE(SavedBytes() == before) << c.name;
    }

    // A bow tie crosses itself; the target far away stays whole outside.
    PathShape *bowTie = Add(Poly({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true));
    PathShape *far = Add(Rect(1e6f, 1e6f, 1e6f + 5, 1e6f + 5));
    const QByteArray withBowTie = SavedBytes();
    ShapeCut cut;
    ASSERT_TRUE(cut.SetShapes({target, far, bowTie}));
    cut.Run();
    EXPECT_EQ(cut.outsideWhole.size(), 1u);
    ASSERT_TRUE(cut.Commit(Stack()));
    ExpectStep(withBowTie, QStringLiteral("Cut Shapes"));
}

// A selected group holding a line square and a bitmap that both cross the cutter: the group
// leaves and its content comes back cut, each bitmap copy cropped as a loose bitmap's is.
TEST_F(ShapeCutUndo, BitmapInsideACutGroupComesBackCropped)
{
    auto group = std::make_unique<GroupShape>();
    auto square = Rect(5, 5, 15, 15);
    square->cutSetting = CutSettingForLayer(0, false);
    group->AddChild(square.release(), false);
    BitmapShape *bitmap = NewBitmap(10, 5);
    bitmap->cutSetting = CutSettingForLayer(1, false);
    group->AddChild(bitmap, false);
    group->Translate({-2, 0});
    GroupShape *g = Add(std::move(group));
    PathShape *cutter = Add(Rect(0, 0, 10, 10));
    window.SetSelection({g, cutter});
    const QByteArray before = SavedBytes();

    ShapeCut cut;
    ASSERT_TRUE(cut.SetShapes({g, cutter}));
    cut.Run();
    EXPECT_EQ(cut.insideMasks.size(), 1u);
    EXPECT_EQ(cut.outsideMasks.size(), 1u);
    ASSERT_TRUE(cut.Commit(Stack()));
    EXPECT_FALSE(project->ContainsShape(g));
    EXPECT_FALSE(project->ContainsShape(cutter));
    const QVector<Shape *> top = TopLevel();
    ASSERT_EQ(top.size(), 2);
    for (Shape *side : top) {
        ASSERT_TRUE(side->IsGroup());
        int copies = 0;
        for (Shape *c = static_cast<GroupShape *>(side)->FirstChild(); c;
             c = GroupShape::NextSibling(c))
            if (c->Type() == Shape::Type_Bitmap) {
                auto *copy = static_cast<BitmapShape *>(c);
                ASSERT_TRUE(copy->mask);
                EXPECT_EQ(copy->mask->parent, static_cast<GroupShape *>(side));
                EXPECT_EQ(copy->cutSetting, bitmap->cutSetting);
                ++copies;
            }
        EXPECT_EQ(copies, 1);
        EXPECT_EQ(ChildCount(side), 3); // a piece of the square, the bitmap and its mask
    }
    ExpectStep(before, QStringLiteral("Cut Shapes"));
}

// A cut group holding a cropped bitmap with its crop: the two stay in the group as they were
// (a cropped bitmap is not cut), the group loses only its cut leaves (a subgroup they empty
// goes with them), and nothing else of the group is lost.
TEST_F(ShapeCutUndo, CroppedBitmapStaysInItsGroup)
{
    auto group = std::make_unique<GroupShape>();
    auto square = Rect(5, 5, 15, 15);
    square->cutSetting = CutSettingForLayer(0, false);
    PathShape *squareRaw = square.get();
    group->AddChild(square.release(), false);
    auto sub = std::make_unique<GroupShape>();
    auto small = Rect(2, 2, 3, 3);
    small->cutSetting = CutSettingForLayer(0, false);
    sub->AddChild(small.release(), false);
    GroupShape *subRaw = sub.get();
    group->AddChild(sub.release(), false);
    BitmapShape *bitmap = NewBitmap(10, 5);
    bitmap->cutSetting = CutSettingForLayer(1, false);
    group->AddChild(bitmap, false);
    auto crop = Rect(8, 4, 9, 6);
    crop->cutSetting = CutSettingForLayer(30, false);
    PathShape *cropRaw = crop.get();
    group->AddChild(crop.release(), false);
    GroupShape *g = Add(std::move(group));
    LinkImageCrop(bitmap, cropRaw);
    PathShape *cutter = Add(Rect(0, 0, 10, 10));
    window.SetSelection({g, cutter});
    const QByteArray before = SavedBytes();

    ShapeCut cut;
    ASSERT_TRUE(cut.SetShapes({g, cutter}));
    cut.Run();
    ASSERT_TRUE(cut.Commit(Stack()));
    ASSERT_TRUE(project->ContainsShape(g));
    EXPECT_FALSE(project->ContainsShape(cutter));
    EXPECT_FALSE(project->ContainsShape(squareRaw));
    EXPECT_FALSE(project->ContainsShape(subRaw));
    EXPECT_EQ(ChildCount(g), 2);
    EXPECT_EQ(bitmap->parent, g);
    EXPECT_EQ(cropRaw->parent, g);
    EXPECT_EQ(bitmap->mask, cropRaw);
    // The group, then Outside (a piece of the square) and Inside (a piece and the small square).
    const QVector<Shape *> top = TopLevel();
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top[0], g);
    EXPECT_EQ(ChildCount(top[1]), 1);
    EXPECT_EQ(ChildCount(top[2]), 2);
    ExpectStep(before, QStringLiteral("Cut Shapes"));
}
