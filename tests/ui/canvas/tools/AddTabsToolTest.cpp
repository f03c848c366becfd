/*
 * Drives the tab tool (mode 18) with simulated clicks and drags and reads the tabs back from the
 * shape's outline. Every edit is checked as one named undo step: the saved bytes taken just before
 * it must come back when it is undone.
 */
#include "ToolTestFixture.h"

#include "core/shapes/ShapeList.h"
#include "ui/canvas/tools/AddTabsTool.h"

namespace {

class AddTabsToolTest : public ToolTest
{
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        drawnSnapshots = true;
    }
    QVector<Point2> Tabs(Shape *s) { return s->EffectiveTabs(false, true); }
};

TEST_F(AddTabsToolTest, ClickAddsShiftClickRemovesCtrlClickRemovesAll)
{
    PathShape *a = Box(100, 100, 40);
    window.SetSelection({a});
    UseTool(18);
    QByteArray before = SavedBytes();
    // The pointer is 0.05 off the edge, yet the tab sits on it: y comes out as 100, while x
    // follows the pointer.
    Click(Point2(101, 100.05f));
    ASSERT_EQ(Tabs(a).size(), 1);
    EXPECT_NEAR(Tabs(a)[0].y, 100.0f, 1e-3);
    EXPECT_NEAR(Tabs(a)[0].x, At({101, 100}).x, 0.01);
    ExpectUndoRedo(before, QStringLiteral("Add tab"));
    Click(Point2(120, 140));
    ASSERT_EQ(Tabs(a).size(), 2);

    before = SavedBytes();
    Click(Point2(101, 100), Qt::ShiftModifier);
    ASSERT_EQ(Tabs(a).size(), 1);
    EXPECT_NEAR(Tabs(a)[0].y, 140.0f, 1e-3);
    ExpectUndoRedo(before, QStringLiteral("Remove tab"));

    Click(Point2(101, 100));
    before = SavedBytes();
    // Neither tab is here: they sit near (101, 100) and (120, 140). Any place on the outline will
    // do for removing them all.
    Click(Point2(100, 102), Qt::ControlModifier);
    EXPECT_TRUE(Tabs(a).isEmpty());
    ExpectUndoRedo(before, QStringLiteral("Remove all tabs"));
}

TEST_F(AddTabsToolTest, DraggingATabMovesItInOneGroupAndADoubleClickRemovesIt)
{
    PathShape *a = Square(100, 100);
    window.SetSelection({a});
    UseTool(18);
    Click(Point2(101, 100));
    ASSERT_EQ(Tabs(a).size(), 1);
    const QByteArray before = SavedBytes();
    const int count = UndoCount();
    Drag(Point2(101, 100), Point2(103, 100.02f));
    ASSERT_EQ(Tabs(a).size(), 1);
    EXPECT_NEAR(Tabs(a)[0].x, At({103, 100}).x, 0.02);
    EXPECT_EQ(UndoCount(), count + 1);
    ExpectUndoRedo(before, QStringLiteral("Move tab"));

    const QByteArray moved = SavedBytes();
    const Point2 tab = Tabs(a)[0];
    // A double click delivers ordinary presses as well. One undo must give back the moved state,
    // so those presses may leave no step of their own.
    QTest::mouseDClick(canvas.get(), Qt::LeftButton, Qt::NoModifier, Px(tab));
    EXPECT_TRUE(Tabs(a).isEmpty());
    ExpectUndoRedo(moved, QStringLiteral("Remove tab"));
}

TEST_F(AddTabsToolTest, OutlineOfALayerWithoutLinesTakesNoTabAndClickSelects)
{
    PathShape *a = Square(100, 100, 1);
    PathShape *b = Square(120, 100);
    a->cutSetting->Primary().type = CutType_Scan;
    window.SetSelection({a, b});
    UseTool(18);
    // Both squares are selected beforehand, so a selection of a alone shows that the click was
    // handled as a plain selecting click.
    Click(Point2(101, 100));
    EXPECT_TRUE(Tabs(a).isEmpty());
    EXPECT_EQ(window.Selection().Shapes(), QVector<Shape *>{a});
}

} // namespace
