/*
 * Moves camera calibration between the device's JSON settings, the lens and camera state in
 * memory, and an exchange file. CameraKeyProblem is the common gate: Usable applies it to stored
 * keys before they are read, and ImportCameraFileText applies it to a file's values before they
 * are stored. Matrices are held as nine numbers in column order, converted by MatrixFromColumns
 * and MatrixToColumns. LoadCameraState passes over a key that fails the gate and reads on, while
 * an import with one bad value changes nothing.
 */
#include "geometry/camera/CameraSettings.h"

#include "core/base/GlobalFlags.h"
#include "core/device/DeviceProfile.h"
#include "geometry/camera/LensCalibrator.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <utility>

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
// The order carries meaning: CameraFileObject counts the first three as lens keys and
// CameraExportOffered looks at the first five. BackgroundAdjust is not listed, so it is neither
// exported nor imported. A key added here also needs a test in CameraKeyProblem, which passes
// names it does not know.
const char *const FileKeys[11] = {IsFisheye,     CameraMatrix,  DistortionMatrix,  InversePerspective,
                                  MapScale,      IsHeadCamera,  CameraScale,       CameraOffsetX,
                                  CameraOffsetY, CameraResolutionX, CameraResolutionY};
} // namespace CameraKeys

namespace {

// The numbers of an array value, or false when it is no array of count numbers (count
// 0: any length) that are all finite and within +-limit.
bool Numbers(const QJsonValue &v, int count, double limit, QVector<double> &out)
{
    if (!v.isArray())
        return false;
    // On a refusal further down, out keeps the numbers read before the bad element, so callers
    // must go by the return value.
    out.clear();
    for (const QJsonValue &el : v.toArray()) {
        if (!el.isDouble() || !std::isfinite(el.toDouble()) || std::fabs(el.toDouble()) > limit)
            return false;
        out.append(el.toDouble());
    }
    return count == 0 || out.size() == count;
}

// Returns an empty string for a usable number. With above set, lo itself is refused: a map scale
// of 0 fails, while a camera resolution of exactly 1 passes.
QString NumberProblem(const QJsonValue &v, double lo, double hi, bool above)
{
    if (!v.isDouble())
        return QCoreApplication::translate("CameraSettings", "not a number");
    const double x = v.toDouble();
    if (!std::isfinite(x) || x > hi || (above ? x <= lo : x < lo))
        return QCoreApplication::translate("CameraSettings", "%1 is outside %2 to %3").arg(x).arg(lo).arg(hi);
    return QString();
}

// Limits of usable values: any calibration of a real camera lies far inside them.
constexpr double kMaxPixels = 1e6;
constexpr double kMaxCoefficient = 1e3;
constexpr double kMaxPerspective = 1e12;

} // namespace

// Returns the reason a value cannot be used, or an empty string when it can. The readers below
// rely on the lengths checked here when they index the lists they get.
QString CameraKeyProblem(const QString &key, const QJsonValue &v)
{
    using namespace CameraKeys;
    QVector<double> n;
    if (key == QLatin1String(IsFisheye) || key == QLatin1String(IsHeadCamera))
        return v.isBool() ? QString() : QCoreApplication::translate("CameraSettings", "not true or false");
    if (key == QLatin1String(CameraMatrix)) {
        if (!Numbers(v, 9, kMaxPixels, n))
            return QCoreApplication::translate("CameraSettings", "not nine finite numbers");
        // Columns: fx, 0, 0, skew, fy, 0, cx, cy, 1.
        if (!(n[0] > 0) || !(n[4] > 0) || n[2] != 0 || n[5] != 0 || std::fabs(n[8] - 1) > 1e-9)
            return QCoreApplication::translate("CameraSettings", "not a camera matrix (positive focal lengths, last row 0, 0, 1)");
        return QString();
    }
    if (key == QLatin1String(DistortionMatrix)) {
        // The lower bound of 4 matters to the readers, which take exactly four coefficients for a
        // fisheye lens and up to five otherwise.
        if (!Numbers(v, 0, kMaxCoefficient, n) || n.size() < 4 || n.size() > 14)
            return QCoreApplication::translate("CameraSettings", "not 4 to 14 finite coefficients");
        return QString();
    }
    if (key == QLatin1String(InversePerspective)) {
        if (!Numbers(v, 9, kMaxPerspective, n))
            return QCoreApplication::translate("CameraSettings", "not nine finite numbers");
        // The determinant expanded along the first row, which in column order is n[0], n[3], n[6].
        // For a diagonal of 2, 2, 1 it is 2 * (2 * 1 - 0) = 4. A result of exactly 0 means the
        // mapping cannot be inverted.
        const double det = n[0] * (n[4] * n[8] - n[7] * n[5]) - n[3] * (n[1] * n[8] - n[7] * n[2])
                           + n[6] * (n[1] * n[5] - n[4] * n[2]);
        if (!std::isfinite(det) || det == 0)
            return QCoreApplication::translate("CameraSettings", "not an invertible matrix");
        return QString();
    }
    if (key == QLatin1String(BackgroundAdjust))
        return Numbers(v, 4, 1e4, n) ? QString() : QCoreApplication::translate("CameraSettings", "not four numbers");
    if (key == QLatin1String(MapScale))
        return NumberProblem(v, 0, 1e3, true);
    if (key == QLatin1String(CameraScale))
        return NumberProblem(v, 0, 1e5, true);
    if (key == QLatin1String(CameraOffsetX) || key == QLatin1String(CameraOffsetY))
        return NumberProblem(v, -1e5, 1e5, false);
    if (key == QLatin1String(CameraResolutionX) || key == QLatin1String(CameraResolutionY))
        return NumberProblem(v, 1, 1e5, false);
    // A key with no rule here is reported as having no problem.
    return QString();
}

namespace {

// A key of the device that is present and usable.
bool Usable(const DeviceProfile &device, const char *key)
{
    // A missing key is passed over silently; one that is present but refused is logged when
    // DebugLogging is on.
    const QString k = QLatin1String(key);
    if (!device.Settings.contains(k))
        return false;
    const QString why = CameraKeyProblem(k, device.Settings.value(k));
    if (!why.isEmpty() && DebugLogging)
        qCDebug(lcKerfXpert).noquote() << "Camera key" << k << "passed over:" << why;
    return why.isEmpty();
}

} // namespace

cv::Mat MatrixFromColumns(const QVector<double> &values)
{
    cv::Mat m(3, 3, CV_64F);
    // i % 3 is the row and i / 3 the column, so value 5 goes to row 2, column 1. QVector::value
    // returns 0 past the end, so a short list leaves zeros instead of reading out of range.
    for (int i = 0; i < 9; ++i)
        m.at<double>(i % 3, i / 3) = values.value(i);
    return m;
}

// The inverse of MatrixFromColumns for a matrix of any depth, as it converts to double first.
// Anything but 3 x 3 gives an empty list.
QVector<double> MatrixToColumns(const cv::Mat &matrix)
{
    QVector<double> values;
    cv::Mat m;
    matrix.convertTo(m, CV_64F);
    for (int i = 0; i < 9 && m.rows == 3 && m.cols == 3; ++i)
        values.append(m.at<double>(i % 3, i / 3));
    return values;
}

// Gives the lens starting values but marks it uncalibrated, so that the two readers below do not
// take these numbers for a matrix found for the device's own camera.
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
    qCDebug(lcKerfXpert) << "isFisheye:" << fisheye;
    QVector<double> values;
    // Read before the lens is changed, so it tells whether the lens came in with a calibration of
    // its own. Coefficients found without a matrix then count as belonging to that one.
    const bool hadMatrix = lens.IsCalibrated();
    // Usable comes first, so values is filled from a list already known to hold nine finite
    // numbers and the loop below can index it directly.
    const bool matrix = Usable(device, CameraMatrix) && device.GetDoubleList(CameraMatrix, values);
    if (matrix) {
        qCDebug(lcKerfXpert) << "reading camera matrix";
        cv::Mat k = cv::Mat::eye(3, 3, CV_64F);
        for (int i = 0; i < 9; ++i) {
            k.at<double>(i % 3, i / 3) = values[i];
            qCDebug(lcKerfXpert) << values[i];
        }
        lens.SetCameraMatrix(k);
        lens.SetCalibrated(true);
    }
    if (Usable(device, DistortionMatrix) && device.GetDoubleList(DistortionMatrix, values)) {
        qCDebug(lcKerfXpert) << "reading lens distortion matrix";
        // OpenCV's fisheye model has four coefficients. For the ordinary model a stored list of 8
        // is cut to its first 5, and a list of 4 is used as it is.
        const int n = fisheye ? 4 : std::min(int(values.size()), 5);
        cv::Mat d = cv::Mat::zeros(n, 1, CV_64F);
        for (int i = 0; i < n; ++i) {
            d.at<double>(i, 0) = values[i];
            qCDebug(lcKerfXpert) << values[i];
        }
        lens.SetDistortionCoefficients(d);
        // Coefficients alone do not make a lens: they belong to the matrix they were found with.
        lens.SetCalibrated(matrix || hadMatrix);
    }
}

// Fills the lens and the state from the device's usable keys. Without a device it clears the
// fisheye flag and leaves the lens and the other fields as they were.
void LoadCameraState(const DeviceProfile *device, LensCalibrator &lens, CameraState &state)
{
    using namespace CameraKeys;
    state.fisheye = false;
    if (!device)
        return;
    const DeviceProfile &d = *device;
    // Has to be read before the distortion list, because it decides how many coefficients are
    // taken from it.
    if (Usable(d, IsFisheye))
        d.GetBool(IsFisheye, state.fisheye);
    QVector<double> values;
    const bool hadMatrix = lens.IsCalibrated();
    const bool matrix = Usable(d, CameraMatrix) && d.GetDoubleList(CameraMatrix, values);
    if (matrix)
        lens.SetCameraMatrix(MatrixFromColumns(values));
    if (Usable(d, DistortionMatrix) && d.GetDoubleList(DistortionMatrix, values)) {
        const int n = state.fisheye ? 4 : std::min(int(values.size()), 5);
        cv::Mat coefficients(n, 1, CV_64F);
        for (int i = 0; i < n; ++i)
            coefficients.at<double>(i) = values[i];
        lens.SetDistortionCoefficients(coefficients);
        // Coefficients alone do not make a lens: they belong to the matrix they were found with.
        lens.SetCalibrated(matrix || hadMatrix);
    }
    if (Usable(d, InversePerspective) && d.GetDoubleList(InversePerspective, values)) {
        state.perspective = MatrixFromColumns(values);
        state.perspectiveValid = true;
    }
    // The default goes in first, so a missing or refused key gives scale 1 and not the value of an
    // earlier load.
    state.mapScale = 1.0f;
    if (Usable(d, MapScale))
        d.GetFloat(MapScale, state.mapScale);
    // adjust is written only when the key is usable, so its four numbers have a meaning only while
    // hasAdjust is true.
    state.hasAdjust = Usable(d, BackgroundAdjust) && d.GetDoubleList(BackgroundAdjust, values);
    for (int i = 0; i < 4 && state.hasAdjust; ++i)
        state.adjust[i] = float(values[i]);
    // The head camera fields are reset in the same way before reading. The offset and resolution
    // defaults match those of HeadCameraMosaic: 640 x 480 with the offset at half of each.
    state.headCamera = false;
    state.cameraScale = 1.0f;
    state.cameraOffsetX = 320.0f;
    state.cameraOffsetY = 240.0f;
    state.cameraResolutionX = 640.0f;
    state.cameraResolutionY = 480.0f;
    if (Usable(d, IsHeadCamera))
        d.GetBool(IsHeadCamera, state.headCamera);
    const std::pair<const char *, float *> numbers[] = {
        {CameraScale, &state.cameraScale},           {CameraOffsetX, &state.cameraOffsetX},
        {CameraOffsetY, &state.cameraOffsetY},       {CameraResolutionX, &state.cameraResolutionX},
        {CameraResolutionY, &state.cameraResolutionY}};
    // Each number is judged on its own: a refused offset keeps its default while the others are
    // still read.
    for (const auto &n : numbers)
        if (Usable(d, n.first))
            d.GetFloat(n.first, *n.second);
}

// Copies the listed keys as they stand, without testing them; that happens on import. Settings
// with cameraMatrix, mapScale and backgroundAdjust give an object of two keys and lensKeys 1.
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

// Counts presence, not usability, among the lens keys, the perspective and the map scale. Three of
// these five are enough; head camera keys do not count.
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

// Merges a file's calibration into settings, all or nothing. Listed keys that the file lacks keep
// their present values in settings, and names in the file that are not listed are dropped.
bool ImportCameraFileText(const QByteArray &text, QJsonObject &settings, QString &error)
{
    // Tested before parsing, so an oversized file costs no parse.
    if (text.size() > kMaxCameraFileBytes) {
        error = QCoreApplication::translate("CameraSettings", "The file is too large to be camera calibration data.");
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        // Two cases share this branch: text that is not JSON, reported with its offset, and valid
        // JSON whose top level is not an object, such as [1, 2], which has no parse error to show.
        error = parse.error != QJsonParseError::NoError
                    ? QCoreApplication::translate("CameraSettings", "The file is not camera calibration data: %1 at offset %2.")
                          .arg(parse.errorString())
                          .arg(parse.offset)
                    : QCoreApplication::translate("CameraSettings", "The file is not camera calibration data.");
        return false;
    }
    const QJsonObject root = doc.object();
    QJsonObject taken;
    for (const char *key : CameraKeys::FileKeys)
        if (root.contains(QLatin1String(key)))
            taken.insert(QLatin1String(key), root.value(QLatin1String(key)));
    // Reached by an empty object as well as by one holding nothing but unlisted names.
    if (taken.isEmpty()) {
        error = QCoreApplication::translate("CameraSettings", "The file holds no camera calibration data.");
        return false;
    }
    // One damaged value refuses the whole file: a calibration is only good as a whole.
    for (auto it = taken.constBegin(); it != taken.constEnd(); ++it) {
        const QString why = CameraKeyProblem(it.key(), it.value());
        if (!why.isEmpty()) {
            error = QCoreApplication::translate("CameraSettings", "The file's \"%1\" is not usable (%2); nothing was imported.").arg(it.key(), why);
            return false;
        }
    }
    // A separate pass after the tests: inserting while testing would leave settings half changed
    // when a later key is refused.
    for (auto it = taken.constBegin(); it != taken.constEnd(); ++it)
        settings.insert(it.key(), it.value());
    return true;
}
