/*
 * Creates shapes from mouse input: a dragged box becomes a rectangle, ellipse, polygon or QR code,
 * and a series of clicks becomes a path. For a box, the press stores the start, Update derives
 * size and centre, Paint previews them, and the release lets Commit push the shape and its
 * selection as one undo group. The line tool instead changes the document as points are released
 * and keeps a pointer to the path there, so its mouse handlers call SyncWithDocument before using
 * it.
 */
#include "ui/canvas/tools/DrawingTools.h"

#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/QrCodeShape.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoCreateShapes.h"
#include "core/undo/UndoPathEdit.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "core/undo/UndoTransform.h"
#include "core/undo/UndoVertexEdit.h"
#include "ui/canvas/CanvasPrefs.h"
#include "ui/canvas/CanvasView.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/EditWindowHost.h"
#include "ui/canvas/tools/ToolSupport.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

QColor CurrentLayerColour()
{
    const CutSetting *cs = CutSettingForLayer(CurrentLayerSlot(), false);
    // Falls back to black when the slot has no cut setting or the setting has no layer.
    return cs && cs->layer ? cs->layer->color : QColor(0, 0, 0);
}

bool AltHeld()
{
    return ToolModifiers() & Qt::AltModifier;
}

} // namespace

// --- box tools ---

BoxTool::BoxTool(EditWindow *c) : UIToolWithGuides(c)
{
    SetArrowCursor();
}

void BoxTool::MousePress(const Point2 &point)
{
    Point2 p = point;
    SnapPointByPrefs(p, nullptr, -1, -1, nullptr, 0, false);
    SnapResult none;
    SnapToGuides(AltHeld(), false, none, p);
    start = current = p;
    pressed = true;
    Update();
}

void BoxTool::MouseMove(const Point2 &point)
{
    snap.Reset();
    Point2 p = point;
    SnapPointByPrefs(p, nullptr, -1, -1, &snap, 0, false);
    // During a drag, Update does the guide snapping.
    if (!pressed)
        SnapToGuides(AltHeld(), false, snap, p);
    // For an ellipse a midpoint shows the on-segment cursor; the snapped position is not affected.
    int type = snap.type;
    if (IsEllipse() && type == SnapResult::Midpoint)
        type = SnapResult::OnSegment;
    SetCursorForSnap(type);
    // Stores the raw pointer, because Update snaps current itself; the snapped p above only serves
    // to choose the cursor.
    current = point;
    Update();
}

void BoxTool::Update()
{
    if (!pressed)
        return;
    SnapResult r;
    SnapPointByPrefs(current, nullptr, -1, -1, &r, 0, false);
    SnapToGuides(AltHeld(), false, r, current);
    const Qt::KeyboardModifiers mods = ToolModifiers();
    equalSides = (mods & Qt::ShiftModifier) || AlwaysSquare();
    float dx = std::fabs(start.x - current.x), dy = std::fabs(start.y - current.y);
    // The longer side wins, so an equal-sided box can reach past the pointer in the other
    // direction.
    if (equalSides)
        dx = dy = std::max(dx, dy);
    float left, bottom;
    // Ctrl makes the start the centre, so the drag gives half the size: from (10, 10) to (13, 12)
    // the box is 6 by 4 with its lower corner at (7, 8). Without Ctrl the start stays a corner,
    // and the same drag gives 3 by 2 at (10, 10).
    if (mods & Qt::ControlModifier) {
        boxWidth = 2 * dx;
        boxHeight = 2 * dy;
        left = start.x - dx;
        bottom = start.y - dy;
    } else {
        boxWidth = dx;
        boxHeight = dy;
        left = current.x < start.x ? start.x - dx : start.x;
        bottom = start.y > current.y ? start.y - dy : start.y;
    }
    boxCentre = Point2(left + boxWidth / 2, bottom + boxHeight / 2);
    changed = true;
}

void BoxTool::MouseRelease(const Point2 &point)
{
    // Runs Update once more, so the length test and Commit both use the final snapped point. A
    // drag below the threshold in pixels creates nothing.
    MouseMove(point);
    if (pressed && Point2::Length(start - current) / MmPerPixel >= CanvasPrefs().DragSelThreshold)
        Commit();
    pressed = false;
    guideActive = false;
}

void BoxTool::Commit()
{
    UndoStack &stack = ToolUndoStack();
    // Made before the group is opened, so that a null result leaves no empty undo group behind.
    UndoCreateShape *made = Create();
    if (!made)
        return;
    stack.BeginGroup();
    stack.SetGroupText(made->Name());
    stack.Push(made);
    // Built after the push above, since it takes the project's last shape at that moment.
    if (Project *project = CurrentProject())
        stack.Push(new UndoChangeSelection(project->LastShape()));
    stack.EndGroup();
}

namespace {
// Shared by all instances; while it is null, Commit treats every drag as refused.
QrCodeTool::Dialog qrCodeDialog = nullptr;
} // namespace

namespace {
void ShowQrPrompt(EditWindow &canvas)
{
    canvas.Host().ShowToolMessage(
        canvas,
        QCoreApplication::translate("QRCodeTool", "Click and drag to create and size a new QR Code"),
        true);
}
} // namespace

QrCodeTool::QrCodeTool(EditWindow *c) : BoxTool(c)
{
    ShowQrPrompt(*canvas);
}

QrCodeTool::~QrCodeTool()
{
    canvas->Host().ShowToolMessage(*canvas, QString(), true);
}

void QrCodeTool::MousePress(const Point2 &point)
{
    canvas->Host().ShowToolMessage(*canvas, QString(), true);
    BoxTool::MousePress(point);
}

void QrCodeTool::MouseRelease(const Point2 &point)
{
    // This runs Commit and with it the dialog, so the prompt returns only once the code has been
    // accepted or dropped.
    BoxTool::MouseRelease(point);
    ShowQrPrompt(*canvas);
}

void QrCodeTool::SetDialog(Dialog dialog)
{
    qrCodeDialog = dialog;
}

void QrCodeTool::Commit()
{
    Project *project = CurrentProject();
    if (!project)
        return;
    // Owned here until it is pushed: a refusal deletes it, an accepted code is handed to the undo
    // step.
    auto *code = new QrCodeShape;
    // The shape takes half sizes: a box of 40 by 30 gives 20 and 15.
    code->halfWidth = boxWidth / 2;
    code->halfHeight = boxHeight / 2;
    code->Translate(boxCentre);
    code->cutSetting = CurrentCutSetting(false);
    // In the document while the dialog runs, so that it shows in place.
    project->AddShape(code, true);
    QrCodeEntry entry;
    const bool accepted = qrCodeDialog && qrCodeDialog(*code, entry);
    // Taken out on both outcomes: a refused shape must not be deleted while the project still
    // lists it, and an accepted one is added through the undo stack instead.
    project->RemoveShape(code, true);
    if (!accepted) {
        delete code;
        return;
    }
    code->SetPayload(entry.content);
    code->SetVariable(entry.variable);
    code->SetVariableOffset(entry.variableOffset);
    code->SetErrorCorrection(entry.errorCorrection);
    UndoStack &stack = ToolUndoStack();
    const QString name = QCoreApplication::translate("QRCodeTool", "Create QrCode");
    stack.BeginGroup();
    stack.SetGroupText(name);
    stack.Push(new UndoImportShape(code, name, nullptr));
    stack.Push(new UndoChangeSelection(code));
    stack.EndGroup();
}

void QrCodeTool::PaintBox(QPainter &painter, const QTransform &view)
{
    PaintRectangle(painter, view);
}

void BoxTool::Paint(QPainter &painter)
{
    // Drawn without a press too, as MouseMove already snaps to guides before the drag starts.
    DrawGuides(painter);
    // A box that is flat in just one direction is still previewed.
    if (!pressed || (boxWidth == 0.0f && boxHeight == 0.0f))
        return;
    painter.save();
    painter.setPen(QPen(CurrentLayerColour(), 0));
    painter.setBrush(Qt::NoBrush);
    PaintBox(painter, canvas->ViewTransform());
    painter.restore();
}

bool BoxTool::StatusText(QString &text)
{
    const bool inches = ToolShowsInches();
    if (IsEllipse()) {
        // Ellipses report radii, half the box, so the inch factor is half of 1/25.4. A circle 50.8
        // mm wide reads 1.000 in inches and 25.40 in millimetres.
        const double k = inches ? 1.0 / 50.8 : 0.5;
        if (equalSides)
            text = QString::asprintf(inches ? "r: %1.3f" : "r: %1.2f", boxWidth * k);
        else
            text = QString::asprintf(inches ? "rx: %1.3f,  ry: %1.3f" : "rx: %1.2f,  ry: %1.2f",
                                     boxWidth * k, boxHeight * k);
    } else {
        const double k = inches ? 1.0 / 25.4 : 1.0;
        if (equalSides)
            text = QString::asprintf(inches ? "s: %1.3f" : "s: %1.2f", boxWidth * k);
        else
            text = QString::asprintf(inches ? "w: %1.3f,  h: %1.3f" : "w: %1.2f,  h: %1.2f",
                                     boxWidth * k, boxHeight * k);
    }
    return true;
}

UndoCreateShape *RectTool::Create()
{
    return new UndoCreateRect(boxCentre, Point2(boxWidth, boxHeight), CurrentLayerSlot(), 0.0f);
}

void BoxTool::PaintRectangle(QPainter &painter, const QTransform &view) const
{
    const QRectF r(boxCentre.x - boxWidth / 2, boxCentre.y - boxHeight / 2, boxWidth, boxHeight);
    // Mapped corner by corner as a polygon, which stays correct even if the view rotates or flips.
    painter.drawPolygon(view.map(QPolygonF(r)));
}

void RectTool::PaintBox(QPainter &painter, const QTransform &view)
{
    PaintRectangle(painter, view);
}

UndoCreateShape *EllipseTool::Create()
{
    return new UndoCreateEllipse(boxCentre, Point2(boxWidth, boxHeight), CurrentLayerSlot());
}

void EllipseTool::PaintBox(QPainter &painter, const QTransform &view)
{
    QPainterPath path;
    path.addEllipse(QPointF(boxCentre.x, boxCentre.y), boxWidth / 2, boxHeight / 2);
    painter.drawPath(view.map(path));
}

UndoCreateShape *PolygonTool::Create()
{
    return new UndoCreatePolygon(boxCentre, Point2(boxWidth, boxHeight), CurrentLayerSlot(), 6);
}

void PolygonTool::PaintBox(QPainter &painter, const QTransform &view)
{
    QPolygonF hexagon;
    for (int i = 0; i < 6; ++i) {
        // The half step puts corners at 30, 90, 150 degrees and so on. Those at 90 and 270 touch
        // the left and right sides of the box, while the flat top and bottom reach 0.866 of the
        // half height. The six sides match the count passed in Create.
        const double a = (i + 0.5) * 2.0 * M_PI / 6.0;
        hexagon << view.map(QPointF(boxCentre.x + std::sin(a) * boxWidth / 2,
                                    boxCentre.y - std::cos(a) * boxHeight / 2));
    }
    painter.drawPolygon(hexagon);
}

// --- line tool ---

LineTool::LineTool(EditWindow *c) : UITool(c)
{
    SetArrowCursor();
}

// Brings the tool back in step after an undo or another edit between two mouse events. A path that
// is gone or empty resets the tool; a changed vertex count reloads the last point, so drawing goes
// on from the path's present end. While continuing, nothing is reloaded, because previousPoint may
// be the path's first point.
void LineTool::SyncWithDocument()
{
    if (!path)
        return;
    // InDocument must be asked first: path may no longer point to a live shape, so its members can
    // be read only after that.
    if (!InDocument(path) || path->prims.isEmpty()) {
        path = nullptr;
        pointCount = 0;
        continuing = pressed = dragging = nodeHasHandles = false;
        return;
    }
    if (pointCount == path->verts.size() || continuing)
        return;
    pointCount = path->verts.size();
    const Vert &last = path->verts[path->prims.last().end];
    previousPoint = last.pos;
    // A handle equal to its point stands for no handle; MouseRelease and Paint compare the two to
    // choose between a line and a curve.
    previousHandle = last.flag ? last.out : last.pos;
}

void LineTool::SnapAndConstrain(Point2 &point)
{
    snap.Reset();
    const bool ctrl = ToolModifiers() & Qt::ControlModifier;
    Prefs &prefs = CanvasPrefs();
    // Ctrl reverses the object snap preference: it suspends snapping when that is on and enables
    // it when off. Grid snapping is skipped along with it.
    if (prefs.ObjSnapEnabled() != ctrl)
        SnapPoint(point, true, prefs.GridSnapEnabled(), path, pointCount, pointCount - 1, &snap,
                  0, false);
    // Applied after snapping and measured from the previous point, so with Shift the direction
    // constraint has the last word over a snap.
    if ((ToolModifiers() & Qt::ShiftModifier) && pointCount > 0)
        point = previousPoint + ConstrainDelta(point - previousPoint);
}

void LineTool::MousePress(const Point2 &point)
{
    SyncWithDocument();
    Point2 p = point;
    SnapAndConstrain(p);
    // A first press on an end node of an open, ungrouped path of the current layer picks that path
    // up instead of starting a new one.
    if (pointCount == 0 && snap.type == SnapResult::Node && snap.shape
        && snap.shape->Type() == Shape::Type_Path && !snap.shape->parent) {
        auto *target = static_cast<PathShape *>(snap.shape);
        const int v = snap.index;
        if (!target->IsClosed() && target->prims.size() > 0
            && target->cutSetting == CutSettingForLayer(CurrentLayerSlot(), false)) {
            const bool atEnd = target->prims.last().end == v;
            const bool atFirst = target->prims.first().start == v;
            if (atEnd || atFirst) {
                continuing = true;
                atStart = !atEnd;
                // Matches the vertex count, so that the next SyncWithDocument sees no change.
                pointCount = target->verts.size();
                previousPoint = previousHandle = snap.point;
                path = target;
                p = snap.point;
            }
        }
    }
    anchor = dragPoint = mirroredHandle = pointer = p;
    pressed = true;
    dragging = false;
    nodeHasHandles = false;
}

void LineTool::MouseMove(const Point2 &point)
{
    SyncWithDocument();
    Point2 p = point;
    SnapAndConstrain(p);
    SetCursorForSnap(snap.type);
    pointer = p;
    if (pressed) {
        if (!dragging) {
            // Movement below 12 pixels still counts as a click, so a slightly unsteady press gives
            // a plain point without handles.
            if (Point2::Length(p - anchor) / MmPerPixel < 12.0f) {
                changed = true;
                return;
            }
            dragging = nodeHasHandles = true;
        }
        dragPoint = p;
        // Reflects the dragged handle through the anchor for a smooth node: anchor (10, 10) and
        // drag (13, 12) give (7, 8). While continuing, it stays at the anchor, where the press put
        // it.
        if (!continuing)
            mirroredHandle = anchor * 2.0f - dragPoint;
    } else {
        anchor = p;
    }
    changed = true;
}

void LineTool::MouseRelease(const Point2 &point)
{
    SyncWithDocument();
    Point2 p = point;
    SnapAndConstrain(p);
    if (!pressed)
        return;
    if (dragging) {
        dragPoint = p;
        if (!continuing)
            mirroredHandle = anchor * 2.0f - p;
    }
    pointer = p;
    UndoStack &stack = ToolUndoStack();
    const int layer = CurrentLayerSlot();
    // A release on the previous point adds nothing, so the click that picks up a path's end only
    // sets the starting point, and continuing remains set for the next one.
    if (pointCount == 0 || anchor != previousPoint) {
        // The first click only stores a point, the second creates the line, and later ones extend
        // it. From two points on, the count runs level with the path's vertices, which is how
        // SyncWithDocument notices outside changes.
        ++pointCount;
        if (pointCount == 2 && !path) {
            UndoNewLine *line =
                (nodeHasHandles || previousHandle != previousPoint)
                    ? new UndoNewLine(previousPoint, previousHandle, anchor, dragPoint, layer)
                    : new UndoNewLine(previousPoint, anchor, layer);
            stack.Push(line);
            path = static_cast<PathShape *>(line->shape);
        } else if (pointCount >= 2 && path) {
            if (continuing)
                stack.BeginGroup();
            if (continuing) {
                stack.SetGroupText(QCoreApplication::translate("UndoAddLinePoint", "Add line"));
                // These steps share one undo group with the new point. The transform is baked
                // before the point is added, and a path picked up at its start is reversed, so
                // that the chosen end becomes the last vertex, where drawing goes on.
                stack.Push(new UndoBakeTransform(path));
                if (atStart)
                    stack.Push(new UndoReversePath(path));
            }
            stack.Push(nodeHasHandles ? new UndoAddLinePoint(path, anchor, dragPoint, mirroredHandle)
                                      : new UndoAddLinePoint(path, anchor));
            if (continuing)
                stack.EndGroup();
            continuing = false;
        }
        // Kept for the angle shown by StatusText.
        beforePrevious = previousPoint;
        previousPoint = anchor;
        // The dragged handle leaves this point and shapes the start of the next segment.
        previousHandle = nodeHasHandles ? dragPoint : anchor;
        anchor = pointer = p;
    }
    nodeHasHandles = false;
    pressed = false;
    dragging = false;
    // A last segment that ends at vertex 0 has closed the path, so the line is finished and the
    // next click starts afresh.
    if (path && path->prims.size() >= 1 && path->prims.last().end == 0) {
        Cancel();
        return;
    }
    changed = true;
}

// Forgets the line in progress but leaves the segments already pushed in the document. Returns
// false when there was nothing to end.
bool LineTool::Cancel()
{
    if (!path && pointCount == 0)
        return false;
    path = nullptr;
    pointCount = 0;
    pressed = nodeHasHandles = continuing = dragging = false;
    SendLaserEvent(LE_Redraw);
    return true;
}

void LineTool::Paint(QPainter &painter)
{
    const QTransform &view = canvas->ViewTransform();
    auto map = [&](const Point2 &q) { return view.map(QPointF(q.x, q.y)); };
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // While continuing a path, the preview waits for the press.
    if (pointCount > 0 && (!continuing || pressed)) {
        // The segment the next click would add.
        const Point2 end = pressed ? anchor : pointer;
        const Point2 endIn = pressed && nodeHasHandles ? mirroredHandle : end;
        QPainterPath segment(map(previousPoint));
        if (previousHandle != previousPoint || endIn != end)
            segment.cubicTo(map(previousHandle), map(endIn), map(end));
        else
            segment.lineTo(map(end));
        // Nothing is drawn for the press that picks up a path, as start and end still coincide.
        if (!(continuing && end == previousPoint)) {
            painter.setPen(QPen(CurrentLayerColour(), 0));
            painter.drawPath(segment);
        }
    }
    if (pressed && nodeHasHandles) {
        // The translucent line spans both handles; the outgoing half is then drawn over it in the
        // layer colour.
        painter.setPen(QPen(QColor(0, 128, 255, 128), 0));
        painter.drawLine(map(mirroredHandle), map(dragPoint));
        painter.setPen(QPen(CurrentLayerColour(), 0));
        painter.drawLine(map(anchor), map(dragPoint));
    }
    painter.restore();
}

bool LineTool::StatusText(QString &text)
{
    const bool inches = ToolShowsInches();
    const double k = inches ? 1.0 / 25.4 : 1.0;
    if (pointCount == 0) {
        text = QString::asprintf(inches ? "x: %1.3f,  y: %1.3f" : "x: %1.2f,  y: %1.2f",
                                 pointer.x * k, pointer.y * k);
        return true;
    }
    const Point2 d = pointer - previousPoint;
    text = QString::asprintf(inches ? "x: %1.3f,  y: %1.3f  (dx: %1.3f,  dy: %1.3f,  len: %1.3f)"
                                    : "x: %1.2f,  y: %1.2f  (dx: %1.2f,  dy: %1.2f,  len: %1.2f)",
                             pointer.x * k, pointer.y * k, d.x * k, d.y * k,
                             Point2::Length(d) * k);
    if (pointCount >= 2) {
        // Measures the angle at the previous point from the last segment, looking back, to the new
        // one, folded into -180 to 180. With points (-10, 0) and (0, 0) and the pointer at (0,
        // 10), the directions are 180 and 90 degrees, so -90.0 is shown; doubling back over the
        // last segment gives 0.
        const Point2 b = beforePrevious - previousPoint;
        double e = (std::atan2(d.y, d.x) - std::atan2(b.y, b.x)) * 57.29577951308232;
        if (e > 180.0)
            e -= 360.0;
        else if (e < -180.0)
            e += 360.0;
        text += QString::asprintf(",  %3.1f\u00b0", e);
    }
    return true;
}
