#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"

#include <QPoint>
#include <QPointF>
#include <QString>
#include <QTransform>

// Document millimetres per canvas pixel of the current view, and its inverse. Every tool
// tolerance given in pixels is multiplied by MmPerPixel. Written by CanvasView::Update.
extern float MmPerPixel;
extern float PixelsPerMm;

// The canvas's view state without the widget: centre and zoom, the transform from
// document millimetres (y up) to widget pixels and back, and the wheel's remainder.
class CanvasView
{
public:
    static constexpr float MinZoom = 0.001f;
    static constexpr float MaxZoom = 5000.0f;
    static constexpr int WheelStep = 40;

    // Rebuilds both transforms and the two pixel-size values. A work-area extent that is
    // not a positive number counts as 1 mm, a widget extent below 1 as 1 pixel, so a
    // 0 x 0 area (no device yet) or a hidden widget still gives a finite transform.
    void Update(int widgetWidth, int widgetHeight, float areaWidth, float areaHeight,
                bool mirrorX, bool mirrorY);

    // Zoom by a factor about the centre, clamped.
    void Zoom(float factor);
    // Zoom keeping the document point under the widget position in place; false when the
    // zoom is at the limit the factor pushes against (nothing changes then).
    bool ZoomAt(const QPointF &widgetPos, float factor);
    // Shows the rectangle spanned by a and b; an extent of 0 counts as 1 mm.
    void ZoomToRect(const Point2 &a, const Point2 &b, float areaWidth, float areaHeight);
    // Moves the view by a delta in widget pixels (already mirrored as the caller wants).
    // The transforms are shifted in place: zoom and pixel sizes stay.
    void PanByPixels(float dx, float dy);

    // Adds a vertical wheel delta (subtracted when inverted) and returns the number of
    // whole steps of 40 it completes; the rest stays for the next event.
    int AddWheelDelta(int delta, bool invert);
    // The zoom factor of n wheel steps (three steps to a standard notch).
    static float WheelFactor(int steps);

    Point2 ScreenToWorld(const QPoint &pos) const;
    Point2 ScreenToWorldF(const QPointF &pos) const;
    QPointF WorldToScreen(const Point2 &p) const;
    // The document rectangle spanned by the widget corners.
    Rect2 VisibleRect(int widgetWidth, int widgetHeight) const;

    float centreX = 0.0f;
    float centreY = 0.0f;
    float zoom = 0.98f;
    QTransform view;
    QTransform inverse;
    int wheelRemainder = 0;

private:
    static float Clamped(float zoom);
};

// The position label's text for a document point: millimetres with two decimals, or for
// inch units (index above 1) inches with three.
QString CursorPositionText(const Point2 &p, int units);
