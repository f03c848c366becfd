#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"

#include <QBasicTimer>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QTransform>
#include <QVector>
#include <QWidget>

class BitmapShape;
class QPainter;
class Shape;

// Shows a bitmap with traced paths over it, in the image's pixel coordinates, y up like the
// canvas. Long path lists are drawn in slices of about 100 ms continued by a timer. The left
// button drags a boundary rectangle, right or middle pans, the wheel zooms.
class PreviewWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewWidget(QWidget *parent = nullptr);

    // Keeps the list (not owned) and restarts the drawing; the view is reset when asked or
    // when it was never set.
    void SetShapes(const QVector<Shape *> *list, bool resetView);
    void RestartDrawing();
    void UpdateTransform();
    void DrawBitmapShape(QPainter &p, Shape *shape);
    // A bitmap's extent in the preview: its image's pixel rectangle.
    static Rect2 PreviewBounds(Shape *shape);

    QColor penColour{0, 0, 0};
    int bitmapOpacity = 255;
    bool showPoints = false;
    bool dragEnabled = false;
    bool hasRect = false;
    Rect2 rect; // the boundary, world units

    // Read-outs.
    int TotalPoints() const { return totalPoints; }
    int PointsDrawn() const { return pointsDrawn; }
    float Zoom() const { return zoom; }
    Point2 Centre() const { return centre; }
    const QTransform &WorldToScreen() const { return toScreen; }
    float PixelSize() const { return pixelSize; }

    static constexpr float kMinZoom = 0.001f;
    static constexpr float kMaxZoom = 5000.0f;

signals:
    void dragRectChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    Point2 ToWorld(const QPointF &screen) const;
    QPointF ToScreen(const Point2 &world) const;

    const QVector<Shape *> *shapes = nullptr;
    Rect2 bounds;
    Point2 centre;
    float viewWidth = 100.0f, viewHeight = 100.0f;
    float zoom = 0.92f;
    bool viewSet = false;
    QTransform toScreen, toWorld;
    float pixelSize = 1.0f;

    Point2 fixedCorner, movingCorner;
    bool dragging = false;
    bool panning = false;
    QPoint lastMouse;
    int wheelRemainder = 0;

    int totalPoints = 0;
    int pointsDrawn = 0;
    int shapeIndex = 0;
    int primIndex = 0;
    QPointF lastPoint;
    Point2 lastWorld;
    QImage buffer;
    QBasicTimer timer;
};
