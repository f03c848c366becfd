/*
 * Runs the line tool (mode 2), the box tools (modes 3 to 5) and the QR code tool (mode 9) by
 * mouse, then reads the outcome from the project, the selection and the undo stack. Saved bytes
 * are the yardstick: they stay the same while a shape is only previewed, and undoing the finished
 * edit brings them back. The redo list is watched too, since pushing a step clears it, which gives
 * away a step that should not have been pushed.
 */
#include "ToolTestFixture.h"

#include "core/document/CurrentProject.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/QrCodeShape.h"
#include "core/shapes/ShapeList.h"
#include "ui/canvas/tools/DrawingTools.h"

namespace {

class DrawingToolsTest : public ToolTest
{
};

TEST_F(DrawingToolsTest, BoxToolsMakeOneSelectedShapeAndAClickMakesNone)
{
    struct Case
    {
        int mode;
        int type;
        const char *name;
    };
    // The name serves twice: as the expected undo text and as the label of a failed check.
    for (const Case &c : {Case{3, Shape::Type_Rect, "Create Rect"},
                          Case{4, Shape::Type_Ellipse, "Create Ellipse"},
                          Case{5, Shape::Type_Polygon, "Create Polygon"}}) {
        UseTool(c.mode);
        // Read afresh in each round, because the shape made in the round before stays in the
        // project.
        const int count = project->ShapeCount();
        Click(Point2(100, 100));
        EXPECT_EQ(project->ShapeCount(), count) << c.name;
        const QByteArray before = SavedBytes();
        // While dragged the box is only painted.
        Press(Point2(100, 100));
        Move(Point2(120, 110));
        EXPECT_EQ(SavedBytes(), before) << c.name;
        Release(Point2(120, 110));
        // Taking the box back leaves something to redo. The unfinished drags below must keep it,
        // which they could not if they pushed a step.
        Stack().Undo();
        ASSERT_TRUE(Stack().CanRedo());
        Press(Point2(100, 100));
        Move(Point2(120, 110));
        EXPECT_TRUE(Stack().CanRedo()) << c.name;
        Release(Point2(100, 100)); // back where it began: nothing made
        EXPECT_TRUE(Stack().CanRedo()) << c.name;
        Drag(Point2(100, 100), Point2(130, 120));
        ASSERT_EQ(project->ShapeCount(), count + 1) << c.name;
        Shape *made = project->LastShape();
        EXPECT_EQ(made->Type(), c.type);
        EXPECT_EQ(window.Selection().Shapes(), QVector<Shape *>{made});
        const Point2 a = At({100, 100}), b = At({130, 120});
        EXPECT_NEAR(made->Bounds().width, b.x - a.x, 0.01) << c.name;
        // A polygon is held to the dragged width only; its height need not fill the box.
        if (c.type != Shape::Type_Polygon) {
            EXPECT_NEAR(made->Bounds().height, b.y - a.y, 0.01) << c.name;
        }
        ExpectUndoRedo(before, QString::fromLatin1(c.name));
    }
}

TEST_F(DrawingToolsTest, ShiftEllipseIsACircleWithItsRadiusAndCtrlCentresOnThePress)
{
    UseTool(4);
    Press(Point2(100, 100), Qt::ShiftModifier | Qt::ControlModifier);
    Move(Point2(110, 104));
    QString status;
    // Asked for before the release, as the radius is shown while the circle is still being
    // dragged.
    canvas->Tool()->StatusText(status);
    // The pointer went 10 in x and 4 in y. The larger distance becomes the radius, so both sides
    // of the circle come to about 20.
    const float r = At({110, 104}).x - At({100, 100}).x;
    EXPECT_EQ(status, QString::asprintf("r: %1.2f", double(r)));
    Release(Point2(110, 104));
    const Rect2 b = project->LastShape()->Bounds();
    EXPECT_NEAR(b.width, 2 * r, 0.01);
    EXPECT_NEAR(b.height, 2 * r, 0.01);
    EXPECT_NEAR(b.x + b.width / 2, At({100, 100}).x, 0.01);
}

TEST_F(DrawingToolsTest, LineHoverLeavesTheDocumentAndTheRedoListAlone)
{
    // Something to redo: a square added and undone.
    UseTool(3);
    Drag(Point2(10, 10), Point2(20, 20));
    Stack().Undo();
    ASSERT_TRUE(Stack().CanRedo());
    UseTool(2);
    const QByteArray before = SavedBytes();
    Click(Point2(50, 50));
    // Six moves with no button held, at x 60 to 110. A pending line kept in the document would
    // change the saved bytes here.
    for (float x = 60; x < 120; x += 10)
        Move(Point2(x, 70), false);
    EXPECT_EQ(SavedBytes(), before);
    EXPECT_TRUE(Stack().CanRedo());
    EXPECT_EQ(project->ShapeCount(), 0);
    // The second click makes the line.
    Click(Point2(100, 70));
    ASSERT_EQ(project->ShapeCount(), 1);
    EXPECT_FALSE(Stack().CanRedo());
    ExpectUndoRedo(before, QStringLiteral("New Line shape"));
}

TEST_F(DrawingToolsTest, LineDrawsCornersAndSmoothPointsAndClosesOnTheFirstPoint)
{
    UseTool(2);
    Click(Point2(50, 50));
    Click(Point2(100, 50));
    // A press dragged 12 pixels or more: a smooth point whose handles mirror each other.
    Drag(Point2(100, 100), Point2(110, 100));
    auto *path = static_cast<PathShape *>(project->LastShape());
    ASSERT_EQ(path->verts.size(), 3);
    const Vert &v = path->verts[2];
    // Handles are stored as positions, not offsets, so mirrored handles have the vertex at their
    // midpoint.
    EXPECT_NEAR((v.out + v.in).x / 2, v.pos.x, 1e-3);
    EXPECT_GT(Point2::Length(v.out - v.pos), 5.0f);
    EXPECT_EQ(path->prims.last().kind, PRIM_CUBIC);
    const QByteArray open = SavedBytes();
    // Landing on the first vertex closes the path and ends the line.
    prefs.SetObjSnapEnabled(true);
    // The click is 0.2 and 0.1 away from the first vertex at (50, 50), with object snap switched
    // on just before it.
    Click(Point2(50.2f, 50.1f));
    EXPECT_TRUE(path->IsClosed());
    // No points pending means the next click would begin a new line instead of adding to the
    // closed one.
    EXPECT_EQ(static_cast<LineTool *>(canvas->Tool())->pointCount, 0);
    EXPECT_EQ(project->ShapeCount(), 1);
    ExpectUndoRedo(open, QStringLiteral("Add line"));
}

TEST_F(DrawingToolsTest, LineContinuesAnOpenPathAtItsStartInOneGroup)
{
    PathShape *p = new PathShape;
    p->AddLine(Point2(50, 50), Point2(80, 50));
    p->cutSetting = CutSettingForLayer(0, false);
    project->AddShape(p, true);
    // Snap is on for the first click only, which has to pick up the path's start. The second click
    // is meant to land where it is aimed.
    prefs.SetObjSnapEnabled(true);
    UseTool(2);
    const QByteArray before = SavedBytes();
    Click(Point2(50, 50)); // the first point of the path
    prefs.SetObjSnapEnabled(false);
    Click(Point2(50, 80));
    EXPECT_EQ(project->ShapeCount(), 1);
    ASSERT_EQ(p->prims.size(), 2);
    EXPECT_EQ(Stack().UndoName(), QStringLiteral("Add line"));
    // One step in all: neither adding the path by hand nor the click that picked up its start
    // pushed one.
    EXPECT_EQ(UndoCount(), 1);
    ExpectUndoRedo(before, QStringLiteral("Add line"));
}

TEST_F(DrawingToolsTest, LineGoesOnFromWhatAnUndoLeft)
{
    UseTool(2);
    Click(Point2(50, 50));
    Click(Point2(60, 50));
    Click(Point2(60, 60));
    auto *path = static_cast<PathShape *>(project->LastShape());
    ASSERT_EQ(path->verts.size(), 3);
    Stack().Undo(); // the third point
    Click(Point2(70, 50));
    ASSERT_EQ(path->verts.size(), 3);
    EXPECT_EQ(path->verts[2].pos, At({70, 50}));
    // The new segment starts at (60, 50), the point the undo left as the last one. A tool that
    // remembered its own last click would start it at (60, 60).
    EXPECT_EQ(path->StartPoint(1), At({60, 50}));
    Stack().Undo();
    // The first two clicks made the line in a single step, so this undo takes both points away
    // together with the shape.
    Stack().Undo(); // the whole line: out of the document
    EXPECT_EQ(project->ShapeCount(), 0);
    Click(Point2(80, 80)); // a new line starts; nothing is added to the removed one
    EXPECT_EQ(project->ShapeCount(), 0);
    Click(Point2(90, 80));
    ASSERT_EQ(project->ShapeCount(), 1);
    // The old line has left the document, so only its address is compared here, not its contents.
    EXPECT_NE(project->LastShape(), path);
}

TEST_F(DrawingToolsTest, EscapeEndsTheLineThenLeavesTheTool)
{
    UseTool(2);
    Click(Point2(50, 50));
    Click(Point2(60, 50));
    Key(Qt::Key_Escape);
    // The first Escape gives up only the pending segment: the tool stays chosen and the finished
    // line stays in the project.
    EXPECT_EQ(canvas->ToolMode(), 2);
    EXPECT_EQ(project->ShapeCount(), 1);
    Key(Qt::Key_Escape);
    EXPECT_EQ(canvas->ToolMode(), 1);
}

// The dialog function below has no state of its own, so the test sets its answer here before each
// drag.
bool acceptQr = true;
// Takes the place of the QR dialog. It fills in the entry whatever it then answers, so refusing
// after the fields were changed is covered as well.
bool RunQrDialog(QrCodeShape &shape, QrCodeEntry &entry)
{
    EXPECT_TRUE(CurrentProject()->ContainsShape(&shape)); // shown in place while it runs
    entry.content = "https://example.org";
    entry.errorCorrection = 2;
    return acceptQr;
}

TEST_F(DrawingToolsTest, QrCodeToolMakesASquareFilledInByTheDialog)
{
    QrCodeTool::SetDialog(&RunQrDialog);
    UseTool(9);
    // Taken before the refused drag. The undo check at the end compares with it, so the refused
    // drag must have left no trace in the document either.
    const QByteArray before = SavedBytes();
    acceptQr = false;
    // The shape is in the project while the dialog runs, so a refusal has to take it out again
    // without leaving an undo step.
    Drag(Point2(100, 100), Point2(130, 110));
    EXPECT_EQ(project->ShapeCount(), 0);
    EXPECT_EQ(UndoCount(), 0);
    acceptQr = true;
    Drag(Point2(100, 100), Point2(130, 110));
    ASSERT_EQ(project->ShapeCount(), 1);
    auto *code = static_cast<QrCodeShape *>(project->LastShape());
    EXPECT_EQ(code->payload, QByteArray("https://example.org"));
    // The drag was 30 by 10, but the two sides must still be equal.
    EXPECT_FLOAT_EQ(code->halfWidth, code->halfHeight);
    EXPECT_EQ(window.Selection().Shapes(), QVector<Shape *>{code});
    ExpectUndoRedo(before, QStringLiteral("Create QrCode"));
    // The dialog belongs to the class and not to one tool object, so it is removed here to keep it
    // from later tests.
    QrCodeTool::SetDialog(nullptr);
}

} // namespace
