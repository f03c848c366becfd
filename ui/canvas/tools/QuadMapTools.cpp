/*
 * Lets the user drag control points laid over the selection's bounds and shows the shapes mapped
 * through them. Mouse input changes the edited points, and Rebuild then undoes the group held in
 * pending and asks the subclass's Map for a new one. That group stays applied but off the
 * program's undo stack until the destructor pushes it. The deform and warp tools differ in their
 * grid size, their mapper and the frame they draw.
 */
#include "ui/canvas/tools/QuadMapTools.h"

#include "core/base/LaserEvent.h"
#include "core/document/MainWindowCore.h"
#include "core/geometry/CubicCurve.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/ShapeList.h"
#include "core/undo/UndoNode.h"
#include "core/undo/UndoStack.h"
#include "geometry/vector/ShapeDeformer.h"
#include "geometry/vector/ShapeWarper.h"
#include "ui/canvas/CanvasPrefs.h"
#include "ui/canvas/CanvasView.h"
#include "ui/canvas/EditWindow.h"

#include <QPainter>

namespace {

// Screen pixels; Nearest turns them into millimetres, so the grab area looks the same at every
// zoom.
constexpr float GrabPixels = 10.0f;

// The mapper's commit formed on a stack of its own and taken off it again: applied, but on
// no stack.
template <class Mapper> std::unique_ptr<UndoNode> AppliedStep(Mapper &mapper)
{
    // The node has to leave the list before scratch goes out of scope; from then on the returned
    // pointer is its owner.
    UndoStack scratch;
    if (!mapper.Commit(scratch))
        return nullptr;
    return std::unique_ptr<UndoNode>(
        static_cast<UndoNode *>(scratch.undoList.Remove(scratch.undoList.head)));
}

} // namespace

// Lays the grid evenly over the bounds, row by row. With 4 columns and a width of 90 the points
// lie at 0, 30, 60 and 90 from the left. The division needs at least two columns.
QuadMapTool::QuadMapTool(EditWindow *c, int cols) : UITool(c), columns(cols)
{
    if (MainWindowCore *window = MainWindowCore::Current())
        bounds = ShapesBounds(window->Selection().Shapes());
    for (int r = 0; r < columns; ++r)
        for (int col = 0; col < columns; ++col)
            home.emplace_back(bounds.x + float(col) * bounds.width / float(columns - 1),
                              bounds.y + float(r) * bounds.height / float(columns - 1));
    edited = home;
    SetArrowCursor();
}

// Ending the tool is what commits its work. With no pending group, nothing reaches the undo stack.
QuadMapTool::~QuadMapTool()
{
    if (pending)
        ProgramUndoStack().Push(pending.release());
}

int QuadMapTool::Nearest(const Point2 &p) const
{
    int best = -1;
    float bestDistance = GrabPixels * MmPerPixel;
    for (size_t i = 0; i < edited.size(); ++i) {
        const float d = Point2::Length(edited[i] - p);
        // A point exactly at the limit still counts, and of two equally near points the lower
        // index wins.
        if (d <= bestDistance && (best < 0 || d < bestDistance)) {
            best = int(i);
            bestDistance = d;
        }
    }
    return best;
}

void QuadMapTool::MousePress(const Point2 &p)
{
    pressPoint = currentPoint = p;
    thresholdPassed = false;
    held = Nearest(p);
    if (held < 0) {
        SetArrowCursor();
        dragging = false;
        return;
    }
    SetPointCursor();
    dragging = true;
    // The held point jumps to the pointer at once; the drag threshold only holds back later moves.
    Drag(p);
}

void QuadMapTool::Drag(const Point2 &p)
{
    currentPoint = p;
    Prefs &prefs = CanvasPrefs();
    const bool ctrl = (ToolModifiers() & Qt::ControlModifier) != 0;
    // Ctrl inverts the snapping preference: it turns snapping off where it is on, and on where it
    // is off.
    if (ctrl != prefs.ObjSnapEnabled()) {
        snap.Reset();
        SnapPointByPrefs(currentPoint, nullptr, -1, -1, &snap, 0x40000008, false);
    }
    edited[size_t(held)] = currentPoint;
    Rebuild(false);
    SendLaserEvent(LE_Redraw);
}

void QuadMapTool::MouseMove(const Point2 &p)
{
    if (!dragging) {
        // While nothing is held, pressPoint doubles as the hover position that Update tests.
        pressPoint = currentPoint = p;
        if (Nearest(p) >= 0)
            SetPointCursor();
        else
            SetArrowCursor();
        SendLaserEvent(LE_Redraw);
        return;
    }
    if (!thresholdPassed) {
        if (Point2::Length(p - pressPoint) / MmPerPixel < CanvasPrefs().DragSelThreshold) {
            SendLaserEvent(LE_Redraw);
            return;
        }
        thresholdPassed = true;
    }
    Drag(p);
}

void QuadMapTool::Update()
{
    if (dragging) {
        Drag(currentPoint);
        return;
    }
    if (Nearest(pressPoint) >= 0)
        SetPointCursor();
    else
        SetArrowCursor();
    SendLaserEvent(LE_Redraw);
}

void QuadMapTool::MouseRelease(const Point2 &p)
{
    if (!dragging)
        return;
    MouseMove(p);
    dragging = false;
    // Symmetry is written into the points only here. It needs held, so held is cleared afterwards,
    // and Rebuild then reads edited directly because dragging is already off.
    edited = WithSymmetry();
    held = -1;
    Rebuild(true);
}

bool QuadMapTool::DoubleClick(const Point2 &p)
{
    held = Nearest(p);
    if (held < 0)
        return false;
    // The held point now has no offset from home, so with Shift or Alt alone its mirror goes home
    // as well.
    edited[size_t(held)] = home[size_t(held)];
    edited = WithSymmetry();
    held = -1;
    dragging = false;
    Rebuild(true);
    SendLaserEvent(LE_Redraw);
    return true;
}

std::vector<Point2> QuadMapTool::WithSymmetry() const
{
    std::vector<Point2> points = edited;
    if (held < 0)
        return points;
    // The masked modifiers are compared for equality, so Shift together with Alt mirrors nothing.
    const Qt::KeyboardModifiers m =
        ToolModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const int row = held / columns, col = held % columns;
    const Point2 d = edited[size_t(held)] - home[size_t(held)];
    int mirror = -1;
    Point2 moved;
    // In a 4-column grid, point 4 is row 1, column 0. Shift mirrors it to 1 * 4 + 3 = 7, Alt to (4
    // - 1 - 1) * 4 + 0 = 8. A move of (2, 1) becomes (-2, 1) under Shift and (2, -1) under Alt.
    if (m == Qt::ShiftModifier) {
        mirror = row * columns + (columns - 1 - col);
        moved = Point2(-d.x, d.y);
    } else if (m == Qt::AltModifier) {
        mirror = (columns - 1 - row) * columns + col;
        moved = Point2(d.x, -d.y);
    }
    // The mirror is placed from its home position, so an earlier edit of that point is replaced,
    // not added to.
    if (mirror >= 0 && mirror != held)
        points[size_t(mirror)] = home[size_t(mirror)] + moved;
    return points;
}

void QuadMapTool::Rebuild(bool final)
{
    // The earlier result is undone first, so that each mapping starts from the original shapes and
    // not from mapped copies.
    if (pending) {
        pending->Undo();
        pending.reset();
    }
    MainWindowCore *window = MainWindowCore::Current();
    if (!window)
        return;
    // Arrays and the shapes an array repeats stay out: replacing a source would take its
    // array out of the document with it.
    std::vector<Shape *> sources;
    for (Shape *s : window->Selection().Shapes())
        if (!s->IsArray() && !s->arrayUser)
            sources.push_back(s);
    pending = Map(sources, dragging ? WithSymmetry() : edited, final);
}

void QuadMapTool::Paint(QPainter &painter)
{
    const std::vector<Point2> points = dragging ? WithSymmetry() : edited;
    std::vector<QPointF> screen;
    for (const Point2 &p : points)
        screen.push_back(canvas->WorldToScreen(p));
    painter.save();
    painter.setPen(QPen(CanvasPrefs().DarkBackground ? QColor(255, 255, 255, 64)
                                                     : QColor(0, 0, 0, 64), 0));
    painter.setBrush(Qt::NoBrush);
    PaintFrame(painter, screen);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 128, 255, 192));
    for (const QPointF &p : screen)
        painter.drawEllipse(p, 5.0, 5.0);
    painter.restore();
}

std::unique_ptr<UndoNode> DeformTool::Map(const std::vector<Shape *> &sources,
                                          const std::vector<Point2> &points, bool final)
{
    ShapeDeformer deformer;
    deformer.sourceArea = bounds;
    // P takes the column first, while the points are stored row by row.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            deformer.P(c, r) = points[size_t(r * 4 + c)];
    deformer.sources = sources;
    if (!deformer.Run(final))
        return nullptr;
    return AppliedStep(deformer);
}

void DeformTool::PaintFrame(QPainter &painter, const std::vector<QPointF> &s)
{
    // Draws one cubic through four grid points, as 16 straight pieces. Row 1 uses indices 4, 5, 6,
    // 7 (step 1), column 1 uses 1, 5, 9, 13 (step 4).
    auto curve = [&](int i0, int step) {
        QPolygonF line;
        for (int k = 0; k <= 16; ++k) {
            const float t = float(k) / 16.0f;
            auto at = [&](int n) { return Point2(float(s[size_t(i0 + n * step)].x()),
                                                 float(s[size_t(i0 + n * step)].y())); };
            const Point2 p = CubicPoint(at(0), at(1), at(2), at(3), t);
            line << QPointF(p.x, p.y);
        }
        painter.drawPolyline(line);
    };
    for (int r = 0; r < 4; ++r)
        curve(r * 4, 1);
    for (int c = 0; c < 4; ++c)
        curve(c, 4);
}

bool DeformTool::StatusText(QString &text)
{
    text = QStringLiteral("Drag points to deform.  Hold Shift or Ctrl for symmetry");
    return true;
}

std::unique_ptr<UndoNode> WarpTool::Map(const std::vector<Shape *> &sources,
                                        const std::vector<Point2> &points, bool final)
{
    ShapeWarper warper;
    warper.sourceArea = bounds;
    warper.corner00 = points[0];
    warper.corner10 = points[1];
    warper.corner01 = points[2];
    warper.corner11 = points[3];
    warper.sources = sources;
    if (!warper.Rebuild(final))
        return nullptr;
    return AppliedStep(warper);
}

void WarpTool::PaintFrame(QPainter &painter, const std::vector<QPointF> &s)
{
    // Points 2 and 3 swap places here, because index order would draw the two diagonals instead of
    // the outline.
    painter.drawPolyline(QPolygonF({s[0], s[1], s[3], s[2], s[0]}));
}

bool WarpTool::StatusText(QString &text)
{
    text = QStringLiteral("Drag corners to warp.  Hold Shift or Ctrl for symmetry");
    return true;
}
