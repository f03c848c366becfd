// The camera object and the camera dock on a machine without camera devices: the list,
// opening and closing, the dock's controls and the device's last camera.
#include "core/device/DeviceProfile.h"
#include "ui/camera/CameraCap.h"
#include "ui/camera/CameraControlWidget.h"
#include "ui/widgets/QDynamicComboBox.h"

#include <QAction>
#include <QCamera>
#include <QDir>
#include <QCameraViewfinder>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>

#include <gtest/gtest.h>

TEST(CameraCap, NoDevicesListsOnlyNetworkCamerasInDiscoveryOrder)
{
    // Each test runs in a process of its own; network cameras heard before stay listed.
    CameraCap &cap = CameraCap::Instance();
    // CameraCap is one shared object, so every count and index below is relative to what it
    // already holds. With nothing heard before, the two new cameras take indexes 0 and 1; with
    // three heard before, they take 3 and 4.
    const int heard = cap.NetworkCameraIds().size();
    EXPECT_EQ(cap.EnumerateCameras(), heard) << "no local camera devices here";

    cap.AddNetworkCamera(QStringLiteral("127.0.0.7"));
    cap.AddNetworkCamera(QStringLiteral("127.0.0.3"));
    cap.AddNetworkCamera(QStringLiteral("127.0.0.7")); // heard again: no second entry
    EXPECT_EQ(cap.CameraCount(), heard) << "the list is a snapshot until the next listing";
    // Three calls add two entries, because the repeated address is dropped and keeps its first
    // place. That is why .7 comes before .3 in the checks below: the order is that of hearing, not
    // of address.
    ASSERT_EQ(cap.EnumerateCameras(), heard + 2);
    EXPECT_EQ(cap.CameraName(heard), QStringLiteral("KX IP Camera @ 127.0.0.7"));
    EXPECT_EQ(cap.CameraId(heard), QStringLiteral("KXUDP:127.0.0.7"));
    EXPECT_EQ(cap.CameraId(heard + 1), QStringLiteral("KXUDP:127.0.0.3"));

    // Ids match exactly; a display name is not an id.
    QStackedWidget host;
    // The stack starts on page 0, so finding it on page 1 after a successful open proves that
    // opening switched the page.
    host.addWidget(new QWidget);
    host.addWidget(new QWidget);
    EXPECT_FALSE(cap.OpenByName(QStringLiteral("KX IP Camera @ 127.0.0.7"), &host));
    EXPECT_FALSE(cap.OpenByName(QStringLiteral("kxudp:127.0.0.7"), &host));
    // After the listing the valid indexes run from 0 to heard + 1, so this is the first one past
    // the end and the next call tries the one before the start.
    EXPECT_FALSE(cap.Open(heard + 2, &host));
    EXPECT_FALSE(cap.Open(-1, &host));
    EXPECT_TRUE(cap.CurrentCameraId().isEmpty());
    // Starting from -1 shows that a refused GetResolution still writes both outputs: they come
    // back as 0, not untouched.
    int w = -1, h = -1;
    EXPECT_FALSE(cap.GetResolution(w, h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);

    // A network camera reports ready at once and shows the picture page.
    int ready = -1;
    // An int tells three cases apart: -1 means no signal, 0 not ready and 1 ready. No event loop
    // runs before the check, so the signal has to arrive while OpenByName is still executing.
    QObject::connect(&cap, &CameraCap::readyForCapture, &host, [&](bool on) { ready = on; });
    ASSERT_TRUE(cap.OpenByName(QStringLiteral("KXUDP:127.0.0.3"), &host));
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(host.currentIndex(), 1);
    EXPECT_EQ(cap.CurrentCameraId(), QStringLiteral("KXUDP:127.0.0.3"));
    EXPECT_TRUE(cap.Close());
    EXPECT_TRUE(cap.CurrentCameraId().isEmpty());
    EXPECT_FALSE(cap.IsActive());
    // The camera object outlives this test, while the lambda refers to a local variable. Dropping
    // all connections to host here keeps a later signal from reaching it.
    QObject::disconnect(&cap, nullptr, &host, nullptr);
}

TEST(CameraCap, LocalCamerasComeThroughQtsCameraService)
{
    // Without the camera service plugin (and the camera bin it drives) Qt lists no local
    // camera on any machine and opens none.
    QCamera probe;
    EXPECT_NE(probe.availability(), QMultimedia::ServiceMissing);

    CameraCap &cap = CameraCap::Instance();
    // EnumerateCameras counts local and network cameras together, so taking off the network ones
    // leaves the local: a total of 3 with 2 heard gives 1.
    const int local = cap.EnumerateCameras() - cap.NetworkCameraIds().size();
    // Device nodes are neither regular files nor directories; QDir lists them only when the System
    // filter is set. Without it the list would be empty even on a machine with a video device.
    const QStringList videos = QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System);
    if (videos.isEmpty()) {
        EXPECT_EQ(local, 0);
        return;
    }
    // A video device (a v4l2 loopback where the machine has one) is listed by its path.
    ASSERT_GE(local, 1);
    // Index 0 holding a device path also pins the order of the list: local cameras come ahead of
    // network ones.
    EXPECT_TRUE(cap.CameraId(0).startsWith(QStringLiteral("/dev/video"))) << cap.CameraId(0).toStdString();
    QStackedWidget host;
    // The pages follow the dock's own order, viewfinder first and picture label second. The stack
    // takes ownership of both widgets.
    host.addWidget(new QCameraViewfinder);
    host.addWidget(new QLabel);
    EXPECT_TRUE(cap.Open(0, &host));
    EXPECT_EQ(cap.CurrentCameraId(), cap.CameraId(0));
    EXPECT_TRUE(cap.Close());
}

TEST(CameraCap, InitDeinitAndCloseAreRepeatableAndRefuseWithNothingOpen)
{
    CameraCap &cap = CameraCap::Instance();
    QWidget window;
    for (int round = 0; round < 2; ++round) {
        // The first round runs with the capture library on and the second with it off, and both
        // must end with the same list.
        cap.SetCaptureLibraryEnabled(round == 0);
        // Deinit comes before this test's first Init and is called twice, so it must accept an
        // object that is already shut down. The timer checks then show that Init can start
        // discovery again afterwards.
        cap.Deinit();
        cap.Deinit();
        EXPECT_FALSE(cap.UdpTimerActive());
        cap.Init(&window);
        EXPECT_TRUE(cap.UdpTimerActive());
        // The test sandbox keeps discovery off the machine's network.
        EXPECT_EQ(cap.DiscoverySocketCount(), 0);
        EXPECT_EQ(cap.EnumerateCameras(), cap.NetworkCameraIds().size())
            << "no capture library and no local device here: the same list either way";
    }
    // Closing with nothing open counts as success, whereas preview and capture report failure in
    // the same state.
    EXPECT_TRUE(cap.Close());
    EXPECT_TRUE(cap.Close());
    EXPECT_FALSE(cap.StartPreview());
    EXPECT_FALSE(cap.Capture(true));
    EXPECT_FALSE(cap.IsActive());
    // The last round left the UDP timer running, so it is stopped again here.
    cap.Deinit();
    EXPECT_FALSE(cap.UdpTimerActive());
}

TEST(CameraDock, FormHasItsNamedControlsTextsAndStartState)
{
    // None of the dock's callbacks is set in this test, so building the form and refreshing its
    // list must work without them.
    CameraControlWidget dock;
    EXPECT_EQ(dock.objectName(), QStringLiteral("CameraControlWidget"));
    EXPECT_EQ(dock.windowTitle(), QStringLiteral("Camera Control"));
    EXPECT_EQ(dock.contextMenuPolicy(), Qt::CustomContextMenu);
    const struct
    {
        const char *name;
        const char *text;
        const char *tip;
    } texts[] = {
        {"lblCamera", "Camera:", ""},
        {"pbUpdateOverlay", "Update Overlay", "Update the background camera capture"},
        {"pbTrace", "Trace", "Capture then trace the captured camera image"},
        {"pbSave", "Save Settings", "Save the Shift and Size adjustments"},
        {"cbAutoExposure", "Auto Exposure", ""},
        {"cbAutoBrightness", "Auto Brightness", ""},
        {"cbFade", "Fade",
         "Fade the background camera image, making it easier to see your project.\nTurn this off to get a clearer camera image"},
        {"label", "Width", "Scale the camera capture horizontally to fine tune placement, if necessary"},
        {"label_2", "Height", "Scale the camera capture vertically to fine tune placement, if necessary"},
        {"label_3", "X Shift", "Shift the camera capture horizontally to fine tune placement, if necessary"},
        {"label_5", "Y Shift", "Shift the camera capture vertically to fine tune placement, if necessary"},
        {"cbShowBackground", "Show", "Toggle to show or hide the background camera capture image."},
        {"lblStatus", "", ""},
        {"lblImg", "", ""},
    };
    for (const auto &t : texts) {
        QWidget *w = dock.findChild<QWidget *>(QLatin1String(t.name));
        ASSERT_NE(w, nullptr) << t.name;
        // Labels, buttons and check boxes have no common text() method, so the text is read as a
        // Qt property, which lets one loop check them all.
        const QVariant text = w->property("text");
        EXPECT_EQ(text.toString(), QString::fromUtf8(t.text)) << t.name;
        EXPECT_EQ(w->toolTip(), QString::fromUtf8(t.tip)) << t.name;
    }
    // Each adjustment entry shares its label's tip.
    EXPECT_EQ(dock.sbWidth->toolTip(), dock.label->toolTip());
    EXPECT_EQ(dock.sbYShift->toolTip(), dock.label_5->toolTip());
    EXPECT_EQ(dock.actionExport_Camera_Settings->text(), QStringLiteral("Export Camera Settings"));
    EXPECT_EQ(dock.actionImport_Camera_Settings->text(), QStringLiteral("Import Camera Settings"));
    for (const char *name : {"cbCamera", "hsExposure", "hsBrightness", "sbWidth", "sbHeight", "sbXShift",
                             "sbYShift", "swPreviewStack", "pg1_CamView", "cvViewfinder", "pg2_Label"})
        EXPECT_NE(dock.findChild<QObject *>(QLatin1String(name)), nullptr) << name;
    // The page order matters: a network camera shows its picture by switching to index 1, so the
    // viewfinder page has to stay at 0.
    EXPECT_EQ(dock.swPreviewStack->widget(0), dock.pg1_CamView);
    EXPECT_EQ(dock.cvViewfinder->parent(), dock.pg1_CamView);

    EXPECT_TRUE(dock.pbSave->isEnabled());
    // These two need a camera and become enabled once one is chosen, whereas saving the
    // adjustments is possible from the start.
    EXPECT_FALSE(dock.pbTrace->isEnabled());
    EXPECT_FALSE(dock.pbUpdateOverlay->isEnabled());
    for (QWidget *w : {static_cast<QWidget *>(dock.cbAutoExposure), static_cast<QWidget *>(dock.hsExposure),
                       static_cast<QWidget *>(dock.cbAutoBrightness), static_cast<QWidget *>(dock.hsBrightness)}) {
        // The dock is never shown, so isVisible() would be false for every child. isHidden() is
        // true only for a widget that was itself hidden, which is what is being checked.
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
    EXPECT_EQ(dock.hsExposure->minimum(), -200);
    EXPECT_EQ(dock.hsExposure->maximum(), 200);
    EXPECT_EQ(dock.sbWidth->minimum(), -50);
    EXPECT_EQ(dock.sbXShift->maximum(), 500);
    EXPECT_EQ(dock.sbHeight->singleStep(), 0.5);
    EXPECT_EQ(dock.sbYShift->decimals(), 1);

    // Without devices the list holds "None" and any network camera heard.
    dock.RefreshCameraList();
    ASSERT_EQ(dock.cbCamera->count(), 1 + CameraCap::Instance().NetworkCameraIds().size());
    EXPECT_EQ(dock.cbCamera->itemText(0), QStringLiteral("None"));
    // The "None" row carries no camera data, which sets it apart from the rows that hold a
    // KXCamInfo.
    EXPECT_FALSE(dock.cbCamera->itemData(0).isValid());
}

TEST(CameraDock, ChoosingACameraKeepsItAsTheDevicesLastCamera)
{
    CameraCap::Instance().AddNetworkCamera(QStringLiteral("127.0.0.5"));
    // "None" takes row 0, so the newest network camera sits at a row equal to the number heard: if
    // .5 is the only one, that is row 1.
    const int first = CameraCap::Instance().NetworkCameraIds().size(); // list index of .5
    DeviceProfile device;
    DeviceProfile *current = &device;
    CameraControlWidget dock;
    QVector<bool> captureAction;
    // The callback reads the pointer through a reference, so setting current to null later takes
    // the device away without replacing the callback.
    dock.currentDevice = [&] { return current; };
    dock.enableCaptureAction = [&](bool on) { captureAction << on; };

    // Opening the list fills it; refilling alone connects nothing.
    emit dock.cbCamera->popupShown();
    ASSERT_EQ(dock.cbCamera->count(), first + 1);
    EXPECT_EQ(dock.cbCamera->itemText(first), QStringLiteral("KX IP Camera @ 127.0.0.5"));
    // The row shows the display name, but its data carries the id, and the id is what gets opened
    // and stored in the device.
    EXPECT_EQ(KXCamInfo::FromVariant(dock.cbCamera->itemData(first)).id, QStringLiteral("KXUDP:127.0.0.5"));
    EXPECT_TRUE(device.LastCamera.isEmpty());
    EXPECT_TRUE(CameraCap::Instance().CurrentCameraId().isEmpty());

    // Changing the index is enough to run the whole chain before the call returns: the camera
    // opens, its id is stored in the device, and the buttons and the capture action are enabled.
    dock.cbCamera->setCurrentIndex(first);
    EXPECT_EQ(device.LastCamera, QStringLiteral("KXUDP:127.0.0.5"));
    EXPECT_EQ(CameraCap::Instance().CurrentCameraId(), QStringLiteral("KXUDP:127.0.0.5"));
    EXPECT_TRUE(dock.pbTrace->isEnabled());
    EXPECT_TRUE(dock.pbUpdateOverlay->isEnabled());
    // Calling last() on an empty vector is not allowed, so the test stops here if the callback
    // never ran.
    ASSERT_FALSE(captureAction.isEmpty());
    EXPECT_TRUE(captureAction.last());

    // A camera heard later joins the list; the chosen one stays chosen and connected.
    CameraCap::Instance().AddNetworkCamera(QStringLiteral("127.0.0.9"));
    emit dock.cbCamera->popupShown();
    ASSERT_EQ(dock.cbCamera->count(), first + 2);
    // The new camera is added after the existing rows, so .5 keeps its row, and the refill has to
    // restore that selection without closing the camera.
    EXPECT_EQ(dock.cbCamera->currentIndex(), first);
    EXPECT_EQ(CameraCap::Instance().CurrentCameraId(), QStringLiteral("KXUDP:127.0.0.5"));

    // "None" closes the camera and forgets the device's choice.
    dock.cbCamera->setCurrentIndex(0);
    EXPECT_TRUE(device.LastCamera.isEmpty());
    EXPECT_TRUE(CameraCap::Instance().CurrentCameraId().isEmpty());
    EXPECT_FALSE(dock.pbTrace->isEnabled());
    EXPECT_FALSE(captureAction.last());

    // Selecting by id goes through the list; an unknown or empty id changes nothing.
    dock.SelectCameraById(QStringLiteral("KXUDP:127.0.0.9"));
    EXPECT_EQ(dock.cbCamera->currentIndex(), first + 1);
    EXPECT_EQ(device.LastCamera, QStringLiteral("KXUDP:127.0.0.9"));
    dock.SelectCameraById(QStringLiteral("KXUDP:10.0.0.1"));
    dock.SelectCameraById(QString());
    // Still the row of .9: neither the unlisted id nor the empty one falls back to "None", which
    // would have closed the camera.
    EXPECT_EQ(dock.cbCamera->currentIndex(), first + 1);

    // With no device the choice connects and stores nothing.
    current = nullptr;
    dock.cbCamera->setCurrentIndex(first);
    EXPECT_EQ(CameraCap::Instance().CurrentCameraId(), QStringLiteral("KXUDP:127.0.0.5"));
    // The open camera and the stored one now differ: .5 is connected, while the device keeps .9
    // from the earlier selection.
    EXPECT_EQ(device.LastCamera, QStringLiteral("KXUDP:127.0.0.9"));
}

TEST(CameraDock, FadeAndShowSetTheOverlayOpacity)
{
    CameraControlWidget dock;
    QVector<float> opacity;
    // Every value is recorded but only the last is compared, so a single click may set the opacity
    // more than once.
    dock.setOverlayOpacity = [&](float o) { opacity << o; };
    // A check box signals only when its state changes, so a recorded value here also shows that
    // the box started out checked.
    dock.cbShowBackground->setChecked(false);
    ASSERT_FALSE(opacity.isEmpty());
    EXPECT_EQ(opacity.last(), 0.0f) << "hidden although Fade is checked";
    dock.cbFade->setChecked(false);
    // Changing Fade while the picture is hidden turns Show back on. Opacity is therefore 0 when
    // hidden, 1 when shown without Fade and 0.5 when shown with it.
    EXPECT_TRUE(dock.cbShowBackground->isChecked());
    EXPECT_EQ(opacity.last(), 1.0f);
    dock.cbFade->setChecked(true);
    EXPECT_EQ(opacity.last(), 0.5f);
}
