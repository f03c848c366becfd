/*
 * Checks hit testing, outline caching and primitive counting on single shapes and groups, using a
 * test shape that supplies little more than a square outline. The outline is built in local
 * coordinates, and hit tests place it with the shape's full transform, parents included. Form
 * changes mark it stale for the next OutlinePath call to rebuild, while moving or scaling leaves
 * it as it is.
 */
#include "core/document/CutSetting.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"

#include <gtest/gtest.h>

namespace {

// A kind with an owned outline: a unit-free square of side 10 at the local origin, rebuilt
// when the outline-dirty bit is set; counts its rebuilds.
class SquareShape : public Shape
{
public:
    ~SquareShape() override { delete outline; }
    int Type() const override { return Type_Rect; }
    PathShape *OutlinePath() override
    {
        if (!outline) {
            outline = new PathShape;
            outline->cutSetting = cutSetting;
        }
        if (stateFlags & State_OutlineDirty) {
            ++rebuilds;
            // Without this a second rebuild would leave eight lines instead of four; refilling the
            // same object also keeps pointers to it valid.
            outline->Clear();
            outline->AddLine({0, 0}, {10, 0});
            outline->AddLine({10, 0}, {10, 10});
            outline->AddLine({10, 10}, {0, 10});
            outline->AddLine({0, 10}, {0, 0});
            stateFlags &= quint8(~State_OutlineDirty);
        }
        return outline;
    }
    bool IsClosed() override { return true; }
    Shape *Clone() const override { return nullptr; }
    void UpdateBounds() override
    {
        const XForm t = FullTransform();
        // Mapping two opposite corners gives the exact box under translation and scaling, the
        // transforms used in these tests.
        Rect2::SetFromCorners(bounds, t.Map({0, 0}), t.Map({10, 10}));
        controlBounds = bounds;
    }
    void AddOutputBounds(const XForm &, Rect2 &, bool &, bool, bool) override {}
    void FindSnapPoints(const Point2 &, float, QVector<SnapPoint> &, int) override {}

    PathShape *outline = nullptr;
    int rebuilds = 0;
};

} // namespace

TEST(ShapeOutline, BaseHitTestsUseFullTransform)
{
    GroupShape group;
    group.xform = XForm::FromTranslation({100, 0});
    auto *sq = new SquareShape;
    sq->xform = XForm::FromTranslation({0, 50});
    group.AddChild(sq, false);

    PathShape *hit = nullptr;
    // The two translations add up to (100, 50), so the square covers x 100 to 110 and y 50 to 60.
    EXPECT_TRUE(sq->HitTestPoint({110, 55}, 0.5f, &hit, false)); // right edge, document space
    EXPECT_EQ(hit, sq->outline);
    // OutlinePath above sets no transform, so the hit test has to put the full one on the outline.
    EXPECT_EQ(sq->outline->xform, sq->FullTransform());
    EXPECT_FALSE(sq->HitTestPoint({105, 55}, 0.5f, nullptr, false)); // inside, off the edge
    EXPECT_FALSE(sq->HitTestPoint({10, 5}, 0.5f, nullptr, false));   // local coordinates
    EXPECT_TRUE(sq->HitTestRect(Rect2(99, 49, 2, 2), false));
    EXPECT_FALSE(sq->HitTestRect(Rect2(-1, -1, 2, 2), false));
    EXPECT_TRUE(group.HitTestPoint({100, 52}, 0.5f, nullptr, false));
}

TEST(ShapeOutline, HiddenLayerNeedsIncludeHidden)
{
    CutSetting cs;
    cs.hide = true;
    SquareShape sq;
    sq.cutSetting = &cs;
    // The point lies on the left edge, so the hidden layer alone causes the miss.
    EXPECT_FALSE(sq.HitTestPoint({0, 5}, 0.5f, nullptr, false));
    EXPECT_TRUE(sq.HitTestPoint({0, 5}, 0.5f, nullptr, true));
}

TEST(ShapeOutline, RebuiltOnlyAfterFormChange)
{
    SquareShape sq;
    sq.OutlinePath();
    sq.OutlinePath();
    EXPECT_EQ(sq.rebuilds, 1);
    sq.SetXForm(XForm::FromScale(2));
    sq.Translate({1, 1});
    sq.OutlinePath();
    EXPECT_EQ(sq.rebuilds, 1);
    sq.SetFloatProperty(1, 80.0f);
    sq.OutlinePath();
    EXPECT_EQ(sq.rebuilds, 2);
    sq.MarkOutlineDirty();
    sq.OutlinePath();
    EXPECT_EQ(sq.rebuilds, 3);
    EXPECT_EQ(sq.CountPrimitivesDeep(), 4);
}

TEST(ShapeOutline, PrimitivesCountedThroughGroups)
{
    GroupShape group;
    auto *inner = new GroupShape;
    inner->AddChild(new SquareShape, false);
    group.AddChild(new SquareShape, false);
    group.AddChild(inner, false);
    auto *path = new PathShape;
    path->AddLine({0, 0}, {1, 1});
    group.AddChild(path, false);
    // Two squares of four lines each, one of them nested, plus a single line: 4 + 4 + 1.
    EXPECT_EQ(group.CountPrimitivesDeep(), 9);
}
