/*
 * Divides target shapes with a closed cutter, which the tests place last in the list given to
 * SetShapes, and checks which side each part lands on. SetShapes must succeed before Run has
 * anything to divide. Run then fills separate inside and outside lists for whole shapes, for
 * pieces and for bitmaps paired with masks. The tests pass raw pointers and keep ownership, so
 * targets and cutter must outlive the cut.
 */
#include "VectorTestSupport.h"

#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/document/LayerTables.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "geometry/vector/ShapeCut.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

using namespace vectortest;

namespace {

std::unique_ptr<PathShape> Circle(float cx, float cy, float r, int n = 48)
{
    auto p = std::make_unique<PathShape>();
    for (int k = 0; k < n; ++k) {
        // The half step keeps vertices off the axes through the centre: with 48 segments the first
        // lies at 3.75 degrees and none falls on 90. Rectangle edges through the centre therefore
        // cross the ring inside a segment, not at a vertex.
        const float a = 2.0f * float(M_PI) * (float(k) + 0.5f) / float(n);
        p->verts.append(V({cx + r * std::cos(a), cy + r * std::sin(a)}));
        // The modulo closes the ring: segment 47 runs back to vertex 0.
        p->prims.append({PRIM_LINE, k, (k + 1) % n});
    }
    return p;
}

double Area(Shape *s)
{
    if (!s)
        return 0;
    // Signed areas are added before taking the absolute value, so a ring wound the other way
    // counts as a hole: 100 and -20 give 80, not 120. Children are cast unchecked, so the group
    // must hold paths only, with no nested groups.
    if (s->IsGroup()) {
        double sum = 0;
        for (Shape *c = static_cast<GroupShape *>(s)->FirstChild(); c;
             c = GroupShape::NextSibling(c))
            sum += static_cast<PathShape *>(c)->SignedArea();
        return std::fabs(sum);
    }
    return std::fabs(static_cast<PathShape *>(s)->SignedArea());
}

} // namespace

TEST(ShapeCut, LinesAreSplitAndRejoinedPerSide)
{
    struct Case
    {
        const char *name;
        std::unique_ptr<PathShape> target;
        size_t insideWhole, outsideWhole, insidePieces, outsidePieces;
    };
    // The line crosses x = 0 and x = 10, which leaves one run inside and two outside. The square's
    // outline meets the cutter at (10, 5) and (5, 10), so it has one run per side; without
    // rejoining, its separate edges would raise the counts.
    Case cases[] = {
        {"identical rectangle", Rect(0, 0, 10, 10), 1, 0, 0, 0},
        {"rectangle inside", Rect(2, 2, 3, 3), 1, 0, 0, 0},
        {"far outside", Rect(100, 100, 110, 110), 0, 1, 0, 0},
        {"line crossing twice", Line({-5, 5}, {15, 5}), 0, 0, 1, 2},
        {"square across a corner", Rect(5, 5, 15, 15), 0, 0, 1, 1},
    };
    for (Case &c : cases) {
        auto cutter = Rect(0, 0, 10, 10);
        ShapeCut cut;
        ASSERT_TRUE(cut.SetShapes({c.target.get(), cutter.get()})) << c.name;
        cut.Run();
        EXPECT_EQ(cut.insideWhole.size(), c.insideWhole) << c.name;
        EXPECT_EQ(cut.outsideWhole.size(), c.outsideWhole) << c.name;
        EXPECT_EQ(cut.insidePieces.size(), c.insidePieces) << c.name;
        EXPECT_EQ(cut.outsidePieces.size(), c.outsidePieces) << c.name;
    }
    EXPECT_EQ(ShapeCut::UndoName(), QStringLiteral("Cut Shapes"));
}

TEST(ShapeCut, FillShapesAreCutAsAreasPerLayer)
{
    CutSetting fillA, fillB;
    fillA.Primary().type = CutType_Scan;
    fillB.Primary().type = CutType_Scan;
    auto cutter = Circle(10, 10, 4);
    // The rectangles fill three of the four quadrants around the circle's centre (10, 10), so
    // three quarters of the circle cover material and the total target area is 300.
    auto a = Rect(0, 0, 10, 10);
    auto b = Rect(10, 10, 20, 20);
    auto c = Rect(10, 0, 20, 10);
    // Sharing one setting puts a and b into the same boolean run, although they touch only at a
    // corner. That is why three targets give two results per side.
    a->cutSetting = b->cutSetting = &fillA;
    c->cutSetting = &fillB;
    ShapeCut cut;
    ASSERT_TRUE(cut.SetShapes({a.get(), b.get(), c.get(), cutter.get()}));
    cut.Run();
    // One boolean run per layer: two regions inside and two outside.
    ASSERT_EQ(cut.insidePieces.size(), 2u);
    ASSERT_EQ(cut.outsidePieces.size(), 2u);
    // Taken from the 48-sided polygon, about 50.12, instead of the true circle's 50.27, so
    // flattening does not use up the tolerance.
    const double quarter = Area(cutter.get()) / 4.0;
    double inside = 0, outside = 0;
    for (auto &p : cut.insidePieces)
        inside += Area(p.get());
    for (auto &p : cut.outsidePieces)
        outside += Area(p.get());
    EXPECT_NEAR(inside, 3 * quarter, 0.05);
    EXPECT_NEAR(outside, 300 - 3 * quarter, 0.05);
    // A region with separate parts may come back as a group, in which case the setting is read
    // from its first leaf. The check also fixes the order: the layer of the first target comes
    // first.
    Shape *first = cut.insidePieces[0].get();
    if (first->IsGroup())
        first = static_cast<GroupShape *>(first)->FirstChild();
    EXPECT_EQ(first->cutSetting, &fillA);
    // The targets are untouched.
    EXPECT_EQ(a->prims.size(), 4);
}

TEST(ShapeCut, GroupsAreCutLeafByLeafAndBitmapsGetMasks)
{
    LayerTables tables;
    // This pointer is shared by the whole program while the tables are local to the test, so it is
    // cleared again at the end.
    LayerTables::SetCurrent(&tables);
    auto cutter = Rect(0, 0, 10, 10);
    auto group = std::make_unique<GroupShape>();
    // The line crosses only x = 0, giving one piece per side, while the small square stays whole
    // inside. The group owns both after release().
    group->AddChild(Line({-5, 5}, {5, 5}).release(), false);
    group->AddChild(Rect(1, 1, 2, 2).release(), false);
    auto bitmap = std::make_unique<BitmapShape>();
    QImage img(20, 20, QImage::Format_Grayscale8);
    img.fill(128);
    bitmap->SetImage(img, false, false, false);
    bitmap->Translate({10, 5}); // straddles the right edge
    ShapeCut cut;
    ASSERT_TRUE(cut.SetShapes({group.get(), bitmap.get(), cutter.get()}));
    cut.Run();
    EXPECT_EQ(cut.insideWhole.size(), 1u);
    EXPECT_EQ(cut.insidePieces.size(), 1u);
    EXPECT_EQ(cut.outsidePieces.size(), 1u);
    // Each entry pairs a bitmap (first) with the mask that limits it to that side (second).
    ASSERT_EQ(cut.insideMasks.size(), 1u);
    ASSERT_EQ(cut.outsideMasks.size(), 1u);
    EXPECT_EQ(cut.insideMasks[0].second->cutSetting, tables.CutSettingForLayer(30, false));
    EXPECT_TRUE(cut.outsideMasks[0].second->IsGroup());
    EXPECT_EQ(cut.insideMasks[0].first->Type(), Shape::Type_Bitmap);
    LayerTables::SetCurrent(nullptr);
}

TEST(ShapeCut, CutterMustBeOneClosedShape)
{
    auto target = Rect(0, 0, 1, 1);
    auto open = Line({0, 0}, {5, 5});
    auto broken = Rect(0, 0, 4, 4);
    // The second ring joins the same path, so the cutter is no longer a single outline even though
    // both rings are closed.
    broken->AppendFrom(*Rect(1, 1, 2, 2));
    auto group = std::make_unique<GroupShape>();
    // A group is refused as cutter even when its only child would be accepted by itself.
    group->AddChild(Rect(0, 0, 4, 4).release(), false);
    for (Shape *bad : {static_cast<Shape *>(open.get()), static_cast<Shape *>(broken.get()),
                       static_cast<Shape *>(group.get())}) {
        ShapeCut cut;
        EXPECT_FALSE(cut.SetShapes({target.get(), bad}));
        EXPECT_FALSE(cut.error.isEmpty());
        cut.Run(); // does nothing
        EXPECT_TRUE(cut.insideWhole.empty());
    }
    // With a single shape there is a cutter but no target, and an empty list has neither.
    ShapeCut alone;
    EXPECT_FALSE(alone.SetShapes({target.get()}));
    EXPECT_FALSE(alone.SetShapes({}));
}
