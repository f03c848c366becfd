// The dock's camera settings: exported to a calibration file and imported back into another
// device, damaged files refused with a message, and the overlay adjustment stored.
#include "core/device/DeviceProfile.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "tests/support/ScopedSingletons.h"
#include "ui/camera/CameraControlWidget.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the camera dock's export and import menu entries without a main window, a real file
// dialog or a real message box. A rig hands the dock a device pointer, answers its file chooser
// from a string, and logs both the chooser's arguments and the boxes raised. The tests then
// compare the device's stored settings with the lens and perspective the dock has in use. The box
// log is a global shared by handler and tests, and building a rig empties it.
QStringList gBoxes;
// Answers yes at once, so a box raised during a test is logged as "title / text" and does not wait
// for a user.
bool RecordBox(const QString &title, const QString &text, bool, bool)
{
    gBoxes << title + QStringLiteral(" / ") + text;
    return true;
}

struct Rig
{
    Rig()
    {
        gBoxes.clear();
        SetAskYesNoHandler(RecordBox);
        // The callbacks read device and answer at the moment they are called, so a test switches
        // device or file by plain assignment and keeps the same dock.
        dock.currentDevice = [this] { return device; };
        dock.chooseFile = [this](const QString &caption, const QString &filter, const QString &dir, FileDialogMode mode,
                                 const QString &suffix) {
            asked << caption + QStringLiteral("|") + filter + QStringLiteral("|") + dir + QStringLiteral("|")
                         + QString::number(int(mode)) + QStringLiteral("|") + suffix;
            // An empty answer gives an empty list, which plays a user who picked no file.
            return answer.isEmpty() ? QStringList() : QStringList{answer};
        };
    }
    ~Rig() { SetAskYesNoHandler(nullptr); }

    QAction *Entry(const QString &text)
    {
        QMenu menu;
        // The menu is a local that is gone once this returns, while callers trigger the action
        // afterwards, so the dock's actions must not be children of the menu passed in.
        dock.FillContextMenu(menu);
        for (QAction *a : menu.actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    Prefs prefs;
    // Sits between prefs and dock on purpose: members are built in order and destroyed in reverse,
    // so these preferences are in place for the dock's whole life.
    kxtest::ScopedPrefs prefsScope{&prefs};
    DeviceProfile *device = nullptr;
    CameraControlWidget dock;
    QStringList asked;
    QString answer;
};

} // namespace

TEST(CameraSettingsDock, ExportedAndImportedBackIntoAnotherDevice)
{
    QTemporaryDir dir;
    Rig rig;
    DeviceProfile source;
    rig.device = &source;
    source.SetBool("cameraIsFisheye", false);
    // Nine values row by row: 470.25 at index 5 is row 1, column 2, which is where the imported
    // lens is checked below.
    source.SetDoubleList("cameraMatrix", {1200, 0, 0, 0, 1201, 0, 650.5, 470.25, 1});
    source.SetDoubleList("distortionMatrix", {-0.3, 0.1, 0.001, -0.002, 0.05});
    // Column by column, unlike the camera matrix: the 15 at index 6 is row 0, column 2 of the
    // dock's perspective.
    source.SetDoubleList("inversePerspective", {1.1, 0.01, 1e-5, -0.02, 0.9, 2e-5, 15, -30, 1});
    source.SetFloat("mapScale", 1.5f);
    // The adjustment must not travel with the file. The target holds other numbers, so a value
    // carried over would show.
    source.SetDoubleList("backgroundAdjust", {1, 2, 3, 4});
    rig.prefs.LastExportPath = dir.path();

    QAction *exportEntry = rig.Entry(QStringLiteral("Export Camera Settings"));
    ASSERT_NE(exportEntry, nullptr);
    EXPECT_TRUE(exportEntry->isEnabled());
    const QString path = dir.filePath(QStringLiteral("machine.kxcm"));
    rig.answer = path;
    exportEntry->trigger();
    ASSERT_EQ(rig.asked.size(), 1);
    EXPECT_EQ(rig.asked.first(), QStringLiteral("Export Camera Data|Camera Calibration Files (*.kxcm)|") + dir.path()
                                     + QStringLiteral("|2|kxcm"));
    EXPECT_TRUE(gBoxes.isEmpty());
    ASSERT_TRUE(QFile::exists(path));

    DeviceProfile target;
    target.SetDoubleList("backgroundAdjust", {-5, -6, -7, -8});
    rig.device = &target;
    EXPECT_FALSE(rig.Entry(QStringLiteral("Export Camera Settings"))->isEnabled()) << "nothing to export yet";
    rig.Entry(QStringLiteral("Import Camera Settings"))->trigger();
    EXPECT_TRUE(gBoxes.isEmpty()) << gBoxes.join(QLatin1Char('\n')).toStdString();
    for (const char *key : {"cameraIsFisheye", "cameraMatrix", "distortionMatrix", "inversePerspective", "mapScale"})
        EXPECT_EQ(target.Settings.value(QLatin1String(key)), source.Settings.value(QLatin1String(key))) << key;
    EXPECT_EQ(target.Settings.value(QStringLiteral("backgroundAdjust")), QJsonValue(QJsonArray{-5, -6, -7, -8}));
    // The dock took the imported lens and the target's own adjustment into use.
    EXPECT_TRUE(rig.dock.Lens().IsCalibrated());
    EXPECT_EQ(rig.dock.Lens().CameraMatrix().at<double>(1, 2), 470.25);
    EXPECT_TRUE(rig.dock.State().perspectiveValid);
    EXPECT_EQ(rig.dock.State().perspective.at<double>(0, 2), 15.0);
    EXPECT_EQ(rig.dock.State().mapScale, 1.5f);
    // Third of the target's own four values; the source's adjustment would have given 3.
    EXPECT_EQ(rig.dock.sbXShift->value(), -7.0);

    // Save Settings stores the adjustment, each value as single precision.
    rig.dock.sbWidth->setValue(0.1);
    QTest::mouseClick(rig.dock.pbSave, Qt::LeftButton);
    QVector<double> adjust;
    ASSERT_TRUE(target.GetDoubleList("backgroundAdjust", adjust));
    // 0.1 has no exact single-precision form, so the stored double is 0.1f widened, about
    // 0.1000000015, and comparing with plain 0.1 would fail. The other three are whole numbers and
    // come through unchanged.
    EXPECT_EQ(adjust, QVector<double>({double(0.1f), -6, -7, -8}));
}

TEST(CameraSettingsDock, IncompleteDataAndDamagedFilesAreRefusedWithAMessage)
{
    QTemporaryDir dir;
    Rig rig;
    DeviceProfile device;
    rig.device = &device;
    device.SetBool("cameraIsFisheye", true);
    device.SetDoubleList("inversePerspective", {1, 0, 0, 0, 1, 0, 0, 0, 1});
    device.SetFloat("mapScale", 1.0f);
    QAction *exportEntry = rig.Entry(QStringLiteral("Export Camera Settings"));
    // Enabled although there is no camera matrix: completeness is checked on the click, before the
    // file chooser opens, which is why asked stays empty.
    ASSERT_TRUE(exportEntry->isEnabled());
    rig.answer = dir.filePath(QStringLiteral("never.kxcm"));
    exportEntry->trigger();
    EXPECT_EQ(gBoxes, QStringList{QStringLiteral("Camera data is incomplete / You likely haven't finished the camera "
                                                 "calibration process - there is not enough data to save")});
    EXPECT_TRUE(rig.asked.isEmpty());
    EXPECT_FALSE(QFile::exists(rig.answer));

    // The device's good calibration, in use in the dock, is what a damaged file must not touch.
    device.SetDoubleList("cameraMatrix", {600, 0, 0, 0, 601, 0, 320, 240, 1});
    device.SetDoubleList("distortionMatrix", {-0.2, 0.05, 0, 0});
    rig.dock.LoadCameraSettings();
    ASSERT_TRUE(rig.dock.Lens().IsCalibrated());
    // A copy of the whole settings object, so a single key added, dropped or altered by a refused
    // import makes the comparison fail.
    const QJsonObject before = device.Settings;
    const struct
    {
        // Serves as file name and, where it is a settings key, as the key the message has to
        // quote.
        const char *name;
        // A byte array with its own length, because the binary row holds ten bytes of which the
        // last two are zero; a plain C string would end before them.
        QByteArray text;
    } damaged[] = {
        {"cut short", "{\n    \"cameraMatrix\": [\n        1200,\n        0,"},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)},
        {"no camera key", "{\"name\": \"a camera\"}"},
        // A good lens beside one damaged value: nothing of it is taken.
        {"cameraMatrix", R"({"cameraMatrix": "1200 0 0", "mapScale": 2})"},
        {"cameraMatrix", R"({"cameraMatrix": [1200, 0, 0, 0, 1200, 0, 640, 480], "mapScale": 2})"},
        {"cameraMatrix", R"({"cameraMatrix": [0, 0, 0, 0, 0, 0, 0, 0, 0]})"},
        {"cameraMatrix", R"({"cameraMatrix": [1e300, 0, 0, 0, 1200, 0, 640, 480, 1]})"},
        {"mapScale", R"({"cameraMatrix": [1200, 0, 0, 0, 1200, 0, 640, 480, 1], "mapScale": -5})"},
        {"mapScale", R"({"cameraMatrix": [1200, 0, 0, 0, 1200, 0, 640, 480, 1], "mapScale": 1e300})"},
        {"distortionMatrix", R"({"distortionMatrix": [0.1, "x", 0, 0]})"},
        {"cameraResolutionX", R"({"cameraResolutionX": "640"})"},
        {"cameraIsFisheye", R"({"cameraIsFisheye": 1})"},
    };
    for (const auto &d : damaged) {
        gBoxes.clear();
        const QString path = dir.filePath(QLatin1String(d.name) + QStringLiteral(".kxcm"));
        // Several rows share a name and so a path; WriteOnly truncates, so nothing of the previous
        // row's text remains. The close below flushes the bytes before the dock reads them.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(d.text);
        f.close();
        rig.answer = path;
        rig.Entry(QStringLiteral("Import Camera Settings"))->trigger();
        ASSERT_EQ(gBoxes.size(), 1) << d.name;
        EXPECT_TRUE(gBoxes.first().startsWith(QStringLiteral("Import Camera Data / "))) << d.name;
        // The first three rows are named after the kind of damage and match none of these
        // prefixes, so for them the box title is enough.
        if (QByteArray(d.name).startsWith("camera") || QByteArray(d.name).startsWith("map")
            || QByteArray(d.name).startsWith("distortion")) {
            EXPECT_TRUE(gBoxes.first().contains(QStringLiteral("\"%1\"").arg(QLatin1String(d.name))))
                << gBoxes.first().toStdString();
        }
        EXPECT_EQ(device.Settings, before) << d.name;
        // Some damaged files carry a mapScale of 2 or a lens with 1200 in it, so 1.0 here and 601
        // below show that the dock did not take up the readable part either.
        EXPECT_EQ(rig.dock.State().mapScale, 1.0f) << d.name;
        EXPECT_TRUE(rig.dock.Lens().IsCalibrated()) << d.name;
        EXPECT_EQ(rig.dock.Lens().CameraMatrix().at<double>(1, 1), 601.0) << d.name;
    }
    gBoxes.clear();
    rig.answer = dir.filePath(QStringLiteral("missing.kxcm"));
    rig.Entry(QStringLiteral("Import Camera Settings"))->trigger();
    EXPECT_EQ(gBoxes, QStringList{QStringLiteral("File open failed / An error occurred opening the camera data file")});
    EXPECT_EQ(device.Settings, before);

    // Without a device the menu offers neither entry.
    rig.device = nullptr;
    EXPECT_EQ(rig.Entry(QStringLiteral("Import Camera Settings")), nullptr);
}
