#pragma once

// A camera's view of the printed calibration card, rendered from a known lens and pose.
#include <QImage>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>
#include <vector>

namespace kxtest {

// The printed calibration card (11 rows of 4 circles, every other row shifted by half a
// step, 21.75 units apart) seen through a lens: camera matrix k, distortion coefficients
// dist (pinhole model), the card turned by the Rodrigues angles with its middle at centre.
// The lens softens edges by blur (a Gaussian's sigma in pixels, 0 for none); without a
// background the card fills the frame, with one (a grey matrix of the frame's size) the card
// lies on it with a margin of one step. A fisheye lens takes four coefficients of OpenCV's
// fisheye model instead.
inline QImage CircleCard(const cv::Size &frame, const cv::Mat &k, const cv::Mat &dist, const cv::Vec3d &angles,
                         const cv::Vec3d &centre, double blur = 1.5, const cv::Mat &background = cv::Mat(),
                         bool fisheye = false)
{
    const auto project = [&](const std::vector<cv::Point3f> &points, const cv::Mat &t, std::vector<cv::Point2f> &seen) {
        if (fisheye)
            cv::fisheye::projectPoints(points, seen, cv::Mat(angles), t, k, dist);
        else
            cv::projectPoints(points, cv::Mat(angles), t, k, dist, seen);
    };
    const double step = 21.75, radius = 6.0;
    cv::Mat img(frame, CV_8UC1, cv::Scalar(255));
    cv::Mat r;
    cv::Rodrigues(cv::Mat(angles), r);
    const cv::Mat middle = (cv::Mat_<double>(3, 1) << 3.5 * step, 5.0 * step, 0.0);
    const cv::Mat t = cv::Mat(centre) - r * middle;
    if (!background.empty()) {
        background.copyTo(img);
        const std::vector<cv::Point3f> corners{{float(-step), float(-step), 0.0f},
                                               {float(8 * step), float(-step), 0.0f},
                                               {float(8 * step), float(11 * step), 0.0f},
                                               {float(-step), float(11 * step), 0.0f}};
        std::vector<cv::Point2f> seen;
        project(corners, t, seen);
        std::vector<cv::Point> card;
        for (const cv::Point2f &p : seen)
            card.emplace_back(int(std::lround(p.x)), int(std::lround(p.y)));
        cv::fillConvexPoly(img, card, cv::Scalar(255));
    }
    for (int row = 0; row < 11; ++row)
        for (int col = 0; col < 4; ++col) {
            const double cx = (2 * col + row % 2) * step, cy = row * step;
            std::vector<cv::Point3f> rim;
            for (int a = 0; a < 72; ++a)
                rim.emplace_back(float(cx + radius * std::cos(a * M_PI / 36.0)),
                                 float(cy + radius * std::sin(a * M_PI / 36.0)), 0.0f);
            std::vector<cv::Point2f> seen;
            project(rim, t, seen);
            std::vector<cv::Point> poly;
            for (const cv::Point2f &p : seen)
                poly.emplace_back(int(std::lround(p.x * 16.0)), int(std::lround(p.y * 16.0)));
            cv::fillPoly(img, std::vector<std::vector<cv::Point>>{poly}, cv::Scalar(0), cv::LINE_AA, 4);
        }
    if (blur > 0)
        cv::GaussianBlur(img, img, cv::Size(0, 0), blur);
    QImage out(img.cols, img.rows, QImage::Format_Grayscale8);
    for (int y = 0; y < img.rows; ++y)
        std::memcpy(out.scanLine(y), img.ptr(y), size_t(img.cols));
    return out;
}

} // namespace kxtest
