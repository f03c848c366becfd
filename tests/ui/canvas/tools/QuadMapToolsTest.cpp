/*
 * Drives the tools of modes 15 and 16, which warp the selection by its corners or deform it by a 4
 * by 4 set of points. A test selects shapes, starts a tool and drags its points; the edit stays
 * pending until SetTool switches to another mode, and then becomes one undo step. That is why the
 * tests go to mode 7 before they look at the undo stack. Modifiers come from an override that
 * lives outside the fixture, so it has to be switched off again after use.
 */
#include "ToolTestFixture.h"

#include "core/shapes/ArrayShape.h"
#include "ui/canvas/tools/QuadMapTools.h"

class QuadMapToolsTest : public ToolTest
{
protected:
    // Dragged points land on the grid, as with the program's default snapping.
    void SetUp() override
    {
        ToolTest::SetUp();
        prefs.SetGridSnapEnabled(true);
        prefs.SetObjSnapEnabled(true);
    }
    void TearDown() override
    {
        // The override is set through a free function and could otherwise carry over into the next
        // test.
        SetToolModifiersOverride(false);
        ToolTest::TearDown();
    }
    QuadMapTool *Start(int mode)
    {
        canvas->SetTool(mode);
        // The cast gives null when the mode started some other tool, so callers assert the result
        // before using it.
        auto *tool = dynamic_cast<QuadMapTool *>(canvas->Tool());
        EXPECT_NE(tool, nullptr);
        return tool;
    }
    // A drag from a to b in pixel-sized steps past the drag threshold, with the modifiers
    // held when it starts.
    void Drag(const Point2 &a, const Point2 &b)
    {
        Move(a, false);
        Press(a, ToolModifiers());
        Move(a + (b - a) * 0.5f);
        Move(b);
        Release(b);
    }
    PathShape *SelectedSquare()
    {
        PathShape *p = Line({{10, 10}, {70, 10}, {70, 70}, {10, 70}}, true);
        window.SetSelection({p});
        return p;
    }
};

TEST_F(QuadMapToolsTest, LeavingWithoutADragLeavesNoStep)
{
    SelectedSquare();
    const QByteArray before = SavedBytes();
    for (int mode : {15, 16}) {
        QuadMapTool *tool = Start(mode);
        ASSERT_TRUE(tool);
        QString status;
        EXPECT_TRUE(tool->StatusText(status));
        EXPECT_EQ(status, mode == 15 ? QStringLiteral("Drag corners to warp.  Hold Shift or Ctrl for symmetry")
                                     : QStringLiteral("Drag points to deform.  Hold Shift or Ctrl for symmetry"));
        // The click lands well away from the square, which spans 10 to 70, and must not grab a
        // point.
        Click({150, 150});
        canvas->SetTool(7);
    }
    EXPECT_EQ(SavedBytes(), before);
    EXPECT_EQ(UndoCount(), 0);
}

TEST_F(QuadMapToolsTest, TwoWarpDragsMakeOneUndoStep)
{
    PathShape *square = SelectedSquare();
    const QByteArray before = SavedBytes();
    QuadMapTool *tool = Start(15);
    ASSERT_TRUE(tool);
    // The two drags move opposite corners, to x = 90 and x = 0, which gives the bounds checked
    // below.
    Drag({70, 70}, {90, 80});
    Drag({10, 10}, {0, 5});
    canvas->repaint(); // the frame and its corners over the preview
    // The shape is already out of the document while its preview is shown, although no undo step
    // exists yet.
    EXPECT_FALSE(project->ContainsShape(square));
    EXPECT_EQ(UndoCount(), 0); // pending until the tool ends
    canvas->SetTool(7);
    EXPECT_EQ(UndoCount(), 1);
    const auto shapes = TopShapes();
    ASSERT_EQ(shapes.size(), 1u);
    const Rect2 b = shapes[0]->Bounds();
    EXPECT_NEAR(b.x, 0, 0.01);
    EXPECT_NEAR(b.x + b.width, 90, 0.01);
    EXPECT_TRUE(window.Selection().Contains(shapes[0]));
    ExpectUndoRedo(before, QStringLiteral("Warp shapes"));
}

TEST_F(QuadMapToolsTest, PressJumpsThenWaitsForTheThreshold)
{
    SelectedSquare();
    prefs.DragSelThreshold = 5.0f;
    prefs.SetObjSnapEnabled(false); // without Ctrl: no snapping
    QuadMapTool *tool = Start(16);
    ASSERT_TRUE(tool);
    const Point2 corner(70, 70); // P(3, 3)
    const Point2 pressAt = corner + Point2(MmPerPixel * 3, 0);
    Move(pressAt, false);
    Press(pressAt);
    // The mouse position is rounded to a pixel, so the expected value is read back through the
    // canvas instead of taken from pressAt.
    const float pressed = canvas->ScreenToWorld(Px(pressAt)).x; // whole pixels
    EXPECT_FLOAT_EQ(tool->EditedPoints()[15].x, pressed); // jumped to the press
    // This is 6 pixels from the corner but 3 from the press; the distance counts from the press,
    // so the point does not follow yet.
    Move(pressAt + Point2(MmPerPixel * 3, 0)); // under the threshold
    EXPECT_FLOAT_EQ(tool->EditedPoints()[15].x, pressed);
    const Point2 far = pressAt + Point2(MmPerPixel * 20, 0);
    Move(far);
    EXPECT_NEAR(tool->EditedPoints()[15].x, far.x, MmPerPixel);
    Release(far);
    canvas->SetTool(7);
    EXPECT_EQ(Stack().UndoName(), QStringLiteral("Deform shapes"));
}

TEST_F(QuadMapToolsTest, ShiftAndAltMirrorTheDeformDragAndDoubleClickResets)
{
    SelectedSquare();
    struct Case
    {
        Qt::KeyboardModifiers modifiers;
        int mirror; // index of the point that follows P(0, 0), -1 none
        Point2 expected;
    };
    // Points are numbered along x first: 0 is (10, 10), 3 is (70, 10), 12 is (10, 70) and 15 is
    // (70, 70). The drag moves point 0 by (5, 4). Shift mirrors this left to right, so point 3
    // moves by (-5, 4) to (65, 14); Alt mirrors it in y, so point 12 moves by (5, -4) to (15, 66).
    const Case cases[] = {
        {Qt::ShiftModifier, 3, {70 - 5, 10 + 4}},
        {Qt::AltModifier, 12, {10 + 5, 70 - 4}},
        {Qt::ControlModifier, -1, {}},
    };
    for (const Case &c : cases) {
        QuadMapTool *tool = Start(16);
        ASSERT_TRUE(tool);
        SetToolModifiersOverride(true, c.modifiers);
        Drag({10, 10}, {15, 14});
        SetToolModifiersOverride(false);
        const auto &points = tool->EditedPoints();
        const auto &home = tool->HomePoints();
        if (c.modifiers != Qt::ControlModifier) {
            // Ctrl snaps only when object snapping is off; the other cases land exactly.
            EXPECT_NEAR(points[0].x, 15, 1e-3);
            EXPECT_NEAR(points[0].y, 14, 1e-3);
        }
        // Points other than the dragged one and its mirror must still be at home.
        for (int i = 1; i < 16; ++i) {
            SCOPED_TRACE(i);
            const Point2 want = i == c.mirror ? c.expected : home[size_t(i)];
            EXPECT_NEAR(points[size_t(i)].x, want.x, 1e-3);
            EXPECT_NEAR(points[size_t(i)].y, want.y, 1e-3);
        }
        // A double click with the modifier held puts both back.
        SetToolModifiersOverride(true, c.modifiers);
        EXPECT_TRUE(tool->DoubleClick(points[0]));
        SetToolModifiersOverride(false);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(tool->EditedPoints()[size_t(i)], home[size_t(i)]);
        canvas->SetTool(7);
        // Goes back to the original square and selects what is in the document, so the next case
        // starts from the same points.
        Stack().Undo();
        window.SetSelection({TopShapes()[0]});
    }
}

TEST_F(QuadMapToolsTest, ArraysAndTheirSourcesStayInTheDocument)
{
    PathShape *source = Line({{10, 10}, {30, 10}, {30, 30}, {10, 30}}, true);
    auto *array = new ArrayShape;
    array->builder.columns = 2;
    array->AddSources({source});
    project->AddShape(array, true);
    PathShape *other = Line({{40, 40}, {70, 40}, {70, 70}, {40, 70}}, true);
    // The array refers to the source, so the source must not be swapped for a mapped copy even
    // though it is selected itself. Only the third shape may be replaced.
    window.SetSelection({source, array, other});
    const QByteArray before = SavedBytes();
    for (int mode : {15, 16}) {
        SCOPED_TRACE(mode);
        QuadMapTool *tool = Start(mode);
        ASSERT_TRUE(tool);
        // The last home point is a corner in both modes, whatever the number of points.
        const Point2 corner = tool->HomePoints().back();
        Drag(corner, corner + Point2(10, 10));
        canvas->SetTool(7);
        EXPECT_TRUE(project->ContainsShape(array));
        EXPECT_TRUE(project->ContainsShape(source));
        EXPECT_FALSE(project->ContainsShape(other));
        EXPECT_EQ(array->sources.size(), 1);
        // The next mode starts from the same document, and the bytes show that nothing of the
        // array or its source was lost.
        Stack().Undo();
        EXPECT_EQ(SavedBytes(), before) << FirstDifference(SavedBytes(), before);
    }
}
