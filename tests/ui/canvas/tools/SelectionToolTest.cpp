/*
 * Drives the selection tool, mode 1, with mouse and key events and checks the shapes, the
 * selection and the undo stack afterwards. Handles are found by kind and side in the list the tool
 * builds for the current selection, so a test looks them up before dragging and again once the
 * shape has changed. Some helpers, such as the one that merges selections and the one that finds
 * alignment lines, are called directly. Edits are compared through the saved bytes, with
 * ExpectUndoRedo given the state before the edit and the name of the step.
 */
#include "ToolTestFixture.h"

#include "core/shapes/ModelShape.h"
#include "core/shapes/PolygonShape.h"
#include "core/shapes/RectShape.h"
#include "core/shapes/ShapeList.h"
#include "core/shapes/TextShape.h"
#include "ui/canvas/tools/TextTool.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoTransform.h"
#include "ui/canvas/EditWindowHost.h"
#include "ui/canvas/ShapeIndex.h"
#include "ui/canvas/tools/SelectionTool.h"
#include "ui/canvas/tools/ToolSupport.h"

#include <random>

namespace {

class SelectionToolTest : public ToolTest
{
protected:
    // UseTool(1) must have run before, since the cast gives null for another tool.
    SelectionTool &Tool()
    {
        auto *t = dynamic_cast<SelectionTool *>(canvas->Tool());
        EXPECT_TRUE(t);
        return *t;
    }
    Point2 HandleOf(int kind, int sides)
    {
        // Rebuilt first, because the handles depend on the shape as it is now and a list from
        // before an edit would give old positions.
        Tool().RebuildHandles();
        for (const SelectionHandle &h : Tool().Handles())
            if (h.kind == kind && h.sides == sides)
                return h.position;
        // Records the failure and returns the origin, so the test goes on but cannot pass.
        ADD_FAILURE() << "no handle " << kind << " " << sides;
        return {};
    }
};

TEST_F(SelectionToolTest, ClickOnUnselectedShapeSelectsItAndDragMovesItInOneStep)
{
    PathShape *a = Square(50, 50);
    UseTool(1);
    const QByteArray empty = SavedBytes();
    // The square spans 50 to 54 both ways, so this is the middle of its left edge.
    Click(Point2(50, 52));
    ASSERT_EQ(window.Selection().Shapes(), QVector<Shape *>{a});
    ExpectUndoRedo(empty, QStringLiteral("Select object"));

    // Saved after the selection step, so that undoing the move must lead back to the selected
    // state and not to the empty selection.
    const QByteArray selected = SavedBytes();
    const int count = UndoCount();
    Drag(Point2(50, 52), Point2(70, 52));
    EXPECT_EQ(UndoCount(), count + 1);
    // The move is the difference between the two points as At gives them, about 20, added to the
    // starting x of 50.
    EXPECT_NEAR(a->Bounds().x, At({70, 52}).x - At({50, 52}).x + 50, 0.01);
    ExpectUndoRedo(selected, QStringLiteral("Move selection"));
}

// While the selection is dragged, a canvas of many points draws each step from the last exact
// frame's layers, the selection's picture shifted by the drag so far; the first frame after
// the drag's last step is exact again, and the drag is one undo step.
TEST_F(SelectionToolTest, ADragOfTheSelectionShowsItsPictureShiftedAndEndsInAnExactFrame)
{
    PathShape *a = Square(50, 50);
    Square(120, 80);
    window.SetSelection({a});
    UseTool(1);
    // Lets shifted frames start at zero points, so two small squares are enough to bring them on.
    canvas->shiftedFramesFromPoints = 0;
    // Makes the exact frame whose layers the drag steps reuse.
    canvas->grab();
    ASSERT_FALSE(canvas->frameShifted);
    const int count = UndoCount();
    Press(Point2(50, 52));
    for (int i = 1; i <= 4; ++i) {
        Move(Point2(50.0f + 5.0f * float(i), 52));
        canvas->grab();
        EXPECT_TRUE(canvas->frameShifted) << i;
        // A shifted frame reuses the finished picture and must not make or shift a single outline.
        EXPECT_EQ(canvas->outlinesMade + canvas->outlinesShifted, 0) << i;
    }
    Release(Point2(70, 52));
    canvas->grab(); // the release's own step, shifted
    canvas->grab();
    EXPECT_FALSE(canvas->frameShifted);
    // The exact frame gets at least one of its outlines by shifting the one it had.
    EXPECT_GT(canvas->outlinesShifted, 0);
    EXPECT_EQ(UndoCount(), count + 1);
    EXPECT_NEAR(a->Bounds().x, At({70, 52}).x - At({50, 52}).x + 50, 0.01);
}

TEST_F(SelectionToolTest, PressAndReleaseOnSelectedShapeChangesNothing)
{
    PathShape *a = Square(50, 50);
    window.SetSelection({a});
    UseTool(1);
    const QByteArray before = SavedBytes();
    // The shape is selected already and the mouse does not travel, so neither a select step nor an
    // empty move step may appear.
    Click(Point2(50, 52));
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_EQ(SavedBytes(), before);
}

TEST_F(SelectionToolTest, ShiftMoveIsConstrainedToFortyFiveDegrees)
{
    PathShape *a = Square(50, 50);
    window.SetSelection({a});
    UseTool(1);
    const Rect2 b0 = a->Bounds();
    // The drag of (30, 26) is nearest to the diagonal, so both parts of the move must come out
    // equal. The check on dx makes sure that the square moved at all.
    Drag(Point2(50, 52), Point2(80, 78), Qt::ShiftModifier);
    const float dx = a->Bounds().x - b0.x, dy = a->Bounds().y - b0.y;
    EXPECT_GT(dx, 20.0f);
    EXPECT_NEAR(dx, dy, 1e-3);
}

TEST_F(SelectionToolTest, CornerScaleKeepsAspectUnlessShiftAndCtrlScalesAboutTheCentre)
{
    struct Case
    {
        Qt::KeyboardModifiers mods;
        bool keepsAspect;
        bool aboutCentre;
    };
    for (const Case &c : {Case{Qt::NoModifier, true, false}, Case{Qt::ShiftModifier, false, false},
                          Case{Qt::ControlModifier, true, true}}) {
        // The stack and the selection may point at shapes from the last round, so they are emptied
        // before the shapes are deleted. The loop ends because RemoveShape takes the head off the
        // list.
        Stack().Clear();
        window.Selection().Clear();
        for (MinNode *n; (n = project->shapes.head);) {
            project->RemoveShape(static_cast<Shape *>(n), true);
            delete static_cast<Shape *>(n);
        }
        PathShape *a = Square(100, 100); // 4 x 4
        window.SetSelection({a});
        UseTool(1);
        const QByteArray before = SavedBytes();
        const Point2 corner = HandleOf(SelectionHandle::Scale, 9); // top right
        // Taken freely, the drag makes the 4 x 4 square about 12 wide and 6 high, which is what
        // Shift allows. Without Shift both sides must stay equal.
        Drag(corner, corner + Point2(8, 2), c.mods);
        const Rect2 b = a->Bounds();
        if (c.keepsAspect)
            EXPECT_NEAR(b.width, b.height, 1e-3);
        else
            EXPECT_GT(b.width, b.height + 2.0f);
        // About the centre, x = 102 stays put; otherwise the left edge at x = 100, opposite the
        // dragged corner, does.
        if (c.aboutCentre)
            EXPECT_NEAR(b.x + b.width / 2, 102.0f, 1e-3);
        else
            EXPECT_NEAR(b.x, 100.0f, 1e-3);
        ExpectUndoRedo(before, QStringLiteral("Scale Selection"));
    }
}

TEST_F(SelectionToolTest, RotateHandleTurnsAboutTheCentreAndShiftSnapsToFifteenDegrees)
{
    PathShape *a = Square(100, 100);
    window.SetSelection({a});
    UseTool(1);
    const QByteArray before = SavedBytes();
    const Point2 h = HandleOf(SelectionHandle::Rotate, 6); // upper right
    const Point2 c(102, 102);
    // About 40 degrees clockwise: snaps to 45.
    const float r = Point2::Length(h - c), a0 = std::atan2(h.y - c.y, h.x - c.x);
    // Angles grow anticlockwise here, so subtracting turns clockwise. The radius is kept, and the
    // mouse moves on a circle about the centre.
    const float a1 = a0 - 40.0f * 0.0174533f;
    Press(h, Qt::ShiftModifier);
    Move(c + Point2(std::cos(a1), std::sin(a1)) * r);
    QString status;
    // Read while the button is still down, when the status shows the angle of the running turn.
    Tool().StatusText(status);
    EXPECT_EQ(status, QStringLiteral("45.0 deg"));
    Release(c + Point2(std::cos(a1), std::sin(a1)) * r);
    EXPECT_NEAR(a->Bounds().x + a->Bounds().width / 2, 102.0f, 1e-3);
    // A square of side 4 turned by 45 degrees is 4 times the root of 2 wide, about 5.66.
    EXPECT_NEAR(a->Bounds().width, 4.0f * std::sqrt(2.0f), 1e-3);
    ExpectUndoRedo(before, QStringLiteral("Rotate Selection"));
}

TEST_F(SelectionToolTest, RubberBandRightPicksInsideLeftPicksCrossing)
{
    PathShape *inside = Square(40, 40);
    PathShape *crossing = Square(60, 40);
    UseTool(1);
    // The band spans 30 to 62 in x. The first square ends at 44 and lies inside; the second runs
    // from 60 to 64 and sticks out.
    Drag(Point2(30, 30), Point2(62, 50)); // towards the right: wholly inside only
    EXPECT_EQ(window.Selection().Shapes(), QVector<Shape *>{inside});
    Drag(Point2(62, 50), Point2(30, 30)); // towards the left: crossing too
    EXPECT_EQ(window.Selection().Count(), 2);
    EXPECT_TRUE(window.Selection().Contains(crossing));
}

TEST_F(SelectionToolTest, CombineSelectionByModifiers)
{
    PathShape *a = Square(0, 0), *b = Square(10, 0), *c = Square(20, 0);
    const QVector<Shape *> sel{a, b};
    // Shift adds: b is in both lists but appears once in the result.
    CombinedSelection r = CombineSelection(sel, {b, c}, Qt::ShiftModifier);
    EXPECT_EQ(r.shapes, (QVector<Shape *>{a, b, c}));
    EXPECT_TRUE(r.changed);
    // Ctrl toggles: b was selected and drops out, c was not and comes in.
    r = CombineSelection(sel, {b, c}, Qt::ControlModifier);
    EXPECT_EQ(r.shapes, (QVector<Shape *>{a, c}));
    // Both together remove: b goes, and c is ignored because it was not selected. With c alone, as
    // below, nothing changes.
    r = CombineSelection(sel, {b, c}, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(r.shapes, (QVector<Shape *>{a}));
    EXPECT_TRUE(r.changed);
    r = CombineSelection(sel, {c}, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(r.changed);
    // Picking exactly what is selected, or picking nothing with Shift, sets stop.
    r = CombineSelection({a}, {a}, Qt::NoModifier);
    EXPECT_TRUE(r.stop);
    r = CombineSelection(sel, {}, Qt::ShiftModifier);
    EXPECT_TRUE(r.stop);
}

TEST_F(SelectionToolTest, ConstrainDeltaPicksTheNearestDirection)
{
    EXPECT_EQ(ConstrainDelta({10, 1}), Point2(10, 0));
    EXPECT_EQ(ConstrainDelta({1, -10}), Point2(0, -10));
    // On a diagonal both parts take the length of the longer one, here 10, and keep their signs.
    // The two cases above drop the short part instead.
    EXPECT_EQ(ConstrainDelta({-9, 10}), Point2(-10, 10));
}

TEST_F(SelectionToolTest, GuideFromTheTopEdgeMakesAGuideLineUnlessReleasedAtTheEdge)
{
    UseTool(1);
    // Two pixels below the canvas's top edge, where a drag pulls out a guide line instead of a
    // rubber band.
    const Point2 top = canvas->ScreenToWorld(QPoint(400, 2));
    const Point2 inside = canvas->ScreenToWorld(QPoint(400, 200));
    Drag(top, top + Point2(0.01f, 0)); // released within 8 pixels of the edge
    EXPECT_EQ(project->ShapeCount(), 0);
    const QByteArray before = SavedBytes();
    Drag(top, inside);
    ASSERT_EQ(project->ShapeCount(), 1);
    const Rect2 b = project->LastShape()->Bounds();
    EXPECT_NEAR(b.y, inside.y, 0.5);
    // The guide line runs far beyond any shape used here, so its width tells it from an ordinary
    // line.
    EXPECT_GT(b.width, 70000.0f);
    ExpectUndoRedo(before, QStringLiteral("Add Guide Line"));
}

TEST_F(SelectionToolTest, LockedSelectionShowsCornerMarkersAndDoesNotMove)
{
    PathShape *a = Square(100, 100);
    // Locked before it is selected, so the handles are built for a locked shape from the start.
    a->editFlags |= Shape::Edit_Locked;
    window.SetSelection({a});
    UseTool(1);
    Tool().RebuildHandles();
    ASSERT_EQ(Tool().Handles().size(), 4);
    for (const SelectionHandle &h : Tool().Handles())
        EXPECT_EQ(h.kind, SelectionHandle::Corner);
    // Starts on the middle of the square's lower edge, where an unlocked shape could be dragged.
    Drag(Point2(102, 100), Point2(120, 100));
    EXPECT_NEAR(a->Bounds().x, 100.0f, 1e-4);
}

TEST_F(SelectionToolTest, CtrlShowsTheCornerRadiusHandleAndItsDragRoundsTheCorners)
{
    UseTool(3);
    // Mode 3 draws a rectangle, which becomes the project's last shape.
    Drag(Point2(100, 100), Point2(140, 120));
    auto *rect = static_cast<RectShape *>(project->LastShape());
    UseTool(1);
    auto count = [&](int kind) {
        int n = 0;
        for (const SelectionHandle &h : Tool().Handles())
            n += h.kind == kind;
        return n;
    };
    // The handle must appear on the key press alone, without a mouse move, so the key event goes
    // straight to the canvas.
    QTest::keyPress(canvas.get(), Qt::Key_Control, Qt::ControlModifier);
    ASSERT_EQ(count(SelectionHandle::CornerRadius), 1);
    Point2 handle;
    for (const SelectionHandle &h : Tool().Handles())
        if (h.kind == SelectionHandle::CornerRadius)
            handle = h.position;
    const QByteArray before = SavedBytes();
    Drag(handle, handle - Point2(5, 0), Qt::ControlModifier);
    // The radius equals the distance dragged to the left, about 5, as the canvas sees the two
    // points.
    EXPECT_NEAR(rect->cornerRadius, At(handle).x - At(handle - Point2(5, 0)).x, 0.05);
    ExpectUndoRedo(before, QStringLiteral("Set corner radius"));
    // Ctrl is pressed once more after the drag, so that the release that follows has a held key to
    // end and must take the handle away.
    QTest::keyPress(canvas.get(), Qt::Key_Control, Qt::ControlModifier);
    QTest::keyRelease(canvas.get(), Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(count(SelectionHandle::CornerRadius), 0);
}

TEST_F(SelectionToolTest, PolygonSidesHandleRunsFromThreeUpToTwentyAQuarterTurnOn)
{
    UseTool(5);
    Drag(Point2(100, 100), Point2(140, 140));
    auto *polygon = static_cast<PolygonShape *>(project->LastShape());
    EXPECT_EQ(polygon->sides, 6);
    UseTool(1);
    QTest::keyPress(canvas.get(), Qt::Key_Control, Qt::ControlModifier);
    Point2 handle;
    for (const SelectionHandle &h : Tool().Handles())
        if (h.kind == SelectionHandle::PolygonSides)
            handle = h.position;
    const Point2 c = polygon->FullTransform().Map(Point2(0, 0));
    struct Case
    {
        Point2 to;
        int sides;
    };
    // Straight up gives 3 sides, and the number grows clockwise to 20 at a quarter turn. The
    // offsets of 0.01 keep the first two points just to the inside or outside of those limits, and
    // the last point, an eighth of a turn further, shows that the number stays at 20.
    for (const Case &k : {Case{c + Point2(0.01f, 15), 3}, Case{c + Point2(15, -0.01f), 20},
                          Case{c + Point2(10, -10), 20}}) {
        Press(handle, Qt::ControlModifier);
        Move(handle + Point2(0.5f, 0.5f));
        Move(k.to);
        EXPECT_EQ(polygon->sides, k.sides);
        Release(k.to);
        // Back to 6 sides, so that the handle position found at the start fits the next case too.
        Stack().Undo();
        EXPECT_EQ(polygon->sides, 6);
        QTest::keyPress(canvas.get(), Qt::Key_Control, Qt::ControlModifier);
    }
}

TEST_F(SelectionToolTest, AltMoveLinesTheEdgeUpWithAnotherShape)
{
    PathShape *a = Box(100, 100, 10);
    Box(150, 130.6f, 10); // bottom at 130.6
    window.SetSelection({a});
    prefs.SetObjSnapEnabled(true);
    UseTool(1);
    // Pressed on the move handle (the centre), so the press snap is the centre.
    Press(Point2(105, 105), Qt::AltModifier);
    Move(Point2(105, 120));
    // The centre has moved by (0.5, 30.3), which puts the lower edge at 130.3. That is 0.3 from
    // the other box's lower edge, close enough for the alignment to pull it to 130.6.
    Move(Point2(105.5f, 135.3f));
    Release(Point2(105.5f, 135.3f));
    // Bottom (or top, or middle) on one of the other's lines: here the bottoms meet.
    EXPECT_NEAR(a->Bounds().y, 130.6f, 1e-4);
}

TEST_F(SelectionToolTest, AlignmentGuidesFromTheIndexEqualTheWholeWalk)
{
    // The fixed seed makes a failing case come back on the next run. Both searches look at the
    // same boxes, so their exact layout does not matter.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(0, 280), size(0.5f, 15);
    for (int i = 0; i < 400; ++i)
        Box(pos(rng), pos(rng) * 0.7f, size(rng));
    prefs.SetObjSnapEnabled(true);
    for (int k = 0; k < 200; ++k) {
        const Rect2 moved(pos(rng), pos(rng) * 0.7f, size(rng), size(rng));
        // A global switch between walking through the shapes and asking the index; it must be off
        // again before the second call and before the test ends.
        LiteralShapeWalk = true;
        const AlignmentGuide literal = FindAlignmentGuides(moved);
        LiteralShapeWalk = false;
        const AlignmentGuide indexed = FindAlignmentGuides(moved);
        ASSERT_EQ(indexed.foundX, literal.foundX) << k;
        ASSERT_EQ(indexed.foundY, literal.foundY) << k;
        // Exact equality is asked for, so the index may change the speed of the search but not its
        // choice among near candidates.
        EXPECT_EQ(indexed.x, literal.x);
        EXPECT_EQ(indexed.y, literal.y);
        EXPECT_EQ(indexed.edgeX, literal.edgeX);
        EXPECT_EQ(indexed.edgeY, literal.edgeY);
    }
}

TEST_F(SelectionToolTest, TextBendHandleBendsTheTextAndADoubleClickStraightensIt)
{
    auto *text = static_cast<TextShape *>(TextTool::NewTextSettings().Clone());
    text->SetText(QStringLiteral("bend me"));
    text->cutSetting = CutSettingForLayer(0, false);
    text->Translate(Point2(100, 100));
    project->AddShape(text, true);
    text->Bounds(); // laid out: the handle has its place
    window.SetSelection({text});
    UseTool(1);
    const Point2 handle = HandleOf(SelectionHandle::TextBend, 0);
    const QByteArray before = SavedBytes();
    Drag(handle, handle + Point2(0, 8));
    EXPECT_TRUE(text->bend);
    // The handle's height is kept relative to the text, whose origin lies at y = 100.
    EXPECT_NEAR(text->bendHandleY, At(handle + Point2(0, 8)).y - 100, 0.05);
    ExpectUndoRedo(before, QStringLiteral("Set text bend"));
    // Bending moved the handle, so it is looked up again before the double click.
    const Point2 bent = HandleOf(SelectionHandle::TextBend, 0);
    QTest::mouseDClick(canvas.get(), Qt::LeftButton, Qt::NoModifier, Px(bent));
    EXPECT_FALSE(text->bend);
    EXPECT_EQ(Stack().UndoName(), QStringLiteral("Clear text bend"));

    // Elsewhere on the text a double click opens the window's text editor.
    struct EditorHost : EditWindowHost
    {
        void EditSelectedText(EditWindow &) override { ++edits; }
        int edits = 0;
    } host;
    canvas->SetHost(&host);
    const int count = UndoCount();
    QTest::mouseDClick(canvas.get(), Qt::LeftButton, Qt::NoModifier,
                       Px(text->Bounds().Centre()));
    // The editor may be opened from the event loop after the click has returned, so the test keeps
    // events running for up to five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.edits > 0; }, 5000));
    EXPECT_EQ(host.edits, 1);
    EXPECT_EQ(UndoCount(), count);
    // The host is a local variable, so the canvas must let go of it before the test returns.
    canvas->SetHost(nullptr);
}

TEST_F(SelectionToolTest, CommaAndPeriodRotateTheSelectionByFixedAngles)
{
    PathShape *a = Box(100, 100, 10);
    window.SetSelection({a});
    UseTool(1);
    struct Case
    {
        int key;
        Qt::KeyboardModifiers mods;
        float degrees;
    };
    // Period turns one way and comma the other. Plain keys turn by 90 degrees, Shift by 45, Ctrl
    // by 15 and both by 1.5. The > key gives 45 without Shift in the event, since that key already
    // stands for a shifted period.
    const Case cases[] = {
        {Qt::Key_Period, Qt::NoModifier, 90.0f},
        {Qt::Key_Comma, Qt::NoModifier, -90.0f},
        {Qt::Key_Comma, Qt::ShiftModifier, -45.0f},
        {Qt::Key_Greater, Qt::NoModifier, 45.0f},
        {Qt::Key_Period, Qt::ControlModifier, 15.0f},
        {Qt::Key_Comma, Qt::ControlModifier | Qt::ShiftModifier, -1.5f},
    };
    for (const Case &c : cases) {
        const QByteArray before = SavedBytes();
        Key(c.key, c.mods);
        ASSERT_EQ(Stack().UndoName(), QStringLiteral("Rotate Selection")) << c.key;
        // The newest step is at the head of the undo list. The cast is unchecked and relies on the
        // name tested just before.
        const auto *r = static_cast<UndoRotateShapes *>(Stack().undoList.head);
        EXPECT_NEAR(r->angle, c.degrees * 0.017453292f, 1e-6) << c.key;
        EXPECT_EQ(r->centre, Point2(105, 105));
        // Undone after each case, so the angles do not add up and the centre stays at (105, 105).
        Stack().Undo();
        EXPECT_EQ(SavedBytes(), before);
    }
    const int count = UndoCount();
    Key(Qt::Key_Period, Qt::AltModifier);
    EXPECT_EQ(UndoCount(), count);

    // Letters go to the window's align and flip commands.
    struct ActionHost : EditWindowHost
    {
        void RunSelectionAction(EditWindow &, SelectionAction a) override { actions.push_back(a); }
        std::vector<SelectionAction> actions;
    } host;
    canvas->SetHost(&host);
    Key(Qt::Key_H);
    Key(Qt::Key_P);
    Key(Qt::Key_T, Qt::ControlModifier); // not with Ctrl
    // Detached before the result is checked; the recorded actions stay in the host, which lives to
    // the end of the test.
    canvas->SetHost(nullptr);
    using A = EditWindowHost::SelectionAction;
    EXPECT_EQ(host.actions, (std::vector<A>{A::FlipHorizontal, A::MoveToPageCentre}));
}

TEST_F(SelectionToolTest, ModelHandlesScaleAlongOneAxisAndRotate)
{
    auto *model = new ModelShape;
    // A flat mesh of 20 by 10 with one four-sided face.
    model->SetMesh({{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}}, {ModelFace{{0, 1, 2, 3}, {}}});
    model->cutSetting = CutSettingForLayer(0, false);
    model->Translate(Point2(100, 100));
    project->AddShape(model, true);
    window.SetSelection({model});
    UseTool(1);
    const Rect2 b0 = model->Bounds();
    const Point2 right = HandleOf(SelectionHandle::ModelScale, 1);
    QByteArray before = SavedBytes();
    // Pulls the right handle outwards by more than half the model's width. The width must grow by
    // more than half while the height stays, because this handle acts along one axis.
    Drag(right, right + Point2(b0.width / 2 + 28 * MmPerPixel, 0));
    EXPECT_GT(model->Bounds().width, b0.width * 1.5f);
    EXPECT_NEAR(model->Bounds().height, b0.height, 1e-3);
    ExpectUndoRedo(before, QStringLiteral("Scale Model"));
    // Takes the scaling back, so the rotate handle is found on the original model and the later
    // count of one step covers the rotation alone.
    Stack().Undo();

    const Point2 turn = HandleOf(SelectionHandle::ModelRotate, 2);
    before = SavedBytes();
    Press(turn);
    Move(turn + Point2(0, 3));
    // Asked for between the move and the release, while the turn is still in progress.
    QString status;
    Tool().StatusText(status);
    EXPECT_TRUE(status.endsWith(QStringLiteral(" deg"))) << status.toStdString();
    Release(turn + Point2(0, 3));
    EXPECT_NE(SavedBytes(), before);
    EXPECT_EQ(UndoCount(), 1);
    ExpectUndoRedo(before, QStringLiteral("Rotate Model"));
}

} // namespace
