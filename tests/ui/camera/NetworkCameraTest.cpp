// A network camera of our own found by its announcements, previewed and captured in the
// camera dock, and the dock's report when the camera stops answering or sends no image.
#include "tests/ui/camera/NetworkCameraStandIn.h"

#include "core/device/DeviceProfile.h"
#include "ui/camera/CameraCap.h"
#include "ui/camera/CameraControlWidget.h"
#include "ui/widgets/QDynamicComboBox.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

bool Close(QRgb a, QRgb b, int tolerance = 30)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Chooses the list entry with the text by keyboard, after opening the list once.
void ChooseByKeys(CameraControlWidget &dock, const QString &text)
{
    dock.cbCamera->showPopup();
    dock.cbCamera->hidePopup();
    const int index = dock.cbCamera->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    dock.cbCamera->setFocus();
    QTest::keyClick(dock.cbCamera, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(dock.cbCamera, Qt::Key_Down);
    ASSERT_EQ(dock.cbCamera->currentIndex(), index);
}

} // namespace

TEST(NetworkCamera, FoundPreviewedAndCapturedInTheDock)
{
    kxtest::NetworkCameraStandIn camera;
    ASSERT_TRUE(camera.Start());
    CameraCap &cap = CameraCap::Instance();
    QWidget window;
    cap.Deinit();
    cap.Init(&window);
    ASSERT_TRUE(cap.ListenOn(kxtest::LoopbackInterface())) << "the loopback interface joins the group";
    const QString heard = QStringLiteral("KXUDP:") + camera.Host();
    EXPECT_TRUE(QTest::qWaitFor([&] { return cap.NetworkCameraIds().contains(heard); }, 20000))
        << "announcement from " << camera.Host().toStdString() << " heard";
    // A camera heard serves on the cameras' port; this one serves on a port of its own and
    // is added with it.
    cap.AddNetworkCamera(camera.Address());
    const QString id = QStringLiteral("KXUDP:") + camera.Address();

    DeviceProfile device;
    device.SetDoubleList("inversePerspective", {1, 0, 0, 0, 1, 0, 0, 0, 1});
    CameraControlWidget dock;
    dock.currentDevice = [&] { return &device; };
    bool captureAction = false;
    dock.enableCaptureAction = [&](bool on) { captureAction = on; };
    dock.resize(400, 500);
    dock.show();
    ChooseByKeys(dock, QStringLiteral("KX IP Camera @ ") + camera.Address());
    EXPECT_EQ(device.LastCamera, id);
    EXPECT_EQ(camera.requests.value(QStringLiteral("/config")), 1);
    int w = 0, h = 0;
    EXPECT_TRUE(cap.GetResolution(w, h));
    EXPECT_EQ(w, 1280) << "the largest stream of two parts, the frame rate cut off";
    EXPECT_EQ(h, 960);
    EXPECT_TRUE(captureAction);
    EXPECT_TRUE(dock.pbUpdateOverlay->isEnabled());

    // The preview: thumbnails one after another into the picture page.
    EXPECT_TRUE(QTest::qWaitFor([&] { return camera.requests.value(QStringLiteral("/streamJpg/2")) >= 2; }, 20000));
    EXPECT_EQ(dock.swPreviewStack->currentIndex(), 1);
    QPixmap shown = dock.lblImg->pixmap(Qt::ReturnByValue);
    ASSERT_FALSE(shown.isNull());
    const QImage thumb = shown.toImage();
    EXPECT_EQ(thumb.size(), QSize(320, 240));
    EXPECT_TRUE(Close(thumb.pixel(80, 70), qRgb(30, 30, 30)));
    EXPECT_TRUE(Close(thumb.pixel(240, 190), qRgb(220, 30, 30)));
    EXPECT_TRUE(cap.IsActive());

    // Capture through the dock's button: the full frame of the scene arrives as the frame.
    QTest::mouseClick(dock.pbUpdateOverlay, Qt::LeftButton);
    EXPECT_FALSE(dock.pbUpdateOverlay->isEnabled()) << "not ready while the frame is on its way";
    EXPECT_TRUE(dock.CapturePending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dock.CapturePending(); }, 20000));
    ASSERT_EQ(dock.Frame().cols, 1280);
    ASSERT_EQ(dock.Frame().rows, 960);
    ASSERT_EQ(dock.Frame().channels(), 4);
    const cv::Vec4b dark = dock.Frame().at<cv::Vec4b>(330, 320), red = dock.Frame().at<cv::Vec4b>(760, 930);
    EXPECT_TRUE(Close(qRgb(dark[2], dark[1], dark[0]), qRgb(30, 30, 30)));
    EXPECT_TRUE(Close(qRgb(red[2], red[1], red[0]), qRgb(220, 30, 30)));
    EXPECT_TRUE(dock.pbUpdateOverlay->isEnabled());
    EXPECT_EQ(camera.requests.value(QStringLiteral("/streamJpg/0")), 1);

    // A frame that is no image is reported and ends the wait.
    camera.mode = kxtest::NetworkCameraStandIn::Mode::Garbage;
    QTest::mouseClick(dock.pbUpdateOverlay, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dock.CapturePending(); }, 20000));
    EXPECT_EQ(dock.lblStatus->text(), QStringLiteral("The network camera sent a frame that is not a readable image"));

    // A camera that stops answering: the request gives up, the dock says so and is ready again.
    camera.mode = kxtest::NetworkCameraStandIn::Mode::Silent;
    QTest::mouseClick(dock.pbUpdateOverlay, Qt::LeftButton);
    EXPECT_TRUE(dock.CapturePending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dock.CapturePending(); }, 30000));
    EXPECT_TRUE(dock.lblStatus->text().startsWith(QStringLiteral("The network camera did not deliver a frame")))
        << dock.lblStatus->text().toStdString();
    EXPECT_TRUE(dock.pbUpdateOverlay->isEnabled());

    // "None" ends the preview: no further thumbnail is asked for.
    ChooseByKeys(dock, QStringLiteral("None"));
    EXPECT_FALSE(cap.IsActive());
    camera.mode = kxtest::NetworkCameraStandIn::Mode::Normal;
    QTest::qWait(600);
    const int thumbs = camera.requests.value(QStringLiteral("/streamJpg/2"));
    QTest::qWait(600);
    EXPECT_EQ(camera.requests.value(QStringLiteral("/streamJpg/2")), thumbs);
    cap.Deinit();
}
