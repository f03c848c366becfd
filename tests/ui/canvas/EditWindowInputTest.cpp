/*
 * Sends made-up key and mouse events straight to the drawing canvas and checks what comes of them.
 * Each test builds its own environment, switches the canvas to a numbered tool mode where the tool
 * matters, sends the events and reads the results from the view, the selection, the undo stack or
 * the host's record of calls. Where the question is whether an event reached the tool, a probe
 * takes the tool's place and writes to a log. That log, the undo stack and the modifier override
 * are shared across the program, so what a test leaves in them can reach the next.
 */
#include "CanvasFixture.h"
#include "ProbeTool.h"

#include "core/shapes/ShapeList.h"
#include "ui/canvas/tools/BasicTools.h"

#include <gtest/gtest.h>

#include <QTest>

// The single definition of the static log. Tests compare its counts with fixed numbers such as 0
// or 2, so a test has to begin with them cleared.
ProbeTool::Log ProbeTool::log;

namespace {

// Builds the event on the stack and delivers it with sendEvent, which returns only after the
// widget has handled it, so a check may follow at once with no event loop. The event carries no
// text, just the key code and modifiers.
void Key(QWidget *w, int key, Qt::KeyboardModifiers m = Qt::NoModifier, bool press = true,
         bool autoRepeat = false)
{
    QKeyEvent e(press ? QEvent::KeyPress : QEvent::KeyRelease, key, m, QString(), autoRepeat);
    QApplication::sendEvent(w, &e);
}

// Gives both halves of a key stroke the same modifiers. Tests of held keys, such as Space or a
// continuous jog, call Key instead, to look at the state between press and release.
void Click(QWidget *w, int key, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    Key(w, key, m, true);
    Key(w, key, m, false);
}

} // namespace

// A zoom step in multiplies by 1.25 and a step out by 0.8, which cancel: 0.98 becomes 1.225, then
// 1.53125 with the equals key, then 1.225 again with minus.
TEST(EditWindowKeys, ZoomKeysStepAndStopAtTheLimit)
{
    CanvasEnvironment env;
    EditWindow &canvas = env.Canvas();
    Click(&canvas, Qt::Key_Plus);
    EXPECT_FLOAT_EQ(canvas.View().zoom, 0.98f * 1.25f);
    Click(&canvas, Qt::Key_Equal);
    Click(&canvas, Qt::Key_Minus);
    EXPECT_FLOAT_EQ(canvas.View().zoom, 0.98f * 1.25f * 1.25f * 0.8f);
    // Set directly to the limit, so one more step has to leave exactly this value; hence the exact
    // comparison below.
    canvas.View().zoom = CanvasView::MaxZoom;
    Click(&canvas, Qt::Key_Plus);
    EXPECT_EQ(canvas.View().zoom, CanvasView::MaxZoom);
}

TEST(EditWindowKeys, NudgeDistanceFollowsTheModifiersAndTheMirror)
{
    struct Case
    {
        int key;
        Qt::KeyboardModifiers mods;
        bool mirrorX;
        Point2 moved;
    };
    // Normal 5, Shift 20, Ctrl 1 (the defaults); Shift+Ctrl a tenth of Ctrl.
    const Case cases[] = {
        {Qt::Key_Right, Qt::NoModifier, false, {5, 0}},
        {Qt::Key_Up, Qt::ShiftModifier, false, {0, 20}},
        {Qt::Key_Down, Qt::ControlModifier, false, {0, -1}},
        {Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier, false, {0.1f, 0}},
        {Qt::Key_Right, Qt::NoModifier, true, {-5, 0}},
    };
    for (const Case &c : cases) {
        // A new environment for each case, so every nudge starts from a square at 100, 100 with
        // its own mirror setting.
        CanvasEnvironment env;
        env.prefs.MirrorX = c.mirrorX;
        Shape *s = env.SelectedSquare(100, 100, 10);
        EditWindow &canvas = env.Canvas();
        // A sent event does not change the keyboard state that Qt reports, so the modifiers are
        // given both here and in the event. The override outlasts the environment and must be
        // switched off before the next case.
        SetToolModifiersOverride(true, c.mods);
        Click(&canvas, c.key, c.mods);
        SetToolModifiersOverride(false);
        EXPECT_NEAR(s->Bounds().x - 100, c.moved.x, 1e-4) << c.key;
        EXPECT_NEAR(s->Bounds().y - 100, c.moved.y, 1e-4) << c.key;
        ASSERT_TRUE(ProgramUndoStack().CanUndo());
        // Undo returns the square to 100 but leaves the label alone: after a plain Right it still
        // reads the moved centre, 110, 105.
        ProgramUndoStack().Undo();
        EXPECT_NEAR(s->Bounds().x, 100, 1e-4);
        // The label shows the centre of the moved selection.
        EXPECT_EQ(env.host.label, CursorPositionText(Point2(105 + c.moved.x, 105 + c.moved.y), 0));
    }
}

TEST(EditWindowKeys, EscapeDeselectsUndoablyThenCancelsTheTool)
{
    // Declared before the environment, so the probe is still in place while the environment is
    // torn down.
    ScopedProbe probe({1, 7});
    CanvasEnvironment env;
    Shape *s = env.SelectedSquare(100, 100, 10);
    EditWindow &canvas = env.Canvas();
    canvas.SetTool(1);
    Click(&canvas, Qt::Key_Escape);
    EXPECT_TRUE(env.core.Selection().IsEmpty());
    EXPECT_EQ(ProbeTool::log.cancels, 0);
    ProgramUndoStack().Undo();
    EXPECT_TRUE(env.core.Selection().Contains(s));
    // The undo brought the selection back. Unless it is cleared, the next Escape would deselect
    // again and not get as far as the tool.
    env.core.SetSelection({});
    // Nothing selected: the tool's Cancel; when it declines, back to mode 1.
    canvas.SetTool(7);
    env.host.modes.clear();
    Click(&canvas, Qt::Key_Escape);
    EXPECT_EQ(ProbeTool::log.cancels, 1);
    EXPECT_EQ(env.host.modes, std::vector<int>{1});
    // The tool now claims the Escape for itself, so no second request for mode 1 joins the one
    // already recorded.
    ProbeTool::log.cancelHandled = true;
    Click(&canvas, Qt::Key_Escape);
    EXPECT_EQ(env.host.modes, std::vector<int>{1});
}

TEST(EditWindowKeys, SpaceDragsTheViewAndReturnsToTheToolUnlessBusy)
{
    ScopedProbe probe({1});
    CanvasEnvironment env;
    EditWindow &canvas = env.Canvas();
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    canvas.SetTool(1);
    // A busy tool keeps Space from taking over: the mode stays 1 and the keyboard is not grabbed.
    // The release is sent before busy is cleared, so the next press starts afresh.
    ProbeTool::log.busy = true;
    Key(&canvas, Qt::Key_Space);
    EXPECT_EQ(canvas.ToolMode(), 1);
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    Key(&canvas, Qt::Key_Space, Qt::NoModifier, false);
    ProbeTool::log.busy = false;

    Key(&canvas, Qt::Key_Space);
    EXPECT_EQ(canvas.ToolMode(), 10);
    // The grab sends the release of Space to the canvas wherever the focus is by then; without
    // that release the canvas would stay in mode 10.
    EXPECT_EQ(QWidget::keyboardGrabber(), &canvas);
    Key(&canvas, Qt::Key_Space, Qt::NoModifier, true, true); // repeats change nothing
    EXPECT_EQ(canvas.ToolMode(), 10);
    // The left button drags the view in mode 10.
    canvas.UpdateViewTransform();
    const QPointF before = canvas.WorldToScreen(Point2(50, 50));
    MousePress(&canvas, Qt::LeftButton, QPoint(100, 100));
    MouseMove(&canvas, QPoint(130, 100), Qt::LeftButton);
    MouseRelease(&canvas, Qt::LeftButton, QPoint(130, 100));
    // The view follows the pointer pixel for pixel: dragging from 100 to 130 moves a fixed world
    // point 30 pixels right.
    EXPECT_NEAR(canvas.WorldToScreen(Point2(50, 50)).x() - before.x(), 30, 0.01);
    const int created = ProbeTool::log.created;
    Key(&canvas, Qt::Key_Space, Qt::NoModifier, false);
    EXPECT_EQ(canvas.ToolMode(), 1);
    EXPECT_EQ(ProbeTool::log.created, created + 1); // a fresh tool
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    EXPECT_FALSE(canvas.LeftClickViewDrag);
}

TEST(EditWindowKeys, ViewOnlyLockTakesOnlyTheZoomKeys)
{
    CanvasEnvironment env;
    Shape *s = env.SelectedSquare(100, 100, 10);
    EditWindow &canvas = env.Canvas();
    canvas.SetTool(10);
    canvas.SetViewOnlyLock(true);
    // The square is selected, so Delete and Right would have something to act on; only the lock
    // holds them back.
    Click(&canvas, Qt::Key_Delete);
    Click(&canvas, Qt::Key_Right);
    EXPECT_EQ(env.host.deletes, 0);
    EXPECT_EQ(s->Bounds().x, 100.0f);
    Click(&canvas, Qt::Key_Plus);
    EXPECT_FLOAT_EQ(canvas.View().zoom, 0.98f * 1.25f);
    canvas.SetViewOnlyLock(false);
    Click(&canvas, Qt::Key_Delete);
    EXPECT_EQ(env.host.deletes, 1);
    // With key capture on, Backspace asks for no deletion, and the count stays at the 1 left by
    // Delete.
    canvas.SetKeyCapture(true);
    Click(&canvas, Qt::Key_Backspace);
    EXPECT_EQ(env.host.deletes, 1);
}

TEST(EditWindowKeys, KeypadJogsAndOtherKeysReachTheTool)
{
    ScopedProbe probe({1, 6});
    CanvasEnvironment env;
    EditWindow &canvas = env.Canvas();
    canvas.SetTool(1);
    Click(&canvas, Qt::Key_9, Qt::KeypadModifier);
    Click(&canvas, Qt::Key_2, Qt::KeypadModifier);
    // Stops the test here if a jog is lacking, as the lines below index both entries.
    ASSERT_EQ(env.host.jogs.size(), 2u);
    // Directions follow the layout of the keypad with y upward: 9 is right and up (1, 1), 2 is
    // straight down (0, -1).
    EXPECT_EQ(env.host.jogs[0].x, 1);
    EXPECT_EQ(env.host.jogs[0].y, 1);
    EXPECT_TRUE(env.host.jogs[0].fromKey);
    EXPECT_EQ(env.host.jogs[1].x, 0);
    EXPECT_EQ(env.host.jogs[1].y, -1);
    // Keypad 5, a keypad key with Num Lock off and the main keyboard's 9 do not jog.
    Click(&canvas, Qt::Key_5, Qt::KeypadModifier);
    Click(&canvas, Qt::Key_PageUp, Qt::KeypadModifier);
    Click(&canvas, Qt::Key_9);
    EXPECT_EQ(env.host.jogs.size(), 2u);
    EXPECT_EQ(ProbeTool::log.keys, (std::vector<int>{Qt::Key_5, Qt::Key_PageUp, Qt::Key_9}));

    // Continuous jogging: 2, 4, 6, 8 hold a direction; repeats do not press again.
    env.host.continuous = true;
    Key(&canvas, Qt::Key_8, Qt::KeypadModifier);
    Key(&canvas, Qt::Key_8, Qt::KeypadModifier, true, true);
    Key(&canvas, Qt::Key_8, Qt::KeypadModifier, false);
    EXPECT_EQ(env.host.pressed, std::vector<int>{3});
    EXPECT_EQ(env.host.released, std::vector<int>{3});
    // The text tool gets every key.
    canvas.SetTool(6);
    // Continuous jogging is still on, so in mode 1 this 4 would have pressed a direction; in mode
    // 6 the count of presses stays at 1.
    Click(&canvas, Qt::Key_4, Qt::KeypadModifier);
    EXPECT_EQ(env.host.pressed.size(), 1u);
    EXPECT_EQ(ProbeTool::log.keys.back(), Qt::Key_4);
}

TEST(EditWindowKeys, ModifierKeysMakeTheToolReevaluate)
{
    ScopedProbe probe({1});
    CanvasEnvironment env;
    EditWindow &canvas = env.Canvas();
    canvas.SetTool(1);
    Key(&canvas, Qt::Key_Shift, Qt::ShiftModifier);
    Key(&canvas, Qt::Key_Shift, Qt::NoModifier, false);
    // One update for the press and one for the release, so the tool sees the modifier both come
    // and go.
    EXPECT_EQ(ProbeTool::log.updates, 2);
}

TEST(EditWindowMouse, ButtonsReachTheToolOrTheView)
{
    ScopedProbe probe({1, 2});
    CanvasEnvironment env;
    env.SelectedSquare(100, 100, 10);
    EditWindow &canvas = env.Canvas();
    canvas.SetTool(1);
    MousePress(&canvas, Qt::LeftButton, QPoint(400, 300));
    MouseMove(&canvas, QPoint(410, 300), Qt::LeftButton);
    MouseRelease(&canvas, Qt::LeftButton, QPoint(410, 300));
    EXPECT_EQ(ProbeTool::log.presses, 1);
    EXPECT_EQ(ProbeTool::log.moves, 1);
    EXPECT_EQ(ProbeTool::log.releases, 1);
    // The tool is given world coordinates, so the pixel is converted before comparing.
    EXPECT_NEAR(ProbeTool::log.lastPoint.x, canvas.ScreenToWorld(QPoint(410, 300)).x, 1e-4);
    // A right click cancels only the line tool.
    MousePress(&canvas, Qt::RightButton, QPoint(400, 300));
    EXPECT_EQ(ProbeTool::log.cancels, 0);
    canvas.SetTool(2);
    MousePress(&canvas, Qt::RightButton, QPoint(400, 300));
    EXPECT_EQ(ProbeTool::log.cancels, 1);
    // A middle double click frames the selection.
    SendMouse(&canvas, QEvent::MouseButtonDblClick, QPoint(10, 10), Qt::MiddleButton, Qt::MiddleButton);
    EXPECT_EQ(env.host.frames, 1);
    EXPECT_NEAR(canvas.View().centreX, 105, 1e-3);
    // The square spans 100 to 110, so the view centres on 105, and its size of 10 gives a zoom of
    // 200 / 10 * 0.96 = 19.2.
    EXPECT_FLOAT_EQ(canvas.View().zoom, 200.0f / 10.0f * 0.96f);
}

TEST(EditWindowTools, SwitchingRecreatesTheToolAndRestoresTheCursorAfterViewDrag)
{
    ScopedProbe probe({1});
    CanvasEnvironment env;
    EditWindow &canvas = env.Canvas();
    canvas.SetTool(1);
    // Choosing the mode already in use is not skipped: it makes a second tool, which drops any
    // state the first one held.
    canvas.SetTool(1);
    EXPECT_EQ(ProbeTool::log.created, 2);
    EXPECT_GE(ProbeTool::log.viewChanges, 2);
    canvas.setCursor(Qt::CrossCursor);
    canvas.SetTool(10);
    EXPECT_EQ(canvas.cursor().shape(), Qt::ClosedHandCursor);
    EXPECT_STREQ(canvas.Tool()->Name(), "ViewDrag");
    canvas.SetTool(1);
    EXPECT_EQ(canvas.cursor().shape(), Qt::CrossCursor);
    // No tool is registered for this mode, so the canvas has none and Tool() returns null.
    canvas.SetTool(99);
    EXPECT_EQ(canvas.Tool(), nullptr);
}

TEST(EditWindowTools, PositionLaserSendsEachSnappedTargetOnce)
{
    CanvasEnvironment env;
    env.prefs.SetGridSnap(1.0f);
    // Leaves the grid as the only thing a point can snap to.
    env.prefs.SetObjSnapEnabled(false);
    EditWindow &canvas = env.Canvas();
    canvas.SetTool(7);
    ASSERT_STREQ(canvas.Tool()->Name(), "PositionLaser");
    MouseMove(&canvas, QPoint(400, 300)); // button up: nothing
    EXPECT_TRUE(env.host.moves.empty());
    MousePress(&canvas, Qt::LeftButton, QPoint(400, 300));
    // At the starting zoom a unit is 0.98 * 800 / 300, about 2.6 pixels. One pixel is then about
    // 0.38 units, under half a grid step, and snaps to 150 again.
    MouseMove(&canvas, QPoint(401, 300), Qt::LeftButton); // same grid point
    MouseRelease(&canvas, Qt::LeftButton, QPoint(401, 300));
    ASSERT_EQ(env.host.moves.size(), 1u);
    EXPECT_EQ(env.host.moves[0].x, 150.0f);
    EXPECT_EQ(env.host.moves[0].y, 100.0f);
}
