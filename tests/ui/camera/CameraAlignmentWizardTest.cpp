// The overhead camera alignment wizard on real widgets: a network camera of our own serves
// the bed with the cut pattern seen from a known pose, the four marks are double-clicked in
// the capture, and Finish leaves the device keys that put the bed in place under the
// overlay; the machines that keep a copy of the keys get it over the G-code emulator.
#include "ui/camera/CameraAlignmentWizard.h"
#include "ui/camera/HeadCameraAlignmentWizard.h"

#include "tests/ui/camera/AlignmentScene.h"
#include "tests/ui/camera/NetworkCameraStandIn.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/Connection_Serial_Async.h"
#include "CoreGui/laser/DeviceSetup.h"
#include "CoreGui/laser/Protocol_Dummy.h"
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/Protocol_GCode.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"
#include "core/state/AppState.h"
#include "geometry/camera/CameraOverlay.h"
#include "geometry/camera/CameraSettings.h"
#include "laser/fabkit/Protocol_FabKit.h"
#include "laser/vantorex/Protocol_Vantorex.h"
#include "tests/support/WaitFor.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"
#include "tests/support/emulator/ProtocolOnEmulator.h"
#include "tests/ui/camera/PatternJobRig.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/camera/CameraAlignmentPatternJob.h"
#include "ui/camera/CameraCap.h"
#include "ui/camera/CameraChooser.h"
#include "ui/camera/CameraControlWidget.h"
#include "ui/mainwindow/CameraController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/StatusController.h"
#include "ui/widgets/BitmapInteractionWidget.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cmath>

namespace {


// The stand-in camera serving the scene, known to the camera object.
struct SceneCamera
{
    // The picture is drawn once, here, and the closure keeps that copy, so later changes to the
    // scene do not reach the camera. CameraCap is one object for the whole program; it is shut
    // down first in case an earlier test left it running, then started again on this host widget
    // with the camera's address.
    explicit SceneCamera(const kxtest::AlignmentScene &scene)
    {
        started = camera.Start();
        camera.frameSource = [image = scene.Frame()] { return image; };
        CameraCap &cap = CameraCap::Instance();
        cap.Deinit();
        cap.Init(&host);
        cap.AddNetworkCamera(camera.Address());
    }
    // The capture is closed while the camera and the host widget still exist: members are
    // destroyed after this body has run, and CameraCap was given the address of host.
    ~SceneCamera()
    {
        CameraCap::Instance().Close();
        CameraCap::Instance().Deinit();
    }
    // The id under which the camera chosen for the wizard is looked up; the tests pass it to
    // SetRequestedCamera and compare it with the entry selected in the list.
    QString Id() const { return QStringLiteral("KXUDP:") + camera.Address(); }
    kxtest::NetworkCameraStandIn camera;
    QWidget host;
    // Asserted by each test, since a constructor cannot report that the server did not start.
    bool started = false;
};

// A lens without distortion: the capture is the frame as served.
void SetPlainLens(DeviceProfile &device)
{
    // Nine values column by column, so the last three are the centre and 1: focal length 1000
    // pixels, centre (640, 480), the middle of a 1280 x 960 frame. With no distortion, a mark
    // computed by the scene can be compared directly with a pixel of the capture.
    device.SetDoubleList("cameraMatrix", {1000, 0, 0, 0, 1000, 0, 640, 480, 1});
    device.SetDoubleList("distortionMatrix", {0, 0, 0, 0, 0});
}

void Click(QPushButton *b)
{
    // A click on a hidden or disabled button would have no effect and the test would fail
    // somewhere later; this names the button at once. A failure returns from this helper alone,
    // and the calling test carries on unless it looks for it.
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << b->objectName().toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
}

// From the camera page to the marker page, the capture taken on the way.
void RunToMarkers(CameraAlignmentWizard &w)
{
    // The pages by index: 0 says that the lens is not calibrated, 1 is the camera, 2 the pattern,
    // 3 the capture by hand, 4 the capture the wizard makes itself, 5 the markers, 6 the last
    // page. This path skips 4.
    ASSERT_EQ(w.stackedWidget->currentIndex(), 1);
    ASSERT_TRUE(WaitFor([&] { return w.pbNext->isEnabled(); }, 5000)) << "the camera never became ready";
    Click(w.pbNext);
    ASSERT_EQ(w.stackedWidget->currentIndex(), 2);
    Click(w.pbNext);
    ASSERT_EQ(w.stackedWidget->currentIndex(), 3);
    // No going on without a picture: Next is off on arrival and comes on with the capture.
    EXPECT_FALSE(w.pbNext->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return w.pbCapture->isEnabled(); }, 5000));
    Click(w.pbCapture);
    // Both are waited for, since the picture arrives from the network after the click has
    // returned. On failure the label is printed, where the wizard writes its capture errors.
    ASSERT_TRUE(WaitFor([&] { return !w.CapturedImage().isNull() && w.pbNext->isEnabled(); }, 10000))
        << w.lblCapView->text().toStdString();
    EXPECT_TRUE(w.lblUndistortInstruction->isVisible());
    Click(w.pbNext);
    ASSERT_EQ(w.stackedWidget->currentIndex(), 5);
    // Lets the pending layout of the new page happen, so that the view has its real size before
    // positions are mapped through its transform.
    QCoreApplication::processEvents();
}

// A double-click on the view where the frame pixel shows.
void DoubleClickAt(BitmapInteractionWidget *view, const QPointF &framePixel)
{
    // The view's coordinates have y pointing up while picture rows count down, hence the minus:
    // frame pixel (250, 180) is (250, -180) to the transform.
    const QPointF at = view->viewTransform.map(QPointF(framePixel.x(), -framePixel.y()));
    // A point outside the widget would not be a click on the picture; the tests that place markers
    // make the window large for this reason.
    ASSERT_TRUE(view->rect().contains(at.toPoint())) << at.x() << "," << at.y();
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, at.toPoint());
}

void ClickMarks(CameraAlignmentWizard &w, const kxtest::AlignmentScene &scene, std::initializer_list<int> order)
{
    // The indices count from 0 while the marks are numbered from 1 for the user, so {0, 1, 3, 2}
    // clicks marks 1, 2, 4, 3.
    for (int k : order)
        DoubleClickAt(w.bmPreview, scene.InFrame(scene.Mark(k)));
}

// Maps a point through a 3 x 3 perspective matrix. The division by z is what makes it a
// perspective; without it the result is right only where z is 1.
QPointF Apply(const cv::Mat &h, const QPointF &p)
{
    const double x = h.at<double>(0, 0) * p.x() + h.at<double>(0, 1) * p.y() + h.at<double>(0, 2);
    const double y = h.at<double>(1, 0) * p.x() + h.at<double>(1, 1) * p.y() + h.at<double>(1, 2);
    const double z = h.at<double>(2, 0) * p.x() + h.at<double>(2, 1) * p.y() + h.at<double>(2, 2);
    return {x / z, y / z};
}

// Output pixels per mm the alignment should come to for the scene: the marks' shortest side
// gives mm per camera pixel, reduced so that the output covers 1.1 times the bed.
double ExpectedPixelsPerMm(const kxtest::AlignmentScene &scene, bool autoCapture = false)
{
    // Larger than any distance in the frame, so the first side replaces it.
    double side = 1e9;
    for (int k = 0; k < 4; ++k) {
        // The remainder closes the square: the fourth side runs from mark 4 back to mark 1.
        const QPointF a = scene.InFrame(scene.Mark(k)), b = scene.InFrame(scene.Mark((k + 1) % 4));
        side = std::min(side, std::hypot(a.x() - b.x(), a.y() - b.y()));
    }
    // The marks sit 90 mm either side of the centre, so each side is 180 mm long at scale 1 and
    // grows with the scale.
    double mmPerPixel = 180.0 * scene.scale / side;
    // How far the frame, at this resolution, exceeds 1.1 times the bed in the tighter direction.
    // At 0.7 mm per pixel, 1280 x 0.7 / 660 = 1.36 and 960 x 0.7 / 440 = 1.53, so the width
    // decides.
    const double m = std::min(scene.frameWidth * mmPerPixel / (1.1 * scene.bedWidth),
                              scene.frameHeight * mmPerPixel / (1.1 * scene.bedHeight));
    // Applied after m has been worked out, so m does not cancel it and the result stays 14 %
    // coarser.
    if (autoCapture)
        mmPerPixel *= 1.14; // that camera's pictures are taken 14 % coarser
    // Above 1 the bed would fill less of the output than it could. Dividing brings the width to
    // exactly 660 mm in 1280 pixels, or 1.94 pixels per mm, whatever the marks measured; at 1 or
    // below the measured figure stands.
    if (m > 1)
        mmPerPixel /= m;
    return 1.0 / mmPerPixel;
}

// The red dots' centres in a picture of the bed, in bed mm, each searched near where it is.
QPointF FindDot(const QImage &image, const QPointF &nearMm, double dotsPerMm, double bedHeight)
{
    // Sums for the centroid of the red pixels near the expected place, which gives the dot's
    // centre to a fraction of a pixel.
    double sx = 0, sy = 0, n = 0;
    const int cx = int(nearMm.x() * dotsPerMm), cy = int((bedHeight - nearMm.y()) * dotsPerMm);
    // A window of 15 mm each way: wide enough to hold a 4 mm dot that is well off its place, and
    // narrow enough to keep out the other dots, which are more than 200 mm away.
    const int r = int(15 * dotsPerMm);
    for (int y = std::max(0, cy - r); y < std::min(image.height(), cy + r); ++y)
        for (int x = std::max(0, cx - r); x < std::min(image.width(), cx + r); ++x) {
            const QRgb c = image.pixel(x, y);
            // The pale bed fails on green and blue, the dark marks and the surround fail on red.
            // The half pixel added below counts each pixel at its centre.
            if (qRed(c) > 150 && qGreen(c) < 90 && qBlue(c) < 90)
                sx += x + 0.5, sy += y + 0.5, n += 1;
        }
    // No red at all gives a point far off the bed, so the caller's comparison fails; dividing by
    // zero is avoided as well.
    if (n == 0)
        return {-1e9, -1e9};
    // Back to millimetres with y towards the back: at 2 dots per mm, a centroid at (240, 200) on a
    // 400 mm deep bed is (120, 300).
    return {sx / n / dotsPerMm, bedHeight - sy / n / dotsPerMm};
}

template <typename P>
struct VendorRig
{
    // A machine's protocol class connected to its own emulator process, which is started with the
    // given dialect and arguments before anything asks for its port.
    VendorRig(const QString &dialect, const QStringList &args) : emu(dialect, args)
    {
        // Set before connecting, so that no homing is mixed into the log the tests read.
        profile.HomeOnStartup = false;
        ConnectOnEmulator(protocol, profile, serial, nullptr, emu.port());
    }
    QStringList Log(const char *prefix) const
    {
        // The matching lines come back with their prefix still on, so a caller that wants the
        // values has to cut it off.
        return emu.LogLines(prefix);
    }
    // The order of these members matters: they are built from the top down and destroyed from the
    // bottom up, so the protocol goes while its serial connection, its profile and the emulator
    // are still there.
    kxtest::GcodeEmulatorProcess emu;
    DeviceProfile profile;
    Connection_Serial_Async serial;
    P protocol;
};

const QStringList kSmoothieConsole{QStringLiteral("--console"), QStringLiteral("1")};

} // namespace

TEST(CameraAlignmentWizard, FourMarksClickedInOrderSolveTheKnownPoseAndPutTheBedInPlace)
{
    ScopedWorkArea area(600, 400);
    // The wizard's messages would otherwise wait for a user; this handler collects them in
    // gNotices, where the test reads them.
    SetAskYesNoHandler(RecordNotice);
    kxtest::AlignmentScene scene;
    scene.scale = 1.82; // the default for a 600 x 400 mm bed
    SceneCamera camera(scene);
    ASSERT_TRUE(camera.started);
    // A machine that keeps its own copy of the keys, on the emulator.
    VendorRig<Protocol_Vantorex3> rig(QStringLiteral("smoothie"), kSmoothieConsole);
    ASSERT_TRUE(rig.protocol.IsConnected());
    DeviceProfile &device = rig.profile;
    SetPlainLens(device);

    // The scale is shared by all wizards and outlives each one. Marking it as not yet set makes
    // this wizard work out its default from the 600 x 400 mm work area.
    CameraAlignmentWizard::targetScaleInitialised = false;
    CameraAlignmentWizard w;
    w.SetDevice(&device);
    w.SetProtocol(&rig.protocol);
    w.SetRequestedCamera(camera.Id());
    // Large enough for the 1280 x 960 capture to show with all four marks inside the view and a
    // pixel of the frame still easy to hit.
    w.resize(1500, 1150);
    w.show();
    ASSERT_EQ(KXCamInfo::FromVariant(w.cbCameras->currentData()).id, camera.Id());
    // The lens came from the keys SetPlainLens wrote to the profile; without them the wizard would
    // have stayed on page 0.
    ASSERT_TRUE(w.Lens().IsCalibrated());
    EXPECT_FALSE(w.AutoCaptureMode());
    ASSERT_TRUE(WaitFor([&] { return w.pbNext->isEnabled(); }, 5000));
    Click(w.pbNext);
    EXPECT_EQ(w.sbScale->value(), 182);
    EXPECT_FALSE(w.sbSupportHeight->isVisible());
    Click(w.pbNext);
    ASSERT_TRUE(WaitFor([&] { return w.pbCapture->isEnabled(); }, 5000));
    Click(w.pbCapture);
    ASSERT_TRUE(WaitFor([&] { return !w.CapturedImage().isNull(); }, 10000));
    // One click fetches one full picture; a second request would mean the capture was taken twice.
    EXPECT_EQ(camera.camera.requests.value(QStringLiteral("/streamJpg/0")), 1);
    EXPECT_EQ(w.CapturedImage().size(), QSize(1280, 960));
    // This resolution is stored in the picture and is the base that mapScale refers to further
    // down.
    EXPECT_EQ(w.CapturedImage().dotsPerMeterX(), 2864); // 1280 / 2592 x 5800, truncated
    Click(w.pbNext);
    ASSERT_EQ(w.stackedWidget->currentIndex(), 5);
    QCoreApplication::processEvents();

    // Crossed (1, 2, 4, 3): said, and every marker goes.
    gNotices.clear();
    // The fourth click completes the outline, and just then its sides cross, so there is one
    // message and not one for each click.
    ClickMarks(w, scene, {0, 1, 3, 2});
    ASSERT_EQ(gNotices.size(), 1);
    EXPECT_EQ(gNotices[0], QStringLiteral("Marker order incorrect?: It appears you have clicked the markers out of "
                                          "order.\nYou will need to redo this and click them in numbered order."));
    EXPECT_TRUE(w.bmPreview->markers.isEmpty());
    // With the markers gone there is nothing to solve, so the page cannot be left until all four
    // are placed again.
    EXPECT_FALSE(w.pbNext->isEnabled());

    // In order, with mark 2 first placed off and then moved by a click near it.
    const QPointF mark2 = scene.InFrame(scene.Mark(1));
    DoubleClickAt(w.bmPreview, scene.InFrame(scene.Mark(0)));
    // Placed 25 pixels to the right of the mark, close enough for the next click on the true
    // position to count as a correction.
    DoubleClickAt(w.bmPreview, mark2 + QPointF(25, 0));
    // The label already asks for the third marker, so the misplaced one was accepted as the
    // second.
    EXPECT_TRUE(w.lblNextMarker->text().contains(QLatin1String(">3<")));
    DoubleClickAt(w.bmPreview, mark2);
    ASSERT_EQ(w.bmPreview->markers.size(), 2) << "a click near a marker moves it";
    // The marker took the position of the later click; one pixel is allowed because mouse
    // positions are whole pixels of the view.
    EXPECT_NEAR(w.bmPreview->markers[1].x(), mark2.x(), 1.0);
    ClickMarks(w, scene, {2, 3});
    ASSERT_EQ(w.bmPreview->markers.size(), 4);
    EXPECT_TRUE(w.bmPreview->showOutline);
    EXPECT_FALSE(w.lblNextMarker->isVisible());
    // Undo and redo the last one.
    Click(w.pbUndoLast);
    // Undo took the fourth marker away, and Next needs all four.
    EXPECT_FALSE(w.pbNext->isEnabled());
    ClickMarks(w, scene, {3});
    ASSERT_TRUE(w.pbNext->isEnabled());
    Click(w.pbNext);
    ASSERT_EQ(w.stackedWidget->currentIndex(), 6);
    EXPECT_EQ(w.pbNext->text(), QStringLiteral("Finish"));
    // A copy of the settings before Finish, compared at the end to prove that the keys were
    // written by that click.
    const QJsonObject before = device.Settings;
    Click(w.pbNext);
    EXPECT_EQ(w.result(), QDialog::Accepted);

    // The keys: an overhead camera, and a perspective that undoes the camera's pose.
    bool head = true;
    // The variable starts as true, so the false checked next must have been read from the key.
    ASSERT_TRUE(device.GetBool("isHeadCamera", head));
    EXPECT_FALSE(head);
    QVector<double> columns;
    ASSERT_TRUE(device.GetDoubleList("inversePerspective", columns));
    // Nine values stored column by column; MatrixFromColumns puts them back into rows and columns
    // before they are applied.
    ASSERT_EQ(columns.size(), 9);
    const cv::Mat P = MatrixFromColumns(columns);
    const double M = ExpectedPixelsPerMm(scene);
    float mapScale = 0;
    ASSERT_TRUE(device.GetFloat("mapScale", mapScale));
    // The scale relates the output's pixels per metre to those of the capture. Here M is 1280 /
    // 660 = 1.94, so 1939 / 2864 gives about 0.677.
    EXPECT_NEAR(mapScale, 1000 * M / (1280 / 2592.0 * 5800), 0.004 * mapScale);
    // Every bed point lands where a bed seen square-on at M pixels per mm, centred on the
    // frame, has it.
    for (double x = 0; x <= 600; x += 100)
        for (double y = 0; y <= 400; y += 100) {
            // The scene takes the bed point to a camera pixel and the stored matrix takes that
            // pixel to the output, so the two together must leave a plain scaling. Bed point (0,
            // 0) should come out near 640 - 300 x 1.94 = 58 and 480 + 200 x 1.94 = 868.
            const QPointF out = Apply(P, scene.InFrame({x, y}));
            EXPECT_NEAR(out.x(), 640 + (x - 300) * M, 2.5) << x << "," << y;
            EXPECT_NEAR(out.y(), 480 - (y - 200) * M, 2.5) << x << "," << y;
        }

    // The overlay from the keys puts each dot of the bed where it is on the bed.
    LensCalibrator lens;
    CameraState state;
    // The same keys are now read the way the overlay reads them, which tests their layout as well
    // as their values.
    LoadCameraState(&device, lens, state);
    ASSERT_TRUE(state.perspectiveValid);
    const QImage capture = w.CapturedImage().convertToFormat(QImage::Format_RGB32);
    // The matrix uses the picture's memory and does not copy it, so capture has to outlive frame.
    // The cast is needed because the constructor takes a pointer that is not const.
    const cv::Mat frame(capture.height(), capture.width(), CV_8UC4, const_cast<uchar *>(capture.constBits()),
                        size_t(capture.bytesPerLine()));
    const QImage overlay = OverheadOverlayImage(frame, &state.perspective, state.mapScale, true, 600, 400);
    ASSERT_FALSE(overlay.isNull());
    // The overlay carries its own resolution; everything measured in it is turned into millimetres
    // with this.
    const double dotsPerMm = overlay.dotsPerMeterX() / 1000.0;
    // The overlay covers the work area and nothing more: the 10 % margin of the perspective's
    // output is cut away.
    EXPECT_NEAR(overlay.width() / dotsPerMm, 600, 2);
    EXPECT_NEAR(overlay.height() / dotsPerMm, 400, 2);
    // Three points spread over the bed and not on one line, so a shift, a wrong scale or a
    // mirrored axis would show in at least one of them.
    for (const QPointF &dot : scene.dots) {
        const QPointF found = FindDot(overlay, dot, dotsPerMm, 400);
        EXPECT_NEAR(found.x(), dot.x(), 1.5) << dot.x() << "," << dot.y();
        EXPECT_NEAR(found.y(), dot.y(), 1.5) << dot.x() << "," << dot.y();
    }

    // The machine got the keys: read back from its own file, they are the ones stored.
    const QJsonObject stored = device.Settings;
    // With the keys gone from the profile, whatever is found after the read can only have come
    // from the machine.
    device.RemoveKey("inversePerspective");
    device.RemoveKey("mapScale");
    ASSERT_TRUE(rig.protocol.ReadLensDataFromSystem());
    QVector<double> back;
    ASSERT_TRUE(device.GetDoubleList("inversePerspective", back));
    // Exact equality: writing the numbers as text and reading them again must not lose digits.
    EXPECT_EQ(back, columns);
    float backScale = 0;
    ASSERT_TRUE(device.GetFloat("mapScale", backScale));
    EXPECT_FLOAT_EQ(backScale, mapScale);
    EXPECT_NE(stored, before);
    // The handler is global and would otherwise stay in force for the next test.
    SetAskYesNoHandler(nullptr);
}

TEST(CameraAlignmentWizard, ReversedOrderIsAcceptedAndCancelStoresNothing)
{
    ScopedWorkArea area(600, 400);
    SetAskYesNoHandler(RecordNotice);
    kxtest::AlignmentScene scene;
    scene.scale = 1.5;
    SceneCamera camera(scene);
    ASSERT_TRUE(camera.started);
    VendorRig<Protocol_Vantorex3> rig(QStringLiteral("smoothie"), kSmoothieConsole);
    ASSERT_TRUE(rig.protocol.IsConnected());
    DeviceProfile &device = rig.profile;
    SetPlainLens(device);
    const QJsonObject before = device.Settings;
    // Counted after connecting, so that the later comparison shows only files written because of
    // the wizard.
    const int filesBefore = rig.Log("FILE").size();

    // Marked as set, the shared scale must be kept; the work area alone would have given 1.82.
    CameraAlignmentWizard::targetScaleInitialised = true;
    CameraAlignmentWizard::targetScale = 1.5f;
    {
        // The wizard lives in this block, so the checks after it also cover anything it might
        // store on being destroyed.
        CameraAlignmentWizard w;
        w.SetDevice(&device);
        w.SetProtocol(&rig.protocol);
        w.SetRequestedCamera(camera.Id());
        w.resize(1500, 1150);
        w.show();
        RunToMarkers(w);
        // An assertion that fails inside RunToMarkers returns from that function alone; this stops
        // the test, which would otherwise click on the wrong page.
        if (HasFatalFailure())
            return;
        EXPECT_EQ(CameraAlignmentWizard::targetScale, 1.5f) << "the scale of the last run stays";
        gNotices.clear();
        // Marks 1, 4, 3, 2 go round the same square the other way. No sides cross, so the order is
        // accepted without a message.
        ClickMarks(w, scene, {0, 3, 2, 1});
        EXPECT_TRUE(gNotices.isEmpty());
        EXPECT_EQ(w.bmPreview->markers.size(), 4);
        ASSERT_TRUE(w.pbNext->isEnabled());
        // Back to the capture and forward again: the markers stay, a click counts once.
        Click(w.pbBack);
        ASSERT_EQ(w.stackedWidget->currentIndex(), 3);
        ASSERT_TRUE(WaitFor([&] { return w.pbCapture->isEnabled(); }, 5000));
        Click(w.pbCapture);
        ASSERT_TRUE(WaitFor([&] { return w.pbNext->isEnabled(); }, 10000));
        Click(w.pbNext);
        ASSERT_EQ(w.stackedWidget->currentIndex(), 5);
        EXPECT_EQ(w.bmPreview->markers.size(), 4);
        // Takes away the last marker, which was mark 2, and places it anew. If coming back to the
        // page had connected the view a second time, one click would be handled twice.
        Click(w.pbUndoLast);
        ClickMarks(w, scene, {1});
        EXPECT_EQ(w.bmPreview->markers.size(), 4);
        Click(w.pbNext);
        ASSERT_EQ(w.stackedWidget->currentIndex(), 6);
        // Cancelled from the last page, when the alignment is already solved and only Finish is
        // missing.
        Click(w.pbCancel);
        EXPECT_EQ(w.result(), QDialog::Rejected);
    }
    EXPECT_EQ(device.Settings, before);
    // Time for a file on its way to the machine to appear in the log, without which an unchanged
    // count would prove little.
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(rig.Log("FILE").size(), filesBefore) << "nothing was written to the machine";
    SetAskYesNoHandler(nullptr);
}

TEST(CameraAlignmentWizard, AFrameThatNeverComesLeavesTheCaptureFreeToTryAgain)
{
    ScopedWorkArea area(600, 400);
    kxtest::AlignmentScene scene;
    SceneCamera camera(scene);
    ASSERT_TRUE(camera.started);
    DeviceProfile device;
    SetPlainLens(device);
    CameraAlignmentWizard w;
    w.SetDevice(&device);
    // No protocol is set here: capturing depends on the camera and the lens keys, not on a
    // connected machine.
    w.SetRequestedCamera(camera.Id());
    w.show();
    ASSERT_TRUE(WaitFor([&] { return w.pbNext->isEnabled(); }, 5000));
    Click(w.pbNext);
    Click(w.pbNext);
    ASSERT_TRUE(WaitFor([&] { return w.pbCapture->isEnabled(); }, 5000));
    // The camera still answers, but with data that is no picture, so the failure arises when the
    // reply is read and not when connecting.
    camera.camera.mode = kxtest::NetworkCameraStandIn::Mode::Garbage;
    Click(w.pbCapture);
    // The label is empty until a capture fails, so its text marks the end of the attempt.
    ASSERT_TRUE(WaitFor([&] { return !w.lblCapView->text().isEmpty(); }, 10000));
    EXPECT_TRUE(w.lblCapView->text().contains(QLatin1String("not a readable image"))) << w.lblCapView->text().toStdString();
    // The failed attempt must leave no picture behind, since Next depends on having one.
    EXPECT_TRUE(w.CapturedImage().isNull());
    EXPECT_FALSE(w.pbNext->isEnabled());
    camera.camera.mode = kxtest::NetworkCameraStandIn::Mode::Normal;
    // The button has to come back by itself after the failure, with no need to leave the page or
    // choose the camera again.
    ASSERT_TRUE(WaitFor([&] { return w.pbCapture->isEnabled(); }, 5000));
    Click(w.pbCapture);
    ASSERT_TRUE(WaitFor([&] { return !w.CapturedImage().isNull() && w.pbNext->isEnabled(); }, 10000));
}

TEST(CameraAlignmentWizard, WithoutLensCalibrationOnlyTheMessageAndCancel)
{
    // An empty profile: with no cameraMatrix key there is no lens, and the wizard starts on page
    // 0.
    DeviceProfile device;
    CameraAlignmentWizard w;
    w.SetDevice(&device);
    w.show();
    EXPECT_EQ(w.stackedWidget->currentIndex(), 0);
    // The pictures are there without the window too.
    EXPECT_FALSE(w.label_3->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_FALSE(w.pbBL->icon().isNull());
    // There is nothing to step through without a lens, so both navigation buttons are hidden and
    // Cancel is the one way out.
    EXPECT_FALSE(w.pbNext->isVisible());
    EXPECT_FALSE(w.pbBack->isVisible());
    EXPECT_TRUE(w.pbCancel->isVisible());
    Click(w.pbCancel);
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_FALSE(device.Settings.contains(QLatin1String("inversePerspective")));
}

// The machines that keep the camera keys get them, each in its own way, over the emulator.
TEST(CameraAlignmentWizard, VendorMachinesGetTheKeysOverTheirOwnProtocol)
{
    // All values differ, so that two of them exchanged or a matrix written in rows instead of
    // columns would be noticed on reading back.
    const QVector<double> columns{1.1, 0.01, 0.0001, -0.02, 0.95, 0.0002, -30, 12, 1};
    auto setKeys = [&](DeviceProfile &p) {
        SetPlainLens(p);
        // Comes after SetPlainLens to replace its five zeros with four distinct coefficients that
        // can be recognised among the values sent.
        p.SetDoubleList("distortionMatrix", {0.1, 0.2, 0.3, 0.4});
        p.SetBool("isHeadCamera", false);
        p.SetDoubleList("inversePerspective", columns);
        p.SetFloat("mapScale", 0.75f);
    };
    {
        SCOPED_TRACE("Vantorex 2 / Core: the card");
        VendorRig<Protocol_Vantorex2> rig(QStringLiteral("smoothie"), kSmoothieConsole);
        ASSERT_TRUE(rig.protocol.IsConnected());
        setKeys(rig.profile);
        ASSERT_TRUE(CameraAlignmentWizard::WriteLensDataToMachine(&rig.protocol));
        // Removed so that the list compared below is the one read back from the card.
        rig.profile.RemoveKey("inversePerspective");
        ASSERT_TRUE(rig.protocol.ReadLensDataFromCard());
        QVector<double> back;
        ASSERT_TRUE(rig.profile.GetDoubleList("inversePerspective", back));
        EXPECT_EQ(back, columns);
        // One write, one file: the log must show the name on the card exactly once.
        EXPECT_TRUE(rig.emu.LogLines().filter(QRegularExpression(QStringLiteral("^FILE /sd/lensdata.txt"))).size() == 1)
            << rig.emu.LogLines().join('\n').toStdString();
    }
    {
        SCOPED_TRACE("Vantorex 3: the system folder");
        VendorRig<Protocol_Vantorex3> rig(QStringLiteral("smoothie"), kSmoothieConsole);
        ASSERT_TRUE(rig.protocol.IsConnected());
        setKeys(rig.profile);
        ASSERT_TRUE(CameraAlignmentWizard::WriteLensDataToMachine(&rig.protocol));
        EXPECT_EQ(rig.emu.LogLines().filter(QRegularExpression(QStringLiteral("^FILE /system/lensdata.txt"))).size(), 1)
            << rig.emu.LogLines().join('\n').toStdString();
        // The Vantorex 3 keeps its file in another folder, so reading the card finds nothing; this
        // shows the two classes do not share a place.
        EXPECT_FALSE(rig.protocol.ReadLensDataFromCard()) << "not on the card";
    }
    {
        SCOPED_TRACE("iVorta: one command line");
        VendorRig<Protocol_GRBL_iVorta> rig(QStringLiteral("grbl"), {});
        ASSERT_TRUE(rig.protocol.IsConnected());
        setKeys(rig.profile);
        ASSERT_TRUE(CameraAlignmentWizard::WriteLensDataToMachine(&rig.protocol));
        // The line is on its way to the emulator when the write returns.
        WaitFor([&] { return !rig.Log("C SetCameraValue:").isEmpty(); }, 10000);
        const QStringList sent = rig.Log("C SetCameraValue:");
        // Asserted before the line is taken apart, as sent[0] needs an entry.
        ASSERT_EQ(sent.size(), 1);
        // The prefix "C SetCameraValue:" is 17 characters long; what follows is the list of
        // numbers.
        const QStringList values = sent[0].mid(17).split(QLatin1Char(','));
        // The indices below depend on this count: focal length at 0, the centre's x at 2, the
        // first distortion coefficient at 4 and the map scale last, at 16.
        ASSERT_EQ(values.size(), 17);
        EXPECT_NEAR(values[0].toDouble(), 1000, 1e-6);
        EXPECT_NEAR(values[2].toDouble(), 640, 1e-6);
        EXPECT_NEAR(values[4].toDouble(), 0.1, 1e-6);
        EXPECT_NEAR(values[16].toDouble(), 0.75, 1e-6);
    }
    {
        SCOPED_TRACE("any other machine: nothing");
        VendorRig<Protocol_GRBL> rig(QStringLiteral("grbl"), {});
        ASSERT_TRUE(rig.protocol.IsConnected());
        setKeys(rig.profile);
        // Counted after connecting, because the exchange at connection has already filled part of
        // the log.
        const int lines = rig.emu.LogLines().size();
        // False says that this machine keeps no copy; the unchanged number of lines then confirms
        // that nothing was sent.
        EXPECT_FALSE(CameraAlignmentWizard::WriteLensDataToMachine(&rig.protocol));
        WaitFor([] { return false; }, 100);
        EXPECT_EQ(rig.emu.LogLines().size(), lines);
    }
    // No machine at all is an ordinary case too and gives the same answer as one that keeps no
    // keys.
    EXPECT_FALSE(CameraAlignmentWizard::WriteLensDataToMachine(nullptr));
}

namespace {





} // namespace

TEST(CameraAlignmentWizard, ThePatternIsCutFromItsPageAndTheUsersJobOptionsComeBack)
{
    struct Case {
        const char *name;
        // With stop, the cut is broken off after some thirty lines; with noDevice the protocol is
        // taken away before the click. With neither, the job runs to its end.
        bool stop;
        QStringList emulator;
        bool noDevice;
    } cases[] = {
        {"finished", false, {}, false},
        {"stopped", true, {QStringLiteral("--ms-per-line"), QStringLiteral("10")}, false},
        {"no device", false, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rig's device gets the lens keys through this function; without them the wizard would
        // stop at its first page.
        PatternJobRig rig(c.emulator, 600, 400, SetPlainLens);
        ASSERT_TRUE(rig.link.protocol && rig.link.protocol->IsReady());
        kxtest::AlignmentScene scene;
        SceneCamera camera(scene);
        ASSERT_TRUE(camera.started);
        CameraAlignmentWizard::targetScaleInitialised = true;
        // Fixed at 1 so that the frame's right edge is known: 300 + 100.5 = 400.5, the position
        // waited for below.
        CameraAlignmentWizard::targetScale = 1.0f;
        {
            // The second argument is the window through which the wizard frames, cuts and stops;
            // the wizards in the tests above have none and cannot cut.
            CameraAlignmentWizard w(rig.window.get(), &rig.window->Host().Cameras().PatternJobWindow());
            w.SetDevice(rig.device);
            w.SetProtocol(rig.link.protocol.get());
            w.SetRequestedCamera(camera.Id());
            w.show();
            ASSERT_TRUE(WaitFor([&] { return w.pbNext->isEnabled(); }, 5000));
            Click(w.pbNext);
            ASSERT_EQ(w.stackedWidget->currentIndex(), 2);
            w.sbFillPower->setValue(40);
            w.sbFillSpeed->setValue(120);
            w.sbLinePower->setValue(80);
            w.sbLineSpeed->setValue(15);
            w.cbAirAssist->setChecked(true);
            // The pattern takes the user's project's place on the first Frame.
            Click(w.pbFrame);
            ASSERT_TRUE(w.PatternJob() && w.PatternJob()->PatternGroup());
            EXPECT_EQ(rig.saveQuestions, 1);
            // The frame's moves all heard before the cut starts.
            ASSERT_TRUE(WaitFor([&] { return rig.JobLines().contains(QStringLiteral("G1 X400.5S0F6000")); }, 10000))
                << rig.JobLines().join('\n').toStdString();
            // No log has -1 lines, so the first look can never count as quiet. The log is looked
            // at repeatedly, 100 ms apart, until its length is the same twice running and the
            // protocol is idle.
            int heard = -1;
            WaitFor([&] {
                const int now = rig.JobLines().size();
                const bool quiet = now == heard && !rig.link.protocol->IsBusy();
                heard = now;
                // Without the pause two looks could follow so closely that the emulator had no
                // time to log another line.
                if (!quiet)
                    QThread::msleep(100);
                return quiet;
            }, 10000);
            // Set after framing, so that the values compared are the user's own and not anything
            // the frame used.
            SetUserJobOptions(*rig.window);
            const UserJobOptions before = UserJobOptions::Read(*rig.window);
            // Marks where the cut begins in the log. It is right only because the frame's lines
            // have all arrived; a late one would be taken for part of the job.
            const int framed = rig.JobLines().size();
            if (c.noDevice) {
                App().CurrentProtocol = nullptr;
                gNotices.clear();
                Click(w.pbStart);
                UserJobOptions::Read(*rig.window).ExpectEqual(before);
                EXPECT_FALSE(gNotices.isEmpty()) << "the window says why nothing runs";
            } else {
                Click(w.pbStart);
                // Compared as soon as the click returns, while the job is still running: the
                // forced options may last only as long as Start itself.
                UserJobOptions::Read(*rig.window).ExpectEqual(before);
                if (c.stop) {
                    // Thirty lines past the frame, so that Stop falls within the cut.
                    ASSERT_TRUE(WaitFor([&] { return rig.JobLines().size() > framed + 30; }, 20000));
                    Click(w.pbStop);
                    ASSERT_TRUE(WaitFor([&] { return !rig.link.protocol->IsBusy(); }, 10000));
                    // A stopped job must not reach its final M2; the frame's lines are left out
                    // because they are not part of it.
                    EXPECT_FALSE(rig.JobLines().mid(framed).contains(QStringLiteral("M2")));
                } else {
                    ASSERT_TRUE(WaitFor([&] { return rig.JobLines().mid(framed).contains(QStringLiteral("M2")); }, 30000))
                        << gNotices.join('\n').toStdString();
                }
                WaitFor([] { return false; }, 200);
                UserJobOptions::Read(*rig.window).ExpectEqual(before);
                // The wizard's powers and speeds on the wire: S of 1000, F in mm/min.
                const QStringList job = rig.JobLines().mid(framed);
                if (qEnvironmentVariableIsSet("KX_DUMP_WIRE"))
                    qInfo().noquote() << "FRAMED" << framed << rig.JobLines().join(QLatin1Char(10));
                // The lines layer goes first; a stopped job may end before the fill.
                auto heardOnWire = [&](const char *word) {
                    // The look-ahead refuses a further digit, so "S800" is not found in S8000 nor
                    // "F900" in F9000.
                    return !job.filter(QRegularExpression(QString::fromLatin1(word) + QStringLiteral("(?![0-9])"))).isEmpty();
                };
                EXPECT_TRUE(heardOnWire("S800")) << job.join('\n').toStdString();
                EXPECT_TRUE(heardOnWire("F900"));
                // The fill comes second, so it can be asked for only when the job ran to its end.
                if (!c.stop) {
                    EXPECT_TRUE(heardOnWire("S400"));
                    EXPECT_TRUE(heardOnWire("F7200"));
                }
                // The wizard's air assist box was ticked, and it has to have reached the fill
                // layer's own setting.
                EXPECT_EQ(CutSettingForLayer(0, false)->Primary().runBlower, true);
            }
            Click(w.pbCancel);
        }
        // The pattern project gives way to a new empty one, not the user's.
        ASSERT_TRUE(CurrentProject());
        EXPECT_EQ(rig.Shapes(), 0);
        // Framing asked about the user's project; neither the cut nor closing the wizard may ask
        // again about the pattern.
        EXPECT_EQ(rig.saveQuestions, 1);
        // Cutting the pattern is not aligning: with the wizard cancelled, the device has no
        // perspective.
        EXPECT_FALSE(rig.device->Settings.contains(QLatin1String("inversePerspective")));
    }
}

TEST(CameraAlignmentWizard, TheWindowsActionAsksTheMountingAndOpensItsWizard)
{
    WindowRig rig;
    ScopedWorkArea area(600, 400);
    auto *device = new DeviceProfile;
    SetPlainLens(*device);
    rig.prefs.DeviceList.append(device);
    // The window's action takes its device from the application state, so the profile has to be
    // the current one before the action is triggered.
    App().CurrentDeviceProfile = device;
    QAction *action = rig.window->Form().actionCalibrate_Camera_Alignment;

    // Overhead: the chooser, then the wizard with the device's lens; cancelled.
    QStringList seen;
    bool wizardHadDevice = false;
    // Queued before the action because trigger() does not return while a modal dialog is open; the
    // timer fires in the event loop of the dialog itself.
    QTimer::singleShot(0, [&] {
        auto *chooser = qobject_cast<CameraTypeChooser *>(QApplication::activeModalWidget());
        // If some other window is in front, nothing is recorded and the comparison of seen fails.
        if (!chooser)
            return;
        seen << QStringLiteral("chooser");
        // Queued before the click for the same reason: the wizard opens once the chooser has
        // closed, and this timer then runs in the wizard's loop.
        QTimer::singleShot(0, [&] {
            auto *wizard = qobject_cast<CameraAlignmentWizard *>(QApplication::activeModalWidget());
            if (!wizard)
                return;
            seen << QStringLiteral("wizard");
            wizardHadDevice = wizard->stackedWidget->currentIndex() == 1; // lens keys found
            QTest::mouseClick(wizard->pbCancel, Qt::LeftButton);
        });
        QTest::mouseClick(chooser->pbOverhead, Qt::LeftButton);
    });
    action->trigger();
    // The order shows that the chooser came first; being back here shows that both dialogs were
    // closed.
    EXPECT_EQ(seen, (QStringList{"chooser", "wizard"}));
    EXPECT_TRUE(wizardHadDevice);
    EXPECT_FALSE(device->Settings.contains(QLatin1String("inversePerspective")));

    // Head-mounted: the head-camera wizard instead; closed, it stores nothing.
    seen.clear();
    QTimer::singleShot(0, [&] {
        auto *chooser = qobject_cast<CameraTypeChooser *>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        seen << QStringLiteral("chooser");
        QTimer::singleShot(0, [&] {
            auto *wizard = qobject_cast<HeadCameraAlignmentWizard *>(QApplication::activeModalWidget());
            if (!wizard)
                return;
            seen << QStringLiteral("head wizard");
            // Closed without a button, since the test wants to know just which wizard opened and
            // that it leaves the device alone.
            wizard->reject();
        });
        QTest::mouseClick(chooser->pbHeadMounted, Qt::LeftButton);
    });
    action->trigger();
    EXPECT_EQ(seen, (QStringList{"chooser", "head wizard"}));
    // The mounting chosen in the chooser is not stored by itself; the key waits for a finished
    // wizard.
    EXPECT_FALSE(device->Settings.contains(QLatin1String("isHeadCamera")));

    // A galvo: the overhead wizard at once, with a galvo's speeds.
    struct Galvo : Protocol_Dummy
    {
        // The one answer in which this machine differs from the dummy, so the direct opening and
        // the speeds below follow from it.
        bool IsGalvo() override { return true; }
    } galvo;
    App().CurrentProtocol = &galvo;
    seen.clear();
    double speed = 0, maxSpeed = 0;
    // A single timer this time: with a galvo the wizard has to be the first dialog. A chooser in
    // its place would leave seen empty.
    QTimer::singleShot(0, [&] {
        auto *wizard = qobject_cast<CameraAlignmentWizard *>(QApplication::activeModalWidget());
        if (!wizard)
            return;
        seen << QStringLiteral("wizard");
        // Read while the wizard is open, as the dialog is gone once the action returns.
        speed = wizard->sbFillSpeed->value();
        maxSpeed = wizard->sbLineSpeed->maximum();
        QTest::mouseClick(wizard->pbCancel, Qt::LeftButton);
    });
    action->trigger();
    EXPECT_EQ(seen, QStringList{"wizard"});
    EXPECT_DOUBLE_EQ(speed, 500);
    EXPECT_DOUBLE_EQ(maxSpeed, 5000);
    // The galvo and the profile are no longer to be used after this test, and the galvo is a local
    // object, so both pointers are cleared.
    App().CurrentProtocol = nullptr;
    App().CurrentDeviceProfile = nullptr;
}

namespace {

// A machine whose head is wherever it was last sent, of the type the tests name.
class FollowingMachine : public Protocol_Dummy
{
public:
    // The wizard tells by this name which machine it has; giving another one is enough to bring on
    // the capture by itself.
    QString GetName() override { return name; }
    // With reportsPosition off the call fails and leaves the caller's variables untouched, like a
    // machine that cannot say where its head is.
    bool GetPosition(float &x, float &y, float &z, float &u) override
    {
        if (!reportsPosition)
            return false;
        x = hx, y = hy, z = 0, u = 0;
        return true;
    }
    // Records where the head ends up, not the arguments: a relative step of 20 from (20, 0) is
    // listed as its destination. Absolute and relative moves can then be compared with the same
    // list of positions.
    bool MoveTo(float x, float y, float, float, bool absolute) override
    {
        if (absolute)
            hx = x, hy = y;
        else
            hx += x, hy += y;
        moves.push_back(QPointF(hx, hy));
        return true;
    }
    // Keeps every command and understands one: the move that takes the head out of the picture.
    // The head is there at once, so the next position read reports that it has arrived.
    bool SendRawCommand(const QByteArray &bytes, bool) override
    {
        raw << bytes;
        if (bytes.contains("G0 X500 Y100"))
            hx = 500, hy = 100;
        return true;
    }
    QString name = QStringLiteral("Dummy");
    bool reportsPosition = true;
    float hx = 0, hy = 0;
    std::vector<QPointF> moves;
    QList<QByteArray> raw;
};

} // namespace

TEST(CameraAlignmentWizard, HeadButtonsGoToTheBedsEdgesAndJogByTwentyMillimetres)
{
    WindowRig rig;
    ScopedWorkArea area(400, 300);
    FollowingMachine machine;
    App().CurrentProtocol = &machine;
    DeviceProfile device;
    SetPlainLens(device);
    {
        CameraAlignmentWizard w(rig.window.get(), &rig.window->Host().Cameras().PatternJobWindow());
        w.SetDevice(&device);
        w.SetProtocol(&machine);
        w.show();
        // Goes straight to the capture page, where the head buttons are; no camera is needed for
        // them.
        w.stackedWidget->setCurrentIndex(3);
        QCoreApplication::processEvents();
        // Each button with its target on a 400 x 300 mm bed: back is y = 300, front is 0, and the
        // middle buttons go to half the width or depth.
        const std::pair<QPushButton *, QPointF> corners[] = {
            {w.pbBL, {0, 300}}, {w.pbBM, {200, 300}}, {w.pbBR, {400, 300}}, {w.pbML, {0, 150}},
            {w.pbMR, {400, 150}}, {w.pbFL, {0, 0}}, {w.pbFM, {200, 0}}, {w.pbFR, {400, 0}}};
        for (const auto &c : corners) {
            SCOPED_TRACE(c.first->toolTip().toStdString());
            machine.moves.clear();
            Click(c.first);
            // Exactly one move for each click, straight to the target.
            ASSERT_EQ(machine.moves.size(), 1u);
            EXPECT_EQ(machine.moves[0], c.second);
        }
        // From the front left corner: right, then back, 20 mm each; left again is clamped.
        Click(w.pbFL);
        // The move to the corner is dropped from the list, so that it begins with the first jog.
        machine.moves.clear();
        Click(w.pb_XPos);
        Click(w.pb_YPos);
        Click(w.pb_YNeg);
        Click(w.pb_XNeg);
        Click(w.pb_XNeg);
        // The last click would lead to x = -20; the move is still made but is held at the edge, so
        // (0, 0) appears twice.
        EXPECT_EQ(machine.moves, (std::vector<QPointF>{{20, 0}, {20, 20}, {20, 0}, {0, 0}, {0, 0}}));
        // Mirrored X: the back left button goes to the right-hand side.
        rig.prefs.MirrorX = true;
        machine.moves.clear();
        Click(w.pbBL);
        ASSERT_EQ(machine.moves.size(), 1u);
        // Mirroring turns x = 0 into 400 - 0 = 400 and leaves y alone.
        EXPECT_EQ(machine.moves[0], QPointF(400, 300));
        rig.prefs.MirrorX = false;
    }
    // The machine is local to the test and must not stay the application's current protocol.
    App().CurrentProtocol = nullptr;
}

// The jog buttons go through the window's machine control: with no device it says why.
TEST(CameraAlignmentWizard, JogsWithoutADeviceSayWhyInTheStatusLine)
{
    WindowRig rig;
    // No machine at all, so the click has to end in a message and not in a move.
    App().CurrentProtocol = nullptr;
    DeviceProfile device;
    SetPlainLens(device);
    CameraAlignmentWizard w(rig.window.get(), &rig.window->Host().Cameras().PatternJobWindow());
    w.SetDevice(&device);
    w.show();
    w.stackedWidget->setCurrentIndex(3);
    QCoreApplication::processEvents();
    Click(w.pb_XPos);
    // The message goes to the main window's status line, not into a dialog, so the click returns
    // at once and the text can be read straight away.
    EXPECT_TRUE(rig.window->Host().Status().StatusText().contains(QStringLiteral("set up and select a device")))
        << rig.window->Host().Status().StatusText().toStdString();
}

TEST(CameraAlignmentWizard, VantorexCoreMovesTheHeadAwayAndCapturesByItself)
{
    ScopedWorkArea area(600, 400);
    SetAskYesNoHandler(RecordNotice);
    kxtest::AlignmentScene scene;
    SceneCamera camera(scene);
    ASSERT_TRUE(camera.started);
    FollowingMachine machine;
    // This name switches the wizard to the mode in which it moves the head away and takes the
    // picture itself.
    machine.name = QStringLiteral("Vantorex 2 / Core");

    {
        // Without lens keys the camera's own lens is used.
        DeviceProfile bare;
        // A profile without lens keys: any other machine would show page 0 here, while this one
        // brings its own lens and starts on the camera page.
        CameraAlignmentWizard w;
        w.SetDevice(&bare);
        w.SetProtocol(&machine);
        w.show();
        EXPECT_EQ(w.stackedWidget->currentIndex(), 1);
        ASSERT_TRUE(w.Lens().IsCalibrated());
        EXPECT_DOUBLE_EQ(w.Lens().CameraMatrix().at<double>(0, 0), 1483.8502589088248);
        // Eight coefficients, where SetPlainLens stores five, which tells the built-in lens from
        // the device's.
        EXPECT_EQ(w.Lens().DistortionCoefficients().rows, 8);
    }

    DeviceProfile device;
    SetPlainLens(device); // keys on the device win over the camera's own lens
    // Not yet set, as in the test of the four marks, where the same work area gave 182; here the
    // wizard must leave the 1.0 alone.
    CameraAlignmentWizard::targetScaleInitialised = false;
    CameraAlignmentWizard::targetScale = 1.0f;
    CameraAlignmentWizard w;
    w.SetDevice(&device);
    w.SetProtocol(&machine);
    w.SetRequestedCamera(camera.Id());
    w.resize(1500, 1150);
    w.show();
    ASSERT_TRUE(w.AutoCaptureMode());
    // The focal length 1000 comes from SetPlainLens, so the device's keys were taken although the
    // machine has a lens of its own.
    EXPECT_DOUBLE_EQ(w.Lens().CameraMatrix().at<double>(0, 0), 1000);
    ASSERT_TRUE(WaitFor([&] { return w.pbNext->isEnabled(); }, 5000));
    Click(w.pbNext);
    EXPECT_EQ(w.sbScale->value(), 100) << "no default scale from the work area on this machine";
    // The field for the support height is shown on this machine and was hidden on the other one in
    // the first test.
    EXPECT_TRUE(w.sbSupportHeight->isVisible());
    EXPECT_DOUBLE_EQ(w.sbSupportHeight->value(), 10);
    Click(w.pbNext);
    // From the pattern page straight to page 4; the page with the capture button is passed over.
    EXPECT_EQ(w.stackedWidget->currentIndex(), 4);
    // No click in between: the head moves, its position is read, the picture is taken and the
    // wizard goes on to the markers by itself.
    ASSERT_TRUE(WaitFor([&] { return w.stackedWidget->currentIndex() == 5; }, 15000));
    // The head was sent away once, in a single command, before the one capture counted below.
    EXPECT_EQ(machine.raw, QList<QByteArray>{QByteArray("G21\nG0 X500 Y100 Z50 F3000")});
    EXPECT_EQ(camera.camera.requests.value(QStringLiteral("/streamJpg/0")), 1);
    QCoreApplication::processEvents();
    ClickMarks(w, scene, {0, 1, 2, 3});
    Click(w.pbNext);
    Click(w.pbNext);
    float mapScale = 0;
    ASSERT_TRUE(device.GetFloat("mapScale", mapScale));
    // The coarser picture shows in the scale: 1.94 / 1.14 = 1.70 pixels per mm, and 1701 / 2864
    // gives about 0.594 instead of 0.677.
    EXPECT_NEAR(mapScale, 1000 * ExpectedPixelsPerMm(scene, true) / (1280 / 2592.0 * 5800), 0.004 * mapScale);
    SetAskYesNoHandler(nullptr);
}

TEST(CameraAlignmentWizard, AHeadWhosePositionCannotBeReadIsCapturedAnyway)
{
    ScopedWorkArea area(600, 400);
    kxtest::AlignmentScene scene;
    SceneCamera camera(scene);
    ASSERT_TRUE(camera.started);
    FollowingMachine machine;
    machine.name = QStringLiteral("Vantorex 2 / Core");
    // The wizard cannot learn whether the head has arrived, so waiting for the position alone
    // would never end.
    machine.reportsPosition = false;
    DeviceProfile device;
    SetPlainLens(device);
    CameraAlignmentWizard w;
    w.SetDevice(&device);
    w.SetProtocol(&machine);
    w.SetRequestedCamera(camera.Id());
    w.show();
    ASSERT_TRUE(WaitFor([&] { return w.pbNext->isEnabled(); }, 5000));
    Click(w.pbNext);
    Click(w.pbNext);
    // Reaching the markers shows that the wizard gave up on the position and captured all the
    // same; the limit is longer than in the test above to leave room for that.
    ASSERT_TRUE(WaitFor([&] { return w.stackedWidget->currentIndex() == 5; }, 20000));
    EXPECT_FALSE(w.CapturedImage().isNull());
    // Back from the marks goes to the pattern page on this machine.
    Click(w.pbBack);
    // Page 4 is passed over on the way back, so the user lands where the capture can be started
    // again.
    EXPECT_EQ(w.stackedWidget->currentIndex(), 2);
}

TEST(CameraAlignmentWizard, MarkersThatGiveNoAlignmentAreSaidBeforeTheLastPage)
{
    ScopedWorkArea area(600, 400);
    SetAskYesNoHandler(RecordNotice);
    kxtest::AlignmentScene scene;
    SceneCamera camera(scene);
    ASSERT_TRUE(camera.started);
    DeviceProfile device;
    SetPlainLens(device);
    // Compared at the end: a refused alignment must leave the device as it was.
    const QJsonObject before = device.Settings;
    CameraAlignmentWizard w;
    w.SetDevice(&device);
    w.SetRequestedCamera(camera.Id());
    w.resize(1500, 1150);
    w.show();
    RunToMarkers(w);
    if (HasFatalFailure())
        return;
    // Turning one way at every corner, but three of them on one line.
    gNotices.clear();
    // Markers 3, 4 and 1 are at (900, 300), (600, 300) and (300, 300), all in one row. The outline
    // does not cross itself, so the check of the order lets it through, but a perspective needs
    // four points of which no three lie on a line.
    for (const QPointF &p : {QPointF(300, 300), QPointF(600, 700), QPointF(900, 300), QPointF(600, 300)})
        DoubleClickAt(w.bmPreview, p);
    ASSERT_EQ(w.bmPreview->markers.size(), 4);
    // Nothing is said while the markers are being placed; the message has to come from the attempt
    // to go on.
    ASSERT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();
    Click(w.pbNext);
    // Solving happens on Next, before the last page, so the user hears of it while the markers can
    // still be changed and not at Finish.
    ASSERT_EQ(gNotices.size(), 1);
    EXPECT_EQ(gNotices[0], QStringLiteral("Camera alignment: Markers 3, 4 and 1 lie on one line."));
    EXPECT_EQ(w.stackedWidget->currentIndex(), 5) << "the marks can be placed again";
    EXPECT_EQ(device.Settings, before);
    SetAskYesNoHandler(nullptr);
}
