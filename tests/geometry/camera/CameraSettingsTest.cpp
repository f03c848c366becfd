// The camera keys of a device read into a camera client's state and lens, and the
// calibration file's text form.
#include "geometry/camera/CameraSettings.h"

#include "core/device/DeviceProfile.h"
#include "geometry/camera/LensCalibrator.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

// Checks the camera keys on their two paths: from a DeviceProfile through LoadCameraState into a
// LensCalibrator and a CameraState, and from settings through CameraFileObject and CameraFileText
// to a file's text and back by ImportCameraFileText. In this first test one lens and one state
// pass through several loads in turn, so the order matters: each later device shows what is kept
// from the load before and what returns to its default. The file tests compare the whole device
// object, which shows that a refused import changes nothing.
TEST(CameraSettings, KeysLoadWithTheirDefaultsAndKeepThePreviousLensWhenMalformed)
{
    LensCalibrator lens;
    SetBuiltInLens(lens);
    // The built-in lens supplies a matrix but does not count as calibrated; only a device's own
    // matrix changes that.
    EXPECT_FALSE(lens.IsCalibrated());
    EXPECT_DOUBLE_EQ(lens.CameraMatrix().at<double>(0, 2), 1415.4422848922031);
    CameraState state;

    DeviceProfile device;
    // fx, 0, 0, 0, fy, 0, cx, cy, 1: the columns of the camera matrix.
    device.SetDoubleList("cameraMatrix", {1000, 0, 0, 0, 1010, 0, 640, 480, 1});
    device.SetDoubleList("distortionMatrix", {-0.1, 0.02, 0.001, 0.002, 0.003, 0.5});
    device.SetDoubleList("inversePerspective", {2, 0, 0, 0.5, 1, 0, 10, 20, 1});
    device.SetFloat("mapScale", 1.25f);
    device.SetDoubleList("backgroundAdjust", {0.1, -2, 3.5, -4});
    device.SetBool("isHeadCamera", true);
    device.SetFloat("cameraOffsetX", 12.5f);
    LoadCameraState(&device, lens, state);
    EXPECT_TRUE(lens.IsCalibrated());
    EXPECT_EQ(lens.CameraMatrix().at<double>(1, 1), 1010.0);
    EXPECT_EQ(lens.CameraMatrix().at<double>(0, 2), 640.0);
    EXPECT_EQ(lens.CameraMatrix().at<double>(1, 2), 480.0);
    ASSERT_EQ(lens.DistortionCoefficients().total(), 5u) << "a standard lens takes five of six";
    EXPECT_EQ(lens.DistortionCoefficients().at<double>(4), 0.003);
    ASSERT_TRUE(state.perspectiveValid);
    // Element 3 of the list is the top of the second column, so 0.5 belongs at row 0, column 1,
    // and element 6, the 10, at row 0, column 2.
    EXPECT_EQ(state.perspective.at<double>(0, 1), 0.5);
    EXPECT_EQ(state.perspective.at<double>(0, 2), 10.0);
    // MatrixToColumns has to undo the loading exactly, or a perspective would be transposed when
    // written again.
    EXPECT_EQ(MatrixToColumns(state.perspective), QVector<double>({2, 0, 0, 0.5, 1, 0, 10, 20, 1}));
    EXPECT_EQ(state.mapScale, 1.25f);
    ASSERT_TRUE(state.hasAdjust);
    // The state holds floats, so the comparison is with 0.1f; the double 0.1 would differ.
    EXPECT_EQ(state.adjust[0], 0.1f);
    EXPECT_TRUE(state.headCamera);
    EXPECT_EQ(state.cameraOffsetX, 12.5f);
    // Only the X offset was set. This and the next value are defaults, and the loop below shows
    // 320 as the default for X.
    EXPECT_EQ(state.cameraOffsetY, 240.0f);
    EXPECT_EQ(state.cameraResolutionX, 640.0f);

    // A fisheye lens takes four; malformed matrices keep what was loaded before.
    const struct
    {
        const char *name;
        // A plain JSON value, as two of the cases hold a string where a number or the whole array
        // should be.
        QJsonValue matrix;
    } bad[] = {
        {"eight numbers", QJsonArray{1, 2, 3, 4, 5, 6, 7, 8}},
        {"ten numbers", QJsonArray{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"a string element", QJsonArray{1, 0, 0, 0, 1, 0, "x", 0, 1}},
        {"a string", QStringLiteral("1 0 0 0 1 0 0 0 1")},
    };
    for (const auto &b : bad) {
        DeviceProfile other;
        other.SetBool("cameraIsFisheye", true);
        // Written straight into the settings so that strings and wrong lengths reach the loader as
        // they stand.
        other.Settings.insert(QStringLiteral("cameraMatrix"), b.matrix);
        other.Settings.insert(QStringLiteral("inversePerspective"), b.matrix);
        other.SetDoubleList("distortionMatrix", {0.1, 0.2, 0.3, 0.4, 0.5});
        LoadCameraState(&other, lens, state);
        // The matrices still hold the first device's values, 1010 and 10, while the simple keys
        // missing here fall back to their defaults instead of keeping 1.25 or 12.5.
        EXPECT_EQ(lens.CameraMatrix().at<double>(1, 1), 1010.0) << b.name;
        EXPECT_EQ(state.perspective.at<double>(0, 2), 10.0) << b.name;
        // Five numbers were given, and a fisheye lens uses the first four.
        EXPECT_EQ(lens.DistortionCoefficients().total(), 4u) << b.name;
        EXPECT_FALSE(state.headCamera) << "back to its default";
        EXPECT_EQ(state.mapScale, 1.0f);
        EXPECT_EQ(state.cameraOffsetX, 320.0f);
        EXPECT_FALSE(state.hasAdjust);
    }
    DeviceProfile three;
    three.SetDoubleList("distortionMatrix", {1, 2, 3});
    LoadCameraState(&three, lens, state);
    // This device sets nothing else, so the four are those left by the last fisheye load.
    EXPECT_EQ(lens.DistortionCoefficients().total(), 4u) << "three numbers are ignored";
}

TEST(CameraSettings, CalibrationFileCarriesTheElevenKeysAndRefusesWhatIsNotOne)
{
    QJsonObject settings;
    settings.insert(QStringLiteral("cameraIsFisheye"), true);
    settings.insert(QStringLiteral("inversePerspective"), QJsonArray{1, 0, 0, 0, 1, 0, 0, 0, 1});
    settings.insert(QStringLiteral("mapScale"), 0.75);
    settings.insert(QStringLiteral("backgroundAdjust"), QJsonArray{1, 2, 3, 4});
    settings.insert(QStringLiteral("Width"), 400);
    EXPECT_TRUE(CameraExportOffered(settings)) << "three of the five";
    int lens = 0;
    QJsonObject file = CameraFileObject(settings, lens);
    // The count covers only part of the exported keys: three camera keys are in the settings here
    // and it is 1; further down there are five and it is 3.
    EXPECT_EQ(lens, 1);
    EXPECT_FALSE(file.contains(QStringLiteral("backgroundAdjust")));
    EXPECT_FALSE(file.contains(QStringLiteral("Width")));
    settings.remove(QStringLiteral("mapScale"));
    // Without mapScale too few of the required keys remain, and backgroundAdjust and Width do not
    // make up for it.
    EXPECT_FALSE(CameraExportOffered(settings));

    // Numbers such as 1e-17 and the long fractions below lose digits unless the text is written at
    // full double precision.
    settings.insert(QStringLiteral("cameraMatrix"), QJsonArray{900.5, 0, 0, 0, 901.25, 0, 0.1, 1e-17, 1});
    settings.insert(QStringLiteral("distortionMatrix"), QJsonArray{-0.40652154361315296, 0.2, 0.3, 0.4});
    settings.insert(QStringLiteral("cameraScale"), 12.345678901234567);
    file = CameraFileObject(settings, lens);
    EXPECT_EQ(lens, 3);
    const QByteArray text = CameraFileText(file);
    EXPECT_TRUE(text.contains("\n    \"cameraIsFisheye\": true,\n")) << "four spaces per level";
    EXPECT_LT(text.indexOf("cameraIsFisheye"), text.indexOf("cameraMatrix")) << "keys in order";

    QJsonObject device;
    // The device starts with one key the import must leave alone and one it must overwrite.
    device.insert(QStringLiteral("backgroundAdjust"), QJsonArray{9, 9, 9, 9});
    device.insert(QStringLiteral("cameraScale"), 1.0);
    QString error;
    ASSERT_TRUE(ImportCameraFileText(text, device, error));
    // A key missing from the file gives an undefined value on both sides, so the loop also shows
    // that the import adds nothing the file did not hold.
    for (const char *key : CameraKeys::FileKeys)
        EXPECT_EQ(device.value(QLatin1String(key)), file.value(QLatin1String(key))) << key;
    EXPECT_EQ(device.value(QStringLiteral("cameraScale")).toDouble(), 12.345678901234567) << "doubles round-trip";
    EXPECT_EQ(device.value(QStringLiteral("backgroundAdjust")), QJsonValue(QJsonArray{9, 9, 9, 9}));

    // A file naming backgroundAdjust leaves the device's.
    QString ignored;
    ASSERT_TRUE(ImportCameraFileText(R"({"backgroundAdjust": [1, 1, 1, 1], "mapScale": 2})", device, ignored));
    EXPECT_EQ(device.value(QStringLiteral("backgroundAdjust")), QJsonValue(QJsonArray{9, 9, 9, 9}));
    EXPECT_EQ(device.value(QStringLiteral("mapScale")).toDouble(), 2.0);

    // Every damaged text below is tried on the same device, which has to equal this copy after
    // each one.
    const QJsonObject before = device;
    const struct
    {
        // Where this is a camera key, the message must name it; otherwise it only describes the
        // case.
        const char *name;
        QByteArray text;
    } damaged[] = {
        {"cut short", text.left(text.size() / 2)},
        {"not JSON", "cameraMatrix = 1 0 0"},
        {"an array", "[1, 2, 3]"},
        {"no camera key", R"({"Width": 400})"},
        {"empty", ""},
        {"too large", QByteArray(kMaxCameraFileBytes + 1, ' ')},
        {"cameraMatrix", R"({"cameraMatrix": "nine numbers"})"},
        {"cameraMatrix", R"({"cameraMatrix": [1000, 0, 0, 0, 1000, 0, 640, 480, 1, 0]})"},
        {"cameraMatrix", R"({"cameraMatrix": [1000, 0, 0, 0, -1000, 0, 640, 480, 1]})"},
        {"cameraMatrix", R"({"cameraMatrix": [0, 0, 0, 0, 0, 0, 0, 0, 0]})"},
        {"cameraMatrix", R"({"cameraMatrix": [1e300, 0, 0, 0, 1000, 0, 640, 480, 1]})"},
        {"mapScale", R"({"cameraMatrix": [1000, 0, 0, 0, 1000, 0, 640, 480, 1], "mapScale": -5})"},
        {"mapScale", R"({"cameraMatrix": [1000, 0, 0, 0, 1000, 0, 640, 480, 1], "mapScale": 1e300})"},
        {"distortionMatrix", R"({"distortionMatrix": [0.1, 0.2, 0.3]})"},
        {"distortionMatrix", R"({"distortionMatrix": [0.1, 0.2, 0.3, 1e300]})"},
        {"inversePerspective", R"({"inversePerspective": [0, 0, 0, 0, 0, 0, 0, 0, 0]})"},
        {"mapScale", R"({"mapScale": 0, "cameraIsFisheye": true})"},
        {"cameraScale", R"({"cameraScale": -1})"},
        {"cameraOffsetX", R"({"cameraOffsetX": 1e300})"},
        {"cameraResolutionY", R"({"cameraResolutionY": 0})"},
        {"isHeadCamera", R"({"isHeadCamera": "yes"})"},
    };
    for (const auto &d : damaged) {
        QString message;
        EXPECT_FALSE(ImportCameraFileText(d.text, device, message)) << d.name;
        EXPECT_FALSE(message.isEmpty()) << d.name;
        if (QByteArray(d.name).startsWith("camera") || QByteArray(d.name).startsWith("is")
            || QByteArray(d.name).startsWith("map") || QByteArray(d.name).startsWith("distortion")
            || QByteArray(d.name).startsWith("inverse")) {
            EXPECT_TRUE(message.contains(QLatin1String(d.name))) << message.toStdString();
        }
        // Two of the texts pair a valid cameraMatrix with a bad mapScale, so all keys must be
        // checked before the first is written.
        EXPECT_EQ(device, before) << d.name;
    }
}

TEST(CameraSettings, DamagedKeysOnTheDeviceAreReadAsAbsent)
{
    // Keys written before they were checked, by hand or by another program.
    DeviceProfile device;
    // Nine numbers pass a check of the length alone, but focal lengths of zero make no camera.
    device.Settings.insert(QStringLiteral("cameraMatrix"), QJsonArray{0, 0, 0, 0, 0, 0, 0, 0, 0});
    device.SetDoubleList("distortionMatrix", {-0.3, 0.1, 0, 0, 0});
    device.Settings.insert(QStringLiteral("mapScale"), -5);
    device.Settings.insert(QStringLiteral("cameraScale"), 1e300);
    // The second column, 2 4 6, is twice the first, so the determinant is zero and the matrix has
    // no inverse.
    device.Settings.insert(QStringLiteral("inversePerspective"), QJsonArray{1, 2, 3, 2, 4, 6, 0, 0, 1});
    LensCalibrator lens;
    SetBuiltInLens(lens);
    CameraState state;
    LoadCameraState(&device, lens, state);
    EXPECT_FALSE(lens.IsCalibrated()) << "coefficients without their matrix make no lens";
    EXPECT_DOUBLE_EQ(lens.CameraMatrix().at<double>(0, 2), 1415.4422848922031);
    // So a 640 x 480 frame is shown as taken, not bent by a 2592 px matrix.
    QImage frame(640, 480, QImage::Format_Grayscale8);
    // Squares of 16 pixels in 30 and 220: bending would move their edges, which a plain grey frame
    // would not show.
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            frame.scanLine(y)[x] = uchar((x / 16 + y / 16) % 2 ? 220 : 30);
    QImage shown;
    lens.Undistort(frame, shown, false, false);
    EXPECT_EQ(shown, frame);
    EXPECT_EQ(state.mapScale, 1.0f);
    EXPECT_EQ(state.cameraScale, 1.0f);
    EXPECT_FALSE(state.perspectiveValid) << "a singular perspective";
    bool fisheye = true;
    LensCalibrator wizardLens;
    // The same damaged keys read through the lens-only path, into a lens without the built-in
    // values, must give the same verdict.
    ReadLensKeys(device, wizardLens, fisheye);
    EXPECT_FALSE(wizardLens.IsCalibrated());

    // With its matrix the same coefficients calibrate the lens.
    device.SetDoubleList("cameraMatrix", {600, 0, 0, 0, 600, 0, 320, 240, 1});
    // Only cameraMatrix has changed on the device, so the refusal above was due to the matrix and
    // not to the coefficients.
    LoadCameraState(&device, lens, state);
    EXPECT_TRUE(lens.IsCalibrated());
    EXPECT_EQ(lens.CameraMatrix().at<double>(0, 2), 320.0);
}
