/*
 * Turns four clicked marks into a perspective matrix and a map scale. PlaceMarker edits the
 * caller's marker list click by click and reports Completed once a fourth marker passes
 * MarkersInOrder. Solve tests the list afresh, since a later move is not checked for order, and
 * fills the Result after the last check that can fail. Store then writes that Result into the
 * device keys. Nothing is kept here between calls: markers and Result belong to the caller.
 */
#include "geometry/camera/CameraAlignment.h"

#include "core/base/GlobalFlags.h"
#include "core/base/LaserEvent.h"
#include "core/device/DeviceProfile.h"
#include "core/geometry/Point2.h"
#include "geometry/camera/CameraSettings.h"
#include "core/geometry/DebugFlag.h"

#include <opencv2/imgproc.hpp>

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace CameraAlignment {

namespace {

float Distance(const QPointF &a, const QPointF &b)
{
    const float dx = float(a.x() - b.x()), dy = float(a.y() - b.y());
    return std::sqrt(dx * dx + dy * dy);
}

bool Finite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

// Whole-number division: a 2592 pixel wide image gives 81 pixels, and one narrower than 32 gives
// 0, so nothing can be grabbed there.
int GrabRadius(int imageWidth)
{
    return imageWidth / 32;
}

// Compares the sign of the cross product of the two sides at each corner. For (0,0), (1,0), (0,1),
// (1,1) the first turn is positive and the second negative, so the order is refused.
bool MarkersInOrder(const QVector<QPointF> &m)
{
    if (m.size() != 4)
        return false;
    int sign = 0;
    for (int k = 0; k < 4; ++k) {
        const QPointF &a = m[k], &b = m[(k + 1) % 4], &c = m[(k + 2) % 4];
        Point2 u(float(b.x() - a.x()), float(b.y() - a.y()));
        Point2 v(float(c.x() - b.x()), float(c.y() - b.y()));
        Point2::Normalize(u);
        Point2::Normalize(v);
        const float turn = u.x * v.y - u.y * v.x;
        // A straight corner, turn 0, counts as positive; Solve refuses three markers on a line
        // before it calls this.
        const int s = turn >= 0 ? 1 : -1;
        if (k == 0)
            sign = s;
        else if (s != sign)
            return false;
    }
    return true;
}

Placement PlaceMarker(QVector<QPointF> &markers, const QPointF &click, int imageWidth)
{
    if (!Finite(click))
        return Placement::Ignored;
    const float r = float(GrabRadius(imageWidth));
    // Moving comes before the count check, so a full set of four can still be corrected. The first
    // marker in the list within reach wins.
    for (QPointF &m : markers)
        if (Distance(m, click) < r) {
            m = click;
            return Placement::Moved;
        }
    if (markers.size() >= 4)
        return Placement::Ignored;
    markers.append(click);
    if (markers.size() < 4)
        return Placement::Added;
    if (MarkersInOrder(markers))
        return Placement::Completed;
    // A crossed set is dropped whole, so the next click starts again at marker 1.
    markers.clear();
    return Placement::OutOfOrder;
}

bool Solve(const Input &in, Result &result, QString &error)
{
    if (in.markers.size() != 4) {
        error = QStringLiteral("The alignment needs four markers, %1 placed.").arg(in.markers.size());
        return false;
    }
    if (in.imageWidth <= 0 || in.imageHeight <= 0) {
        error = QStringLiteral("The captured image is empty.");
        return false;
    }
    if (!std::isfinite(in.targetScale) || in.targetScale <= 0) {
        error = QStringLiteral("The pattern scale must be above zero.");
        return false;
    }
    if (!std::isfinite(in.workWidth) || !std::isfinite(in.workHeight) || in.workWidth <= 0
        || in.workHeight <= 0) {
        error = QStringLiteral("The work area has no size.");
        return false;
    }
    std::vector<cv::Point2f> src;
    for (const QPointF &m : in.markers) {
        if (!Finite(m)) {
            error = QStringLiteral("A marker is not a point on the image.");
            return false;
        }
        // Marker y is minus the row, so negating it gives back the pixel row.
        src.emplace_back(float(m.x()), float(-m.y()));
    }
    // Repeated markers and three on one line leave no perspective to solve: each corner's
    // triangle must have an area that is not negligible against the sides about it.
    for (int k = 0; k < 4; ++k)
        for (int j = k + 1; j < 4; ++j)
            if (cv::norm(src[size_t(k)] - src[size_t(j)]) < 1.0) {
                error = QStringLiteral("Markers %1 and %2 lie on the same point.").arg(k + 1).arg(j + 1);
                return false;
            }
    for (int k = 0; k < 4; ++k) {
        const cv::Point2d a = src[size_t(k)], b = src[size_t((k + 1) % 4)], c = src[size_t((k + 2) % 4)];
        const cv::Point2d u = b - a, v = c - b;
        const double cross = std::abs(u.x * v.y - u.y * v.x);
        // cross over the two lengths is the sine of the turn, so the limit is about 0.06 degrees.
        // Repeated points must be refused earlier: a zero side makes both hands of this test 0,
        // and it would not fire.
        if (cross < 1e-3 * cv::norm(u) * cv::norm(v)) {
            error = QStringLiteral("Markers %1, %2 and %3 lie on one line.")
                        .arg(k + 1).arg((k + 1) % 4 + 1).arg((k + 2) % 4 + 1);
            return false;
        }
    }
    if (!MarkersInOrder(in.markers)) {
        error = QStringLiteral("The markers were not clicked in numbered order.");
        return false;
    }

    const float sides[4] = {float(cv::norm(src[0] - src[1])), float(cv::norm(src[1] - src[2])),
                            float(cv::norm(src[2] - src[3])), float(cv::norm(src[3] - src[0]))};
    // Pixels per 180 mm, taken from the shortest side. With 900 pixels at scale 1, G is 180 / 900
    // = 0.2 mm per pixel, and 2592 columns span 518.4 mm.
    const double d = double(*std::min_element(sides, sides + 4)) / in.targetScale;
    double G = kMarkSpacing / d;
    const double wmm = in.imageWidth * G, hmm = in.imageHeight * G;
    const double xs = wmm / (1.1 * in.workWidth), ys = hmm / (1.1 * in.workHeight);
    qCDebug(lcKerfXpert) << "scale:" << in.targetScale * 100;
    qCDebug(lcKerfXpert) << "diff:" << d;
    qCDebug(lcKerfXpert) << "I2W" << G << "W" << wmm << "H" << hmm;
    if (in.autoCaptureMode)
        G *= 1.14;
    // G shrinks only if the image exceeds 1.1 times the work area on both axes: ratios 1.5 and 1.2
    // divide it by 1.2. The 1.14 factor does not enter these ratios.
    const double m = std::min(xs, ys);
    if (m > 1)
        G /= m;
    const double M = 1.0 / G;
    // Half the pattern's side in output pixels: at scale 1 and G = 0.2, M is 5 and N is 450.
    const double N = in.targetScale * kMarkSpacing * 0.5 * M;
    qCDebug(lcKerfXpert) << "xs" << xs << "ys" << ys << "nI2W" << G;
    qCDebug(lcKerfXpert) << "imgScale" << M;
    qCDebug(lcKerfXpert) << "DPM:" << 1000 * M;
    const int cx = in.imageWidth / 2, cy = in.imageHeight / 2;
    // Same order as the markers: top left, top right, bottom right, bottom left.
    const cv::Point2f dst[4] = {{float(cx - N), float(cy - N)}, {float(cx + N), float(cy - N)},
                                {float(cx + N), float(cy + N)}, {float(cx - N), float(cy + N)}};
    const cv::Mat P = cv::getPerspectiveTransform(src.data(), dst);
    if (P.empty() || !cv::checkRange(P)) {
        error = QStringLiteral("The markers give no perspective.");
        return false;
    }
    result.perspective = P.clone();
    result.columns = MatrixToColumns(P);
    // The inverse of OverheadDotsPerMetre: M = 5 on a 2592 pixel wide image is 5000 dots per
    // metre, and 5000 / 5800 is about 0.862.
    result.mapScale = float((1000.0 * M) / (in.imageWidth / kNominalWidth * kNominalDotsPerMetre));
    result.mmPerPixel = G;
    result.pixelsPerMm = M;
    result.halfSide = N;
    for (int k = 0; k < 4; ++k)
        result.destination[k] = QPointF(double(dst[k].x), double(dst[k].y));
    return true;
}

void Store(DeviceProfile &device, const Result &result)
{
    device.SetBool(CameraKeys::IsHeadCamera, false);
    device.SetDoubleList(CameraKeys::InversePerspective, result.columns);
    device.SetFloat(CameraKeys::MapScale, result.mapScale);
    // Sent after the three writes, so that a handler reading the keys finds the complete new
    // alignment.
    SendLaserEvent(LE_DeviceOrUnitsChanged);
}

} // namespace CameraAlignment
