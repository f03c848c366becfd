// The window's Machine Settings action opens the controller settings editor on the current
// protocol, which reads the controller when the editor shows.
#include "WindowRig.h"

#include "CoreGui/laser/Connection_Serial_Async.h"
#include "CoreGui/laser/Protocol_GCode.h"
#include "core/device/DeviceProfile.h"
#include "tests/laser/dsp/DspTestLinks.h"
#include "tests/support/ScopedSingletons.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"
#include "tests/support/widgets/NextModalDialog.h"
#include "ui/devicesettings/MachineSettings.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/StatusController.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

// Both tests make a protocol current, trigger the Machine Settings action and look at the dialog
// from a callback registered beforehand. The callback waits for the status label to fill, copies
// what it needs into locals of the test and presses Cancel, which lets the trigger return so that
// the checks can run. One test reads from a GRBL emulator, the other from a Ruida connection that
// gets no reply.
TEST(ControllerSettingsAction, OpensTheEditorOnTheCurrentProtocol)
{
    WindowRig rig;
    kxtest::GcodeEmulatorProcess emu;
    DeviceProfile profile;
    profile.HomeOnStartup = false;
    profile.Settings[QStringLiteral("EnableDTR")] = true;
    Connection_Serial_Async serial;
    serial.SetPortOrIds(emu.port());
    Protocol_GRBL grbl;
    grbl.SetDeviceProfile(&profile);
    grbl.SetConnection(&serial);
    grbl.Connect();
    QElapsedTimer t;
    t.start();
    // The sleep runs no events, so the connection has to come up without this thread's event loop.
    // Five seconds is the limit.
    while (t.elapsed() < 5000 && !grbl.IsConnected())
        QThread::msleep(5);
    ASSERT_TRUE(grbl.IsConnected());
    QThread::msleep(300);
    // Declared after the protocol and so destroyed before it: the current protocol never points at
    // a dead object.
    kxtest::ScopedProtocol current(&grbl);

    QString status;
    bool calibrate = false;
    kxtest::OnNextModalDialog<MachineSettings>([&](MachineSettings *d) {
        QElapsedTimer wait;
        wait.start();
        // An empty label means the read has not reported yet. Events are processed here because
        // the callback holds the thread that the dialog needs.
        while (d->lblStatus->text().isEmpty() && wait.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        status = d->lblStatus->text();
        calibrate = d->pbCalibrate->isVisible();
        QTest::mouseClick(d->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    rig.window->Form().actionMachine_Settings->trigger();
    EXPECT_EQ(status, QStringLiteral("Controller settings read successfully"));
    EXPECT_TRUE(calibrate);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(rig.window->Host().Status().StatusText().contains(QStringLiteral("not built yet")));
}

// A Ruida whose controller does not answer (nobody is at its address): the read says so and
// the buttons that need the controller's settings are off.
TEST(ControllerSettingsAction, AnUnansweredRuidaOffersNoWriteOrCalibration)
{
    WindowRig rig;
    DeviceProfile profile;
    profile.SetInt("NetworkTimeout", 200);
    // The test keeps ownership and passes a bare pointer on; declared before the protocol, the
    // connection outlives it.
    const std::unique_ptr<Connection_UDP> udp = dsptest::Udp(50200);
    udp->SetAddress(QStringLiteral("192.0.2.1"));
    Protocol_Ruida ruida;
    ruida.SetDeviceProfile(&profile);
    ruida.LoadDeviceSettings();
    ruida.SetConnection(udp.get());
    kxtest::ScopedProtocol current(&ruida);

    QString status;
    // Each flag starts as the opposite of what is expected, so a callback that never runs fails
    // the checks.
    bool write = true, calibrate = true, calibrateShown = false;
    kxtest::OnNextModalDialog<MachineSettings>([&](MachineSettings *d) {
        QElapsedTimer wait;
        wait.start();
        while (d->lblStatus->text().isEmpty() && wait.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        status = d->lblStatus->text();
        write = d->pbWrite->isEnabled();
        calibrate = d->pbCalibrate->isEnabled();
        calibrateShown = d->pbCalibrate->isVisible();
        QTest::mouseClick(d->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    rig.window->Form().actionMachine_Settings->trigger();
    EXPECT_EQ(status, QStringLiteral("Communication with controller failed"));
    // Visibility and enabled state are checked apart: the calibration button stays on show but
    // cannot be pressed.
    EXPECT_TRUE(calibrateShown);
    EXPECT_FALSE(write);
    EXPECT_FALSE(calibrate);
}
