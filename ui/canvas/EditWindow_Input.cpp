/*
 * Turns Qt mouse, wheel, gesture, keyboard and input-method events into view changes, calls on the
 * active tool and requests to the host. Mouse positions are converted to world coordinates before
 * the tool sees them. A key passes the view lock, keypad jogging and the tool before the canvas's
 * own bindings, and a release takes the same route. A view drag lives in dragging, lastDrag,
 * dragByLeft and savedCursor; the temporary Space mode lives in keyboardGrabbed and
 * modeBeforeSpace, set by the press and used by the release.
 */
#include "ui/canvas/EditWindow.h"

#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/MainWindowCore.h"
#include "core/geometry/DebugFlag.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/ShapeList.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "core/undo/UndoTransform.h"
#include "ui/canvas/CanvasPrefs.h"
#include "ui/canvas/EditWindowHost.h"
#include "ui/canvas/tools/ToolSupport.h"
#include "ui/canvas/tools/UITool.h"

#include <QDebug>
#include <QGestureEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPinchGesture>
#include <QWheelEvent>

namespace {

// These numbers are compared with toolMode and handed to the host's SetToolMode, so they must
// agree with the mode numbers used there.
constexpr int ViewDragMode = 10;
constexpr int TextMode = 6;
constexpr int LineMode = 2;
constexpr int SelectionMode = 1;

void DebugLine(const char *text)
{
    qCDebug(lcKerfXpert).noquote() << text;
}

// The keypad digit of a key event, or 0. Qt marks keys of the numeric keypad with the
// keypad modifier; with Num Lock off they arrive as cursor keys, not digits, and do not jog.
int KeypadDigit(const QKeyEvent *event)
{
    if (!(event->modifiers() & Qt::KeypadModifier))
        return 0;
    // The digit codes are consecutive, so subtracting Key_0 gives the digit. Keypad 0 is left out,
    // which frees 0 to mean "no digit".
    const int key = event->key();
    return key >= Qt::Key_1 && key <= Qt::Key_9 ? key - Qt::Key_0 : 0;
}

// Continuous-jog direction of keypad 2, 4, 6 and 8 (0 x-, 1 x+, 2 y-, 3 y+), or -1.
int ContinuousDirection(int digit)
{
    // Digit 0 also lands on -1, so JogKeyRelease can pass on the result of KeypadDigit without
    // testing it first.
    switch (digit) {
    case 2: return 2;
    case 4: return 0;
    case 6: return 1;
    case 8: return 3;
    default: return -1;
    }
}

bool IsModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta
           || key == Qt::Key_Alt;
}

// A modifier key produces no mouse event, so a move is forwarded to let the tool react while the
// pointer rests.
void ModifierChanged(EditWindow &canvas)
{
    // The main window answers by calling ForwardMouseMove; alone, the canvas does it.
    if (!PostLaserEvent(LE_ModifierKeyChanged))
        canvas.ForwardMouseMove();
}

} // namespace

void EditWindow::StartViewDrag(QMouseEvent *event)
{
    dragging = true;
    lastDrag = event->localPos();
    // mouseReleaseEvent tests the same flag before it restores savedCursor; the two tests must
    // match, or a cursor that was not saved here would be set.
    if (!LeftClickViewDrag) {
        savedCursor = cursor();
        setCursor(Qt::ClosedHandCursor);
    }
    // Tells the left button's release that it ends a view drag and must not reach the tool.
    dragByLeft = LeftClickViewDrag && event->button() == Qt::LeftButton;
}

void EditWindow::mousePressEvent(QMouseEvent *event)
{
    const Point2 p = ScreenToWorld(event->pos());
    const Qt::MouseButton b = event->button();
    if (b == Qt::MiddleButton
        || (b == Qt::LeftButton && (LeftClickViewDrag || toolMode == ViewDragMode))) {
        StartViewDrag(event);
    } else if (b == Qt::LeftButton) {
        if (!CurrentProject())
            return;
        if (tool)
            tool->MousePress(p);
        update();
    } else if (b == Qt::RightButton) {
        if (CurrentProject() && tool && toolMode == LineMode)
            tool->Cancel();
    }
}

// While the view is dragged the tool gets no moves and the cursor position is not refreshed.
void EditWindow::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (dragging) {
        const QPointF pos = event->localPos();
        const Point2 d = CanvasPrefs().MirrorPoint(
            Point2(float(pos.x() - lastDrag.x()), float(pos.y() - lastDrag.y())));
        // Each step is measured from the previous event, so this must advance every time. A press
        // at x 100 with moves to 110 and 125 pans by 10 and then 15; without the update the second
        // pan would be 25.
        lastDrag = pos;
        PanByPixels(QPointF(d.x, d.y));
        return;
    }
    if (tool && CurrentProject()) {
        tool->MouseMove(ScreenToWorld(event->pos()));
        // The tool only raises the flag; it is lowered here once a redraw is requested. If nobody
        // handles the redraw event, the canvas repaints itself.
        if (tool->changed) {
            if (!SendLaserEvent(LE_Redraw))
                update();
            tool->changed = false;
        }
    }
    SnapCursorPosition(event->pos());
}

void EditWindow::mouseReleaseEvent(QMouseEvent *event)
{
    const Qt::MouseButton b = event->button();
    if (b == Qt::LeftButton && !dragByLeft) {
        if (!CurrentProject())
            return;
        if (tool) {
            tool->MouseRelease(ScreenToWorld(event->pos()));
            update();
        }
        SnapCursorPosition(event->pos());
    } else if (b == Qt::MiddleButton || b == Qt::LeftButton) {
        // Clearing both flags lets the next left release go to the tool again.
        dragging = false;
        dragByLeft = false;
        if (!LeftClickViewDrag)
            setCursor(savedCursor);
        SnapCursorPosition(event->pos());
    } else if (!(b == Qt::RightButton && !CurrentProject())) {
        SnapCursorPosition(event->pos());
    }
}

// Qt sends press, release, double click, release. Outside view dragging the tool therefore sees a
// complete click before DoubleClick and one more MouseRelease after it, but no second MousePress.
void EditWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && CurrentProject()) {
        if (tool)
            tool->DoubleClick(ScreenToWorld(event->pos()));
        update();
    } else if (event->button() == Qt::MiddleButton) {
        Host().FrameSelection(*this);
    }
}

void EditWindow::wheelEvent(QWheelEvent *event)
{
    if (gesturesEnabled)
        return;
    const int delta = event->angleDelta().y();
    // A purely horizontal scroll has no vertical delta and does not zoom.
    if (delta == 0)
        return;
    const int steps = view.AddWheelDelta(delta, CanvasPrefs().InvertMouseZoom);
    if (steps == 0)
        return;
    ZoomAt(event->position(), CanvasView::WheelFactor(steps));
}

bool EditWindow::event(QEvent *e)
{
    if (gesturesEnabled && e->type() == QEvent::Gesture) {
        auto *ge = static_cast<QGestureEvent *>(e);
        ge->accept();
        if (auto *pinch = static_cast<QPinchGesture *>(ge->gesture(Qt::PinchGesture))) {
            // scaleFactor is relative to the gesture's previous event, not to its start, so it can
            // be applied on every change. The centre comes in screen coordinates and has to be
            // mapped to the widget.
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                ZoomAt(mapFromGlobal(pinch->centerPoint().toPoint()), float(pinch->scaleFactor()));
        }
        update();
        return true;
    }
    if (gesturesEnabled && e->type() == QEvent::GestureOverride)
        e->accept();
    // While a tool takes the keys, Tab and Shift+Tab go to it rather than to the shortcuts.
    if (e->type() == QEvent::ShortcutOverride && keyCapture) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            e->accept();
            return true;
        }
    }
    // Only committed text is offered to the tool. Text still being composed, or refused by the
    // tool, goes on to QWidget.
    if (e->type() == QEvent::InputMethod) {
        auto *im = static_cast<QInputMethodEvent *>(e);
        qCDebug(lcKerfXpert) << im;
        if (!im->commitString().isEmpty() && tool && tool->TextInput(im->commitString())) {
            im->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

// QWidget tries to move the focus on Tab before it calls keyPressEvent; refusing here lets a
// capturing tool receive the key.
bool EditWindow::focusNextPrevChild(bool next)
{
    if (keyCapture)
        return false;
    return QWidget::focusNextPrevChild(next);
}

bool EditWindow::JogKeyPress(QKeyEvent *event)
{
    const int digit = KeypadDigit(event);
    if (digit == 0)
        return false;
    if (Host().KeyJogIsContinuous()) {
        const int direction = ContinuousDirection(digit);
        // In continuous mode the diagonals and 5 are not jog keys and pass on to the tool.
        if (direction < 0)
            return false;
        // Auto-repeats are consumed without a second JogPressed, so one hold starts one jog.
        if (!event->isAutoRepeat())
            Host().JogPressed(direction);
        return true;
    }
    if (digit == 5)
        return false;
    // The keypad is read as a 3 by 3 grid with 5 at its centre: 7 gives x = 6 % 3 - 1 = -1 and y =
    // 6 / 3 - 1 = 1. Digit 5 would give a step of 0, 0, hence the return above.
    const int x = (digit - 1) % 3 - 1;
    const int y = (digit - 1) / 3 - 1;
    Host().JogBy(x, y, true);
    return true;
}

bool EditWindow::JogKeyRelease(QKeyEvent *event)
{
    const int direction = ContinuousDirection(KeypadDigit(event));
    if (direction < 0 || !Host().KeyJogIsContinuous())
        return false;
    // Holding a key can also send auto-repeat releases; only the real one may stop the jog.
    if (!event->isAutoRepeat())
        Host().JogReleased(direction);
    return true;
}

void EditWindow::NudgeSelection(int key)
{
    const Point2 offset = ArrowKeyNudge(key);
    MainWindowCore *core = MainWindowCore::Current();
    if (!core || core->Selection().IsEmpty())
        return;
    // The copy shares its memory with the selection's list. Holding it keeps that memory in use,
    // so equal data pointers below prove that the selection still has the same list.
    const QVector<Shape *> shapes = core->Selection().Shapes();
    ProgramUndoStack().Push(new UndoMoveShapes(shapes, offset));
    // The selection's kept bounds, which the handles brought up to date after the move,
    // while it still holds the moved list.
    Rect2 moved;
    if (core->Selection().Shapes().constData() == shapes.constData())
        core->Selection().Bounds(moved);
    else
        moved = ShapesBounds(shapes);
    UpdateCursorPosition(moved.Centre());
    update();
}

void EditWindow::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (viewOnlyLock && toolMode == ViewDragMode && key != Qt::Key_Plus && key != Qt::Key_Minus
        && key != Qt::Key_Equal) {
        event->accept();
        return;
    }
    // While text is being edited, keypad digits are input for the tool and must not move the
    // machine.
    if (!(toolMode == TextMode && tool) && JogKeyPress(event)) {
        event->accept();
        return;
    }
    if (tool && tool->KeyPress(event)) {
        event->accept();
        return;
    }
    switch (key) {
    case Qt::Key_Space:
        DebugLine("Space pressed");
        if (!event->isAutoRepeat() && toolMode != ViewDragMode && tool && !tool->IsBusy()) {
            DebugLine("Capturing keyboard");
            // The grab brings the Space release here even if the focus moves meanwhile; otherwise
            // the canvas could stay in view-drag mode.
            grabKeyboard();
            keyboardGrabbed = true;
            // Must be stored before SetToolMode changes toolMode.
            modeBeforeSpace = toolMode;
            Host().SetToolMode(*this, ViewDragMode);
        }
        event->accept();
        return;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // 1.25 and 0.8 are reciprocals, so one step in and one step out return to the same zoom.
        Zoom(1.25f);
        event->accept();
        return;
    case Qt::Key_Minus:
        Zoom(0.8f);
        event->accept();
        return;
    case Qt::Key_Escape: {
        event->accept();
        if (!tool)
            return;
        MainWindowCore *core = MainWindowCore::Current();
        // Escape does one thing per press: it clears a selection as an undo step, or else cancels
        // within the tool, or else, when Cancel returns false, goes back to the selection mode.
        if (toolMode == SelectionMode && core && !core->Selection().IsEmpty()) {
            ProgramUndoStack().Push(new UndoChangeSelection(QVector<Shape *>()));
        } else if (!tool->Cancel()) {
            Host().SetToolMode(*this, SelectionMode);
            Host().UpdateSelectionInfo(*this);
        }
        update();
        return;
    }
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // With the keys captured, Delete is swallowed here even if the tool refused it, so the
        // selected shapes stay.
        if (!keyCapture)
            Host().DeleteSelection(*this);
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        NudgeSelection(key);
        event->accept();
        return;
    default:
        break;
    }
    // Modifiers are ignored after use so that the parent widget sees them too.
    if (IsModifierKey(key)) {
        ModifierChanged(*this);
        event->ignore();
        return;
    }
    qInfo().noquote() << QStringLiteral("key press: 0x%1 (%2)")
                             .arg(QString::number(key, 16),
                                  QKeySequence(key).toString(QKeySequence::PortableText));
    event->ignore();
}

void EditWindow::keyReleaseEvent(QKeyEvent *event)
{
    if (viewOnlyLock && toolMode == ViewDragMode) {
        event->accept();
        return;
    }
    if (!(toolMode == TextMode && tool) && JogKeyRelease(event)) {
        event->accept();
        return;
    }
    if (tool && tool->KeyRelease(event)) {
        event->accept();
        return;
    }
    const int key = event->key();
    if (key == Qt::Key_Space) {
        DebugLine("Space released");
        event->accept();
        // Repeats sent while Space is held must not end the temporary mode.
        if (event->isAutoRepeat())
            return;
        if (keyboardGrabbed) {
            DebugLine("Keyboard released");
            releaseKeyboard();
            keyboardGrabbed = false;
        }
        if (toolMode == ViewDragMode)
            Host().SetToolMode(*this, modeBeforeSpace);
        return;
    }
    if (IsModifierKey(key))
        ModifierChanged(*this);
    event->ignore();
}
