/*
 * Holds two tools: one reports a dragged line or the segment under the pointer to a dialog, the
 * other turns the selected shapes about a picked point and scales them too while Shift is held.
 * Measuring changes no shape. Rotating takes two rounds of press and release, tracked in stage:
 * the first fixes the centre, the second drags a reference point while undo commands serve as the
 * live preview. Each new preview first undoes the one before, and the release hands the last to
 * the undo stack.
 */
#include "ui/canvas/tools/MeasureTools.h"

#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/geometry/CubicCurve.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapeTreeIterator.h"
#include "core/undo/UndoScale.h"
#include "core/undo/UndoStack.h"
#include "core/undo/UndoTransform.h"
#include "ui/canvas/CanvasPrefs.h"
#include "ui/canvas/CanvasView.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/EditWindowHost.h"
#include "ui/canvas/ShapeIndex.h"
#include "ui/canvas/tools/NodeHitTests.h"
#include "ui/canvas/tools/ToolCursors.h"
#include "ui/canvas/tools/ToolSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool CtrlHeld()
{
    return ToolModifiers() & Qt::ControlModifier;
}

} // namespace

// --- measure ---

MeasureTool::MeasureTool(EditWindow *c) : UITool(c)
{
    SetArrowCursor();
}

void MeasureTool::SnapUnlessCtrl(Point2 &point)
{
    if (!CtrlHeld())
        SnapPointByPrefs(point, nullptr, -1, -1, nullptr, 0, false);
}

void MeasureTool::MousePress(const Point2 &point)
{
    Point2 p = point;
    SnapUnlessCtrl(p);
    // Both ends start equal, so a paint before the first move does not show the end of the
    // previous measurement.
    start = end = p;
    pressed = true;
}

void MeasureTool::MouseMove(const Point2 &point)
{
    // Hovering and dragging are followed for the dialog's sake. Without one, end is updated just
    // at the release.
    if (!dialog)
        return;
    Point2 p = point;
    snap.Reset();
    if (!CtrlHeld())
        SnapPointByPrefs(p, nullptr, -1, -1, &snap, 0, false);
    // Applied after snapping, so with Shift the constrained direction wins even if the point
    // leaves its snap target.
    if ((ToolModifiers() & Qt::ShiftModifier) && pressed)
        p = start + ConstrainDelta(p - start);
    SetCursorForSnap(snap.type);
    if (pressed) {
        end = p;
        dialog->ShowLine(start, end);
    } else {
        // Only the shapes whose bounds come near the pointer are measured.
        const float r = 6.0f * MmPerPixel;
        std::vector<Shape *> near;
        // The search uses the raw pointer position, not the snapped p, so a snap target nearby
        // does not change which segment is hovered. The box is 12 pixels wide.
        DocumentShapesNear(Rect2(point.x - r, point.y - r, 2 * r, 2 * r), near);
        SegmentHit best;
        // Starting at the search radius and carried from shape to shape, so the nearest segment
        // among all of them wins.
        float bestDistance = r;
        for (Shape *top : near) {
            ShapeTreeIterator it(top);
            for (Shape *s = it.Current(); s; s = it.Next(true) ? it.Current() : nullptr) {
                if (s->parent == nullptr && s != top)
                    break; // the walk left this top-level shape
                if (s->IsGroup() || s->IsLayerHidden())
                    continue;
                PathShape *outline = s->OutlinePath();
                if (outline && !outline->prims.isEmpty())
                    NearestSegmentOnShape(point, s, best, bestDistance);
            }
        }
        // The dialog hears of a segment when it differs from the last one. Over empty space the
        // old hover is kept, so Paint and the release still refer to it.
        if (best.shape && bestDistance / MmPerPixel <= CanvasPrefs().ClickSelTolerance()
            && (best.shape != hoveredShape || best.primitive != hoveredSegment)) {
            hoveredShape = best.shape;
            hoveredSegment = best.primitive;
            dialog->ShowSegment(hoveredShape, hoveredSegment);
        }
    }
    SendLaserEvent(LE_Redraw);
    changed = true;
}

void MeasureTool::MouseRelease(const Point2 &point)
{
    pressed = false;
    Point2 p = point;
    SnapUnlessCtrl(p);
    end = p;
    if (dialog)
        dialog->ShowShape(hoveredShape);
}

bool MeasureTool::KeyPress(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    // Escape leaves the tool through the host; other keys are reported as not handled.
    canvas->Host().SetToolMode(*canvas, 1);
    return true;
}

void MeasureTool::Paint(QPainter &painter)
{
    const QTransform &view = canvas->ViewTransform();
    auto map = [&](const Point2 &q) { return view.map(QPointF(q.x, q.y)); };
    painter.save();
    painter.setBrush(Qt::NoBrush);
    if (pressed) {
        painter.setPen(QPen(QColor(255, 0, 255, 192), 2));
        painter.drawLine(map(start), map(end));
    } else if (hoveredShape && !hoveredShape->IsLayerHidden()) {
        // A rectangle or other shape is drawn through its outline path, whose primitive numbers
        // are the ones hoveredSegment holds.
        if (PathShape *outline = hoveredShape->OutlinePath()) {
            const XForm xf = hoveredShape->FullTransform();
            for (int i = 0; i < outline->prims.size(); ++i) {
                const Prim &p = outline->prims[i];
                const Vert &a = outline->verts[p.start];
                const Vert &b = outline->verts[p.end];
                painter.setPen(i == hoveredSegment ? QPen(QColor(255, 0, 255, 192), 3)
                                                   : QPen(QColor(0, 255, 0, 96), 3));
                if (p.kind == PRIM_LINE) {
                    painter.drawLine(map(xf.Map(a.pos)), map(xf.Map(b.pos)));
                    continue;
                }
                // Control points are mapped to the screen before flattening, so the 1.0 applies to
                // pixels and curves look equally smooth at any zoom.
                auto screen = [&](const Point2 &q) {
                    const QPointF s = map(xf.Map(q));
                    return Point2(float(s.x()), float(s.y()));
                };
                QVector<Point2> points;
                FlattenCubic(screen(a.pos), screen(a.out), screen(b.in), screen(b.pos), 1.0f,
                             points);
                QPolygonF line;
                for (const Point2 &q : points)
                    line << QPointF(q.x, q.y);
                painter.drawPolyline(line);
            }
        }
    }
    painter.restore();
}

// --- two-point rotate ---

TwoPointRotateTool::TwoPointRotateTool(EditWindow *c) : UITool(c), shapes(ToolSelection())
{
    // The shapes were taken from the selection in the initialiser, so selecting others later does
    // not change what turns.
    canvas->setCursor(ToolCursor(9));
    canvas->Host().ShowToolMessage(
        *canvas, QCoreApplication::translate("TwoPointRotate", "Select the first point - the center of rotation"),
        true);
}

TwoPointRotateTool::~TwoPointRotateTool()
{
    // A tool closed in the middle of a drag puts the shapes back.
    DropPreviews();
    canvas->Host().ShowToolMessage(*canvas, QString(), true);
}

void TwoPointRotateTool::DropPreviews()
{
    // Undone in reverse order, because the scale was made after the rotation, on shapes already
    // turned.
    if (scalePreview) {
        scalePreview->Undo();
        scalePreview.reset();
    }
    if (rotatePreview) {
        rotatePreview->Undo();
        rotatePreview.reset();
    }
}

void TwoPointRotateTool::MousePress(const Point2 &point)
{
    Point2 p = point;
    if (!CtrlHeld())
        SnapPointByPrefs(p, nullptr, -1, -1, nullptr, 0, false);
    if (stage == 0) {
        centre = p;
    } else {
        // Shapes an undo took out since the tool was chosen are left alone.
        shapes.erase(std::remove_if(shapes.begin(), shapes.end(),
                                    [](Shape *s) { return !InDocument(s); }),
                     shapes.end());
        // Both start at the press, so the angle is zero until the pointer moves.
        reference = current = p;
        canvas->Host().ShowToolMessage(
            *canvas,
            QCoreApplication::translate("TwoPointRotate",
                                        "Drag the 2nd point to rotate, hold [Shift] to also scale"),
            true);
    }
    pressed = true;
}

void TwoPointRotateTool::MouseMove(const Point2 &point)
{
    Point2 p = point;
    snap.Reset();
    // Ctrl inverts the object snap preference here: it switches snapping off when the preference
    // is on, and on when it is off.
    if (CanvasPrefs().ObjSnapEnabled() != CtrlHeld())
        SnapPoint(p, true, CanvasPrefs().GridSnapEnabled(), nullptr, -1, -1, &snap, 0,
                  stage == 1 && pressed);
    if (snap.type == SnapResult::None)
        canvas->setCursor(ToolCursor(9));
    else
        SetCursorForSnap(snap.type);
    if (stage == 1 && pressed) {
        current = p;
        Update();
    }
}

void TwoPointRotateTool::Update()
{
    // Works from the stored points and the current modifiers, so a call without a mouse move picks
    // up a change of Shift. Outside the second drag it does nothing.
    if (!(stage == 1 && pressed))
        return;
    // The shapes must be back in their initial place first. Otherwise each move would add its full
    // angle to the previous one instead of replacing it.
    DropPreviews();
    // The difference may leave the range of -180 to 180 degrees without harm: from 170 to -170 it
    // is 340, the same turn as -20.
    const float a = std::atan2(reference.y - centre.y, reference.x - centre.x)
                    - std::atan2(current.y - centre.y, current.x - centre.x);
    rotatePreview.reset(new UndoRotateShapes(shapes, a, centre));
    const float r = Point2::Length(reference - centre);
    // With the reference on the centre the ratio has no meaning: no scale then.
    if ((ToolModifiers() & Qt::ShiftModifier) && r > 1e-6f) {
        // Uniform, from the distances to the centre: a reference 10 away dragged to 15 away gives
        // 1.5.
        const float s = Point2::Length(current - centre) / r;
        scalePreview.reset(new UndoScaleShapes(shapes, s, s, centre));
    }
    SendLaserEvent(LE_Redraw);
    changed = true;
}

void TwoPointRotateTool::MouseRelease(const Point2 &point)
{
    // The release after a cancel ends nothing: the centre stays chosen.
    if (!pressed)
        return;
    pressed = false;
    // The first release just moves on to the second round. The centre stays where the press put
    // it, wherever the button comes up.
    if (stage == 0) {
        stage = 1;
        canvas->Host().ShowToolMessage(
            *canvas,
            QCoreApplication::translate("TwoPointRotate",
                                        "Click and drag the 2nd point, where you will rotate from"),
            false);
        return;
    }
    canvas->Host().ShowToolMessage(*canvas, QString(), true);
    (void)point;
    // The release position is not used: the outcome is what the last Update() previewed. After a
    // click without a move there is no preview and nothing is pushed.
    stage = 0;
    UndoStack &stack = ToolUndoStack();
    // Rotation and scale go in as one group under the rotation's name, so a single undo takes back
    // both, in the order they were made.
    if (rotatePreview && scalePreview) {
        const QString name = rotatePreview->Name();
        stack.BeginGroup();
        stack.SetGroupText(name);
        // release() also empties the pointer, so the DropPreviews() in the destructor does not
        // undo the finished rotation.
        stack.Push(rotatePreview.release());
        stack.Push(scalePreview.release());
        stack.EndGroup();
    } else if (rotatePreview) {
        stack.Push(rotatePreview.release());
    }
    scalePreview.reset();
    // The main window returns to the selection tool.
    PostLaserEvent(LE_OneShotToolFinished);
}

bool TwoPointRotateTool::Cancel()
{
    // Just the drag of the second point can be cancelled. stage stays 1, so the next press picks a
    // new reference around the same centre.
    if (stage >= 1 && pressed) {
        pressed = false;
        DropPreviews();
        canvas->Host().ShowToolMessage(*canvas, QString(), true);
        return true;
    }
    return false;
}

void TwoPointRotateTool::Paint(QPainter &painter)
{
    if (stage < 1)
        return;
    const QTransform &view = canvas->ViewTransform();
    auto map = [&](const Point2 &q) { return view.map(QPointF(q.x, q.y)); };
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::blue, 2));
    // The blue line shows where the drag began and the red one where it is now; the angle between
    // them is the turn.
    if (pressed) {
        painter.drawLine(map(centre), map(reference));
        painter.setPen(QPen(Qt::red, 2));
        painter.drawLine(map(centre), map(current));
        painter.drawEllipse(map(current), 5, 5);
    }
    painter.drawEllipse(map(reference), 5, 5);
    painter.setPen(QPen(Qt::red, 2));
    painter.drawEllipse(map(centre), 5, 5);
    painter.restore();
}
