// The lens model against circle-grid photographs rendered through a known lens: the
// calibration must give that lens back, and undistortion must put points where the lens
// without distortion would have seen them.
#include "geometry/camera/LensCalibrator.h"

#include "tests/support/CircleCard.h"

#include <QImage>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

const cv::Size kFrame(1280, 960);

cv::Mat TrueCamera()
{
    return (cv::Mat_<double>(3, 3) << 900.0, 0.0, 652.0, 0.0, 905.0, 470.0, 0.0, 0.0, 1.0);
}

cv::Mat TrueDistortion()
{
    return (cv::Mat_<double>(5, 1) << -0.22, 0.06, 0.0012, -0.0008, 0.0);
}

// Where the card is held for the calibration photos.
const struct
{
    cv::Vec3d angles;
    cv::Vec3d at;
} kPoses[] = {
    {{0.0, 0.0, 0.0}, {0, 0, 380}},       {{0.35, 0.0, 0.05}, {-120, -60, 420}}, {{-0.3, 0.2, 0.0}, {130, 70, 430}},
    {{0.1, -0.35, 0.2}, {140, -70, 440}}, {{-0.2, 0.3, -0.1}, {-140, 70, 430}},  {{0.25, 0.25, 0.3}, {0, 80, 460}},
    {{-0.25, -0.2, -0.2}, {0, -80, 450}}, {{0.0, 0.4, 0.0}, {-170, 0, 440}},     {{0.3, -0.1, 1.2}, {170, 20, 460}},
    {{-0.1, -0.3, -1.0}, {-60, 40, 380}},
};

// The printed grid seen from a pose through the true lens.
QImage RenderGrid(const cv::Vec3d &angles, const cv::Vec3d &centreAt)
{
    return kxtest::CircleCard(kFrame, TrueCamera(), TrueDistortion(), angles, centreAt);
}

// The darkest blob's centroid within a window around a point of a grey image.
cv::Point2d DarkCentroid(const QImage &img, const cv::Point2d &around, int half)
{
    double sx = 0, sy = 0, sw = 0;
    for (int y = int(around.y) - half; y <= int(around.y) + half; ++y)
        for (int x = int(around.x) - half; x <= int(around.x) + half; ++x) {
            if (x < 0 || y < 0 || x >= img.width() || y >= img.height())
                continue;
            const double w = 255.0 - qGray(img.pixel(x, y));
            sx += w * x;
            sy += w * y;
            sw += w;
        }
    return sw > 0 ? cv::Point2d(sx / sw, sy / sw) : cv::Point2d(-1, -1);
}

} // namespace

TEST(LensCalibrator, RecoversARenderedLensAndUndistortsAFrame)
{
    LensCalibrator lens;
    lens.SetFisheye(false);
    lens.SetImagesToKeep(100);
    EXPECT_FALSE(lens.IsCalibrated());

    int kept = 0;
    for (const auto &pose : kPoses) {
        QImage preview;
        bool found = false;
        const QImage shot = RenderGrid(pose.angles, pose.at);
        const float score = lens.AddCalibrationImage(shot, preview, found, false, true);
        ASSERT_TRUE(found) << "pose " << kept;
        EXPECT_LT(score, 1.0f) << "pose " << kept;
        ++kept;
        EXPECT_EQ(lens.ImageCount(), kept);
        EXPECT_EQ(preview.isNull(), !lens.IsCalibrated());
    }
    ASSERT_TRUE(lens.IsCalibrated());
    EXPECT_LT(lens.AverageError(), 0.3f);

    const cv::Mat k = lens.CameraMatrix();
    const cv::Mat kTrue = TrueCamera();
    for (const auto &e : {std::make_pair(0, 0), std::make_pair(1, 1), std::make_pair(0, 2), std::make_pair(1, 2)})
        EXPECT_NEAR(k.at<double>(e.first, e.second), kTrue.at<double>(e.first, e.second), 4.0)
            << "K(" << e.first << "," << e.second << ")";
    const cv::Mat d = lens.DistortionCoefficients();
    ASSERT_EQ(d.total(), 5u);
    const double tolerance[] = {0.01, 0.03, 0.001, 0.001, 0.05};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(d.at<double>(i), TrueDistortion().at<double>(i), tolerance[i]) << "coefficient " << i;

    // Dots photographed through the true lens land, once undistorted, where the lens
    // without distortion puts them (the undistorted frame keeps the camera matrix).
    const std::vector<cv::Point2d> wanted = {{120, 100}, {1150, 120}, {640, 480}, {200, 860}, {1100, 850}, {900, 300}};
    cv::Mat frame(kFrame, CV_8UC1, cv::Scalar(255));
    for (const cv::Point2d &p : wanted) {
        const cv::Mat kInv = kTrue.inv();
        const cv::Mat ray = kInv * (cv::Mat_<double>(3, 1) << p.x, p.y, 1.0);
        std::vector<cv::Point3f> obj{cv::Point3f(float(ray.at<double>(0)), float(ray.at<double>(1)), 1.0f)};
        std::vector<cv::Point2f> seen;
        cv::projectPoints(obj, cv::Vec3d(0, 0, 0), cv::Vec3d(0, 0, 0), kTrue, TrueDistortion(), seen);
        cv::circle(frame, cv::Point(int(std::lround(seen[0].x * 16)), int(std::lround(seen[0].y * 16))), 4 * 16,
                   cv::Scalar(0), cv::FILLED, cv::LINE_AA, 4);
    }
    QImage photo(frame.cols, frame.rows, QImage::Format_Grayscale8);
    for (int y = 0; y < frame.rows; ++y)
        std::memcpy(photo.scanLine(y), frame.ptr(y), size_t(frame.cols));
    QImage straight;
    lens.Undistort(photo, straight, false, false);
    ASSERT_EQ(straight.size(), photo.size());
    for (const cv::Point2d &p : wanted) {
        const cv::Point2d c = DarkCentroid(straight, p, 12);
        EXPECT_NEAR(c.x, p.x, 1.5) << p.x << "," << p.y;
        EXPECT_NEAR(c.y, p.y, 1.5) << p.x << "," << p.y;
    }
    // The raw photo has the corner dot elsewhere, by more than the tolerance.
    EXPECT_GT(cv::norm(DarkCentroid(photo, wanted[0], 12) - wanted[0]), 3.0);
}

TEST(LensCalibrator, UncalibratedLensLeavesFramesAloneAndTextureCheckRefuses)
{
    LensCalibrator lens;
    QImage frame(40, 30, QImage::Format_RGB32);
    frame.fill(Qt::gray);
    frame.setPixel(0, 0, qRgb(10, 20, 30));
    QImage out;
    lens.Undistort(frame, out, true, true);
    EXPECT_EQ(out, frame) << "not calibrated: neither converted nor rotated";
    cv::Mat m;
    lens.UndistortFrame(frame, m, false, true);
    EXPECT_EQ(m.cols, 30);
    EXPECT_EQ(m.rows, 40) << "the matrix form is converted and rotated all the same";

    // Two pixels apart by d horizontally score (weight(d) + 1) / 4 on a 2 x 2 image.
    const struct
    {
        int d;
        float score;
        float result;
    } cases[] = {{24, 56.5f, LensCalibrator::kScoreNotFound}, {25, 64.25f, LensCalibrator::kScoreTooTextured}};
    for (const auto &c : cases) {
        QImage grey(2, 2, QImage::Format_Grayscale8);
        grey.fill(0);
        grey.scanLine(0)[1] = uchar(c.d);
        grey.scanLine(1)[1] = uchar(c.d);
        EXPECT_FLOAT_EQ(TextureScore(cv::Mat(2, 2, CV_8UC1, grey.bits(), size_t(grey.bytesPerLine()))), c.score);
        QImage preview;
        bool found = true;
        EXPECT_EQ(lens.AddCalibrationImage(grey, preview, found, false, true), c.result) << c.d;
        EXPECT_FALSE(found);
        EXPECT_TRUE(preview.isNull());
    }
    EXPECT_EQ(lens.ImageCount(), 0);
}

namespace {

// Gaussian pixel noise of a sigma added to a grey photo in place.
void AddNoise(QImage &photo, double sigma)
{
    cv::Mat view(photo.height(), photo.width(), CV_8UC1, photo.bits(), size_t(photo.bytesPerLine()));
    cv::Mat sum;
    view.convertTo(sum, CV_16SC1);
    cv::Mat noise(view.size(), CV_16SC1);
    cv::RNG rng(7);
    rng.fill(noise, cv::RNG::NORMAL, 0, sigma);
    sum += noise;
    sum.convertTo(view, CV_8UC1);
}

// A honeycomb bed: dark walls six pixels wide around cells of 80.
cv::Mat HoneycombBed(const cv::Size &frame)
{
    cv::Mat bed(frame, CV_8UC1, cv::Scalar(170));
    for (int row = 0; row * 70 < frame.height + 80; ++row)
        for (int col = 0; col * 80 < frame.width + 80; ++col) {
            const cv::Point2d c(col * 80.0 + (row % 2) * 40.0, row * 70.0);
            std::vector<cv::Point> hex;
            for (int a = 0; a < 6; ++a)
                hex.emplace_back(int(c.x + 46 * std::cos(M_PI / 6 + a * M_PI / 3)),
                                 int(c.y + 46 * std::sin(M_PI / 6 + a * M_PI / 3)));
            cv::polylines(bed, std::vector<std::vector<cv::Point>>{hex}, true, cv::Scalar(40), 6);
        }
    return bed;
}

float WholeFrameTexture(QImage &photo)
{
    return TextureScore(cv::Mat(photo.height(), photo.width(), CV_8UC1, photo.bits(), size_t(photo.bytesPerLine())));
}

// One photo given to a fresh lens with the bed check on, as the wizard does.
float Judge(const QImage &photo, bool fisheye, bool &found)
{
    LensCalibrator lens;
    lens.SetFisheye(fisheye);
    QImage preview;
    found = false;
    return lens.AddCalibrationImage(photo, preview, found, false, true);
}

} // namespace

TEST(LensCalibrator, SharpOrNoisyCardsPassTheBedCheckThroughEitherLensAndAHoneycombBedDoesNot)
{
    // A fisheye of a shorter focal length sees the card from nearer, at the same angles.
    const double fisheyeF = 560.0;
    const cv::Mat fisheyeK = (cv::Mat_<double>(3, 3) << fisheyeF, 0.0, 642.0, 0.0, fisheyeF, 478.0, 0.0, 0.0, 1.0);
    const cv::Mat fisheyeD = (cv::Mat_<double>(4, 1) << -0.03, 0.006, -0.001, 0.0002);
    const cv::Mat bed = HoneycombBed(kFrame);
    int refusedByTheWholeFrame = 0, shots = 0;
    for (const bool fisheye : {false, true}) {
        const cv::Mat &k = fisheye ? fisheyeK : TrueCamera();
        const cv::Mat d = fisheye ? fisheyeD : TrueDistortion();
        const double near = fisheye ? fisheyeF / TrueCamera().at<double>(0, 0) : 1.0;
        // Six poses, each sharp and noisy: twelve photos through each lens.
        for (const size_t p : {0, 1, 2, 3, 5, 6}) {
            const cv::Vec3d at = kPoses[p].at * near;
            for (const bool noisy : {false, true}) {
                QImage photo = kxtest::CircleCard(kFrame, k, d, kPoses[p].angles, at, noisy ? 1.0 : 0.0, cv::Mat(), fisheye);
                if (noisy)
                    AddNoise(photo, 12);
                ++shots;
                refusedByTheWholeFrame += WholeFrameTexture(photo) > 60.0f ? 1 : 0;
                bool found = false;
                const float score = Judge(photo, fisheye, found);
                EXPECT_TRUE(found) << (fisheye ? "fisheye" : "standard") << " pose " << p << (noisy ? " noisy" : " sharp")
                                   << ": " << score << " (whole frame " << WholeFrameTexture(photo) << ")";
                EXPECT_NE(score, LensCalibrator::kScoreTooTextured);
            }
        }
        // The card held over a honeycomb bed: refused, though the card is found.
        const QImage onBed = kxtest::CircleCard(kFrame, k, d, kPoses[0].angles, kPoses[0].at * near, 1.0, bed, fisheye);
        bool found = true;
        EXPECT_EQ(Judge(onBed, fisheye, found), LensCalibrator::kScoreTooTextured) << (fisheye ? "fisheye" : "standard");
        EXPECT_FALSE(found);
    }
    // Every shot is one the whole frame's texture refuses: the card's own edges are sharp.
    EXPECT_EQ(refusedByTheWholeFrame, shots);
}

TEST(LensCalibrator, FindsTheCardInA12MpxPhotoAndJudgesTheBedAroundIt)
{
    // A 12 Mpx sensor at normal framing: the card's circles are twice the largest blob the
    // reference sensor's limits take.
    const cv::Size frame(4000, 3000);
    const cv::Mat k = (cv::Mat_<double>(3, 3) << 3200.0, 0.0, 2000.0, 0.0, 3200.0, 1500.0, 0.0, 0.0, 1.0);
    const cv::Mat dist = (cv::Mat_<double>(5, 1) << -0.08, 0.02, 0.0, 0.0, 0.0);
    const cv::Vec3d angles(0.12, -0.1, 0.05), at(0, 0, 340);
    {
        std::vector<cv::Point3f> rim;
        for (int a = 0; a < 72; ++a)
            rim.emplace_back(float(6.0 * std::cos(a * M_PI / 36.0)), float(6.0 * std::sin(a * M_PI / 36.0)), 0.0f);
        std::vector<cv::Point2f> seen;
        cv::projectPoints(rim, cv::Mat(angles), cv::Mat(at), k, dist, seen);
        EXPECT_GT(cv::contourArea(seen), 9000.0);
    }
    {
        // One sharp photo on a plain bed, judged as it is and again with noise.
        QImage photo = kxtest::CircleCard(frame, k, dist, angles, at, 0.0, cv::Mat(frame, CV_8UC1, cv::Scalar(150)));
        for (const bool noisy : {false, true}) {
            if (noisy)
                AddNoise(photo, 6);
            bool found = false;
            const float score = Judge(photo, false, found);
            EXPECT_TRUE(found) << (noisy ? "noisy" : "sharp") << ": " << score;
            EXPECT_LT(score, 1.0f) << (noisy ? "noisy" : "sharp");
        }
    }
    // The same card on a honeycomb bed.
    const QImage onBed = kxtest::CircleCard(frame, k, dist, angles, at, 1.0, HoneycombBed(frame));
    bool found = true;
    EXPECT_EQ(Judge(onBed, false, found), LensCalibrator::kScoreTooTextured);
    EXPECT_FALSE(found);
}
