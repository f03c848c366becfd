/*
 * Paints two layers: the structure of the selected shapes, then, when a resizer is set, marks for
 * the slots it matched. SlotStrokes turns the resizer's matches into plain line strokes in
 * document coordinates without touching a painter; Paint then maps them through the view and picks
 * a pen by the moving flag. Both layers use the same visible rectangle to skip shapes off screen.
 * Points are mapped to the screen before drawing, so marker sizes and pen widths do not change
 * with the zoom.
 */
#include "ui/canvas/tools/SlotResizerTool.h"

#include "core/geometry/CubicCurve.h"
#include "core/shapes/PathShape.h"
#include "geometry/vector/SlotResizer.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/ShapeIndex.h"

#include <QPainter>

#include <cmath>

namespace {

// Turns the direction a to b by a quarter: (0,0) to (10,0) gives (0,-1). Swapping the ends flips
// the result, which is why callers correct the sign for reversed outlines.
Point2 UnitNormal(const Point2 &a, const Point2 &b)
{
    return Point2::Normalized(Point2(b.y - a.y, -(b.x - a.x)));
}

// v must have unit length, or both shaft and head scale with it. The two barbs lie at 45 degrees
// to the shaft and keep their size however short the shaft is: for v = (1,0) they end at tip +
// (-0.25, 0.25) and tip + (-0.25, -0.25).
void AddArrow(std::vector<SlotResizerTool::Stroke> &out, const Point2 &p, const Point2 &v,
              float length, bool moving)
{
    const Point2 tip = p + v * length;
    out.push_back({p, tip, moving, true});
    out.push_back({tip, tip - Point2(v.x + v.y, v.y - v.x) * 0.25f, moving, true});
    out.push_back({tip, tip - Point2(v.x - v.y, v.x + v.y) * 0.25f, moving, true});
}

} // namespace

std::vector<SlotResizerTool::Stroke> SlotResizerTool::SlotStrokes(const SlotResizer &r,
                                                                  const Rect2 &visible)
{
    std::vector<Stroke> out;
    // Positive when the slot shrinks. Sizes 3.0 to 3.2 give change -0.2, so d is -1 and the arrows
    // are scaled from length 0.2. With equal sizes d is 0: edges are still drawn, but without
    // arrows.
    const float change = r.oldSize - r.newSize;
    float d = change > 0 ? 1.0f : change < 0 ? -1.0f : 0.0f;
    // In this mode the same change of size moves the edges the opposite way.
    if (r.mode == Slot_TabHeight)
        d = -d;
    const float length = std::fabs(change);
    for (const SlotMatch &m : r.matches) {
        if (!m.shape || !Rect2::Intersects(m.shape->Bounds(), visible))
            continue;
        PathShape *path = m.shape->OutlinePath();
        if (!path || path->prims.isEmpty())
            continue;
        const XForm xf = m.shape->FullTransform();
        // The arrow starts at the middle of the edge. For an edge that stays, sign and shaft have
        // no effect.
        auto edge = [&](const Point2 &a, const Point2 &b, bool moving, float sign, float shaft) {
            out.push_back({a, b, moving, false});
            if (moving && d != 0.0f)
                AddArrow(out, (a + b) * 0.5f, UnitNormal(a, b) * sign, shaft, true);
        };
        // The match covers the whole outline: its first four vertices are taken as the corners in
        // order, and index selects which opposite pair of edges moves.
        if (m.whole) {
            if (path->verts.size() < 4)
                continue;
            Point2 v[4];
            for (int k = 0; k < 4; ++k)
                v[k] = xf.Map(path->verts[k].pos);
            // The sign is the opposite of the one used for a slot within a larger outline below. A
            // reversed outline flips the normals, so the sign flips with it.
            const float s = m.reversed ? d : -d;
            const bool width = m.index == 0;
            for (int k = 0; k < 4; ++k) {
                // Index 0 moves edges 1->2 and 3->0; index 1 moves 0->1 and 2->3.
                const bool moving = width ? (k % 2 == 1) : (k % 2 == 0);
                // Two opposite edges share the change, so a change of 0.2 shows as 0.1 on either
                // side.
                edge(v[k], v[(k + 1) % 4], moving, s, length * 0.5f);
            }
            continue;
        }
        const int n = path->prims.size();
        const int e = m.index;
        if (e < 0 || e >= n)
            continue;
        // A slot is three consecutive primitives: side, bottom e, side. The modulo lets it span
        // the end of the list: with n = 8, e = 0 takes primitive 7 as the first side, and e = 7
        // takes primitive 0 as the second. Adding n keeps the index from going negative.
        const Point2 corner1 = xf.Map(path->StartPoint((e - 1 + n) % n));
        const Point2 bottomStart = xf.Map(path->StartPoint(e));
        const Point2 bottomEnd = xf.Map(path->EndPoint(e));
        const Point2 corner2 = xf.Map(path->EndPoint((e + 1) % n));
        const float s = m.reversed ? -d : d;
        // For kind 1 the bottom alone moves and takes the full change; otherwise the bottom stays
        // and the two sides take half each.
        if (m.kind == 1) {
            edge(corner1, bottomStart, false, s, 0);
            edge(bottomEnd, corner2, false, s, 0);
            edge(bottomStart, bottomEnd, true, s, length);
        } else {
            edge(bottomStart, bottomEnd, false, s, 0);
            edge(corner1, bottomStart, true, s, length * 0.5f);
            edge(bottomEnd, corner2, true, s, length * 0.5f);
        }
    }
    return out;
}

void SlotResizerTool::PaintStructure(QPainter &painter, const Rect2 &visible)
{
    std::vector<Shape *> shapes;
    SelectedShapesNear(visible, shapes);
    const QTransform &view = canvas->ViewTransform();
    for (Shape *s : shapes) {
        PathShape *path = s->OutlinePath();
        if (!path)
            continue;
        const XForm xf = s->FullTransform();
        // Shape coordinates go to document coordinates through the shape's transform, then to the
        // screen through the view.
        auto map = [&](const Point2 &p) {
            const Point2 d = xf.Map(p);
            return view.map(QPointF(d.x, d.y));
        };
        painter.setPen(Qt::NoPen);
        for (int v = 0; v < path->verts.size(); ++v) {
            const QPointF c = map(path->verts[v].pos);
            const QRectF box(c.x() - 2, c.y() - 2, 4, 4);
            if (path->verts[v].flag) {
                painter.setBrush(QColor(0, 64, 64, 128));
                painter.drawEllipse(box);
            } else {
                painter.setBrush(QColor(128, 0, 0, 128));
                painter.drawRect(box);
            }
        }
        const int n = path->prims.size();
        for (int i = 0; i < n; ++i) {
            const Prim &p = path->prims[i];
            const Vert &a = path->verts[p.start], &b = path->verts[p.end];
            // A primitive that does not begin where the previous one ended starts a new run and
            // gets a larger dot. The first is compared with the last, so a single closed contour
            // gets no dot while an open path gets one at its start.
            if (p.start != path->prims[(i + n - 1) % n].end) {
                painter.setPen(QPen(QColor(0, 0, 0, 64), 0));
                painter.setBrush(QColor(255, 0, 0, 128));
                const QPointF c = map(a.pos);
                painter.drawEllipse(QRectF(c.x() - 4, c.y() - 4, 8, 8));
            }
            painter.setBrush(Qt::NoBrush);
            if (p.kind != PRIM_CUBIC) {
                painter.setPen(QPen(QColor(0, 255, 0, 160), 0));
                painter.drawLine(map(a.pos), map(b.pos));
                continue;
            }
            const QPointF p0 = map(a.pos), c1 = map(a.out), c2 = map(b.in), p3 = map(b.pos);
            QVector<Point2> points;
            // The control points are already in screen coordinates, so the curve is flattened to
            // suit what is seen at the current zoom.
            FlattenCubic(Point2(p0.x(), p0.y()), Point2(c1.x(), c1.y()), Point2(c2.x(), c2.y()),
                         Point2(p3.x(), p3.y()), 0.5f, points);
            QPolygonF line;
            for (const Point2 &q : points)
                line << QPointF(q.x, q.y);
            painter.setPen(QPen(QColor(255, 0, 255, 160), 0));
            painter.drawPolyline(line);
            painter.setPen(QPen(QColor(64, 64, 255, 64), 0));
            painter.drawLine(p0, c1);
            painter.drawLine(p3, c2);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 64));
            painter.drawRect(QRectF(c1.x() - 1, c1.y() - 1, 2, 2));
            painter.drawRect(QRectF(c2.x() - 1, c2.y() - 1, 2, 2));
        }
    }
}

void SlotResizerTool::Paint(QPainter &painter)
{
    const Rect2 visible = canvas->View().VisibleRect(canvas->width(), canvas->height());
    painter.save();
    PaintStructure(painter, visible);
    if (resizer) {
        QPen moving(QColor(0, 0, 255), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        QPen fixed(QColor(255, 0, 0), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        const QTransform &view = canvas->ViewTransform();
        for (const Stroke &s : SlotStrokes(*resizer, visible)) {
            painter.setPen(s.moving ? moving : fixed);
            painter.drawLine(view.map(QPointF(s.a.x, s.a.y)), view.map(QPointF(s.b.x, s.b.y)));
        }
    }
    painter.restore();
}
