// The camera dock inside the real window: made at start-up and kept per device, the camera
// object started again whenever the preferences are applied, the device's last camera
// chosen, and the camera closed with the window.
#include "core/base/GlobalFlags.h"
#include "core/device/DeviceProfile.h"
#include "core/prefs/PrefsAppLink.h"
#include "tests/support/widgets/NextModalDialog.h"
#include "tests/ui/camera/NetworkCameraStandIn.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/camera/CameraCap.h"
#include "core/shapes/BitmapShape.h"
#include "ui/camera/CameraChooser.h"
#include "ui/camera/CameraControlWidget.h"
#include "ui/camera/LensCalibrationWizard.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/CameraController.h"
#include "ui/mainwindow/DeviceController.h"
#include "ui/mainwindow/DeviceUiController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/StatusController.h"
#include "ui/widgets/QDynamicComboBox.h"
#include "ui/mainwindow/context/WindowFileChoice.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// A message handler is a plain function pointer and cannot carry state, so the lines it keeps have
// to go into a global.
QStringList gLog;
void KeepLog(QtMsgType, const QMessageLogContext &, const QString &text)
{
    gLog << text;
}

// Receivers of a signal: QObject keeps the count protected.
struct SignalPeek : QObject
{
    static int Receivers(const QObject *object, const char *signal)
    {
        // Naming the protected member through the derived class passes the access check, yet the
        // pointer's type belongs to QObject, so it can then be called on an object of any class.
        int (QObject::*count)(const char *) const = &SignalPeek::receivers;
        return (object->*count)(signal);
    }
};

} // namespace

TEST(CameraWindow, DockIsMadeAtStartAndKeptPerDevice)
{
    WindowRig rig;
    CameraControlWidget *dock = rig.window->Host().Cameras().Dock();
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(rig.window->findChild<CameraControlWidget *>(QStringLiteral("CameraControlWidget")), dock);
    EXPECT_EQ(rig.window->dockWidgetArea(dock), Qt::RightDockWidgetArea);
    // No camera has been chosen, so there is nothing to capture from.
    EXPECT_FALSE(rig.window->Form().actionCapture_Camera_Image->isEnabled());

    DeviceProfile device;
    device.Name = QStringLiteral("Camera test device");
    PrefsAppLink::SetCurrentDevice(&device);
    // Stored as hidden first, so the later value true can come just from saving the dock's state
    // after it is shown.
    device.SetBool("DockState_Camera", false);
    rig.window->Host().Devices().UpdateDeviceUi(&device, QString(), false);
    EXPECT_FALSE(dock->isVisible());
    dock->show();
    rig.window->Host().DeviceUi().SavePanelVisibilityToDevice();
    bool shown = false;
    // The return value tells that the entry was found, and the state itself comes back in shown,
    // so both are checked.
    EXPECT_TRUE(device.GetBool("DockState_Camera", shown));
    EXPECT_TRUE(shown);

    // The device's last camera is chosen through the window's hook and remembered.
    CameraCap::Instance().AddNetworkCamera(QStringLiteral("127.0.0.4"));
    // The hook is called directly on the next line, so it must be known to be set.
    ASSERT_TRUE(rig.window->Host().Cameras().selectCamera);
    rig.window->Host().Cameras().selectCamera(QStringLiteral("KXUDP:127.0.0.4"));
    // The camera is added by its address, but chosen and remembered by an id that puts KXUDP: in
    // front of it.
    EXPECT_EQ(CameraCap::Instance().CurrentCameraId(), QStringLiteral("KXUDP:127.0.0.4"));
    EXPECT_EQ(device.LastCamera, QStringLiteral("KXUDP:127.0.0.4"));
    EXPECT_TRUE(rig.window->Form().actionCapture_Camera_Image->isEnabled()) << "the camera is ready";

    // Closing the window stores the dock's state and closes the camera.
    rig.answer = WindowFileChoice::AnswerDiscard;
    // The device still holds true from the earlier save, so hiding the dock makes it visible
    // whether closing stores the state again.
    dock->hide();
    EXPECT_TRUE(rig.window->close());
    EXPECT_TRUE(device.GetBool("DockState_Camera", shown));
    EXPECT_FALSE(shown);
    EXPECT_TRUE(CameraCap::Instance().CurrentCameraId().isEmpty());
    // The window and the link let go of the device here, because it lives on the stack and is
    // destroyed before the rig.
    rig.window->Host().Devices().UpdateDeviceUi(nullptr, QString(), false);
    PrefsAppLink::SetCurrentDevice(nullptr);
}

TEST(CameraWindow, ApplyingPreferencesStartsTheCameraAgain)
{
    WindowRig rig;
    CameraCap &camera = CameraCap::Instance();
    EXPECT_TRUE(camera.UdpTimerActive()) << "started with the window";
    EXPECT_TRUE(camera.CaptureLibraryEnabled());
    // Added after the dock filled its list, so the entry can be found there just if the list is
    // filled again.
    CameraCap::Instance().AddNetworkCamera(QStringLiteral("127.0.0.6"));

    // This preference turns the capture library off, which the first check after the call reads
    // back.
    rig.prefs.UseDefaultCameraCapture = true;
    const bool logging = DebugLogging;
    DebugLogging = true;
    gLog.clear();
    // The handler is in place just for the one call, so the log holds the lines of applying the
    // preferences and nothing from the start of the window.
    const QtMessageHandler previous = qInstallMessageHandler(KeepLog);
    rig.window->Host().ApplyPreferencesToPanels();
    // The old handler and the logging flag are put back before the checks, so later tests find
    // them as they were.
    qInstallMessageHandler(previous);
    DebugLogging = logging;

    EXPECT_FALSE(camera.CaptureLibraryEnabled());
    EXPECT_TRUE(camera.UdpTimerActive());
    const int fonts = gLog.indexOf(QStringLiteral("SHX fonts loaded"));
    const int cameraLine = gLog.indexOf(QStringLiteral("Camera library initialized"));
    // indexOf gives -1 for a missing line. Without this check the comparison below would also pass
    // when the fonts line never came.
    EXPECT_GE(fonts, 0);
    EXPECT_GT(cameraLine, fonts);
    // The dock's list was refilled: the camera heard since is there.
    EXPECT_GE(rig.window->Host().Cameras().Dock()->cbCamera->findText(QStringLiteral("KX IP Camera @ 127.0.0.6")), 1);
}

// The window's camera actions: Capture runs the dock's overlay update, the chooser opens
// with the machine's size, and the background capture is saved as the camera saw it.
TEST(CameraWindow, CaptureChooserAndBackgroundSave)
{
    WindowRig rig;
    Ui_MainWindow &form = rig.window->Form();
    CameraControlWidget *dock = rig.window->Host().Cameras().Dock();
    ASSERT_NE(dock, nullptr);
    // Each action is connected once beyond what the bare form connects.
    QMainWindow bare;
    Ui_MainWindow bareForm;
    bareForm.setupUi(&bare);
    for (QAction *a : {form.actionCapture_Camera_Image, form.actionSave_Processed_Bitmap,
                       form.actionSave_Background_Capture, form.actionCamera_Chooser}) {
        auto *plain = bare.findChild<QAction *>(a->objectName(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(SignalPeek::Receivers(a, SIGNAL(triggered(bool))) - SignalPeek::Receivers(plain, SIGNAL(triggered(bool))), 1)
            << a->objectName().toStdString();
    }

    // The action is off without a camera, and trigger does nothing on a disabled action, so it is
    // switched on by hand.
    form.actionCapture_Camera_Image->setEnabled(true);
    form.actionCapture_Camera_Image->trigger();
    // No alignment has been made, so the overlay update stops with this advice. Seeing it in the
    // dock proves that the action reached the dock.
    EXPECT_EQ(dock->lblStatus->text(), QStringLiteral("Use the 'Camera Alignment Wizard' to compute the projection first"));

    DeviceProfile device;
    // The fractions show how the size reaches the whole-number fields: 600.7 must become 600, so
    // it is cut off and not rounded to 601.
    device.Width = 600.7f;
    device.Height = 400.2f;
    PrefsAppLink::SetCurrentDevice(&device);
    // Values that the chooser cannot give, so the checks fail if it never opens.
    int width = -1, height = -1, rows = -1;
    // Queued before the action is triggered, because the chooser blocks there in its own event
    // loop. The timer fires inside that loop, reads the fields and accepts the dialog to let the
    // test go on.
    QTimer::singleShot(0, [&] {
        auto *chooser = qobject_cast<CameraChooser *>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        width = chooser->sbWidth->value();
        height = chooser->sbHeight->value();
        rows = chooser->twTable->topLevelItemCount();
        chooser->accept();
    });
    form.actionCamera_Chooser->trigger();
    EXPECT_EQ(width, 600);
    EXPECT_EQ(height, 400);
    EXPECT_EQ(rows, 10);
    PrefsAppLink::SetCurrentDevice(nullptr);

    // No background yet: nothing to save, and the action is off.
    EXPECT_FALSE(form.actionSave_Background_Capture->isEnabled());
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // One red pixel in a corner of a white picture is enough to tell directions apart: a flip or a
    // mirroring would carry it to another corner.
    picture.setPixel(0, 0, qRgb(255, 0, 0)); // the camera's top left
    auto *background = new BitmapShape;
    background->SetOwnsImage(true, true);
    ASSERT_TRUE(background->SetImage(picture, true, true, false));
    rig.window->Host().Canvas().SetBackgroundCapture(background);
    EXPECT_TRUE(form.actionSave_Background_Capture->isEnabled());
    // Chosen without a suffix, so the save has to add the .png that the next read expects.
    rig.chosen = rig.folder + QStringLiteral("/background");
    form.actionSave_Background_Capture->trigger();
    QImage saved(rig.chosen + QStringLiteral(".png"));
    ASSERT_FALSE(saved.isNull()) << "saved with the png suffix";
    EXPECT_EQ(saved.size(), picture.size());
    EXPECT_EQ(saved.pixel(0, 0), qRgb(255, 0, 0)) << "upright, as the camera saw it";
    // The folder is remembered and not the full file name.
    EXPECT_EQ(rig.prefs.LastExportPath, rig.folder);

    // A file that cannot be written is reported.
    rig.chosen = rig.folder + QStringLiteral("/missing/folder/background.png");
    form.actionSave_Background_Capture->trigger();
    // Compared by its beginning, so the check does not depend on how the message goes on.
    EXPECT_TRUE(rig.window->Host().Status().StatusText().startsWith(QStringLiteral("The image could not be written to")))
        << rig.window->Host().Status().StatusText().toStdString();
    rig.window->Host().Canvas().ClearBackgroundCapture();
    EXPECT_FALSE(form.actionSave_Background_Capture->isEnabled());
}

// Calibrate Camera Lens takes the dock's camera for its wizard and gives it back afterwards;
// the lens chosen there lands in the current device.
TEST(CameraWindow, LensCalibrationBorrowsTheDockCamera)
{
    // Declared before the window, so it is destroyed after it and the camera can still be reached
    // while the window closes.
    kxtest::NetworkCameraStandIn camera;
    camera.config = R"({"Stream": {"0": {"name": "no resolution"}}})"; // every preset fits
    ASSERT_TRUE(camera.Start());
    WindowRig rig;
    DeviceProfile device;
    device.Name = QStringLiteral("Lens test device");
    PrefsAppLink::SetCurrentDevice(&device);
    CameraCap &cap = CameraCap::Instance();
    cap.AddNetworkCamera(camera.Address());
    const QString id = QStringLiteral("KXUDP:") + camera.Address();
    rig.window->Host().Cameras().selectCamera(id);
    ASSERT_EQ(cap.CurrentCameraId(), id);

    bool dockLetGo = false;
    QString presetFile;
    // Set up before the action is triggered, because the wizard blocks there until it is closed.
    // The steps inside run while it is open.
    kxtest::OnNextModalDialog<LensCalibrationWizard>([&](LensCalibrationWizard *wizard) {
        // Read as soon as the wizard is up: the dock's camera must be closed by then, and the
        // wizard's list must stand on its first row, before the test picks a camera.
        dockLetGo = !cap.IsActive() && wizard->lvCameras->currentRow() == 0;
        const auto rows = wizard->lvCameras->findItems(QStringLiteral("KX IP Camera @ ") + camera.Address(), Qt::MatchExactly);
        // Without exactly one matching row the wizard is rejected, so the test does not hang. The
        // preset file then stays empty and the check after the wizard reports the failure.
        if (rows.size() != 1)
            return wizard->reject();
        // List views take mouse input on their viewport, and visualItemRect is given in its
        // coordinates, so the click goes there and not to the list itself.
        QTest::mouseClick(wizard->lvCameras->viewport(), Qt::LeftButton, {},
                          wizard->lvCameras->visualItemRect(rows.first()).center());
        // Moves from the preset shown at first to the next one, as a user would with the keyboard.
        QTest::keyClick(wizard->cbCameraPreset, Qt::Key_Down);
        // The combo box holds an index into the presets as its data. An index out of range gives
        // an empty preset, which the check on the file name would catch.
        presetFile = wizard->Presets().value(wizard->cbCameraPreset->currentData().toInt()).file;
        QTest::mouseClick(wizard->pbNext, Qt::LeftButton);
        QTest::mouseClick(wizard->pbAlignCamera, Qt::LeftButton);
        // Whatever the alignment opens next is not this test's business.
        kxtest::OnNextModalDialog<QDialog>([](QDialog *d) { d->reject(); });
    });
    rig.window->Form().actionCalibrate_Camera->trigger();
    EXPECT_TRUE(dockLetGo) << "the dock's camera was closed for the wizard";
    EXPECT_FALSE(presetFile.isEmpty());
    QVector<double> k;
    EXPECT_TRUE(device.GetDoubleList("cameraMatrix", k));
    // A camera matrix has 3 by 3 entries, stored as one flat list of nine.
    EXPECT_EQ(k.size(), 9);
    EXPECT_EQ(cap.CurrentCameraId(), id) << "the dock has its camera again";
    EXPECT_TRUE(cap.IsActive());
    // The dock's list must show the camera as well, not just the shared camera object, so the id
    // is read back from the data of the chosen entry.
    EXPECT_EQ(KXCamInfo::FromVariant(rig.window->Host().Cameras().Dock()->cbCamera->currentData()).id, id);
    rig.answer = WindowFileChoice::AnswerDiscard;
    // Closed while the device still exists and is current, and just then is the link cleared,
    // since the device lives on this test's stack.
    rig.window->close();
    PrefsAppLink::SetCurrentDevice(nullptr);
}
