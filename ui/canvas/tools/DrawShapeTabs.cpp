/*
 * Walks a shape, recursing through group members, and paints a circle at each effective tab. Tabs
 * are in shape coordinates, so they go through the shape's full transform and then the view.
 */
#include "ui/canvas/tools/DrawShapeTabs.h"

#include "core/shapes/GroupShape.h"
#include "core/shapes/Shape.h"

#include <QPainter>
#include <QTransform>

void DrawShapeTabs(QPainter &painter, const QTransform &view, const Rect2 &visible, Shape *shape)
{
    // For a group this skips all members at once.
    if (!shape || !Rect2::Intersects(shape->Bounds(), visible))
        return;
    if (shape->Type() == Shape::Type_Group) {
        for (MinNode *n = static_cast<GroupShape *>(shape)->children.head; n; n = n->next)
            DrawShapeTabs(painter, view, visible, static_cast<Shape *>(n));
        return;
    }
    if (!shape->IsVectorEditable())
        return;
    const QVector<Point2> tabs = shape->EffectiveTabs(false, false);
    if (tabs.isEmpty())
        return;
    const bool manual = shape->ActiveTabsManual() && !shape->ActiveTabs().isEmpty();
    painter.save();
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(manual ? QColor(255, 0, 0, 96) : QColor(0, 255, 0, 96));
    const XForm xf = shape->FullTransform();
    for (const Point2 &t : tabs) {
        const Point2 d = xf.Map(t);
        // Only the centre goes through the view, so the radius does not grow with the zoom.
        painter.drawEllipse(view.map(QPointF(d.x, d.y)), 5.0, 5.0);
    }
    painter.restore();
}
