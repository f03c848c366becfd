/*
 * Draws a marker at every vertex of the outline of each selected shape that is in view, and thin
 * lines to the handles of its cubic primitives. Points pass from shape to document coordinates
 * through FullTransform and then to the screen through the view transform. No shape is changed,
 * and the painter's state is put back at the end.
 */
#include "ui/canvas/tools/NodeHighlightTool.h"

#include "core/shapes/PathShape.h"
#include "core/shapes/Shape.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/tools/ToolSupport.h"

#include <QPainter>

void NodeHighlightTool::Paint(QPainter &painter)
{
    const QTransform &view = canvas->ViewTransform();
    const Rect2 visible = canvas->View().VisibleRect(canvas->width(), canvas->height());
    painter.save();
    for (Shape *s : ToolSelection()) {
        // Off-screen shapes are skipped before their outline is taken.
        if (!Rect2::Intersects(s->Bounds(), visible))
            continue;
        PathShape *path = s->OutlinePath();
        if (!path)
            continue;
        const XForm xf = s->FullTransform();
        // Markers are sized after this mapping, so they keep their pixel size at any zoom and do
        // not turn with the shape.
        auto map = [&](const Point2 &q) {
            const Point2 d = xf.Map(q);
            return view.map(QPointF(d.x, d.y));
        };
        painter.setPen(Qt::NoPen);
        for (const Vert &v : path->verts) {
            const QPointF c = map(v.pos);
            if (v.flag & 0xFF) {
                painter.setBrush(QColor(0, 64, 64, 128));
                painter.drawEllipse(c, 2, 2);
            } else {
                painter.setBrush(QColor(128, 0, 0, 128));
                painter.drawRect(QRectF(c.x() - 2, c.y() - 2, 4, 4));
            }
        }
        // Handles are taken per primitive because a cubic uses only the outgoing handle of its
        // start and the incoming handle of its end.
        for (const Prim &p : path->prims) {
            if (p.kind != PRIM_CUBIC)
                continue;
            const Vert &a = path->verts[p.start];
            const Vert &b = path->verts[p.end];
            painter.setPen(QPen(QColor(64, 64, 255, 64), 0));
            painter.setBrush(Qt::NoBrush);
            painter.drawLine(map(a.pos), map(a.out));
            painter.drawLine(map(b.pos), map(b.in));
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 64));
            for (const Point2 &h : {a.out, b.in}) {
                const QPointF c = map(h);
                painter.drawRect(QRectF(c.x() - 1, c.y() - 1, 2, 2));
            }
        }
    }
    painter.restore();
}
