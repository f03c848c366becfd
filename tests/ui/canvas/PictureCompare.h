/*
 * Draws shapes by a second route, so that a test can hold a canvas picture against it. FlatRuns
 * turns a shape into polylines in view coordinates, which Stroke and Fill both draw; Unmatched and
 * Inked then count pixels with the help of Close. The two counts answer different questions: how
 * much of one picture is absent from the other, and whether anything was drawn at all.
 */
#pragma once

#include "core/shapes/ArrayShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cstdlib>
#include <memory>

// The independent rendering of the picture tests: a shape's outline flattened by the shape
// model itself (Shape::ToFlatPath, fine tolerance), mapped with the view transform and
// drawn with a plain QPainter.
namespace picture {

inline QVector<QPolygonF> FlatRuns(Shape *shape, const XForm &extra, const QTransform &view)
{
    QVector<QPolygonF> runs;
    std::unique_ptr<PathShape> flat(shape->ToFlatPath(0.005f, extra));
    int lastEnd = -1;
    for (const Prim &p : flat->prims) {
        // A primitive continues the run only if it starts at the vertex index where the last one
        // ended: 0-1, 1-2, 5-6 gives runs of three and two points. Each run so has at least two
        // points, which lets Fill call first() on it.
        if (p.start != lastEnd || runs.isEmpty())
            runs.append(QPolygonF() << view.map(QPointF(flat->verts[p.start].pos.x, flat->verts[p.start].pos.y)));
        runs.last() << view.map(QPointF(flat->verts[p.end].pos.x, flat->verts[p.end].pos.y));
        lastEnd = p.end;
    }
    return runs;
}

inline void Stroke(QPainter &p, Shape *shape, const XForm &extra, const QTransform &view,
                   const QPen &pen)
{
    p.setPen(pen);
    for (const QPolygonF &run : FlatRuns(shape, extra, view))
        p.drawPolyline(run);
}

inline void Fill(QPainter &p, const QVector<Shape *> &shapes, const QTransform &view,
                 const QColor &colour)
{
    QPainterPath path;
    for (Shape *s : shapes) {
        for (const QPolygonF &run : FlatRuns(s, XForm::Identity, view)) {
            path.moveTo(run.first());
            for (int i = 1; i < run.size(); ++i)
                path.lineTo(run[i]);
        }
    }
    // The path keeps Qt's default odd-even rule, so an outline inside another cuts a hole, and the
    // fill closes open runs.
    p.fillPath(path, colour);
}

inline bool Close(QRgb a, QRgb b, int tolerance = 24)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Pixels of a inside region whose colour appears nowhere within one pixel in b.
inline int Unmatched(const QImage &a, const QImage &b, const QRect &region)
{
    int count = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            const QRgb c = a.pixel(x, y);
            bool found = false;
            // The search reads one pixel beyond the region, so the region must keep that margin
            // from the edges of b.
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found = Close(c, b.pixel(x + dx, y + dy));
            count += !found;
        }
    }
    return count;
}

inline int Inked(const QImage &a, const QRect &region, QRgb background)
{
    int count = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            count += !Close(a.pixel(x, y), background, 8);
    return count;
}

} // namespace picture
