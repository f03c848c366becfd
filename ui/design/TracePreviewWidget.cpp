/*
 * Paints shapes into an image buffer a slice at a time and copies that buffer to the widget.
 * SetShapes counts the path points in world units, paintEvent walks the same prims and advances
 * pointsDrawn towards that total, and the timer asks for another paint while points are left. A
 * pointsDrawn of 0 makes the next paint clear the buffer and begin again, so a change of view or
 * style needs RestartDrawing to show in full. The boundary rectangle is drawn over the buffer, and
 * dragging it redraws no paths.
 */
#include "ui/design/TracePreviewWidget.h"

#include "core/geometry/CubicCurve.h"
#include "core/geometry/XForm.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/PathShape.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBudgetMs = 100;

Point2 WorldPos(const PathShape &path, int vertex) { return path.xform.Map(path.verts[vertex].pos); }

} // namespace

PreviewWidget::PreviewWidget(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(false);
    timer.start(kBudgetMs, this);
}

// Leaves out the bitmap's transform, while DrawBitmapShape applies it, so the two agree when that
// transform is the identity, as in the clone the trace dialog passes.
Rect2 PreviewWidget::PreviewBounds(Shape *shape)
{
    if (shape->Type() == Shape::Type_Bitmap) {
        const QImage *image = static_cast<BitmapShape *>(shape)->sourceImage;
        return image ? Rect2(0, 0, float(image->width()), float(image->height())) : Rect2();
    }
    return shape->Bounds();
}

void PreviewWidget::SetShapes(const QVector<Shape *> *list, bool resetView)
{
    shapes = list;
    pointsDrawn = shapeIndex = primIndex = 0;
    totalPoints = 0;
    bounds = Rect2();
    bool first = true;
    Point2 last(0, 0);
    const int count = shapes ? shapes->size() : 0;
    for (int i = 0; i < count; ++i) {
        Shape *s = shapes->at(i);
        const Rect2 b = PreviewBounds(s);
        if (first)
            bounds = b, first = false;
        else
            Rect2::Unite(bounds, b);
        if (s->Type() != Shape::Type_Path)
            continue;
        const auto &path = *static_cast<PathShape *>(s);
        // Counts a point when it differs from the one before, starting from (0, 0); paintEvent has
        // to apply the same rule or its progress would not match. A triangle of three lines away
        // from the origin gives 4: the first start and three ends.
        for (const Prim &prim : path.prims) {
            const Point2 start = WorldPos(path, prim.start);
            if (start != last)
                ++totalPoints, last = start;
            if (prim.end != prim.start)
                ++totalPoints, last = WorldPos(path, prim.end);
        }
    }
    // An empty list gets a 100 by 100 view but leaves viewSet false, so the first list with shapes
    // is still fitted. A reset does not touch zoom.
    if (resetView || !viewSet) {
        const Rect2 b = count ? bounds : Rect2(0, 0, 100, 100);
        viewWidth = b.width;
        viewHeight = b.height;
        centre = b.Centre();
        if (count)
            viewSet = true;
    }
    UpdateTransform();
    update();
}

void PreviewWidget::RestartDrawing()
{
    pointsDrawn = shapeIndex = primIndex = 0;
    update();
}

// Fits the view area into the widget. An area of 1000 by 500 in a widget of 800 by 600 at zoom
// 0.92 gives scales 0.736 and 1.104; the smaller one shows it whole, and pixelSize becomes 1 /
// 0.736, about 1.36 world units.
void PreviewWidget::UpdateTransform()
{
    const float w = float(width()), h = float(height());
    const float vw = viewWidth > 0.0f ? viewWidth : 1.0f, vh = viewHeight > 0.0f ? viewHeight : 1.0f;
    const float s = std::min(w / vw * zoom, h / vh * zoom);
    const Prefs *prefs = Prefs::Singleton();
    const bool mirrorX = prefs && prefs->MirrorX, mirrorY = prefs && prefs->MirrorY;
    toScreen.reset();
    // QTransform applies the step added last first, so a point is moved by -centre, then scaled,
    // then shifted to the middle. The y scale is negative because world y points up and screen y
    // down; MirrorY flips the sign.
    toScreen.translate(w * 0.5, h * 0.5);
    toScreen.scale(mirrorX ? -s : s, mirrorY ? s : -s);
    toScreen.translate(-centre.x, -centre.y);
    bool invertible = false;
    toWorld = toScreen.inverted(&invertible);
    pixelSize = invertible ? float(std::fabs(toWorld.m11())) : 1.0f;
}

Point2 PreviewWidget::ToWorld(const QPointF &screen) const
{
    const QPointF w = toWorld.map(screen);
    return Point2(float(w.x()), float(w.y()));
}

QPointF PreviewWidget::ToScreen(const Point2 &world) const { return toScreen.map(QPointF(world.x, world.y)); }

// Expects toScreen to be set on the painter already, and leaves with that transform and full
// opacity.
void PreviewWidget::DrawBitmapShape(QPainter &p, Shape *shape)
{
    if (shape->Type() != Shape::Type_Bitmap)
        return;
    auto *bitmap = static_cast<BitmapShape *>(shape);
    if (!bitmap->sourceImage)
        return;
    const QTransform saved = p.transform();
    p.setTransform(XForm::MulQTransform(bitmap->xform, saved));
    p.setOpacity(bitmapOpacity / 255.0);
    if (bitmap->previewDirty)
        bitmap->RebuildPreviews();
    const QRectF target(0, 0, bitmap->sourceImage->width(), bitmap->sourceImage->height());
    p.drawPixmap(target, bitmap->preview, QRectF(bitmap->preview.rect()));
    p.setTransform(saved);
    p.setOpacity(1.0);
}

void PreviewWidget::paintEvent(QPaintEvent *)
{
    if (buffer.isNull() || buffer.size() != size()) {
        buffer = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        pointsDrawn = shapeIndex = primIndex = 0;
    }
    if (buffer.isNull())
        return;
    const int count = shapes ? shapes->size() : 0;
    // At a fresh start the buffer is cleared and the transform recomputed; later slices add to
    // what is there.
    if (pointsDrawn == 0 || count == 0) {
        buffer.fill(palette().window().color());
        UpdateTransform();
        shapeIndex = primIndex = 0;
    }
    // Points are compared in world units, as SetShapes counted them.
    if (pointsDrawn == 0)
        lastWorld = Point2(0, 0), lastPoint = ToScreen(lastWorld);
    {
        QPainter p(&buffer);
        const Prefs *prefs = Prefs::Singleton();
        p.setRenderHint(QPainter::Antialiasing, !prefs || prefs->Antialiasing);
        QElapsedTimer budget;
        budget.start();
        // A lone bitmap has no points to count, so the loop below would end before drawing it.
        if (count == 1 && shapes->at(0)->Type() == Shape::Type_Bitmap) {
            p.setTransform(toScreen);
            DrawBitmapShape(p, shapes->at(0));
            p.resetTransform();
        }
        p.setPen(QPen(penColour, 0));
        bool stop = false;
        QVector<Point2> flat;
        while (!stop && pointsDrawn != totalPoints && shapeIndex < count) {
            Shape *s = shapes->at(shapeIndex);
            if (s->Type() == Shape::Type_Bitmap) {
                p.setTransform(toScreen);
                DrawBitmapShape(p, s);
                p.resetTransform();
                ++shapeIndex, primIndex = 0;
                continue;
            }
            if (s->Type() != Shape::Type_Path) {
                ++shapeIndex, primIndex = 0;
                continue;
            }
            const auto &path = *static_cast<PathShape *>(s);
            while (!stop && primIndex < path.prims.size()) {
                const Prim &prim = path.prims[primIndex];
                const Point2 startWorld = WorldPos(path, prim.start);
                const QPointF start = ToScreen(startWorld);
                if (startWorld != lastWorld) {
                    ++pointsDrawn;
                    lastWorld = startWorld, lastPoint = start;
                    if (pointsDrawn == totalPoints)
                        stop = true;
                }
                if (!stop && prim.end != prim.start) {
                    const Point2 endWorld = WorldPos(path, prim.end);
                    const QPointF end = ToScreen(endWorld);
                    if (showPoints)
                        p.drawRect(QRectF(start.x() - 2, start.y() - 2, 4, 4));
                    if (prim.kind == PRIM_CUBIC) {
                        const Point2 c1 = path.xform.Map(path.verts[prim.start].out);
                        const Point2 c2 = path.xform.Map(path.verts[prim.end].in);
                        const QPointF sc1 = ToScreen(c1), sc2 = ToScreen(c2);
                        // Flattened in screen coordinates, so the tolerance of 0.5 is measured in
                        // pixels at any zoom.
                        flat.clear();
                        FlattenCubic(Point2(float(start.x()), float(start.y())),
                                     Point2(float(sc1.x()), float(sc1.y())),
                                     Point2(float(sc2.x()), float(sc2.y())),
                                     Point2(float(end.x()), float(end.y())), 0.5f, flat);
                        for (int i = 1; i < flat.size(); ++i)
                            p.drawLine(QPointF(flat[i - 1].x, flat[i - 1].y), QPointF(flat[i].x, flat[i].y));
                    } else {
                        p.drawLine(start, end);
                    }
                    ++pointsDrawn;
                    lastWorld = endWorld, lastPoint = end;
                    // The time is checked after a segment has been drawn, so even a slow slice
                    // makes progress.
                    if (pointsDrawn == totalPoints || budget.elapsed() > kBudgetMs)
                        stop = true;
                }
                ++primIndex;
            }
            if (primIndex >= path.prims.size())
                ++shapeIndex, primIndex = 0;
        }
        // Once the walk has passed the last shape the drawing counts as finished, so the timer
        // sees no points left.
        if (shapeIndex >= count)
            pointsDrawn = totalPoints;
    }
    QPainter w(this);
    w.drawImage(0, 0, buffer);
    if (dragEnabled && hasRect) {
        const QPointF a = ToScreen(Point2(rect.x, rect.y + rect.height));
        const QPointF b = ToScreen(Point2(rect.x + rect.width, rect.y));
        w.setPen(QColor(255, 0, 0, 128));
        w.drawRect(QRectF(a, b).normalized());
        w.setPen(QColor(0, 0, 0, 128));
        for (const Point2 &c : {Point2(rect.x, rect.y), Point2(rect.Right(), rect.y),
                                Point2(rect.x, rect.Top()), Point2(rect.Right(), rect.Top())}) {
            const QPointF sc = ToScreen(c);
            w.drawRect(int(sc.x()) - 3, int(sc.y()) - 3, 6, 6);
        }
    }
}

void PreviewWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timer.timerId())
        return QWidget::timerEvent(event);
    // The second case repaints about every 100 ms while there are no points to draw, for instance
    // with only the image in the list.
    if (pointsDrawn < totalPoints || (pointsDrawn == 0 && totalPoints == 0))
        update();
}

void PreviewWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        panning = true;
        lastMouse = event->pos();
        return;
    }
    if (event->button() != Qt::LeftButton || !dragEnabled)
        return;
    const Point2 at = ToWorld(event->pos());
    bool grabbed = false;
    if (hasRect) {
        // One pixel across and one down measure 1.41 pixels together, so the grab radius is about
        // 7 screen pixels at any zoom.
        const QPointF v = toWorld.map(QPointF(1, 1)) - toWorld.map(QPointF(0, 0));
        const float grab = 5.0f * float(std::hypot(v.x(), v.y()));
        // Ordered so that corners i and 3 - i lie opposite each other: the opposite one stays
        // fixed while the grabbed one moves.
        const Point2 corners[4] = {{rect.x, rect.Top()}, {rect.Right(), rect.Top()}, {rect.x, rect.y},
                                   {rect.Right(), rect.y}};
        for (int i = 0; i < 4 && !grabbed; ++i) {
            const Point2 d = corners[i] - at;
            if (std::hypot(d.x, d.y) < grab) {
                movingCorner = corners[i];
                fixedCorner = corners[3 - i];
                grabbed = true;
            }
        }
    }
    if (!grabbed)
        fixedCorner = movingCorner = at;
    dragging = true;
    // Hidden until the mouse moves, so a click without a move, even on a corner, ends with no
    // rectangle.
    hasRect = false;
    update();
}

void PreviewWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (panning) {
        const QPoint d = event->pos() - lastMouse;
        lastMouse = event->pos();
        const Prefs *prefs = Prefs::Singleton();
        const Point2 m = prefs ? prefs->MirrorPoint(Point2(float(d.x()), float(d.y())))
                               : Point2(float(d.x()), float(d.y()));
        // The centre moves against the mouse, so the picture follows it: without mirroring, 10
        // pixels right at pixelSize 2 lowers centre.x by 20. y has the other sign because screen y
        // runs down.
        centre.x -= m.x * pixelSize;
        centre.y += m.y * pixelSize;
        UpdateTransform();
        RestartDrawing();
        return;
    }
    if (!dragging)
        return;
    movingCorner = ToWorld(event->pos());
    Rect2::SetFromCorners(rect, fixedCorner, movingCorner);
    hasRect = true;
    update();
}

void PreviewWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        panning = false;
        return;
    }
    if (event->button() != Qt::LeftButton || !dragEnabled)
        return;
    dragging = false;
    emit dragRectChanged();
    update();
}

void PreviewWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // QWidget's handler treats a left double click as a press, so it can start a new rectangle.
    // The other buttons return to the initial zoom, centred on the shapes.
    if (event->button() != Qt::RightButton && event->button() != Qt::MiddleButton)
        return QWidget::mouseDoubleClickEvent(event);
    zoom = 0.92f;
    centre = bounds.Centre();
    UpdateTransform();
    RestartDrawing();
}

void PreviewWidget::wheelEvent(QWheelEvent *event)
{
    const Prefs *prefs = Prefs::Singleton();
    int delta = event->angleDelta().y();
    if (prefs && prefs->InvertMouseZoom)
        delta = -delta;
    // A usual wheel notch is 120, which makes 3 steps and power 1. Smaller deltas add up: 50 gives
    // one step and leaves 10 for the next event.
    wheelRemainder += delta;
    const int steps = wheelRemainder / 40;
    wheelRemainder -= steps * 40;
    if (steps == 0)
        return;
    const float power = float(steps) / 3.0f;
    // 1.1764705 is about 1 / 0.85, so a notch in and a notch out cancel.
    const float factor = power >= 0.0f ? std::pow(1.1764705f, power) : std::pow(0.85f, -power);
    const Point2 at = ToWorld(event->position());
    // Keeps the world point under the cursor in place: with at.x 100, centre.x 50 and factor 2,
    // the centre goes to 75, half the distance at twice the scale.
    centre = at - (at - centre) / factor;
    zoom = std::clamp(zoom * factor, kMinZoom, kMaxZoom);
    RestartDrawing();
    UpdateTransform();
    update();
}
