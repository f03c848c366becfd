#pragma once

// The camera keys of a device and what a camera client makes of them: the lens, the
// overhead perspective and map scale, the head-camera values; and the calibration file
// (".kxcm") that carries the keys between machines.
#include <QJsonObject>
#include <QString>
#include <QVector>

#include <opencv2/core.hpp>

class DeviceProfile;
class LensCalibrator;

namespace CameraKeys {
extern const char *const IsFisheye;
extern const char *const CameraMatrix;
extern const char *const DistortionMatrix;
extern const char *const InversePerspective;
extern const char *const MapScale;
extern const char *const BackgroundAdjust;
extern const char *const IsHeadCamera;
extern const char *const CameraScale;
extern const char *const CameraOffsetX;
extern const char *const CameraOffsetY;
extern const char *const CameraResolutionX;
extern const char *const CameraResolutionY;
// The eleven keys a calibration file may hold, in export order.
extern const char *const FileKeys[11];
} // namespace CameraKeys

// What a camera client holds of the keys; the lens itself lives in its LensCalibrator.
struct CameraState
{
    bool fisheye = false;
    cv::Mat perspective;
    bool perspectiveValid = false;
    float mapScale = 1.0f;
    bool headCamera = false;
    float cameraScale = 1.0f;
    float cameraOffsetX = 0.0f;
    float cameraOffsetY = 0.0f;
    float cameraResolutionX = 640.0f;
    float cameraResolutionY = 480.0f;
    // "backgroundAdjust": width %, height %, X shift mm, Y shift mm, when the device has it.
    bool hasAdjust = false;
    float adjust[4] = {0, 0, 0, 0};
};

// A 3 x 3 matrix from nine numbers in column order (m00, m10, m20, m01, ...), and back.
cv::Mat MatrixFromColumns(const QVector<double> &values);
QVector<double> MatrixToColumns(const cv::Mat &matrix);

// The lens a camera client starts with before any key is read (not calibrated).
void SetBuiltInLens(LensCalibrator &lens);

// The lens keys of a device into a wizard's lens: "cameraIsFisheye", a camera matrix of nine
// numbers and a distortion of at least four (four for a fisheye, else at most five), each
// marking the lens calibrated; logged with the debug switch. Keys that are not usable
// (CameraKeyProblem) are passed over, and distortion alone keeps an uncalibrated lens so.
void ReadLensKeys(const DeviceProfile &device, LensCalibrator &lens, bool &fisheye);

// Reads the device's keys into the state and the lens. Keys that are not usable (see
// CameraKeyProblem) leave the previous lens and perspective in force; the other values fall
// back to their defaults. Distortion alone marks the lens calibrated only when it already
// had a matrix of its own. No device: only fisheye is cleared.
void LoadCameraState(const DeviceProfile *device, LensCalibrator &lens, CameraState &state);

// The device's keys that a calibration file carries, and how many of the three lens keys
// were among them.
QJsonObject CameraFileObject(const QJsonObject &deviceSettings, int &lensKeys);
// The export entry is offered once at least three of the five calibration keys exist.
bool CameraExportOffered(const QJsonObject &deviceSettings);
// Encoded calibration file text (indented JSON, keys in order).
QByteArray CameraFileText(const QJsonObject &fileObject);

// Why a camera key's value is not usable (wrong type or length, not finite, out of range,
// a matrix no lens or perspective has), or empty when it is. Unknown keys are usable.
QString CameraKeyProblem(const QString &key, const QJsonValue &value);

// Reads calibration file text into the device's settings: each of the eleven keys the file
// holds replaces the device's value. False with a message, changing nothing, for text that
// is not a JSON object, holds none of the keys or holds a key whose value is not usable.
bool ImportCameraFileText(const QByteArray &text, QJsonObject &deviceSettings, QString &error);
// Calibration files are small; anything larger is not one.
constexpr qint64 kMaxCameraFileBytes = 1 << 20;
