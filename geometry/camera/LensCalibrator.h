#pragma once

// The model of a camera lens (standard pinhole with radial and tangential distortion, or
// fisheye), computed from photographs of the 11 x 4 asymmetric circle grid, and the
// undistortion of camera frames through precomputed maps. Each camera client owns one.
#include <QImage>
#include <QSize>

#include <opencv2/core.hpp>

#include <vector>

class LensCalibrator
{
public:
    // Scores of AddCalibrationImage besides an image's own RMS error.
    static constexpr float kScoreTooTextured = 9990.0f;
    static constexpr float kScoreNotFound = 9999.0f;
    static constexpr float kScoreOutlier = 8888.0f;
    // The printed pattern: 4 columns, 11 rows, spacing in pattern units.
    static constexpr int kPatternColumns = 4;
    static constexpr int kPatternRows = 11;
    static constexpr float kGridSpacing = 21.75f;

    LensCalibrator();

    // Chooses the model and starts a new calibration run; the lens values stay.
    void SetFisheye(bool fisheye);
    bool IsFisheye() const { return fisheye; }

    // One captured frame of the pattern: detects it, adds its centres, calibrates, and
    // undistorts the frame into preview once calibrated. Returns the score (see above).
    float AddCalibrationImage(const QImage &frame, QImage &preview, bool &found, bool rotate90,
                              bool textureCheck);
    bool Calibrate(const QSize &imageSize, const cv::Size &patternSize, float spacing);

    // The frame without lens distortion; the input unchanged while not calibrated.
    void Undistort(const QImage &in, QImage &out, bool colour, bool rotate90);
    // The frame as a matrix, undistorted when calibrated; shares the model's buffer.
    void UndistortFrame(const QImage &in, cv::Mat &out, bool colour, bool rotate90);
    void RemapToImage(const cv::Mat &in, QImage &out, bool colour);
    void BuildUndistortMaps();

    // Lens values as the camera keys hold them; setting one marks the lens calibrated.
    const cv::Mat &CameraMatrix() const { return cameraMatrix; }
    const cv::Mat &DistortionCoefficients() const { return distCoeffs; }
    void SetCameraMatrix(const cv::Mat &matrix);
    void SetDistortionCoefficients(const cv::Mat &coefficients);
    bool IsCalibrated() const { return calibrated; }
    void SetCalibrated(bool on) { calibrated = on; }

    int ImageCount() const { return imageCount; }
    int ImagesToKeep() const { return imagesToKeep; }
    void SetImagesToKeep(int count) { imagesToKeep = count; }
    float AverageError() const { return averageError; }
    float NewestImageError() const { return newestImageError; }
    const std::vector<std::vector<cv::Point2f>> &ImagePoints() const { return imagePoints; }
    QSize ImageSize() const { return imageSize; }
    QSize MapSize() const { return mapSize; }
    bool MapsDirty() const { return mapsDirty; }

private:
    cv::Mat cameraMatrix;
    cv::Mat distCoeffs;
    int imageCount = 0;
    int imagesToKeep = 0;
    float averageError = 0.0f;
    std::vector<std::vector<cv::Point2f>> imagePoints;
    float newestImageError = 0.0f;
    bool fisheye = false;
    bool calibrated = false;
    QSize imageSize{0, 0};
    QSize mapSize{0, 0};
    cv::Mat undistorted;
    bool mapsDirty = true;
    cv::Mat map1, map2;
    cv::Mat greyFrame;
    cv::Mat converted; // the last frame converted, reused while its size and type stay
};

// The 44 pattern points (z = 0) of the circle grid in units of the spacing.
std::vector<cv::Point3f> CircleGridObjectPoints(const cv::Size &patternSize, float spacing);

// Calibrates a lens from the detected centres of each image: the camera matrix and the
// coefficients (4 fisheye, 5 standard), each image's pose and RMS error, and the average
// error as if measured on a 2592-pixel-wide image. True when every value is finite.
bool CalibrateLensImages(bool fisheye, const std::vector<std::vector<cv::Point2f>> &imagePoints,
                         const QSize &imageSize, const cv::Size &patternSize, float spacing,
                         cv::Mat &cameraMatrix, cv::Mat &distCoeffs, std::vector<cv::Mat> &rvecs,
                         std::vector<cv::Mat> &tvecs, std::vector<float> &perImageErrors,
                         double &averageError);

double ComputeReprojectionErrors(bool fisheye, const std::vector<std::vector<cv::Point3f>> &objectPoints,
                                 const std::vector<std::vector<cv::Point2f>> &imagePoints,
                                 const std::vector<cv::Mat> &rvecs, const std::vector<cv::Mat> &tvecs,
                                 const cv::Mat &cameraMatrix, const cv::Mat &distCoeffs,
                                 std::vector<float> &perImageErrors);

// Fine contrast of an 8-bit grey matrix: a honeycomb bed showing through scores above 60.
// Pixels that skip (same size, when given) marks are left out of the sum and the count.
float TextureScore(const cv::Mat &grey, const cv::Mat &skip = cv::Mat());
// The texture score of a calibration frame's background: with pixel noise smoothed away and,
// when its circles were found (centres not empty), the card's own region left out.
float BackgroundTextureScore(const cv::Mat &grey, const std::vector<cv::Point2f> &centres);

// The circle grid in an 8-bit grey matrix; centres in the detector's order. The blob size
// limits are those of the reference sensor, scaled up with the frame's pixel count.
bool FindCircleGrid(const cv::Mat &grey, std::vector<cv::Point2f> &centres);
