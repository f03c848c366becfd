/*
 * Fits a lens model to photographs of the circle grid and uses it to straighten camera frames.
 * AddCalibrationImage turns a frame grey, finds its circle centres, optionally scores the
 * background and hands the collected centres to Calibrate, which solves for the lens through
 * CalibrateLensImages and drops the newest image when it fits badly. Undistort, UndistortFrame and
 * RemapToImage apply the lens through lookup maps built on demand. The maps are shared state and
 * are rebuilt only while mapsDirty is set, so a new lens, model or frame size takes effect through
 * that flag.
 */
#include "geometry/camera/LensCalibrator.h"

#include "core/base/GlobalFlags.h"
#include "core/shapes/BitmapImaging.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kMachineEpsilon = 2.220446049250313e-16;
constexpr float kTextureLimit = 60.0f;
constexpr int kReferenceWidth = 2592;
constexpr int kReferenceHeight = 1944;

// An empty matrix counts as finite. The quiet argument makes checkRange return false for a NaN or
// infinity instead of throwing.
bool AllFinite(const cv::Mat &m)
{
    return m.empty() || cv::checkRange(m, true, nullptr, -DBL_MAX, DBL_MAX);
}

} // namespace

// Odd rows are shifted by one spacing: at 21.75, point j = 2 of row 1 lies at x = (2 * 2 + 1) *
// 21.75 = 108.75 and y = 21.75. The row-by-row order has to match that of the detected centres, as
// the solvers pair the two lists by index.
std::vector<cv::Point3f> CircleGridObjectPoints(const cv::Size &patternSize, float spacing)
{
    std::vector<cv::Point3f> points;
    for (int i = 0; i < patternSize.height; ++i)
        for (int j = 0; j < patternSize.width; ++j)
            points.emplace_back(float((2 * j + i % 2) * spacing), float(i * spacing), 0.0f);
    return points;
}

namespace {

} // namespace

// Builds histograms of the grey steps to the left and lower neighbours, then weighs them. Steps up
// to 9 count 1 each, larger ones the square of their excess: a step of 10 adds 1, one of 20 adds
// 121. Even a flat image therefore scores about 2, one for each direction.
float TextureScore(const cv::Mat &grey, const cv::Mat &skip)
{
    const int w = grey.cols, h = grey.rows;
    if (w == 0 || h == 0)
        return 0.0f;
    qint64 horizontal[256] = {}, vertical[256] = {};
    qint64 counted = 0;
    for (int y = 0; y < h - 1; ++y) {
        const uchar *row = grey.ptr<uchar>(y);
        const uchar *below = grey.ptr<uchar>(y + 1);
        const uchar *skipped = skip.empty() ? nullptr : skip.ptr<uchar>(y);
        for (int x = 1; x < w; ++x) {
            if (skipped && skipped[x])
                continue;
            ++horizontal[std::abs(int(row[x]) - int(row[x - 1]))];
            ++vertical[std::abs(int(row[x]) - int(below[x]))];
            ++counted;
        }
    }
    double sum = 0.0;
    for (int d = 0; d < 256; ++d) {
        const double weight = d <= 9 ? 1.0 : double(d - 9) * double(d - 9);
        sum += weight * double(horizontal[d] + vertical[d]);
    }
    // With a mask the divisor is the number of pixels really compared, so a large card does not
    // dilute the score; the lower bound of 1 avoids dividing by zero when everything is masked.
    const double pixels = skip.empty() ? double(w) * h : double(std::max<qint64>(counted, 1));
    return float(sum / pixels);
}

namespace {

// The card's region of a frame in which its circles were found: the centres' hull grown by
// the distance between neighbouring circles, which covers the circles and the card around them.
cv::Mat CardMask(const cv::Size &size, const std::vector<cv::Point2f> &centres)
{
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC1);
    if (centres.size() < 3)
        return mask;
    std::vector<double> nearest;
    for (size_t i = 0; i < centres.size(); ++i) {
        double best = DBL_MAX;
        for (size_t j = 0; j < centres.size(); ++j)
            if (i != j)
                best = std::min(best, double(cv::norm(centres[i] - centres[j])));
        nearest.push_back(best);
    }
    // The median of the nearest-neighbour distances resists a stray centre. nth_element is enough,
    // as only the middle value has to be in place.
    std::nth_element(nearest.begin(), nearest.begin() + nearest.size() / 2, nearest.end());
    const int grow = std::max(1, int(std::lround(nearest[nearest.size() / 2])));
    std::vector<cv::Point2f> hull;
    cv::convexHull(centres, hull);
    std::vector<cv::Point> outline;
    for (const cv::Point2f &p : hull)
        outline.emplace_back(int(std::lround(p.x)), int(std::lround(p.y)));
    cv::fillConvexPoly(mask, outline, cv::Scalar(255));
    // The line reaches half its thickness to each side, so a median distance of 40 gives an
    // 80-pixel line that extends the filled hull by 40 pixels.
    cv::polylines(mask, std::vector<std::vector<cv::Point>>{outline}, true, cv::Scalar(255), 2 * grow);
    return mask;
}

} // namespace

float BackgroundTextureScore(const cv::Mat &grey, const std::vector<cv::Point2f> &centres)
{
    // Sensor noise is a pixel wide; a bed's cells and walls are several.
    cv::Mat smooth;
    cv::medianBlur(grey, smooth, 3);
    return TextureScore(smooth, centres.empty() ? cv::Mat() : CardMask(grey.size(), centres));
}

bool FindCircleGrid(const cv::Mat &grey, std::vector<cv::Point2f> &centres)
{
    // OpenCV's default blob parameters, spelt out: dark round blobs. The sizes are those of
    // a frame of the reference sensor (2592 x 1944) and grow with larger frames, whose
    // circles are larger at the same framing.
    const double scale = std::max(1.0, double(grey.cols) * grey.rows / (double(kReferenceWidth) * kReferenceHeight));
    cv::SimpleBlobDetector::Params params;
    params.thresholdStep = 10;
    params.minThreshold = 50;
    params.maxThreshold = 220;
    params.minRepeatability = 2;
    // The scale is a ratio of areas, so the area limits grow with it and the distance with its
    // root: a 5184 x 3888 frame has scale 4, giving areas of 100 to 20000 and a distance of 20
    // pixels. Smaller frames keep scale 1.
    params.minDistBetweenBlobs = float(10 * std::sqrt(scale));
    params.filterByColor = true;
    params.blobColor = 0;
    params.filterByArea = true;
    params.minArea = float(25 * scale);
    params.maxArea = float(5000 * scale);
    params.filterByCircularity = false;
    params.filterByInertia = true;
    params.minInertiaRatio = 0.1f;
    params.filterByConvexity = true;
    params.minConvexity = 0.95f;
    const cv::Ptr<cv::FeatureDetector> detector = cv::SimpleBlobDetector::create(params);
    try {
        return cv::findCirclesGrid(grey, cv::Size(LensCalibrator::kPatternColumns, LensCalibrator::kPatternRows),
                                   centres, cv::CALIB_CB_ASYMMETRIC_GRID, detector);
    } catch (const cv::Exception &e) {
        qWarning() << "Circle grid detection failed:" << e.what();
        return false;
    }
}

// Projects the pattern through the solved lens and each image's pose and compares it with the
// detected centres. The result is the root mean square over all points, not the mean of the image
// values: two images of 44 points with errors 1 and 3 give sqrt((44 + 396) / 88), about 2.24.
// Without points it is 0.
double ComputeReprojectionErrors(bool fisheye, const std::vector<std::vector<cv::Point3f>> &objectPoints,
                                 const std::vector<std::vector<cv::Point2f>> &imagePoints,
                                 const std::vector<cv::Mat> &rvecs, const std::vector<cv::Mat> &tvecs,
                                 const cv::Mat &cameraMatrix, const cv::Mat &distCoeffs,
                                 std::vector<float> &perImageErrors)
{
    perImageErrors.assign(objectPoints.size(), 0.0f);
    double totalErr = 0.0;
    size_t totalPoints = 0;
    for (size_t i = 0; i < objectPoints.size(); ++i) {
        std::vector<cv::Point2f> projected;
        if (fisheye)
            cv::fisheye::projectPoints(objectPoints[i], projected, rvecs[i], tvecs[i], cameraMatrix, distCoeffs, 0.0);
        else
            cv::projectPoints(objectPoints[i], rvecs[i], tvecs[i], cameraMatrix, distCoeffs, projected,
                              cv::noArray(), 0.0);
        const double err = cv::norm(cv::Mat(imagePoints[i]), cv::Mat(projected), cv::NORM_L2);
        const size_t n = objectPoints[i].size();
        perImageErrors[i] = float(std::sqrt(err * err / double(n)));
        totalErr += err * err;
        totalPoints += n;
    }
    return totalPoints ? std::sqrt(totalErr / double(totalPoints)) : 0.0;
}

bool CalibrateLensImages(bool fisheye, const std::vector<std::vector<cv::Point2f>> &imagePoints,
                         const QSize &imageSize, const cv::Size &patternSize, float spacing,
                         cv::Mat &cameraMatrix, cv::Mat &distCoeffs, std::vector<cv::Mat> &rvecs,
                         std::vector<cv::Mat> &tvecs, std::vector<float> &perImageErrors,
                         double &averageError)
{
    cameraMatrix = cv::Mat::eye(3, 3, CV_64F);
    distCoeffs = cv::Mat();
    const std::vector<std::vector<cv::Point3f>> objectPoints(imagePoints.size(),
                                                             CircleGridObjectPoints(patternSize, spacing));
    const cv::Size size(imageSize.width(), imageSize.height());
    try {
        if (fisheye) {
            const double rms = cv::fisheye::calibrate(
                objectPoints, imagePoints, size, cameraMatrix, distCoeffs, rvecs, tvecs,
                cv::fisheye::CALIB_RECOMPUTE_EXTRINSIC | cv::fisheye::CALIB_FIX_SKEW,
                cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 100, kMachineEpsilon));
            qCDebug(lcKerfXpert) << "RMS error reported by fisheye::calibrateCamera:" << rms;
        } else {
            distCoeffs = cv::Mat::zeros(8, 1, CV_64F);
            const double rms = cv::calibrateCamera(
                objectPoints, imagePoints, size, cameraMatrix, distCoeffs, rvecs, tvecs, 0,
                cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 30, kMachineEpsilon));
            qCDebug(lcKerfXpert) << "RMS error reported by calibrateCamera:" << rms;
        }
    } catch (const cv::Exception &e) {
        // Degenerate input (too few views, collinear points): no lens from this run.
        qWarning() << "Lens calibration failed:" << e.what();
        cameraMatrix = cv::Mat::eye(3, 3, CV_64F);
        // The NaN errors make Calibrate drop the newest image, since it rejects an error that is
        // not finite.
        perImageErrors.assign(imagePoints.size(), std::numeric_limits<float>::quiet_NaN());
        averageError = std::numeric_limits<double>::quiet_NaN();
        return false;
    }
    const bool ok = AllFinite(cameraMatrix) && AllFinite(distCoeffs);
    averageError = ComputeReprojectionErrors(fisheye, objectPoints, imagePoints, rvecs, tvecs, cameraMatrix,
                                             distCoeffs, perImageErrors);
    qCDebug(lcKerfXpert) << "Reproj error: " << averageError;
    // Pixel errors grow with resolution, so wider frames are scaled back: 1.0 at a width of 5184
    // becomes 0.5. The per-image errors stay in pixels of the frame.
    if (imageSize.width() > kReferenceWidth)
        averageError /= double(imageSize.width()) / kReferenceWidth;
    return ok;
}

LensCalibrator::LensCalibrator() = default;

// The collected centres go along with their counters and errors, so the next image starts a new
// set. The maps become stale because each model builds them in its own way.
void LensCalibrator::SetFisheye(bool on)
{
    fisheye = on;
    imageCount = 0;
    imagesToKeep = 0;
    averageError = 0.0f;
    newestImageError = 0.0f;
    imagePoints.clear();
    mapsDirty = true;
}

void LensCalibrator::SetCameraMatrix(const cv::Mat &matrix)
{
    matrix.convertTo(cameraMatrix, CV_64F);
    calibrated = true;
    mapsDirty = true;
}

void LensCalibrator::SetDistortionCoefficients(const cv::Mat &coefficients)
{
    coefficients.convertTo(distCoeffs, CV_64F);
    calibrated = true;
    mapsDirty = true;
}

// The order matters: the texture check may refuse a frame whose circles were found, and the stored
// images change only after both checks, so a frame refused there leaves the set and the lens as
// they were.
float LensCalibrator::AddCalibrationImage(const QImage &frame, QImage &preview, bool &found, bool rotate90,
                                          bool textureCheck)
{
    const QImage grey = frame.format() == QImage::Format_Grayscale8 ? frame
                                                                     : frame.convertToFormat(QImage::Format_Grayscale8);
    QImageToMat(grey, greyFrame, imageSize, false, rotate90);
    std::vector<cv::Point2f> centres;
    found = FindCircleGrid(greyFrame, centres);
    // The bed is judged around the card, not on the card's own sharp circles.
    if (textureCheck) {
        const float score = BackgroundTextureScore(greyFrame, found ? centres : std::vector<cv::Point2f>());
        qCDebug(lcKerfXpert) << "Texture score:" << score;
        if (score > kTextureLimit) {
            found = false;
            return kScoreTooTextured;
        }
    }
    if (!found)
        return kScoreNotFound;
    // Keeps the first imagesToKeep images before the new one is added: with five stored and three
    // to keep, two are removed and the set ends at four. At 0 the new image replaces the whole
    // set.
    while (imagePoints.size() > size_t(std::max(imagesToKeep, 0))) {
        imagePoints.pop_back();
        --imageCount;
    }
    imagePoints.push_back(centres);
    ++imageCount;
    if (Calibrate(imageSize, cv::Size(kPatternColumns, kPatternRows), kGridSpacing)) {
        mapsDirty = true;
        calibrated = true;
    }
    if (calibrated)
        RemapToImage(greyFrame, preview, false);
    return newestImageError;
}

// Solves over all stored images, then judges the newest against the mean of the others. With
// errors 0.5, 0.7 and 2.0 the mean is 0.6 and the limit 1.8, so the third image is removed and the
// result is false. imagePoints and imageCount have to shrink together.
bool LensCalibrator::Calibrate(const QSize &size, const cv::Size &patternSize, float spacing)
{
    std::vector<cv::Mat> rvecs, tvecs;
    std::vector<float> errors;
    double average = 0.0;
    const bool ok = CalibrateLensImages(fisheye, std::vector<std::vector<cv::Point2f>>(imagePoints), size, patternSize,
                                        spacing, cameraMatrix, distCoeffs, rvecs, tvecs, errors, average);
    qCDebug(lcKerfXpert).noquote() << QString::asprintf("%s. avg reprojection error = %.2f",
                                            ok ? "Calibration succeeded" : "Calibration failed", average);
    averageError = float(average);
    if (!imagePoints.empty() && !errors.empty()) {
        newestImageError = errors.back();
        double others = 0.0;
        for (size_t i = 0; i + 1 < errors.size(); ++i)
            others += errors[i];
        const double mean = others / double(errors.size() - 1); // NaN for a single image
        // A comparison with NaN is false, so a single image passes the first test and is dropped
        // only if its own error is not finite.
        if (newestImageError > 3.0 * mean || !std::isfinite(newestImageError)) {
            imagePoints.pop_back();
            --imageCount;
            newestImageError = kScoreOutlier;
            qCDebug(lcKerfXpert) << "image rejected as outlier";
            return false;
        }
    }
    return ok;
}

// Does nothing while the maps are current, since building them costs work for each pixel. CV_16SC2
// stores fixed-point positions, which remap handles faster than floats.
void LensCalibrator::BuildUndistortMaps()
{
    if (!mapsDirty)
        return;
    mapSize = imageSize;
    const cv::Size size(mapSize.width(), mapSize.height());
    cv::Mat k;
    cameraMatrix.convertTo(k, CV_64F);
    const cv::Mat r = cv::Mat::eye(3, 3, CV_64F);
    if (fisheye) {
        cv::Mat p;
        // Balance 1.0 yields an output matrix that keeps the whole fisheye view, at the price of
        // empty areas, which remap fills with black. The standard branch reuses k instead, so
        // focal length and centre stay the same.
        cv::fisheye::estimateNewCameraMatrixForUndistortRectify(k, distCoeffs, size, r, p, 1.0, size, 1.0);
        cv::fisheye::initUndistortRectifyMap(k, distCoeffs, r, p, size, CV_16SC2, map1, map2);
    } else {
        cv::initUndistortRectifyMap(k, distCoeffs, r, k, size, CV_16SC2, map1, map2);
    }
    mapsDirty = false;
}

void LensCalibrator::RemapToImage(const cv::Mat &in, QImage &out, bool colour)
{
    // A frame of another size than the maps were built for needs maps of its size.
    if (imageSize != mapSize)
        mapsDirty = true;
    BuildUndistortMaps();
    cv::remap(in, undistorted, map1, map2, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    MatToQImage(undistorted, out, colour);
    if (colour && !out.isNull())
        out = out.convertToFormat(QImage::Format_RGB32);
}

void LensCalibrator::Undistort(const QImage &in, QImage &out, bool colour, bool rotate90)
{
    // Without a lens the frame comes back as it is, so colour and rotate90 have no effect here;
    // UndistortFrame does convert in that case.
    if (!calibrated) {
        out = in;
        return;
    }
    QImageToMat(in, converted, imageSize, colour, rotate90);
    RemapToImage(converted, out, colour);
}

// Both branches leave their result in undistorted, and out refers to that same pixel memory. A
// later frame can overwrite it, so a caller that keeps the picture needs a clone.
void LensCalibrator::UndistortFrame(const QImage &in, cv::Mat &out, bool colour, bool rotate90)
{
    if (calibrated) {
        QImageToMat(in, converted, imageSize, colour, rotate90);
        if (imageSize != mapSize)
            mapsDirty = true;
        BuildUndistortMaps();
        cv::remap(converted, undistorted, map1, map2, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    } else {
        QImageToMat(in, undistorted, imageSize, colour, rotate90);
    }
    out = undistorted;
}
