/*
 * Builds the two kinds of camera background. OverheadOverlayImage warps a frame, gets its size in
 * millimetres from the map scale and cuts out the centred part that the work area covers.
 * HeadCameraMosaic works in steps over shared fields: with resolution, scale, offset, mirroring
 * and work size set, Layout derives the grid and a transparent canvas, Positions lists the head
 * stops, and AddFrame paints a frame taken at one. Layout has to run first, as the other two read
 * what it computed.
 */
#include "geometry/camera/CameraOverlay.h"

#include "core/base/GlobalFlags.h"
#include "core/shapes/BitmapImaging.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QPainter>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Canvas limits in pixels; at four bytes each, the largest canvas takes 384 MB.
constexpr int kMosaicMaxWidth = 12000;
constexpr int kMosaicMaxHeight = 8000;

} // namespace

cv::Mat WarpFrameToBed(const cv::Mat &frame, const cv::Mat &perspective)
{
    cv::Mat out;
    cv::warpPerspective(frame, out, perspective, frame.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                        cv::Scalar::all(0));
    return out;
}

int OverheadDotsPerMetre(int frameWidth, float mapScale)
{
    return int(double(frameWidth) / 2592.0 * 5800.0 * double(mapScale));
}

QImage OverheadOverlayImage(const cv::Mat &frame, const cv::Mat *perspective, float mapScale, bool colour,
                            float workWidth, float workHeight, cv::Mat *workspace)
{
    if (frame.empty() || frame.depth() != CV_8U)
        return QImage();
    const int w = frame.cols, h = frame.rows;
    const int dpm = OverheadDotsPerMetre(w, mapScale);
    if (dpm <= 0)
        return QImage();
    cv::Mat local;
    // With a workspace, OpenCV can reuse the buffer while frame size and type stay the same.
    cv::Mat &warped = workspace ? *workspace : local;
    const bool warp = perspective && !perspective->empty();
    if (warp)
        cv::warpPerspective(frame, warped, *perspective, frame.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                            cv::Scalar::all(0));
    const cv::Mat &source = warp ? warped : frame;
    const double physW = double(w) / dpm * 1000.0, physH = double(h) / dpm * 1000.0;
    // A 2592 pixel wide frame at 5184 dots per metre spans 500 mm. A 400 mm work area covers 2073
    // columns of it, so dx is 519 and the crop starts at column 259.
    const int dx = w - int(workWidth / physW * w);
    const int dy = h - int(workHeight / physH * h);
    qCDebug(lcKerfXpert) << "width diff:" << dx << "height diff:" << dy;
    // A work area larger than the frame gives a negative difference; without the clamp the crop
    // would reach outside the frame.
    const int cx = std::max(dx, 0), cy = std::max(dy, 0);
    const cv::Rect crop(cx / 2, cy / 2, w - cx, h - cy);
    if (crop.width <= 0 || crop.height <= 0)
        return QImage();
    QImage image;
    const int channels = colour ? 4 : 1;
    if (source.channels() == channels) {
        // One copy: the cropped rows straight into the picture.
        image = QImage(crop.width, crop.height, colour ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
        if (image.isNull())
            return image;
        const size_t rowBytes = size_t(crop.width) * channels;
        // Copied by rows because the source keeps the full frame's stride and QImage pads its rows
        // to four bytes.
        for (int y = 0; y < crop.height; ++y)
            std::memcpy(image.scanLine(y), source.ptr(crop.y + y) + size_t(crop.x) * channels, rowBytes);
    } else {
        MatToQImage(source(crop), image, colour);
        if (colour && !image.isNull())
            image = image.convertToFormat(QImage::Format_RGB32);
    }
    if (image.isNull())
        return image;
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    return image;
}

void HeadCameraMosaic::Layout(const Rect2 &region, float startDensity)
{
    bounds = region;
    density = startDensity;
    // A region 1000 mm wide at 16 pixels per mm needs 16000 columns, so the density drops to 8.
    while (int(region.width * density) > kMosaicMaxWidth || int(region.height * density) > kMosaicMaxHeight)
        density *= 0.5f;
    fieldOfView = Point2(resolution.x / scale.x, resolution.y / scale.y);
    step = Point2(stepFraction * fieldOfView.x, stepFraction * fieldOfView.y);
    const float sx = mirrorX ? -1.0f : 1.0f, sy = mirrorY ? -1.0f : 1.0f;
    // 0.375 of a field is half the default step, so the outer stops lie half a step inside the
    // region. The far edges are computed before the clamping, which would otherwise shift them as
    // well.
    float x0 = region.x + 0.375f * fieldOfView.x + sx * offset.x;
    float y0 = region.y + 0.375f * fieldOfView.y + sy * offset.y;
    float x1 = x0 + region.width - 0.75f * fieldOfView.x;
    float y1 = y0 + region.height - 0.75f * fieldOfView.y;
    x0 = std::max(x0, 0.0f);
    y0 = std::max(y0, 0.0f);
    x1 = std::min(x1, workWidth);
    y1 = std::min(y1, workHeight);
    centreArea = Rect2(x0, y0, x1 - x0, y1 - y0);
    columns = std::ceil(region.width / step.x);
    rows = std::ceil(region.height / step.y);
    canvas = QImage(std::max(1, int(region.width * density)), std::max(1, int(region.height * density)),
                    QImage::Format_ARGB32);
    canvas.setDotsPerMeterX(int(density * 1000.0f));
    canvas.setDotsPerMeterY(int(density * 1000.0f));
    canvas.fill(qRgba(255, 255, 255, 0));
}

QVector<MosaicPosition> HeadCameraMosaic::Positions() const
{
    QVector<MosaicPosition> out;
    const int nRows = int(rows), nCols = int(columns);
    for (int n = 0; n < nRows; ++n) {
        // Rows run down the canvas either way: AddFrame draws a larger y lower when mirrorY is set
        // and higher when not.
        const float y = mirrorY ? centreArea.y + n * step.y : centreArea.y + centreArea.height - n * step.y;
        for (int k = 0; k < nCols; ++k) {
            // With three columns, row 0 visits 0, 1, 2 and row 1 visits 2, 1, 0.
            const int column = n % 2 == 0 ? k : nCols - 1 - k;
            const float x = centreArea.x + column * step.x;
            out.append({std::clamp(x, 0.0f, workWidth), std::clamp(y, 0.0f, workHeight), n});
        }
    }
    return out;
}

void HeadCameraMosaic::AddFrame(const QImage &frame, const Point2 &p, bool blendTop, bool leftToRight)
{
    if (frame.isNull() || canvas.isNull())
        return;
    QImage copy = frame.convertToFormat(QImage::Format_ARGB32);
    const int bw = int(copy.width() * blendFraction + 0.5f);
    const int bh = int(copy.height() * blendFraction + 0.5f);
    for (int y = 0; y < copy.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(copy.scanLine(y));
        // Fades the edge facing the previous frame of the row. At 640 columns bw is 80: column 0
        // gets alpha 0 and column 40 gets 127. A bw of 0 skips the loop and so the division.
        for (int k = 0; k < bw; ++k) {
            QRgb &px = row[leftToRight ? k : copy.width() - 1 - k];
            px = qRgba(qRed(px), qGreen(px), qBlue(px), qAlpha(px) * (255 * k / bw) / 255);
        }
        if (blendTop && y < bh) {
            for (int x = 0; x < copy.width(); ++x) {
                QRgb &px = row[x];
                // Multiplies the alpha left by the side ramp, so the shared corner fades by both.
                px = qRgba(qRed(px), qGreen(px), qBlue(px), qAlpha(px) * (255 * y / bh) / 255);
            }
        }
    }
    // Unmirrored and unclamped, the first stop lands at -0.125 of a field, which puts its faded
    // strip just off the canvas at the default fractions.
    const float left = (p.x - bounds.x - fieldOfView.x / 2 - offset.x) * density;
    const float top = mirrorY ? density * (p.y - bounds.y - fieldOfView.y / 2 - offset.y)
                              : density * (bounds.y + bounds.height - p.y - fieldOfView.y / 2 + offset.y);
    QPainter painter(&canvas);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(left, top, fieldOfView.x * density, fieldOfView.y * density), copy);
}
