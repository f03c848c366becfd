// The camera dock inside the real window: made at start-up and kept per device, the camera
// object started again whenever the preferences are applied, the device's last camera
// chosen, and the camera closed with the window.
#include "core/base/GlobalFlags.h"
#include "core/device/DeviceProfile.h"
#include "core/prefs/PrefsAppLink.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/camera/CameraCap.h"
#include "ui/camera/CameraControlWidget.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/QDynamicComboBox.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

QStringList gLog;
void KeepLog(QtMsgType, const QMessageLogContext &, const QString &text)
{
    gLog << text;
}

} // namespace

TEST(CameraWindow, DockIsMadeAtStartAndKeptPerDevice)
{
    WindowRig rig;
    CameraControlWidget *dock = rig.window->CameraDock();
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(rig.window->findChild<CameraControlWidget *>(QStringLiteral("CameraControlWidget")), dock);
    EXPECT_EQ(rig.window->dockWidgetArea(dock), Qt::RightDockWidgetArea);
    EXPECT_FALSE(rig.window->Form().actionCapture_Camera_Image->isEnabled());

    DeviceProfile device;
    device.Name = QStringLiteral("Camera test device");
    PrefsAppLink::SetCurrentDevice(&device);
    device.SetBool("DockState_Camera", false);
    rig.window->UpdateDeviceUi(&device, QString(), false);
    EXPECT_FALSE(dock->isVisible());
    dock->show();
    rig.window->SavePanelVisibilityToDevice();
    bool shown = false;
    EXPECT_TRUE(device.GetBool("DockState_Camera", shown));
    EXPECT_TRUE(shown);

    // The device's last camera is chosen through the window's hook and remembered.
    CameraCap::Instance().AddNetworkCamera(QStringLiteral("127.0.0.4"));
    ASSERT_TRUE(rig.window->selectCamera);
    rig.window->selectCamera(QStringLiteral("KXUDP:127.0.0.4"));
    EXPECT_EQ(CameraCap::Instance().CurrentCameraId(), QStringLiteral("KXUDP:127.0.0.4"));
    EXPECT_EQ(device.LastCamera, QStringLiteral("KXUDP:127.0.0.4"));
    EXPECT_TRUE(rig.window->Form().actionCapture_Camera_Image->isEnabled()) << "the camera is ready";

    // Closing the window stores the dock's state and closes the camera.
    rig.answer = MainWindow::AnswerDiscard;
    dock->hide();
    EXPECT_TRUE(rig.window->close());
    EXPECT_TRUE(device.GetBool("DockState_Camera", shown));
    EXPECT_FALSE(shown);
    EXPECT_TRUE(CameraCap::Instance().CurrentCameraId().isEmpty());
    rig.window->UpdateDeviceUi(nullptr, QString(), false);
    PrefsAppLink::SetCurrentDevice(nullptr);
}

TEST(CameraWindow, ApplyingPreferencesStartsTheCameraAgain)
{
    WindowRig rig;
    CameraCap &camera = CameraCap::Instance();
    EXPECT_TRUE(camera.UdpTimerActive()) << "started with the window";
    EXPECT_TRUE(camera.CaptureLibraryEnabled());
    CameraCap::Instance().AddNetworkCamera(QStringLiteral("127.0.0.6"));

    rig.prefs.UseDefaultCameraCapture = true;
    const bool logging = DebugLogging;
    DebugLogging = true;
    gLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(KeepLog);
    rig.window->ApplyPreferencesToPanels();
    qInstallMessageHandler(previous);
    DebugLogging = logging;

    EXPECT_FALSE(camera.CaptureLibraryEnabled());
    EXPECT_TRUE(camera.UdpTimerActive());
    const int fonts = gLog.indexOf(QStringLiteral("SHX fonts loaded"));
    const int cameraLine = gLog.indexOf(QStringLiteral("Camera library initialized"));
    EXPECT_GE(fonts, 0);
    EXPECT_GT(cameraLine, fonts);
    // The dock's list was refilled: the camera heard since is there.
    EXPECT_GE(rig.window->CameraDock()->cbCamera->findText(QStringLiteral("KX IP Camera @ 127.0.0.6")), 1);
}
