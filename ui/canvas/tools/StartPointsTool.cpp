/*
 * Lets the user pick a start vertex on the selected shapes and paints the current choice. A press
 * near a vertex pushes an undo step with the new start and direction; a press elsewhere only
 * records state 2, and the release then changes the selection at the pressed point. Paint marks
 * the start with an arrow along the cut and the other usable vertices with squares, or, for paths
 * of several contours, the ends of the contours.
 */
#include "ui/canvas/tools/StartPointsTool.h"

#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/PathShape.h"
#include "core/undo/UndoStack.h"
#include "core/undo/UndoStartPoint.h"
#include "ui/canvas/CanvasPrefs.h"
#include "ui/canvas/CanvasView.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/ShapeIndex.h"
#include "ui/canvas/tools/ToolSelection.h"

#include <QPainter>

#include <cmath>
#include <vector>

namespace {

constexpr float VertexPixels = 10.0f;

void DrawSquare(QPainter &painter, const QPointF &centre, double half, const QColor &fill)
{
    painter.setBrush(fill);
    painter.drawRect(QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half));
}

// An arrow pointing along angle (radians, screen), blue for a chosen start, grey for the
// default one.
void DrawStartMarker(QPainter &painter, const QPointF &at, double angle, bool chosen)
{
    // The arrow is modelled pointing along +x with its tip at 10, then turned. QPainter::rotate
    // takes degrees and screen y runs down, so an angle of pi/2 becomes 90 and points downwards.
    painter.save();
    painter.translate(at);
    painter.rotate(angle * 180.0 / 3.1415927);
    painter.setPen(QPen(QColor(0, 0, 0, 160), 0));
    painter.setBrush(chosen ? QColor(40, 90, 255) : QColor(150, 150, 150));
    painter.drawPolygon(QPolygonF({QPointF(-6, -3), QPointF(2, -3), QPointF(2, -7),
                                   QPointF(10, 0), QPointF(2, 7), QPointF(2, 3),
                                   QPointF(-6, 3)}));
    painter.restore();
}

} // namespace

StartPointsTool::StartPointsTool(EditWindow *c) : UITool(c)
{
    SetArrowCursor();
}

// Starts at 1, so a gap between the last primitive and the first does not count. Primitives 0-1,
// 1-2 give false although the path is open; 0-1, 1-0, 2-3 give true.
bool StartPointsTool::HasSeveralContours(const PathShape &path)
{
    for (int i = 1; i < path.prims.size(); ++i)
        if (path.prims[i].start != path.prims[i - 1].end)
            return true;
    return false;
}

bool StartPointsTool::FindVertex(const Point2 &point, Shape *&shape, int &vertex)
{
    // The pixel radius becomes a document distance, to match point and the mapped vertices.
    const float radius = VertexPixels * MmPerPixel;
    std::vector<Shape *> near;
    SelectedShapesNear(Rect2(point.x - radius, point.y - radius, 2 * radius, 2 * radius), near);
    float best = radius * radius;
    shape = nullptr;
    vertex = -1;
    for (Shape *s : near) {
        PathShape *path = s->OutlinePath();
        if (!path)
            continue;
        const XForm xf = s->FullTransform();
        for (int v = 0; v < path->verts.size(); ++v) {
            const float d2 = Point2::LengthSquared(xf.Map(path->verts[v].pos) - point);
            // The first hit may lie exactly on the radius; later ones must be strictly nearer, so
            // of equally near vertices the earliest found is kept.
            if (d2 <= best && (!shape || d2 < best)) {
                best = d2;
                shape = s;
                vertex = v;
            }
        }
    }
    return shape != nullptr;
}

void StartPointsTool::MousePress(const Point2 &p)
{
    pressPoint = p;
    Shape *shape = nullptr;
    int v = -1;
    if (!FindVertex(p, shape, v)) {
        state = 2;
        return;
    }
    PathShape *path = shape->OutlinePath();
    const Qt::KeyboardModifiers m = ToolModifiers();
    // Starts from the present values, so a case that matches no branch below changes nothing.
    int start = path->startVertex, reverse = path->direction;
    // Ctrl resets the start vertex but keeps the direction.
    if (m & Qt::ControlModifier) {
        start = -1;
    } else if (path->IsClosed() || HasSeveralContours(*path)) {
        start = v;
        reverse = (m & Qt::ShiftModifier) ? 1 : 0;
    } else if (!path->prims.isEmpty() && v == path->prims[0].start) {
        start = 0;
        reverse = 0;
    } else if (!path->prims.isEmpty() && v == path->prims.last().end) {
        start = v;
        reverse = 0;
    }
    // Pressing the vertex that is already set leaves no empty step in the undo history. The state
    // still becomes 1, so the release does not select.
    if (start != path->startVertex || reverse != path->direction)
        ProgramUndoStack().Push(new UndoSetStartPoint(shape, start, reverse));
    state = 1;
}

void StartPointsTool::MouseRelease(const Point2 &q)
{
    releasePoint = q;
    if (state != 2) {
        state = 0;
        return;
    }
    state = 0;
    std::vector<Shape *> hits;
    Project *project = CurrentProject();
    // Back to pixels, to compare with the drag threshold. After a longer drag, or without a
    // project, hits stays empty and is passed on that way.
    const float moved = Point2::Length(q - pressPoint) / MmPerPixel;
    if (project && moved < CanvasPrefs().DragSelThreshold)
        project->CollectShapesAt(pressPoint, VertexPixels * MmPerPixel, hits, false, true);
    // Bitmaps and groups are refused by this filter.
    ApplyToolSelection(hits, ToolModifiers(), [](Shape *s) {
        return s->Type() != Shape::Type_Bitmap && s->Type() != Shape::Type_Group;
    });
}

void StartPointsTool::Paint(QPainter &painter)
{
    std::vector<Shape *> shapes;
    SelectedShapesNear(canvas->View().VisibleRect(canvas->width(), canvas->height()), shapes);
    painter.save();
    for (Shape *s : shapes) {
        PathShape *path = s->OutlinePath();
        if (!path || path->prims.isEmpty())
            continue;
        const XForm xf = s->FullTransform();
        auto screen = [&](const Point2 &p) { return canvas->WorldToScreen(xf.Map(p)); };
        const int n = path->prims.size();
        // No start arrow is drawn for such paths. The first contour's start is green; the other
        // contour ends are red.
        if (HasSeveralContours(*path)) {
            painter.setPen(QPen(QColor(0, 0, 0, 128), 1));
            for (int i = 0; i < n; ++i) {
                const Prim &pr = path->prims[i];
                if (i == 0 || pr.start != path->prims[(i + n - 1) % n].end)
                    DrawSquare(painter, screen(path->verts[pr.start].pos), 4,
                               i == 0 ? QColor(0, 128, 0, 128) : QColor(128, 0, 0, 128));
                if (pr.end != path->prims[(i + 1) % n].start)
                    DrawSquare(painter, screen(path->verts[pr.end].pos), 4, QColor(128, 0, 0, 128));
            }
            continue;
        }
        const bool closed = path->IsClosed();
        // An unset start (-1) is shown at vertex 0. The stored index may exceed the vertex count,
        // so it is checked before use.
        const int s0 = path->startVertex < 0 ? 0 : path->startVertex;
        if (s0 >= path->verts.size())
            continue;
        // The direction point of the start marker.
        int leaving = -1, arriving = -1;
        for (int i = 0; i < n; ++i) {
            if (path->prims[i].start == s0 && leaving < 0)
                leaving = i;
            if (path->prims[i].end == s0 && arriving < 0)
                arriving = i;
        }
        const Vert &sv = path->verts[s0];
        Point2 towards = sv.pos;
        // A closed path leaves the start along its outgoing primitive, or against its incoming one
        // when reversed. An open path does so by which end the start is.
        const bool useLeaving = closed ? path->direction == 0 : s0 == path->prims[0].start;
        if (useLeaving && leaving >= 0) {
            const Prim &pr = path->prims[leaving];
            // On a curve the handle gives the tangent at the start, which the far vertex would
            // not.
            towards = pr.kind == PRIM_CUBIC ? sv.out : path->verts[pr.end].pos;
        } else if (!useLeaving && arriving >= 0) {
            const Prim &pr = path->prims[arriving];
            towards = pr.kind == PRIM_CUBIC ? sv.in : path->verts[pr.start].pos;
        }
        // The angle is taken from screen points, so it includes the shape's and the view's
        // transforms. If no direction point was found both are equal, atan2 gives 0 and the arrow
        // points right.
        const QPointF a = screen(sv.pos), b = screen(towards);
        painter.setPen(Qt::NoPen);
        for (int v = 0; v < path->verts.size(); ++v) {
            if (v == s0)
                continue;
            // On an open path just the two ends are offered, matching what MousePress accepts.
            if (!closed && v != path->prims[0].start && v != path->prims[n - 1].end)
                continue;
            DrawSquare(painter, screen(path->verts[v].pos), 3, QColor(64, 0, 0, 128));
        }
        DrawStartMarker(painter, a, std::atan2(b.y() - a.y(), b.x() - a.x()),
                        path->startVertex >= 0);
    }
    painter.restore();
}
