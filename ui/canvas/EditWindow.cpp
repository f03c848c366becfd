/*
 * Connects the canvas widget's view state to the current tool, the preferences and the owning
 * window. A zoom changes the CanvasView, rebuilds its transforms from the widget, work area and
 * mirror settings, tells the tool and then asks for a repaint. Cursor positions are snapped to the
 * grid, stored and sent to the host as text. The host's default actions work on the program's
 * current selection and push their edits on the undo stack.
 */
#include "ui/canvas/EditWindow.h"

#include "core/base/WorkArea.h"
#include "core/document/CurrentProject.h"
#include "core/document/MainWindowCore.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/ShapeList.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoTransform.h"
#include "core/undo/UndoStack.h"
#include "ui/canvas/CanvasPrefs.h"
#include "ui/canvas/EditWindowHost.h"
#include "ui/canvas/KeptOutlines.h"
#include "ui/canvas/ScreenOutliner.h"
#include "ui/canvas/tools/UITool.h"

#include <QResizeEvent>

bool DebugDrawing = false;
bool DebugBezierPoints = false;
bool DebugBoundingBox = false;
bool DebugClosingPrim = false;

EditWindowHost::~EditWindowHost() = default;

void EditWindowHost::SetToolMode(EditWindow &canvas, int mode)
{
    canvas.SetTool(mode);
}

void EditWindowHost::DeleteSelection(EditWindow &canvas)
{
    MainWindowCore *core = MainWindowCore::Current();
    if (!core || core->Selection().IsEmpty() || !CurrentProject())
        return;
    // Taken before the selection is cleared, since the undo step still needs the list.
    const QVector<Shape *> shapes = core->Selection().Shapes();
    core->SetSelection({});
    ProgramUndoStack().Push(new UndoDeleteShapes(shapes, false));
    canvas.update();
}

void EditWindowHost::RotateSelection(EditWindow &canvas, float degrees)
{
    MainWindowCore *core = MainWindowCore::Current();
    if (!core || core->Selection().IsEmpty())
        return;
    const QVector<Shape *> shapes = core->Selection().Shapes();
    const Rect2 r = ShapesBounds(shapes);
    // Degrees become radians here (90 gives about 1.5708), and the shapes share one pivot, the
    // middle of their joint bounds.
    ProgramUndoStack().Push(new UndoRotateShapes(shapes, degrees * 0.017453292f, r.Centre()));
    canvas.update();
}

void EditWindowHost::FrameSelection(EditWindow &canvas)
{
    MainWindowCore *core = MainWindowCore::Current();
    Rect2 r;
    // With no bounds to show, the view stays as it is.
    if (!core || !ShapesBounds(core->Selection().Shapes(), r))
        return;
    canvas.ZoomToRect(Point2(r.x, r.y), Point2(r.Right(), r.Top()));
}

bool EditWindowHost::IsActiveWindow(EditWindow &canvas)
{
    return canvas.isActiveWindow();
}

EditWindow::EditWindow(QWidget *parent)
    : QWidget(parent), keptOutlines(std::make_unique<KeptOutlines>()),
      keptPicture(std::make_unique<KeptPicture>()),
      earlierPicture(std::make_unique<KeptPicture>()),
      olderPicture(std::make_unique<KeptPicture>())
{
    // Qt no longer erases the widget before a paint, so paintEvent has to cover every pixel
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    // Without tracking, moves arrive only while a button is held, and the cursor position would
    // stand still between clicks.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    const Point2 area = ProgramWorkArea().SizeA();
    view.centreX = area.x * 0.5f;
    view.centreY = area.y * 0.5f;
    animationTimer = startTimer(100);
    paintClock.start();
}

EditWindow::~EditWindow()
{
    // Before the other members: a tool's teardown may still look at the canvas.
    tool.reset();
    // The host is not told: the window that owns the canvas may already be going.
    cameraBackground.reset();
}

void EditWindow::SetHost(EditWindowHost *h)
{
    host = h;
}

EditWindowHost &EditWindow::Host()
{
    if (host)
        return *host;
    // Made on first need and then kept, so callers get a usable host even when none was set.
    if (!ownHost)
        ownHost = std::make_unique<EditWindowHost>();
    return *ownHost;
}

void EditWindow::UpdateViewTransform()
{
    Prefs &prefs = CanvasPrefs();
    const Point2 area = ProgramWorkArea().SizeA();
    view.Update(width(), height(), area.x, area.y, prefs.MirrorX, prefs.MirrorY);
}

void EditWindow::Zoom(float factor)
{
    view.Zoom(factor);
    // Comes before ViewChanged so that the tool finds the new transforms and MmPerPixel.
    UpdateViewTransform();
    if (tool)
        tool->ViewChanged();
    update();
}

void EditWindow::ZoomAt(const QPointF &widgetPos, float factor)
{
    // At the zoom limit nothing has changed, so the tool is not told and no repaint is asked for.
    if (!view.ZoomAt(widgetPos, factor))
        return;
    UpdateViewTransform();
    if (tool)
        tool->ViewChanged();
    update();
}

void EditWindow::ZoomToRect(const Point2 &a, const Point2 &b)
{
    const Point2 area = ProgramWorkArea().SizeA();
    view.ZoomToRect(a, b, area.x, area.y);
    UpdateViewTransform();
    if (tool)
        tool->ViewChanged();
    update();
}

void EditWindow::PanByPixels(const QPointF &delta)
{
    // The view shifts its own transforms, so no rebuild is needed here.
    view.PanByPixels(float(delta.x()), float(delta.y()));
    update();
}

void EditWindow::UpdateCursorPosition(const Point2 &p)
{
    // The first position counts as a move even if it equals the initial lastCursor.
    const bool moved = !cursorKnown || p != lastCursor;
    // Stored before the tool is asked for its status, so a tool reading LastCursorPosition gets
    // the new point.
    lastCursor = p;
    cursorKnown = true;
    QString status;
    if (tool)
        tool->StatusText(status);
    Prefs &prefs = CanvasPrefs();
    positionText = CursorPositionText(p, prefs.Units()) + status;
    Host().ShowCursorPosition(*this, positionText);
    // Only the full-span cursor is repainted from here; otherwise just the text changes.
    if (moved && prefs.ShowFullSpanCursor)
        update();
}

void EditWindow::SnapCursorPosition(const QPoint &pos)
{
    Point2 p = view.ScreenToWorld(pos);
    // Holding Ctrl leaves the point unsnapped.
    if (!(ToolModifiers() & Qt::ControlModifier)) {
        Prefs &prefs = CanvasPrefs();
        Point2 g = p;
        prefs.SnapToGrid(g);
        // The reach is 5 pixels times the snap setting, turned into mm so that it feels the same
        // at every zoom: setting 1 at 0.2 mm per pixel snaps within 1 mm.
        if (Point2::Length(g - p) < prefs.GridSnap() * MmPerPixel * 5.0f)
            p = g;
    }
    UpdateCursorPosition(p);
}

void EditWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UpdateToolGeometry();
}

void EditWindow::UpdateToolGeometry()
{
    if (!tool)
        return;
    // The position is relative to the parent widget, not to the screen.
    const QRect g = geometry();
    tool->geometryX = g.x();
    tool->geometryY = g.y();
    tool->geometryWidth = g.width();
    tool->geometryHeight = g.height();
}
