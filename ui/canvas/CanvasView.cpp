/*
 * Derives from a centre and a zoom the matrices that map document millimetres to widget pixels and
 * back. The zoom methods change only centre and zoom, so Update has to follow before the mappings
 * and the two global pixel sizes agree with them; PanByPixels shifts the matrices itself.
 */
#include "ui/canvas/CanvasView.h"

#include <algorithm>
#include <cmath>

float MmPerPixel = 1.0f;
float PixelsPerMm = 1.0f;

namespace {

float UsableExtent(float v)
{
    return std::isfinite(v) && v > 0.0f ? v : 1.0f;
}

} // namespace

float CanvasView::Clamped(float z)
{
    if (!(z >= MinZoom)) // NaN too
        return MinZoom;
    return std::min(z, MaxZoom);
}

void CanvasView::Update(int widgetWidth, int widgetHeight, float areaWidth, float areaHeight,
                        bool mirrorX, bool mirrorY)
{
    const float W = float(std::max(widgetWidth, 1));
    const float H = float(std::max(widgetHeight, 1));
    const float A = UsableExtent(areaWidth);
    const float B = UsableExtent(areaHeight);
    // The tighter axis decides, so zoom 1 just fits the work area: 800 x 600 pixels over 400 x 400
    // mm gives min(2, 1.5) = 1.5 pixels per mm.
    const float s = std::min(W / A * zoom, H / B * zoom);
    const float sx = mirrorX ? -s : s;
    const float sy = mirrorY ? s : -s;
    QTransform t;
    // A point goes through these in reverse: centre subtracted, scaled, then moved to the widget's
    // middle.
    t.translate(W * 0.5, H * 0.5);
    t.scale(sx, sy);
    t.translate(-centreX, -centreY);
    view = t;
    inverse = view.inverted();
    MmPerPixel = float(std::fabs(inverse.m11()));
    PixelsPerMm = 1.0f / MmPerPixel;
}

void CanvasView::Zoom(float factor)
{
    zoom = Clamped(zoom * factor);
}

bool CanvasView::ZoomAt(const QPointF &widgetPos, float factor)
{
    if ((zoom == MinZoom && factor < 1.0f) || (zoom == MaxZoom && factor > 1.0f))
        return false;
    const QPointF p = inverse.map(widgetPos);
    const float px = float(p.x()) - centreX;
    const float py = float(p.y()) - centreY;
    // With centre 100, point 140 and factor 2, the offset of 40 shrinks to 20 and the centre
    // becomes 120.
    centreX = centreX - px / factor + px;
    centreY = centreY - py / factor + py;
    zoom = Clamped(zoom * factor);
    return true;
}

void CanvasView::ZoomToRect(const Point2 &a, const Point2 &b, float areaWidth, float areaHeight)
{
    centreX = (a.x + b.x) * 0.5f;
    centreY = (a.y + b.y) * 0.5f;
    float e = std::fabs(a.x - b.x);
    float f = std::fabs(a.y - b.y);
    if (e == 0.0f)
        e = 1.0f;
    if (f == 0.0f)
        f = 1.0f;
    // For a 400 x 300 area and a 100 x 50 rectangle: min(4, 6) * 0.96 = 3.84, which leaves a small
    // margin.
    zoom = Clamped(std::min(areaWidth / e, areaHeight / f) * 0.96f);
}

void CanvasView::PanByPixels(float dx, float dy)
{
    // The centre moves along with the matrices, so a later Update does not undo the pan.
    centreX -= dx * MmPerPixel;
    centreY += dy * MmPerPixel;
    view.translate(dx * MmPerPixel, -dy * MmPerPixel);
    inverse = view.inverted();
}

int CanvasView::AddWheelDelta(int delta, bool invert)
{
    wheelRemainder += invert ? -delta : delta;
    // Both operations truncate towards zero: 50 gives 1 step and keeps 10, -50 gives -1 and keeps
    // -10.
    const int n = wheelRemainder / WheelStep;
    wheelRemainder %= WheelStep;
    return n;
}

float CanvasView::WheelFactor(int steps)
{
    const float e = float(steps / 3.0);
    // 1.1764705 is 1 / 0.85, so equal steps in and out cancel.
    return e >= 0.0f ? std::pow(1.1764705f, e) : std::pow(0.85f, -e);
}

Point2 CanvasView::ScreenToWorld(const QPoint &pos) const
{
    return ScreenToWorldF(QPointF(pos));
}

Point2 CanvasView::ScreenToWorldF(const QPointF &pos) const
{
    const QPointF p = inverse.map(pos);
    return Point2(float(p.x()), float(p.y()));
}

QPointF CanvasView::WorldToScreen(const Point2 &p) const
{
    return view.map(QPointF(p.x, p.y));
}

Rect2 CanvasView::VisibleRect(int widgetWidth, int widgetHeight) const
{
    return Rect2::FromCorners(ScreenToWorld(QPoint(0, 0)),
                              ScreenToWorld(QPoint(widgetWidth, widgetHeight)));
}

QString CursorPositionText(const Point2 &p, int units)
{
    if (units > 1)
        return QString::asprintf("x: %1.3f, y: %1.3f in  ", double(p.x * 0.03937008f),
                                 double(p.y * 0.03937008f));
    return QString::asprintf("x: %1.2f, y: %1.2f mm  ", double(p.x), double(p.y));
}
