/*
 * Covers the measuring tool (mode 19) and the two-point rotation tool (mode 14). The measuring
 * tool sends what it finds to a readout, and the rotation tool sends its prompts to the host; both
 * are replaced by recorders here. Rotation takes a click for the centre and then a drag that
 * changes the shapes as it goes, with a single undo step at the release.
 */
#include "ToolTestFixture.h"

#include "core/shapes/ShapeList.h"
#include "ui/canvas/EditWindowHost.h"
#include "ui/canvas/tools/MeasureTools.h"

namespace {

// Keeps the latest report of each kind. Segment reports are counted too, so that a repeated one
// does not go unnoticed.
struct Readout : MeasureReadout
{
    void ShowLine(const Point2 &a, const Point2 &b) override { line = {a, b}; }
    void ShowSegment(Shape *s, int i) override
    {
        shape = s;
        segment = i;
        ++segments;
    }
    void ShowShape(Shape *s) override { shown = s; }
    std::pair<Point2, Point2> line;
    Shape *shape = nullptr;
    Shape *shown = nullptr;
    int segment = -1;
    int segments = 0;
};

class MeasureToolsTest : public ToolTest
{
};

struct PromptHost : EditWindowHost
{
    void ShowToolMessage(EditWindow &, const QString &text, bool highlighted) override
    {
        prompts.push_back({text, highlighted});
    }
    std::vector<std::pair<QString, bool>> prompts;
};

TEST_F(MeasureToolsTest, HoverFindsTheSegmentAndKeepsItOverEmptyCanvas)
{
    PathShape *a = Square(100, 100);
    UseTool(19);
    Readout readout;
    static_cast<MeasureTool *>(canvas->Tool())->SetDialog(&readout);
    Move(Point2(102, 104.05f), false); // the top edge: primitive 2
    EXPECT_EQ(readout.shape, a);
    EXPECT_EQ(readout.segment, 2);
    Move(Point2(102.05f, 104.0f), false); // the same segment: not reported again
    EXPECT_EQ(readout.segments, 1);
    Move(Point2(150, 150), false);
    EXPECT_EQ(readout.shape, a);
    EXPECT_EQ(static_cast<MeasureTool *>(canvas->Tool())->hoveredSegment, 2);
    // A press and release on one spot reports a whole shape instead of a line. Over empty canvas
    // that is the shape hovered last.
    Press(Point2(150, 150));
    Release(Point2(150, 150));
    EXPECT_EQ(readout.shown, a);
}

TEST_F(MeasureToolsTest, ShiftDragMeasuresAlongAnAxisAndEscapeLeaves)
{
    UseTool(19);
    Readout readout;
    static_cast<MeasureTool *>(canvas->Tool())->SetDialog(&readout);
    Press(Point2(50, 50), Qt::ShiftModifier);
    // The pointer moved 40 in x and 3 in y, so Shift holds the line to the x axis and its two ends
    // share the same y exactly.
    Move(Point2(90, 53));
    EXPECT_EQ(readout.line.first, At({50, 50}));
    EXPECT_EQ(readout.line.second.y, readout.line.first.y);
    Release(Point2(90, 53));
    Key(Qt::Key_Escape);
    EXPECT_EQ(canvas->ToolMode(), 1);
}

TEST_F(MeasureToolsTest, TwoPointRotateWithShiftRotatesAndScalesInOneStep)
{
    PathShape *a = Square(100, 100);
    window.SetSelection({a});
    PromptHost host;
    // Connected before the tool is chosen, so that the opening prompt is recorded as well.
    canvas->SetHost(&host);
    UseTool(14);
    const QByteArray before = SavedBytes();
    Click(Point2(100, 100)); // the centre
    ASSERT_EQ(host.prompts.size(), 2u);
    EXPECT_EQ(host.prompts[0].first,
              QStringLiteral("Select the first point - the center of rotation"));
    EXPECT_EQ(host.prompts[1].first,
              QStringLiteral("Click and drag the 2nd point, where you will rotate from"));
    EXPECT_FALSE(host.prompts[1].second);
    // From (110, 100) to (100, 120): a quarter turn and twice the distance.
    Press(Point2(110, 100), Qt::ShiftModifier);
    Move(Point2(105, 110));
    Move(Point2(100, 120));
    Release(Point2(100, 120));
    // The square spans 100 to 104. Doubled and turned a quarter about (100, 100) it is 8 wide and
    // spans x 92 to 100, with its right edge on the centre.
    const Rect2 b = a->Bounds();
    EXPECT_NEAR(b.width, 8.0f, 0.05);
    EXPECT_NEAR(b.x + b.width, At({100, 100}).x, 0.05); // turned to the left of the centre
    EXPECT_EQ(UndoCount(), 1);
    ExpectUndoRedo(before, QStringLiteral("Rotate Selection"));
    EXPECT_TRUE(host.prompts.back().first.isEmpty()); // cleared at the end
    // The host is a local variable, so the canvas has to let go of it before the test ends. The
    // tool is left first, while the host can still receive its messages.
    UseTool(1);
    canvas->SetHost(nullptr);
}

TEST_F(MeasureToolsTest, CancellingTheSecondDragRestoresTheShapesAndKeepsTheCentre)
{
    PathShape *a = Square(100, 100);
    window.SetSelection({a});
    UseTool(14);
    const QByteArray before = SavedBytes();
    Click(Point2(100, 100));
    Press(Point2(110, 100));
    Move(Point2(100, 110));
    // The drag turns the shapes themselves and not just a preview, so cancelling has real changes
    // to take back.
    EXPECT_NE(SavedBytes(), before);
    EXPECT_TRUE(canvas->Tool()->Cancel());
    EXPECT_EQ(SavedBytes(), before);
    // The button comes up after the cancel. This late release must neither rotate anything nor
    // push a step.
    Release(Point2(100, 110));
    auto *tool = static_cast<TwoPointRotateTool *>(canvas->Tool());
    // Back at the stage after the first click: the centre is kept and the second point can be
    // dragged again.
    EXPECT_EQ(tool->stage, 1);
    EXPECT_EQ(tool->centre, At({100, 100}));
    EXPECT_EQ(UndoCount(), 0);
}

} // namespace
