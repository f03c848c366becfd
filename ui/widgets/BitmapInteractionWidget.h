#pragma once

#include "core/geometry/Point2.h"

#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QTransform>
#include <QVector>
#include <QWidget>

// One image in a view that the wheel zooms and a drag pans. A middle double-click fits it
// again, a left double-click reports the point. Draws red cross markers and, when asked, a
// faint closed outline through them. Signals its centre (as a fraction of the image extent)
// and its zoom, so that a second view can follow.
class BitmapInteractionWidget : public QWidget
{
    Q_OBJECT

public:
    explicit BitmapInteractionWidget(QWidget *parent = nullptr);
    ~BitmapInteractionWidget() override;

    // The pixmap, then (unless the extent is fixed) the extent, fit size and a reset view.
    // Neither repaints nor signals.
    void SetImage(const QImage &image);
    // Only the pixmap (inverted when invertDisplay, with its half-size copy when multiResolution).
    void SetPixmapImage(const QImage &image);
    bool HasImage() const { return !pixmap.isNull(); }
    // The pixmap from an image already inverted as needed and its half-size copy, both made
    // off the GUI thread (half may be null without multiResolution).
    void SetPreparedImages(const QImage &image, const QImage &half);
    // Fixes the extent to width x height; reset centres and fits the view, else the centre
    // keeps its place as a fraction of the extent (and the view repaints).
    void SetImageSize(float width, float height, bool reset);
    void SetImageTransform(const QTransform &transform);
    void UpdateTransform();
    // Zooms by factor within the limits, repaints and signals the zoom.
    void ClampScale(float factor);

    // The centre as a fraction of imageRect; a zero width or height counts as 1.
    Point2 CenterFraction() const;
    // The image prepared for display: inverted when asked.
    static QImage DisplayImage(const QImage &image, bool invert);
    // The half-size copy multiResolution keeps.
    static QImage HalfImage(const QImage &image);

    const QPixmap &Pixmap() const { return pixmap; }
    const QPixmap &HalfPixmap() const { return halfPixmap; }
    const QTransform &ViewTransform() const { return viewTransform; }
    const QTransform &ImageTransform() const { return imageTransform; }
    float PixelScale() const { return pixelScale; }
    float UnitsPerPixel() const { return unitsPerPixel; }

    QTransform imageTransform, imageTransformInverse;
    QTransform viewTransform, viewTransformInverse;
    float imageRect[4] = {0, 0, 0, 0}; // x, y, width, height
    float fitSize[2] = {1, 1};
    Point2 viewCenter;
    float zoom = 0.92f;
    float minZoom = 1.0f, maxZoom = 20.0f;
    float pixelScale = 1.0f;
    float unitsPerPixel = 1.0f;
    float snapSize[2] = {1, 1};
    float axisSign[2] = {1, -1};
    int wheelRemainder = 0;
    QPointF lastMousePos;
    bool interactive = true;
    bool dragging = false;
    bool fixedExtent = false;
    bool multiResolution = false;
    bool showOutline = false;
    bool invertDisplay = false;
    QVector<QPointF> markers;

signals:
    void imageDoubleClicked(QPointF &point);
    void viewCenterChanged(const Point2 &center);
    void viewScaleChanged(float zoom);
    void viewCenterAndScaleChanged(const Point2 &center, float zoom);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void Paint();

    QPixmap pixmap, halfPixmap;
};
