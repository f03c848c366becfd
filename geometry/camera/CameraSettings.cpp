#include "geometry/camera/CameraSettings.h"

#include "core/base/GlobalFlags.h"
#include "core/device/DeviceProfile.h"
#include "geometry/camera/LensCalibrator.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonParseError>

namespace CameraKeys {
const char *const IsFisheye = "cameraIsFisheye";
const char *const CameraMatrix = "cameraMatrix";
const char *const DistortionMatrix = "distortionMatrix";
const char *const InversePerspective = "inversePerspective";
const char *const MapScale = "mapScale";
const char *const BackgroundAdjust = "backgroundAdjust";
const char *const IsHeadCamera = "isHeadCamera";
const char *const CameraScale = "cameraScale";
const char *const CameraOffsetX = "cameraOffsetX";
const char *const CameraOffsetY = "cameraOffsetY";
const char *const CameraResolutionX = "cameraResolutionX";
const char *const CameraResolutionY = "cameraResolutionY";
const char *const FileKeys[11] = {IsFisheye,     CameraMatrix,  DistortionMatrix,  InversePerspective,
                                  MapScale,      IsHeadCamera,  CameraScale,       CameraOffsetX,
                                  CameraOffsetY, CameraResolutionX, CameraResolutionY};
} // namespace CameraKeys

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("CameraSettings", text);
}

} // namespace

cv::Mat MatrixFromColumns(const QVector<double> &values)
{
    cv::Mat m(3, 3, CV_64F);
    for (int i = 0; i < 9; ++i)
        m.at<double>(i % 3, i / 3) = values.value(i);
    return m;
}

QVector<double> MatrixToColumns(const cv::Mat &matrix)
{
    QVector<double> values;
    cv::Mat m;
    matrix.convertTo(m, CV_64F);
    for (int i = 0; i < 9 && m.rows == 3 && m.cols == 3; ++i)
        values.append(m.at<double>(i % 3, i / 3));
    return values;
}

void SetBuiltInLens(LensCalibrator &lens)
{
    const cv::Mat k = (cv::Mat_<double>(3, 3) << 1483.8502589088248, 0.0, 1415.4422848922031, 0.0,
                       1484.0865846660035, 1034.6199453259687, 0.0, 0.0, 1.0);
    const cv::Mat d = (cv::Mat_<double>(5, 1) << -0.40652154361315296, 0.2044621542752187, 0.0001595361769587702,
                       0.00025960475794754834, -0.0566932939336911);
    lens.SetCameraMatrix(k);
    lens.SetDistortionCoefficients(d);
    lens.SetCalibrated(false);
}

void ReadLensKeys(const DeviceProfile &device, LensCalibrator &lens, bool &fisheye)
{
    using namespace CameraKeys;
    fisheye = false;
    device.GetBool(IsFisheye, fisheye);
    if (DebugLogging)
        qDebug() << "isFisheye:" << fisheye;
    QVector<double> values;
    if (device.GetDoubleList(CameraMatrix, values) && values.size() == 9) {
        if (DebugLogging)
            qDebug() << "reading camera matrix";
        cv::Mat k = cv::Mat::eye(3, 3, CV_64F);
        for (int i = 0; i < 9; ++i) {
            k.at<double>(i % 3, i / 3) = values[i];
            if (DebugLogging)
                qDebug() << values[i];
        }
        lens.SetCameraMatrix(k);
        lens.SetCalibrated(true);
    }
    if (device.GetDoubleList(DistortionMatrix, values) && values.size() >= 4) {
        if (DebugLogging)
            qDebug() << "reading lens distortion matrix";
        const int n = fisheye ? 4 : std::min(int(values.size()), 5);
        cv::Mat d = cv::Mat::zeros(n, 1, CV_64F);
        for (int i = 0; i < n; ++i) {
            d.at<double>(i, 0) = values[i];
            if (DebugLogging)
                qDebug() << values[i];
        }
        lens.SetDistortionCoefficients(d);
        lens.SetCalibrated(true);
    }
}

void LoadCameraState(const DeviceProfile *device, LensCalibrator &lens, CameraState &state)
{
    using namespace CameraKeys;
    state.fisheye = false;
    if (!device)
        return;
    device->GetBool(IsFisheye, state.fisheye);
    QVector<double> values;
    if (device->GetDoubleList(CameraMatrix, values) && values.size() == 9)
        lens.SetCameraMatrix(MatrixFromColumns(values));
    if (device->GetDoubleList(DistortionMatrix, values) && values.size() >= 4) {
        const int n = state.fisheye ? 4 : std::min(int(values.size()), 5);
        cv::Mat d(n, 1, CV_64F);
        for (int i = 0; i < n; ++i)
            d.at<double>(i) = values[i];
        lens.SetDistortionCoefficients(d);
    }
    if (device->GetDoubleList(InversePerspective, values) && values.size() == 9) {
        state.perspective = MatrixFromColumns(values);
        state.perspectiveValid = true;
    }
    state.mapScale = 1.0f;
    device->GetFloat(MapScale, state.mapScale);
    state.hasAdjust = device->GetDoubleList(BackgroundAdjust, values) && values.size() == 4;
    for (int i = 0; i < 4 && state.hasAdjust; ++i)
        state.adjust[i] = float(values[i]);
    state.headCamera = false;
    state.cameraScale = 1.0f;
    state.cameraOffsetX = 320.0f;
    state.cameraOffsetY = 240.0f;
    state.cameraResolutionX = 640.0f;
    state.cameraResolutionY = 480.0f;
    device->GetBool(IsHeadCamera, state.headCamera);
    device->GetFloat(CameraScale, state.cameraScale);
    device->GetFloat(CameraOffsetX, state.cameraOffsetX);
    device->GetFloat(CameraOffsetY, state.cameraOffsetY);
    device->GetFloat(CameraResolutionX, state.cameraResolutionX);
    device->GetFloat(CameraResolutionY, state.cameraResolutionY);
}

QJsonObject CameraFileObject(const QJsonObject &settings, int &lensKeys)
{
    QJsonObject out;
    lensKeys = 0;
    for (int i = 0; i < 11; ++i) {
        const QString key = QLatin1String(CameraKeys::FileKeys[i]);
        if (!settings.contains(key))
            continue;
        out.insert(key, settings.value(key));
        if (i < 3)
            ++lensKeys;
    }
    return out;
}

bool CameraExportOffered(const QJsonObject &settings)
{
    int present = 0;
    for (int i = 0; i < 5; ++i)
        present += settings.contains(QLatin1String(CameraKeys::FileKeys[i])) ? 1 : 0;
    return present >= 3;
}

QByteArray CameraFileText(const QJsonObject &fileObject)
{
    return QJsonDocument(fileObject).toJson(QJsonDocument::Indented);
}

bool ImportCameraFileText(const QByteArray &text, QJsonObject &settings, QString &error)
{
    if (text.size() > kMaxCameraFileBytes) {
        error = Tr("The file is too large to be camera calibration data.");
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        error = parse.error != QJsonParseError::NoError
                    ? Tr("The file is not camera calibration data: %1 at offset %2.")
                          .arg(parse.errorString())
                          .arg(parse.offset)
                    : Tr("The file is not camera calibration data.");
        return false;
    }
    const QJsonObject root = doc.object();
    QJsonObject taken;
    for (const char *key : CameraKeys::FileKeys)
        if (root.contains(QLatin1String(key)))
            taken.insert(QLatin1String(key), root.value(QLatin1String(key)));
    if (taken.isEmpty()) {
        error = Tr("The file holds no camera calibration data.");
        return false;
    }
    for (auto it = taken.constBegin(); it != taken.constEnd(); ++it)
        settings.insert(it.key(), it.value());
    return true;
}
