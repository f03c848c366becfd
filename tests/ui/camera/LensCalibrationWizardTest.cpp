// The lens calibration dialog on a network camera whose frames show the circle card through a
// known lens: walked through its nine positions with clicks, it must store that lens; presets
// follow the camera's resolution; a frame without the card, a lost camera and Cancel.
#include "tests/support/CircleCard.h"
#include "tests/ui/camera/NetworkCameraStandIn.h"

#include "CoreGui/laser/Connection_Serial_Async.h"
#include "CoreGui/laser/ProtocolMsgCallback.h"
#include "core/device/DeviceProfile.h"
#include "core/prefs/Prefs.h"
#include "laser/vantorex/Protocol_Vantorex.h"
#include "tests/support/ScopedSingletons.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"
#include "tests/support/emulator/ProtocolOnEmulator.h"
#include "ui/camera/CameraCap.h"
#include "ui/camera/LensCalibrationWizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The expected status texts spell this size out as "1280 x 960", so they have to change with it.
const cv::Size kFrame(1280, 960);

// Rows as OpenCV lays them out: fx 880 and fy 884 on the diagonal, the centre (655, 476) in the
// last column. The centre lies 15 pixels right of the frame's middle, more than the tolerance of 5
// used later, so a result that merely assumed the middle would fail.
cv::Mat KnownCamera()
{
    return (cv::Mat_<double>(3, 3) << 880.0, 0.0, 655.0, 0.0, 884.0, 476.0, 0.0, 0.0, 1.0);
}

// OpenCV's order k1, k2, p1, p2, k3. The stored list is compared with it element by element, so
// the order matters.
cv::Mat KnownDistortion()
{
    return (cv::Mat_<double>(5, 1) << -0.20, 0.05, 0.0010, -0.0006, 0.0);
}

// Where the card is held at each of the nine positions.
const struct
{
    // The tilts differ between the positions because a flat target seen only in parallel planes
    // cannot tell focal length from distance.
    cv::Vec3d angles;
    cv::Vec3d at;
} kPoses[9] = {
    {{0.0, 0.0, 0.0}, {0, 0, 380}},       {{0.35, 0.0, 0.05}, {-120, -60, 420}}, {{-0.3, 0.2, 0.0}, {130, 70, 430}},
    {{0.1, -0.35, 0.2}, {140, -70, 440}}, {{-0.2, 0.3, -0.1}, {-140, 70, 430}},  {{0.25, 0.25, 0.3}, {0, 80, 460}},
    {{-0.25, -0.2, -0.2}, {0, -80, 450}}, {{0.0, 0.4, 0.0}, {-170, 0, 440}},     {{0.3, -0.1, 1.2}, {170, 20, 460}},
};

// Polls with the event loop running, so timers and network replies still get through between the
// checks. The condition is called many times and must not change anything. A timeout gives false
// rather than a test failure, so the caller has to check the result.
bool WaitFor(const std::function<bool()> &done, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(10);
    // Asked once more after the loop, so a condition that comes true during the last wait still
    // counts.
    return done();
}

class NoMessages : public ProtocolMsgCallback
{
public:
    void PostMessage(const QString &, int) override {}
};

// One key of the three is enough for true, so expecting false also catches a lens that was stored
// only in part.
bool HasLensKeys(const DeviceProfile &device)
{
    for (const char *key : {"cameraIsFisheye", "cameraMatrix", "distortionMatrix"})
        if (device.Settings.contains(QLatin1String(key)))
            return true;
    return false;
}

// Check boxes and radio buttons take clicks on their box or text only, not out in the row.
void ClickBox(QWidget *button)
{
    // Without a point, mouseClick aims at the widget's centre, which in a stretched row can lie
    // beyond the text. Eight pixels from the left edge, at half height, lands on the box.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

class LensWizard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp skips the test body but TearDown still runs, so TearDown has
        // to cope with a dialog that was never made.
        ASSERT_TRUE(camera.Start());
        // The instance outlives a single test, so whatever an earlier one left is dropped before
        // the new start.
        cap.Deinit();
        cap.Init(&host);
        cap.AddNetworkCamera(camera.Address());
        wizard = std::make_unique<LensCalibrationWizard>();
        wizard->SetDeviceProfile(&device);
        wizard->show();
        // The tests ask isVisible() of child widgets, which is true only once the window itself is
        // shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard.get()));
    }
    void TearDown() override
    {
        // The dialog goes first, while the camera and the profile it was given still exist.
        wizard.reset();
        cap.Close();
        cap.Deinit();
    }

    // An ASSERT in a helper leaves only the helper: the failure is recorded, but the calling test
    // runs on.
    void ClickRow(const QString &text)
    {
        const auto items = wizard->lvCameras->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        // visualItemRect answers in viewport coordinates, so the click goes to the viewport and
        // not to the list widget around it.
        QTest::mouseClick(wizard->lvCameras->viewport(), Qt::LeftButton, {},
                          wizard->lvCameras->visualItemRect(items.first()).center());
    }
    // Any change to the camera's config has to be made before this call, as the tests expect the
    // presets to match right after it.
    void ChooseCamera()
    {
        ClickRow(QStringLiteral("KX IP Camera @ ") + camera.Address());
        ASSERT_TRUE(cap.IsActive());
        ASSERT_TRUE(wizard->pbNext->isEnabled());
    }
    // Clicks Capture and waits until the dialog has dealt with the frame (or its absence).
    QString Capture()
    {
        // Emptied first, or the text of the previous capture would end the wait at once.
        wizard->lblCaptureStatus->clear();
        QTest::mouseClick(wizard->pbCapture, Qt::LeftButton);
        // Text alone is not enough: the button must also be enabled and carry its usual caption
        // again, so that the next click counts. This is an EXPECT because ASSERT cannot be used in
        // a function that returns a value; after a timeout the text found is returned as it is.
        EXPECT_TRUE(WaitFor([&] {
            return !wizard->lblCaptureStatus->text().isEmpty() && wizard->pbCapture->isEnabled()
                   && wizard->pbCapture->text() == QLatin1String("Capture");
        }));
        return wizard->lblCaptureStatus->text();
    }
    // Only sets what the camera will deliver; Capture has to follow. The pose is captured by value
    // because the function runs after this call has returned.
    void ShowCard(int pose)
    {
        camera.frameSource = [pose] {
            return kxtest::CircleCard(kFrame, KnownCamera(), KnownDistortion(),
                                                            kPoses[pose].angles, kPoses[pose].at);
        };
    }

    QWidget host;
    CameraCap &cap = CameraCap::Instance();
    kxtest::NetworkCameraStandIn camera;
    DeviceProfile device;
    // Declared last and so destroyed first, before the profile, the camera and the host window.
    std::unique_ptr<LensCalibrationWizard> wizard;
};

} // namespace

TEST_F(LensWizard, NinePositionsGiveTheKnownLensBack)
{
    ASSERT_EQ(wizard->stackedWidget->currentIndex(), 0);
    EXPECT_EQ(wizard->lvCameras->currentRow(), 0) << "\"None\" first";
    EXPECT_FALSE(wizard->pbNext->isEnabled());
    ChooseCamera();
    ClickBox(wizard->rbStandardLens);
    ASSERT_TRUE(wizard->rbStandardLens->isChecked());
    QTest::mouseClick(wizard->pbNext, Qt::LeftButton);
    ASSERT_EQ(wizard->stackedWidget->currentIndex(), 1);
    EXPECT_FALSE(wizard->pbNext->isEnabled()) << "an image is needed first";
    EXPECT_FALSE(wizard->lblTicTac->pixmap(Qt::ReturnByValue).isNull()) << "the first position is shown";

    // Taking the first position again starts over.
    ShowCard(0);
    // Both rounds must say "Image 1": the second capture replaces the first instead of counting as
    // a second image.
    for (int again = 0; again < 2; ++again)
        EXPECT_TRUE(Capture().startsWith(QLatin1String("Image 1 (1280 x 960) : Pattern found - Score: ")))
            << wizard->lblCaptureStatus->text().toStdString();

    // Position 0 already has its image from above, so the loop captures from position 1 on and
    // only clicks Next for the first.
    for (int position = 0; position < 9; ++position) {
        ASSERT_EQ(wizard->CapturePosition(), position);
        // Checked before this position's own capture: positions 0 to 4 have given five images.
        // Once the sixth is taken the button reads Next again.
        if (position == 5) {
            EXPECT_EQ(wizard->pbNext->text(), QStringLiteral("Skip")) << "five good images: the rest may be skipped";
        }
        ShowCard(position);
        if (position > 0) {
            const QString status = Capture();
            EXPECT_TRUE(status.startsWith(QStringLiteral("Image %1 (1280 x 960) : Pattern found - Score: ").arg(position + 1)))
                << status.toStdString();
            EXPECT_TRUE(status.endsWith(QLatin1String("Click Next"))) << status.toStdString();
        }
        if (position == 5) {
            // Back to the fourth position: its capture replaces the three images taken since.
            QTest::mouseClick(wizard->pbBack, Qt::LeftButton);
            // Two steps back lead from position 5 over 4 to 3. Six images are held by then; the
            // new capture must report "Image 4", which shows that those of positions 3, 4 and 5
            // are gone.
            QTest::mouseClick(wizard->pbBack, Qt::LeftButton);
            ASSERT_EQ(wizard->CapturePosition(), 3);
            for (int again = 3; again <= 5; ++again) {
                ShowCard(again);
                const QString status = Capture();
                EXPECT_TRUE(status.startsWith(QStringLiteral("Image %1 (").arg(again + 1))) << status.toStdString();
                // No click after the last of the three, since the outer loop clicks Next for
                // position 5 itself.
                if (again < 5)
                    QTest::mouseClick(wizard->pbNext, Qt::LeftButton);
            }
            ASSERT_EQ(wizard->CapturePosition(), 5);
        }
        ASSERT_TRUE(wizard->pbNext->isEnabled()) << "position " << position;
        EXPECT_EQ(wizard->pbNext->text(), QStringLiteral("Next"));
        EXPECT_FALSE(wizard->lblCapResult->pixmap(Qt::ReturnByValue).isNull()) << "the undistorted capture";
        QTest::mouseClick(wizard->pbNext, Qt::LeftButton);
    }
    ASSERT_EQ(wizard->stackedWidget->currentIndex(), 2);
    EXPECT_EQ(wizard->pbNext->text(), QStringLiteral("Finish"));
    // Back shows the ninth position again, Next greyed until a capture or a way on.
    QTest::mouseClick(wizard->pbBack, Qt::LeftButton);
    EXPECT_EQ(wizard->stackedWidget->currentIndex(), 1);
    EXPECT_EQ(wizard->CapturePosition(), 8);
    EXPECT_EQ(wizard->pbNext->text(), QStringLiteral("Next"));
    EXPECT_FALSE(wizard->pbNext->isEnabled());
    // Still nine and not ten: the repeated capture takes the place of the old ninth image.
    EXPECT_TRUE(Capture().startsWith(QLatin1String("Image 9 ")));
    QTest::mouseClick(wizard->pbNext, Qt::LeftButton);
    ASSERT_EQ(wizard->stackedWidget->currentIndex(), 2);
    EXPECT_FALSE(HasLensKeys(device)) << "nothing is stored before Finish";
    QTest::mouseClick(wizard->pbNext, Qt::LeftButton);

    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_FALSE(wizard->AlignRequested());
    EXPECT_EQ(wizard->ChosenCamera(), QStringLiteral("KXUDP:") + camera.Address());
    EXPECT_FALSE(cap.IsActive()) << "the camera is handed back closed";
    // Starts as the opposite of the expected value, so the check cannot pass on a variable that
    // was never written.
    bool fisheye = true;
    ASSERT_TRUE(device.GetBool("cameraIsFisheye", fisheye));
    EXPECT_FALSE(fisheye);
    QVector<double> k, d;
    ASSERT_TRUE(device.GetDoubleList("cameraMatrix", k));
    ASSERT_TRUE(device.GetDoubleList("distortionMatrix", d));
    ASSERT_EQ(k.size(), 9);
    ASSERT_EQ(d.size(), 5);
    // Column order: fx 0 0, 0 fy 0, cx cy 1.
    const cv::Mat known = KnownCamera();
    // The stored list runs down the columns, so its index is 3 * col + row: cx at row 0, column 2
    // is element 6, and cy at row 1, column 2 is element 7.
    const struct
    {
        int index, row, col;
    } entries[] = {{0, 0, 0}, {4, 1, 1}, {6, 0, 2}, {7, 1, 2}};
    for (const auto &e : entries)
        EXPECT_NEAR(k[e.index], known.at<double>(e.row, e.col), 5.0) << "matrix element " << e.index;
    EXPECT_DOUBLE_EQ(k[8], 1.0);
    EXPECT_NEAR(k[1], 0.0, 1e-9);
    EXPECT_NEAR(k[3], 0.0, 1e-9);
    // k2 and k3 get the widest margins, as they multiply high powers of the radius and show only
    // towards the frame's edges.
    const double tolerance[] = {0.015, 0.04, 0.0015, 0.0015, 0.06};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(d[i], KnownDistortion().at<double>(i), tolerance[i]) << "coefficient " << i;
}

TEST_F(LensWizard, PresetsFollowTheResolutionAndStoreTheirLens)
{
    // A camera that gives no resolution sees every preset; a 4K camera those of 3840 x 2160.
    camera.config = R"({"Stream": {"0": {"name": "no resolution"}}})";
    ChooseCamera();
    EXPECT_TRUE(wizard->cbCameraPreset->isVisible());
    EXPECT_EQ(wizard->cbCameraPreset->count(), 13);
    // Leaving the camera and choosing it again is what brings the new config into play.
    ClickRow(QStringLiteral("None"));
    EXPECT_FALSE(wizard->cbCameraPreset->isVisible()) << "no camera, no presets";
    EXPECT_FALSE(wizard->pbNext->isEnabled());
    camera.config = R"({"Stream": {"0": {"resolution": {"value": "3840x2160@15"}}}})";
    ChooseCamera();
    // Row 0 is the entry for a full calibration, so five rows mean four presets.
    ASSERT_EQ(wizard->cbCameraPreset->count(), 5);
    EXPECT_EQ(wizard->cbCameraPreset->itemText(0), QStringLiteral("(None - do full calibration)"));
    int chosen = -1;
    for (int i = 1; i < 5; ++i) {
        // The item's data is an index into Presets(), which differs from the row once the list is
        // filtered by resolution.
        const LensCalibrationWizard::LensPreset &p = wizard->Presets()[wizard->cbCameraPreset->itemData(i).toInt()];
        EXPECT_EQ(p.width, 3840);
        EXPECT_EQ(p.height, 2160);
        if (p.label.contains(QLatin1String("standard")) && chosen < 0)
            chosen = i;
    }
    ASSERT_GT(chosen, 0);
    // The box starts on row 0 and each Down key moves one row, so this many presses end on the
    // chosen one.
    for (int i = 0; i < chosen; ++i)
        QTest::keyClick(wizard->cbCameraPreset, Qt::Key_Down);
    ASSERT_EQ(wizard->cbCameraPreset->currentIndex(), chosen);
    const QString file = wizard->Presets()[wizard->cbCameraPreset->currentData().toInt()].file;

    QTest::mouseClick(wizard->pbNext, Qt::LeftButton);
    ASSERT_EQ(wizard->stackedWidget->currentIndex(), 2) << "a preset needs no captures";
    EXPECT_EQ(wizard->pbNext->text(), QStringLiteral("Finish"));
    // Ends the dialog as Finish does, storing the lens, and additionally leaves the request to
    // align.
    QTest::mouseClick(wizard->pbAlignCamera, Qt::LeftButton);
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_TRUE(wizard->AlignRequested());

    // The stored keys are the preset file's, read here on their own.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    const QJsonObject preset = QJsonDocument::fromJson(f.readAll()).object();
    bool fisheye = true;
    ASSERT_TRUE(device.GetBool("cameraIsFisheye", fisheye));
    EXPECT_EQ(fisheye, preset.value(QLatin1String("cameraIsFisheye")).toBool());
    EXPECT_FALSE(fisheye);
    QVector<double> k, d;
    ASSERT_TRUE(device.GetDoubleList("cameraMatrix", k));
    ASSERT_TRUE(device.GetDoubleList("distortionMatrix", d));
    const QJsonArray pk = preset.value(QLatin1String("cameraMatrix")).toArray();
    const QJsonArray pd = preset.value(QLatin1String("distortionMatrix")).toArray();
    ASSERT_EQ(k.size(), 9);
    ASSERT_EQ(d.size(), 5);
    ASSERT_EQ(pd.size(), 5);
    // The preset file already holds the matrix in the stored order, so the elements compare
    // without swapping rows and columns.
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(k[i], pk.at(i).toDouble()) << i;
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(d[i], pd.at(i).toDouble()) << i;
}

TEST_F(LensWizard, FramesWithoutTheCardALostCameraAndCancelStoreNothing)
{
    ChooseCamera();
    ClickBox(wizard->rbStandardLens);
    QTest::mouseClick(wizard->pbNext, Qt::LeftButton);
    ASSERT_EQ(wizard->stackedWidget->currentIndex(), 1);

    // The number in the status is the count of good images held, so it stays 0 while no card has
    // been found.
    camera.frameSource = [] { return kxtest::NetworkCameraStandIn::Scene(1280, 960); };
    EXPECT_EQ(Capture(), QStringLiteral("Image 0 (1280 x 960) : Pattern NOT found - try again"));
    EXPECT_FALSE(wizard->pbNext->isEnabled());

    // Fine texture everywhere: a honeycomb bed, unless the check is off.
    camera.frameSource = [] {
        // Squares of 2 x 2 pixels alternate between 20 and 230: at y = 0, x = 0 and 1 are dark, x
        // = 2 and 3 bright.
        QImage bed(1280, 960, QImage::Format_Grayscale8);
        for (int y = 0; y < bed.height(); ++y)
            for (int x = 0; x < bed.width(); ++x)
                bed.scanLine(y)[x] = ((x / 2 + y / 2) % 2) ? 230 : 20;
        return bed;
    };
    EXPECT_EQ(Capture(), QStringLiteral("Image 0 (1280 x 960) : Noisy image (honeycomb visible?) - try again"));
    ClickBox(wizard->cbHoneycombCheck);
    ASSERT_FALSE(wizard->cbHoneycombCheck->isChecked());
    // The same frame now gets past the noise check and fails at the search for the card instead.
    EXPECT_EQ(Capture(), QStringLiteral("Image 0 (1280 x 960) : Pattern NOT found - try again"));

    ShowCard(0);
    EXPECT_TRUE(Capture().startsWith(QLatin1String("Image 1 (1280 x 960) : Pattern found")));
    EXPECT_TRUE(wizard->pbNext->isEnabled());

    // The camera goes away: the dialog says so and offers Capture again.
    camera.mode = kxtest::NetworkCameraStandIn::Mode::Hangup;
    const QString lost = Capture();
    EXPECT_TRUE(lost.startsWith(QLatin1String("The network camera did not deliver a frame"))) << lost.toStdString();
    // The failed capture neither adds an image nor costs the one already taken.
    EXPECT_EQ(wizard->Lens().ImageCount(), 1);

    QTest::mouseClick(wizard->pbCancel, Qt::LeftButton);
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_FALSE(cap.IsActive());
    EXPECT_FALSE(HasLensKeys(device)) << "Cancel stores nothing";
}

// A camera mounted a quarter turn round: no presets, and the frame is told upright.
TEST_F(LensWizard, QuarterTurnedCameraHidesPresetsAndSwapsTheFrameSize)
{
    Prefs prefs;
    // The dialog was built in SetUp, before this is set, so the setting has to take effect when
    // the camera is chosen.
    prefs.CameraRotate90 = true;
    kxtest::ScopedPrefs scoped(&prefs);
    ChooseCamera();
    EXPECT_FALSE(wizard->cbCameraPreset->isVisible());
    EXPECT_FALSE(wizard->lblUsePreset->isVisible());
    ClickBox(wizard->rbStandardLens);
    QTest::mouseClick(wizard->pbNext, Qt::LeftButton);
    ASSERT_EQ(wizard->stackedWidget->currentIndex(), 1);
    camera.frameSource = [] { return kxtest::NetworkCameraStandIn::Scene(1280, 960); };
    // The frame is sent as 1280 x 960 and reported with its sides swapped.
    EXPECT_EQ(Capture(), QStringLiteral("Image 0 (960 x 1280) : Pattern NOT found - try again"));
}

// A Vantorex 2 keeps a copy of the lens on its card: Finish writes it there.
TEST_F(LensWizard, FinishCopiesTheLensToAVantorexCard)
{
    kxtest::GcodeEmulatorProcess emu(QStringLiteral("smoothie"), {QStringLiteral("--console"), QStringLiteral("1")});
    DeviceProfile profile;
    profile.HomeOnStartup = false;
    Connection_Serial_Async serial;
    Protocol_Vantorex2 v2;
    NoMessages messages;
    ConnectOnEmulator(v2, profile, serial, &messages, emu.port());
    ASSERT_TRUE(v2.IsConnected());
    // Replaces the dialog from SetUp with one that works on the local profile and protocol.
    wizard = std::make_unique<LensCalibrationWizard>();
    wizard->SetDeviceProfile(&profile);
    wizard->SetProtocol(&v2);
    wizard->show();
    camera.config = R"({"Stream": {"0": {"resolution": {"value": "2592x1944"}}}})";
    ChooseCamera();
    ASSERT_EQ(wizard->cbCameraPreset->count(), 7);
    // One step down from the full calibration entry selects the first preset for this resolution.
    QTest::keyClick(wizard->cbCameraPreset, Qt::Key_Down);
    QTest::mouseClick(wizard->pbNext, Qt::LeftButton);
    ASSERT_EQ(wizard->stackedWidget->currentIndex(), 2);
    QTest::mouseClick(wizard->pbNext, Qt::LeftButton);
    ASSERT_EQ(wizard->result(), QDialog::Accepted);
    QVector<double> stored;
    ASSERT_TRUE(profile.GetDoubleList("cameraMatrix", stored));

    // What the card holds now comes back in place of the keys.
    bool uploaded = false;
    for (const QString &l : emu.LogLines())
        uploaded = uploaded || l.startsWith(QLatin1String("FILE /sd/lensdata.txt"));
    EXPECT_TRUE(uploaded);
    // Without this the old value would still be in the profile, and the check below would pass
    // even if nothing was read.
    profile.RemoveKey("cameraMatrix");
    ASSERT_TRUE(v2.ReadLensDataFromCard());
    QVector<double> back;
    ASSERT_TRUE(profile.GetDoubleList("cameraMatrix", back));
    // An exact comparison of doubles: the way to the card and back must not round anything.
    EXPECT_EQ(back, stored);
    wizard.reset(); // before the protocol and device it borrows
}
