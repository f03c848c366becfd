// The window's Machine Settings action opens the controller settings editor on the current
// protocol, which reads the controller when the editor shows.
#include "WindowRig.h"

#include "CoreGui/laser/Connection_Serial_Async.h"
#include "CoreGui/laser/Protocol_GCode.h"
#include "core/device/DeviceProfile.h"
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
    while (t.elapsed() < 5000 && !grbl.IsConnected())
        QThread::msleep(5);
    ASSERT_TRUE(grbl.IsConnected());
    QThread::msleep(300);
    kxtest::ScopedProtocol current(&grbl);

    QString status;
    bool calibrate = false;
    kxtest::OnNextModalDialog<MachineSettings>([&](MachineSettings *d) {
        QElapsedTimer wait;
        wait.start();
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
