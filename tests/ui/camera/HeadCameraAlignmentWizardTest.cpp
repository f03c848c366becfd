// The head-camera alignment from the window's action: a camera of known scale, turn, offset
// from the laser and keystone looks at the engraved target from wherever the emulated
// machine's head is, and the user jogs and double-clicks through the steps.
#include "tests/ui/camera/NetworkCameraStandIn.h"
#include "tests/ui/mainwindow/WindowRig.h"

#include "CoreGui/laser/Connection_Serial_Async.h"
#include "CoreGui/laser/Protocol_GCode.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/state/AppState.h"
#include "tests/support/RecordedMessages.h"
#include "tests/support/WaitFor.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"
#include "tests/support/emulator/ProtocolOnEmulator.h"
#include "ui/camera/CameraCap.h"
#include "ui/camera/CameraChooser.h"
#include "ui/camera/HeadCameraAlignmentWizard.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/BitmapInteractionWidget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Runs the alignment wizard against a machine and a camera whose true geometry is known, and
// checks that the wizard measures that geometry. The rig connects a GRBL protocol to an emulator
// process and serves camera frames drawn through a projective transform that depends on where the
// head stands. A timer answers the modal dialogs, and the script clicks the pixels where the same
// transform puts the target's points. Clicks are right only for a head at rest and a fresh frame,
// so moves are followed by a wait for both. The last test builds the wizard without a machine and
// checks the target's shapes.
constexpr int kW = 640, kH = 480;
constexpr float kAreaW = 300, kAreaH = 200;
// The camera: pixels per mm, turn of its view (degrees, counter-clockwise), where its view's
// centre lies from the laser (mm, to the right and to the rear) and its keystone.
constexpr double kScale = 8.0, kTurn = 2.0, kViewX = -20.0, kViewY = 15.0;
constexpr double kKeyX = 3e-5, kKeyY = -2e-5;

void Spin(int ms)
{
    QElapsedTimer t;
    t.start();
    // Events are handled throughout, since a plain sleep would hold up the timers and sockets of
    // this thread that the wait is for.
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

struct HeadRig : WindowRig
{
    // The bed sizes are saved in the initializer list, before the body overwrites them. With
    // mirrorY set, my is -1 and turns every rear-pointing distance into machine Y.
    explicit HeadRig(bool mirrorY = false)
        : sizeA(ProgramWorkArea().SizeA()), sizeB(ProgramWorkArea().SizeB()), my(mirrorY ? -1 : 1)
    {
        prefs.MirrorY = mirrorY;
        ProgramWorkArea().SetSizeA(Point2(kAreaW, kAreaH));
        ProgramWorkArea().SetSizeB(Point2(kAreaW, kAreaH));
        profile.HomeOnStartup = false;
        profile.Width = kAreaW;
        profile.Height = kAreaH;
        profile.Settings[QStringLiteral("EnableDTR")] = true;
        ConnectOnEmulator(grbl, profile, serial, &messages, emu.port());
        App().CurrentProtocol = &grbl;
        App().CurrentDeviceProfile = &profile;
        camera.config = R"({"Stream": {"0": {"resolution": {"value": "640x480@15"}}}})";
        // Frames are drawn on request from the head's position at that moment, so a jog shows in
        // the next frame.
        camera.frameSource = [this] { return Render(); };
        // Kept for the tests to assert on, because a gtest ASSERT returns from its function and
        // cannot be used in a constructor.
        started = camera.Start();
        CameraCap::Instance().AddNetworkCamera(camera.Address());
    }
    // The base class with the window is destroyed after this rig's members, so the application's
    // pointers to grbl and profile are cleared here, before those two are gone.
    ~HeadRig()
    {
        CameraCap::Instance().Close();
        App().CurrentProtocol = nullptr;
        App().CurrentDeviceProfile = nullptr;
        ProgramWorkArea().SetSizeB(sizeB);
        ProgramWorkArea().SetSizeA(sizeA);
    }

    Point2 Head()
    {
        float x = 0, y = 0;
        // While the protocol is busy or gives no position, the last known one is returned, so a
        // frame can be drawn at any time.
        if (!grbl.IsBusy() && grbl.GetPositionXY(x, y))
            head = Point2(x, y);
        return head;
    }
    // The view's centre from the laser in machine axes (Y grows to the front when mirrored).
    Point2 ViewOffset() const { return Point2(float(kViewX), float(kViewY * my)); }
    // Material (mm from the target's centre, machine axes) to the camera's pixel.
    QTransform View(const Point2 &at) const
    {
        // Where the target's centre lies from the view's centre. With the head at (168, 88) the
        // view's centre is at (148, 103), so tx = 2 and ty = -3: 2 mm right, 3 mm to the front.
        const double tx = kAreaW / 2 - (at.x + ViewOffset().x), ty = kAreaH / 2 - (at.y + ViewOffset().y);
        QTransform t = QTransform::fromTranslate(tx, ty);
        // QTransform applies the left factor first, so the steps act in the order written.
        // Mirrored, a head at Y 112 gives ty = 100 - (112 - 15) = 3, which this turns into the
        // same -3 as above.
        t *= QTransform::fromScale(1, my); // to the right and to the rear
        t *= QTransform().rotate(kTurn);
        // The negative Y scale is needed because image rows run downwards while the millimetres so
        // far run to the rear.
        t *= QTransform::fromScale(kScale, -kScale);
        t *= QTransform::fromTranslate(kW / 2.0, kH / 2.0);
        // The keystone acts about the image's centre, which stays put. At the right edge, 320 px
        // out, the divisor is 1 + 320 x 3e-5 = 1.0096, so points there move inwards by about 1 %.
        t *= QTransform::fromTranslate(-kW / 2.0, -kH / 2.0) * QTransform(1, 0, kKeyX, 0, 1, kKeyY, 0, 0, 1)
             * QTransform::fromTranslate(kW / 2.0, kH / 2.0);
        return t;
    }
    QImage Render()
    {
        QImage img(kW, kH, QImage::Format_RGB32);
        img.fill(qRgb(225, 220, 210));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // From here on the painter works in millimetres from the target's centre: the 0.3 pen
        // comes out about 2.4 pixels wide, and the grid's 3.125 step about 25.
        p.setTransform(View(Head()));
        p.setPen(QPen(QColor(40, 30, 20), 0.3));
        p.setBrush(Qt::NoBrush);
        for (int i = 1; i <= 8; ++i)
            p.drawEllipse(QPointF(0, 0), 3.125 * i, 3.125 * i);
        for (int i = -7; i <= 7; ++i) {
            p.drawLine(QPointF(3.125 * i, -25), QPointF(3.125 * i, 25));
            p.drawLine(QPointF(-25, 3.125 * i), QPointF(25, 3.125 * i));
        }
        return img;
    }
    // Holds for the head's position now, so it matches the picture on screen only after Settle.
    QPointF Pixel(double a, double b) { return View(Head()).map(QPointF(a, b)); }

    // Waits for the head to stand still and for two frames taken since.
    void Settle()
    {
        // A place the head cannot be, so the first round never counts as standing still.
        Point2 last(-1e6f, -1e6f);
        for (int i = 0; i < 100; ++i) {
            Spin(60);
            const Point2 now = Head();
            // Both conditions are needed: Head repeats its old value while the protocol is busy,
            // so equal positions alone could be read in the middle of a move.
            if (!grbl.IsBusy() && now == last)
                break;
            last = now;
        }
        const int seen = camera.requests.value(QStringLiteral("/streamJpg/0"));
        // The first new request may already have been under way during the move; the second was
        // made after it. The short spin that follows lets that frame reach the preview.
        WaitFor([&] { return camera.requests.value(QStringLiteral("/streamJpg/0")) >= seen + 2; }, 5000);
        Spin(100);
    }

    Point2 sizeA, sizeB;
    // Order matters on teardown, which runs backwards: the camera, whose frames ask grbl for the
    // position, goes before grbl, and the serial connection before the emulator it talks to.
    kxtest::GcodeEmulatorProcess emu;
    RecordedMessages messages;
    DeviceProfile profile;
    Connection_Serial_Async serial;
    Protocol_GRBL grbl;
    kxtest::NetworkCameraStandIn camera;
    bool started = false;
    Point2 head;
    double my = 1;
};

void DoubleClickPixel(HeadCameraAlignmentWizard &wizard, const QPointF &pixel)
{
    // The preview's coordinates have Y upwards, so an image row enters with its sign changed;
    // ToPixel undoes the same change for markers read back.
    const QPointF at = wizard.bmPreview->ViewTransform().map(QPointF(pixel.x(), -pixel.y()));
    QTest::mouseDClick(wizard.bmPreview, Qt::LeftButton, Qt::NoModifier, at.toPoint());
}

QPointF ToPixel(const QPointF &viewPoint)
{
    return QPointF(viewPoint.x(), -viewPoint.y());
}

// Next once the camera is between frames (it is off while one is under way).
void ClickNext(HeadCameraAlignmentWizard &w)
{
    // Qt drops a click on a disabled button without any error, and the wizard would then stay on
    // its step.
    WaitFor([&] { return w.pbNext->isEnabled(); }, 3000);
    QTest::mouseClick(w.pbNext, Qt::LeftButton);
}

// Opens the wizard from the action (answering the mounting chooser) and runs script in it.
void RunWizard(HeadRig &rig, const std::function<void(HeadCameraAlignmentWizard &)> &script)
{
    bool ran = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *chooser = qobject_cast<CameraTypeChooser *>(modal)) {
            QTest::mouseClick(chooser->pbHeadMounted, Qt::LeftButton);
        } else if (auto *wizard = qobject_cast<HeadCameraAlignmentWizard *>(modal)) {
            if (ran)
                return;
            ran = true;
            // Stopped before the script starts, because the script handles events itself and the
            // timer would otherwise fire again in the middle of it.
            poll.stop();
            script(*wizard);
            // Closes a wizard the script left open, for instance after a failed assertion, so that
            // the action below can return.
            if (wizard->isVisible())
                wizard->close();
        } else if (modal && ran) {
            modal->close();
        }
    });
    poll.start();
    // The check on ran relies on this returning only once the dialogs have closed; the timer fires
    // inside their event loops and does the clicking.
    rig.window->Form().actionCalibrate_Camera_Alignment->trigger();
    EXPECT_TRUE(ran) << "the wizard opened";
}

// From page 1 with the camera chosen to step 7, as a user would.
void AlignToStepSeven(HeadRig &rig, HeadCameraAlignmentWizard &w)
{
    ClickNext(w);
    ASSERT_EQ(w.Page(), 1);
    EXPECT_FALSE(w.pbNext->isEnabled()) << "no camera chosen yet";
    w.cbCameras->setCurrentIndex(w.cbCameras->findText(QStringLiteral("KX IP Camera @ ") + rig.camera.Address()));
    ASSERT_TRUE(WaitFor([&] { return w.pbNext->isEnabled() && w.bmPreview->HasImage(); }, 8000));
    rig.Settle();
    // At (150, 100) the view's centre is at (130, 115), so the target lies 20 mm to the right and
    // 15 mm to the front, which the two jogs of 18 and 12 bring down to 2 and 3.
    EXPECT_EQ(rig.Head(), Point2(kAreaW / 2, kAreaH / 2)) << "step 0 puts the laser over the target";

    // Jog until the target is roughly in the middle (2 mm right, 3 mm in front of it).
    w.sbDistance->setValue(18);
    QTest::mouseClick(w.pbRight, Qt::LeftButton);
    rig.Settle();
    w.sbDistance->setValue(12);
    QTest::mouseClick(w.pbYFront, Qt::LeftButton);
    rig.Settle();
    ASSERT_EQ(rig.Head(), Point2(168, float(kAreaH / 2 - 12 * rig.my)));

    ClickNext(w); // 1: the centre
    DoubleClickPixel(w, rig.Pixel(0, 0));
    ClickNext(w); // 2: crossing "1"
    ASSERT_EQ(w.Step(), 2);
    DoubleClickPixel(w, rig.Pixel(3.125, 0));
    ClickNext(w); // 3: the prediction two steps out
    ASSERT_EQ(w.Step(), 3);
    const QPointF predicted = ToPixel(w.bmPreview->markers.value(0));
    // The marker is extrapolated from the centre and crossing "1" before the user has clicked
    // here. A few pixels of slack cover the keystone and clicks rounded to whole widget pixels.
    EXPECT_NEAR(predicted.x(), rig.Pixel(6.25, 0).x(), 3.0);
    DoubleClickPixel(w, rig.Pixel(6.25, 0));
    ClickNext(w); // 4: crossing "2"
    // Crossing "2" lies towards the front, which is -Y on a plain machine and +Y on a mirrored
    // one, hence the factor my.
    DoubleClickPixel(w, rig.Pixel(0, -3.125 * rig.my));
    ClickNext(w); // 5
    DoubleClickPixel(w, rig.Pixel(0, -6.25 * rig.my));
    ClickNext(w); // 6: measured, the head re-centres
    ASSERT_EQ(w.Step(), 6);
    rig.Settle();
    const Point2 centred = rig.Head();
    // The head moves opposite to the camera's offset: X goes to 150 + 20 = 170 and Y to 100 - 15 =
    // 85, or 115 when mirrored.
    EXPECT_NEAR(centred.x, kAreaW / 2 - rig.ViewOffset().x, 0.3) << "the target now lies under the view's centre";
    EXPECT_NEAR(centred.y, kAreaH / 2 - rig.ViewOffset().y, 0.3);
    ASSERT_EQ(w.bmPreview->markers.size(), 4);
    // Each marker goes onto the grid crossing nearest to it.
    const QVector<QPointF> markers = w.bmPreview->markers;
    // Computed once for the settled head, as the machine does not move while the four corners are
    // clicked.
    const QTransform view = rig.View(centred);
    for (const QPointF &m : markers) {
        QPointF best;
        double bestDistance = 1e9;
        for (int i = -7; i <= 7; ++i)
            for (int j = -7; j <= 7; ++j) {
                const QPointF q = view.map(QPointF(3.125 * i, 3.125 * j));
                const double d = std::hypot(q.x() - ToPixel(m).x(), q.y() - ToPixel(m).y());
                if (d < bestDistance)
                    bestDistance = d, best = q;
            }
        // The limit is a whole-number division, 640 / 32 = 20 pixels.
        EXPECT_LT(bestDistance, kW / 32) << "the marker is within reach of its corner";
        DoubleClickPixel(w, best);
    }
    ClickNext(w); // 7: the perspective
    ASSERT_EQ(w.Step(), 7);
}

// Material points (mm from the target's centre) looked at through the solved perspective.
const double kProbes[3][2] = {{0, 0}, {9.375, -3.125}, {-12.5, 12.5}};

// Compared before and after a cancelled run; a key that was absent must be absent again, not just
// zero.
const char *const kAlignmentKeys[] = {"isHeadCamera", "cameraScale", "cameraOffsetX", "cameraOffsetY",
                                      "cameraResolutionX", "cameraResolutionY", "inversePerspective",
                                      "mapScale"};

} // namespace

TEST(HeadCameraAlignmentWizard, MeasuresTheKnownCameraAndStoresItOnFinish)
{
    // Each pass builds and tears down its own rig, so nothing measured in one orientation is left
    // over for the other.
    for (const bool mirrorY : {false, true}) {
    SCOPED_TRACE(mirrorY ? "MirrorY on" : "MirrorY off");
    HeadRig rig(mirrorY);
    ASSERT_TRUE(rig.started);
    ASSERT_TRUE(rig.grbl.IsConnected());
    Prefs &prefs = *Prefs::Singleton();
    Ui_MainWindow &form = rig.window->Form();
    // Known starting values: engraving the target forces some of these options for a while, and
    // the checks after it need to tell a restored option from one still forced.
    prefs.Optimize_OptimizeCuts = false;
    prefs.Optimize_AllowReverse = false;
    prefs.Optimize_ReduceTravel = false;
    prefs.ShowLaserPosition = true;
    form.cbCutSelected->setChecked(true);
    form.cbOptimize->setChecked(false);

    QStringList burnt;
    QPointF seen[3];
    RunWizard(rig, [&](HeadCameraAlignmentWizard &w) {
        // The target, cut on the machine, then every forced option back as it was.
        QTest::mouseClick(w.pbStartAlign, Qt::LeftButton);
        int size = -1;
        QElapsedTimer still;
        WaitFor([&] {
            const QStringList lines = rig.emu.LogLines();
            if (lines.size() != size)
                size = lines.size(), still.start();
            // The engraving counts as finished when at least one laser-on line is logged and the
            // log has not grown for 800 ms. The size starts at -1, so the first look always starts
            // the timer.
            return lines.join('\n').contains(QLatin1String("laser=on")) && still.elapsed() > 800;
        }, 30000);
        for (const QString &l : rig.emu.LogLines())
            if (l.startsWith(QLatin1String("L ")) && l.endsWith(QLatin1String("laser=on")))
                burnt << l;
        EXPECT_FALSE(prefs.Optimize_OptimizeCuts);
        EXPECT_FALSE(prefs.Optimize_AllowReverse);
        EXPECT_FALSE(prefs.Optimize_ReduceTravel);
        EXPECT_TRUE(prefs.ShowLaserPosition);
        EXPECT_TRUE(form.cbCutSelected->isChecked());
        EXPECT_FALSE(form.cbOptimize->isChecked());

        AlignToStepSeven(rig, w);
        // The frames now come square at the measured scale.
        for (int k = 0; k < 3; ++k)
            seen[k] = rig.Pixel(kProbes[k][0], kProbes[k][1]);
        ClickNext(w); // Finish
        EXPECT_EQ(w.result(), int(QDialog::Accepted));
    });

    ASSERT_FALSE(burnt.isEmpty()) << "the target was engraved";
    for (const QString &l : burnt) {
        // The position follows the " | " separator; mid(1) drops the leading character of each
        // coordinate before it is read as a number.
        const QString pos = l.section(QLatin1String(" | "), 1);
        const double x = pos.section(QLatin1Char(' '), 0, 0).mid(1).toDouble();
        const double y = pos.section(QLatin1Char(' '), 1, 1).mid(1).toDouble();
        // The target reaches 25 mm from the bed's centre, with half a millimetre of slack.
        EXPECT_LE(std::abs(x - kAreaW / 2), 25.5) << l.toStdString();
        EXPECT_LE(std::abs(y - kAreaH / 2), 25.5) << l.toStdString();
    }

    DeviceProfile &d = rig.profile;
    bool head = false;
    float scale = 0, ox = 0, oy = 0, rx = 0, ry = 0;
    EXPECT_TRUE(d.GetBool("isHeadCamera", head) && head);
    ASSERT_TRUE(d.GetFloat("cameraScale", scale));
    EXPECT_NEAR(scale, kScale, kScale * 0.02);
    ASSERT_TRUE(d.GetFloat("cameraOffsetX", ox) && d.GetFloat("cameraOffsetY", oy));
    // The stored offset points from the view's centre to the laser, the reverse of ViewOffset: +20
    // in X, and -15 in Y, or +15 when mirrored.
    EXPECT_NEAR(ox, -rig.ViewOffset().x, 0.3) << "laser from the view's centre";
    EXPECT_NEAR(oy, -rig.ViewOffset().y, 0.3);
    ASSERT_TRUE(d.GetFloat("cameraResolutionX", rx) && d.GetFloat("cameraResolutionY", ry));
    EXPECT_EQ(rx, kW);
    EXPECT_EQ(ry, kH);
    QVector<double> m;
    ASSERT_TRUE(d.GetDoubleList("inversePerspective", m));
    ASSERT_EQ(m.size(), 9);
    // Column order; a material point lands s px per mm from the centre, turn and keystone gone.
    for (int k = 0; k < 3; ++k) {
        const QPointF p = seen[k];
        // With column order, indices 2, 5 and 8 form the bottom row, the divisor of the projective
        // map; leaving it out would keep the keystone in the result.
        const double wq = m[2] * p.x() + m[5] * p.y() + m[8];
        const double x = (m[0] * p.x() + m[3] * p.y() + m[6]) / wq;
        const double y = (m[1] * p.x() + m[4] * p.y() + m[7]) / wq;
        // The second probe, at scale 8, should land at x = 320 + 8 x 9.375 = 395 and y = 240 + 25
        // = 265, or 215 when mirrored. Using the measured scale keeps its own error out of this
        // check.
        EXPECT_NEAR(x, kW / 2 + scale * kProbes[k][0], 1.5) << k;
        EXPECT_NEAR(y, kH / 2 - scale * kProbes[k][1] * rig.my, 1.5) << k;
    }
    }
}

TEST(HeadCameraAlignmentWizard, ClosingWithoutFinishLeavesTheDeviceAsItWas)
{
    HeadRig rig;
    ASSERT_TRUE(rig.started);
    ASSERT_TRUE(rig.grbl.IsConnected());
    // The one alignment key with a value beforehand, so the test covers both putting an old value
    // back and removing new keys.
    rig.profile.SetFloat("mapScale", 2.5f);
    const QJsonObject before = rig.profile.Settings;
    bool writtenAtSeven = false;
    RunWizard(rig, [&](HeadCameraAlignmentWizard &w) {
        AlignToStepSeven(rig, w);
        QVector<double> m;
        // Noted while the wizard is open: without it, a wizard that never wrote anything would
        // pass the comparison at the end.
        writtenAtSeven = rig.profile.GetDoubleList("inversePerspective", m) && m.size() == 9;
        w.close();
        EXPECT_EQ(w.result(), int(QDialog::Rejected));
    });
    EXPECT_TRUE(writtenAtSeven) << "the check at step 7 runs on the new perspective";
    for (const char *key : kAlignmentKeys)
        EXPECT_EQ(rig.profile.Settings.value(QLatin1String(key)), before.value(QLatin1String(key))) << key;
}

// The target's number labels follow the mirrored axes; without a machine the height fields
// stay hidden at 0.
TEST(HeadCameraAlignmentWizard, TargetLabelsFollowTheMirrorsAndNoMachineHidesHeights)
{
    Prefs prefs;
    kxtest::ScopedPrefs scope{&prefs};
    prefs.MirrorX = true;
    const Point2 sizeA = ProgramWorkArea().SizeA(), sizeB = ProgramWorkArea().SizeB();
    ProgramWorkArea().SetSizeA(Point2(kAreaW, kAreaH));
    ProgramWorkArea().SetSizeB(Point2(kAreaW, kAreaH));
    Protocol *const savedProtocol = App().CurrentProtocol;
    // Cleared before the wizard is built and put back after the inner block has destroyed it, so
    // the wizard sees no machine at any time.
    App().CurrentProtocol = nullptr;
    {
        HeadCameraAlignmentWizard w;
        EXPECT_TRUE(w.grpHeightControl->isHidden());
        EXPECT_EQ(w.sbSupportHeight->value(), 0.0);
        EXPECT_EQ(w.sbMaterialHeight->value(), 0.0);
        w.BuildTarget();
        ASSERT_EQ(w.TargetShapes().size(), 8 + 8 + 3);
        const Point2 expected[3] = {{0, 1}, {2.375f, 1}, {-0.25f, 3.625f}};
        for (int k = 0; k < 3; ++k) {
            // The three labels come last, after sixteen other shapes, so they sit at indices 16 to
            // 18.
            Shape *label = w.TargetShapes()[16 + k];
            ASSERT_EQ(label->Type(), Shape::Type_Text);
            // Positions are taken from the bed's centre: the second label, for example, is
            // expected at 150 + 2.375 = 152.375 and 100 + 1 = 101.
            EXPECT_NEAR(label->xform.dx - kAreaW / 2, expected[k].x, 1e-4) << k;
            EXPECT_NEAR(label->xform.dy - kAreaH / 2, expected[k].y, 1e-4) << k;
        }
        const Rect2 &b = w.TargetBounds();
        // The bounds start at the corner with the smallest coordinates, (125, 75), and span 50 mm
        // each way.
        EXPECT_NEAR(b.x, kAreaW / 2 - 25, 0.01);
        EXPECT_NEAR(b.y, kAreaH / 2 - 25, 0.01);
        EXPECT_NEAR(b.width, 50, 0.01);
        EXPECT_NEAR(b.height, 50, 0.01);
    }
    App().CurrentProtocol = savedProtocol;
    ProgramWorkArea().SetSizeB(sizeB);
    ProgramWorkArea().SetSizeA(sizeA);
}
