/*
 * Shows an image through two chained transforms: imageTransform takes pixmap pixels to image
 * units, and viewTransform takes those to widget pixels. The view is stored as viewCenter and
 * zoom; the input handlers change these, call UpdateTransform to rebuild the matrices, then
 * repaint and signal. Paint only reads the result. Image units have y pointing up, so an
 * untransformed image lies below the x axis, from y = -height to 0.
 */
#include "ui/widgets/BitmapInteractionWidget.h"

#include "core/prefs/Prefs.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>

namespace {

// A share of the largest scale at which the whole image fits: at 0.92 the tighter dimension fills
// 92% of the widget.
constexpr float kFitZoom = 0.92f;

bool PrefOn(bool Prefs::*member, bool fallback)
{
    const Prefs *prefs = Prefs::Singleton();
    return prefs ? prefs->*member : fallback;
}

} // namespace

BitmapInteractionWidget::BitmapInteractionWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BitmapInteractionWidget"));
    resize(400, 300);
    setWindowTitle(QString());
    // Turns pixmap rows, which count downwards, into y-up units. The negative y in axisSign flips
    // them back on screen, so the picture appears upright.
    imageTransform = QTransform::fromScale(1, -1);
    imageTransformInverse = imageTransform.inverted();
    UpdateTransform();
}

BitmapInteractionWidget::~BitmapInteractionWidget() = default;

QImage BitmapInteractionWidget::DisplayImage(const QImage &image, bool invert)
{
    // QImage shares its pixels between copies, so this is cheap when nothing is inverted.
    // Inversion works on detached pixels and leaves the caller's image as it was.
    QImage copy = image;
    if (invert && !copy.isNull()) {
        copy.detach();
        copy.invertPixels(QImage::InvertRgb);
    }
    return copy;
}

QImage BitmapInteractionWidget::HalfImage(const QImage &image)
{
    if (image.isNull())
        return QImage();
    return image.scaled(image.width() / 2, image.height() / 2, Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
}

void BitmapInteractionWidget::SetPixmapImage(const QImage &image)
{
    const QImage shown = DisplayImage(image, invertDisplay);
    SetPreparedImages(shown, multiResolution ? HalfImage(shown) : QImage());
}

void BitmapInteractionWidget::SetPreparedImages(const QImage &image, const QImage &half)
{
    pixmap = QPixmap::fromImage(image);
    halfPixmap = multiResolution ? QPixmap::fromImage(half) : QPixmap();
}

void BitmapInteractionWidget::SetImage(const QImage &image)
{
    SetPixmapImage(image);
    if (fixedExtent)
        return;
    const float w = float(image.width()), h = float(image.height());
    imageRect[0] = 0;
    imageRect[1] = -h;
    imageRect[2] = w;
    imageRect[3] = h;
    fitSize[0] = w;
    fitSize[1] = h;
    zoom = kFitZoom;
    viewCenter = Point2(w / 2, -h / 2);
    UpdateTransform();
}

Point2 BitmapInteractionWidget::CenterFraction() const
{
    const float w = imageRect[2] == 0.0f ? 1.0f : imageRect[2];
    const float h = imageRect[3] == 0.0f ? 1.0f : imageRect[3];
    return Point2((viewCenter.x - imageRect[0]) / w, (viewCenter.y - imageRect[1]) / h);
}

void BitmapInteractionWidget::SetImageSize(float width, float height, bool reset)
{
    // Must be taken before imageRect is overwritten, as the fraction is relative to the old
    // extent.
    const Point2 n = CenterFraction();
    snapSize[0] = fitSize[0] = width;
    snapSize[1] = fitSize[1] = height;
    // From here on SetImage replaces only the pixels and leaves the extent and the view alone.
    fixedExtent = true;
    imageRect[0] = 0;
    imageRect[1] = -height;
    imageRect[2] = width;
    imageRect[3] = height;
    if (reset) {
        zoom = kFitZoom;
        viewCenter = Point2(width / 2, -height / 2);
        UpdateTransform();
        return;
    }
    // Example: centre (100, -75) in a 400 x 300 extent is the fraction (0.25, 0.75); at 800 x 600
    // it becomes (200, 450 - 600) = (200, -150).
    viewCenter = Point2(n.x * width, n.y * height - height);
    UpdateTransform();
    update();
}

void BitmapInteractionWidget::SetImageTransform(const QTransform &transform)
{
    imageTransform = transform;
    imageTransformInverse = transform.inverted();
    update();
}

void BitmapInteractionWidget::UpdateTransform()
{
    const float W = float(width()), H = float(height());
    float s = std::min(W / fitSize[0] * zoom, H / fitSize[1] * zoom);
    pixelScale = s;
    if (multiResolution && pixmap.width() > 0) {
        const float extent = fixedExtent ? snapSize[0] : float(pixmap.width());
        // r is the number of widget pixels per pixmap pixel. Within 8% of 1 it snaps to exactly 1,
        // so pixels are drawn unscaled, and zoom is corrected to match. Example: a 400-pixel
        // pixmap across a fixed extent of 200 at s = 2.1 gives r = 1.05, so s becomes 2.0.
        const float r = s * (extent / float(pixmap.width()));
        if (std::fabs(r - 1.0f) < 0.08f) {
            s = s / r;
            pixelScale = s;
            zoom = zoom / r;
        }
    }
    const double sx = double(s) * axisSign[0], sy = double(s) * axisSign[1];
    // The translation puts viewCenter in the middle of the widget.
    viewTransform = QTransform(sx, 0, 0, sy, W / 2.0 - double(viewCenter.x) * sx,
                               H / 2.0 - double(viewCenter.y) * sy);
    viewTransformInverse = viewTransform.inverted();
    unitsPerPixel = float(std::fabs(viewTransformInverse.m11()));
}

void BitmapInteractionWidget::ClampScale(float factor)
{
    if ((factor < 1.0f && zoom == minZoom) || (factor > 1.0f && zoom == maxZoom))
        return;
    zoom = std::min(std::max(zoom * factor, minZoom), maxZoom);
    UpdateTransform();
    update();
    emit viewScaleChanged(zoom);
}

void BitmapInteractionWidget::wheelEvent(QWheelEvent *event)
{
    if (!interactive)
        return;
    int delta = event->angleDelta().y();
    if (PrefOn(&Prefs::InvertMouseZoom, false))
        delta = -delta;
    // Small deltas add up until they make a step of 40. Two events of 25 give no step, then one
    // step with 10 left over. A delta of 120 gives three steps, so power is 1 and the factor about
    // 1.18; -120 gives 0.85, its inverse.
    wheelRemainder += delta;
    const int steps = wheelRemainder / 40;
    wheelRemainder = wheelRemainder % 40;
    if (steps == 0)
        return;
    const float power = float(steps) / 3.0f;
    const float factor = power >= 0 ? std::pow(1.1764705f, power) : std::pow(0.85f, -power);
    if ((factor < 1.0f && zoom == minZoom) || (factor > 1.0f && zoom == maxZoom))
        return;
    const QPointF q = viewTransformInverse.map(event->position());
    const Point2 p(float(q.x()), float(q.y()));
    // Dividing the distance between pointer and centre by factor keeps the point under the pointer
    // in place as the scale grows by that factor. Example: pointer at 100, centre at 200, factor
    // 1.25 gives a centre of 180.
    viewCenter = Point2(p.x - (p.x - viewCenter.x) / factor, p.y - (p.y - viewCenter.y) / factor);
    zoom = std::min(std::max(zoom * factor, minZoom), maxZoom);
    UpdateTransform();
    update();
    emit viewCenterAndScaleChanged(CenterFraction(), zoom);
}

void BitmapInteractionWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::MiddleButton)
        return;
    dragging = true;
    lastMousePos = event->localPos();
}

void BitmapInteractionWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton)
        dragging = false;
}

void BitmapInteractionWidget::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!dragging || !interactive)
        return;
    // Refreshes unitsPerPixel first, since the widget may have been resized since the last update.
    UpdateTransform();
    const QPointF pos = event->localPos();
    const QPointF d = (pos - lastMousePos) * double(unitsPerPixel);
    // The centre moves against the drag so that the image follows the pointer. At 0.5 units per
    // pixel, 10 pixels right lowers x by 5, and 10 pixels down raises y by 5.
    viewCenter.x -= float(d.x()) * axisSign[0];
    viewCenter.y -= float(d.y()) * axisSign[1];
    // Keeps the centre inside the image, so a drag cannot lose the picture entirely.
    viewCenter.x = std::min(std::max(viewCenter.x, imageRect[0]), imageRect[0] + imageRect[2]);
    viewCenter.y = std::min(std::max(viewCenter.y, imageRect[1]), imageRect[1] + imageRect[3]);
    lastMousePos = pos;
    UpdateTransform();
    update();
    emit viewCenterChanged(CenterFraction());
}

void BitmapInteractionWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // The point is in image units, not pixmap pixels: with the initial imageTransform, pixel
        // (100, 50) is reported as (100, -50). It is a non-const local because the signal takes a
        // non-const reference.
        QPointF p = viewTransformInverse.map(event->localPos());
        emit imageDoubleClicked(p);
    } else if (event->button() == Qt::MiddleButton && interactive) {
        zoom = kFitZoom;
        viewCenter = Point2(imageRect[0] + imageRect[2] / 2, imageRect[1] + imageRect[3] / 2);
        UpdateTransform();
        update();
        emit viewCenterAndScaleChanged(Point2(0.5f, 0.5f), kFitZoom);
    }
}

void BitmapInteractionWidget::paintEvent(QPaintEvent *)
{
    try {
        Paint();
    } catch (const std::bad_alloc &) {
        // The view says it could not draw rather than showing a stale or empty picture.
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                         tr("There is not enough memory to show this image."));
    }
}

void BitmapInteractionWidget::Paint()
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, PrefOn(&Prefs::Antialiasing, true));
    // Qt applies the left factor first: pixels to image units, then to the widget.
    painter.setTransform(imageTransform * viewTransform);
    const QRectF target(0, 0, pixmap.width(), pixmap.height());
    if (!multiResolution || target.isNull()) {
        painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
    } else if (pixelScale < 0.75f && !halfPixmap.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawPixmap(target, halfPixmap, QRectF(halfPixmap.rect()));
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, pixelScale < 0.99f);
        painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
    }
    if (markers.isEmpty())
        return;
    // Markers are mapped by hand and drawn in widget pixels, so the cross arms stay 10 pixels long
    // at any zoom.
    painter.resetTransform();
    // The extra flip means markers have y pointing up before imageTransform is applied: a marker
    // at (100, -50) lands on pixel (100, 50).
    const QTransform toWidget = QTransform::fromScale(1, -1) * imageTransform * viewTransform;
    QPolygonF mapped;
    for (const QPointF &m : markers)
        mapped << toWidget.map(m);
    if (showOutline && mapped.size() >= 2) {
        QPolygonF closed = mapped;
        closed << mapped.first();
        painter.setPen(QColor(255, 0, 0, 64));
        painter.drawPolyline(closed);
    }
    painter.setPen(Qt::red);
    for (const QPointF &p : mapped) {
        painter.drawLine(QPointF(p.x() - 10, p.y()), QPointF(p.x() + 10, p.y()));
        painter.drawLine(QPointF(p.x(), p.y() - 10), QPointF(p.x(), p.y() + 10));
    }
}
