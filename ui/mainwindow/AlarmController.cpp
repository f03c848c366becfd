// The alarm's way out: Unlock ($X once confirmed) and Home, in the box and the Laser dock.
#include "ui/mainwindow/AlarmController.h"

#include "CoreGui/laser/MachineSetting.h"
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/Protocol_GCode_Base.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/AskThreeWay.h"
#include "core/platform/AskYesNo.h"
#include "ui/mainwindow/LaserStatus.h"
#include "ui/mainwindow/MainForm.h"

#include <QBoxLayout>
#include <QDockWidget>
#include <QPushButton>
#include <QTimer>

AlarmController::AlarmController(WindowFrame &frame, WindowStatus &status, WindowDevice &device,
                                 WindowMachine &machine)
    : WindowController(frame), statusCtx(status), deviceCtx(device), machineCtx(machine) {}

// Needs the finished form, since it takes the buttons from there. A missing button is tolerated
// here and in Follow.
void AlarmController::Connect()
{
    Ui_MainWindow &form = ctx.Form();
    unlock = form.pbUnlockAlarm;
    home = form.pbHomeAlarm;
    if (unlock)
        connect(unlock, &QPushButton::clicked, this, [this] { UnlockAfterConfirm(); });
    if (home)
        connect(home, &QPushButton::clicked, this, [this] { Home(); });
    watch = new QTimer(this);
    watch->setInterval(250);
    connect(watch, &QTimer::timeout, this, &AlarmController::Follow);
    watch->start();
}

// The controller's own value wins when it can be read: "0" means off, whatever the device profile
// says. With no such value and no device, homing counts as off.
bool AlarmController::HomingOn(Protocol &protocol)
{
    MachineSettingValues values;
    if (protocol.HasMachineSettings() && protocol.ReadMachineSettings(values) && values.contains(22))
        return values.value(22).toInt() != 0;
    const DeviceProfile *device = deviceCtx.CurrentDevice();
    return device && device->HomeOnStartup;
}

void AlarmController::Follow()
{
    Protocol *protocol = deviceCtx.CurrentProtocol();
    // A busy protocol counts as not in alarm. True here also implies a non-null protocol, which
    // the dereference for HomingOn below relies on.
    const bool alarm = protocol && protocol->IsConnected() && !protocol->IsBusy()
                       && protocol->GetMachineState() == Protocol::MachineState::Alarm;
    // Acts only when the state changes. Otherwise every tick, four a second, would raise the dock
    // again over whatever the user had brought forward, and ask for the settings again.
    if (alarm == shownInAlarm)
        return;
    shownInAlarm = alarm;
    if (unlock)
        unlock->setVisible(alarm);
    // The way out in front: the Laser dock with Unlock, not the console tabbed over it.
    QDockWidget *laser = ctx.Form().dwLaser;
    if (alarm && laser) {
        laser->show();
        laser->raise();
    }
    // Asked once as the alarm begins: $$ is answered in alarm.
    if (home)
        home->setVisible(alarm && HomingOn(*protocol));
}

void AlarmController::ShowAlarmBox(const QString &title, const QString &text)
{
    Protocol *protocol = deviceCtx.CurrentProtocol();
    if (!protocol) {
        AskYesNo(title, text, false, true);
        return;
    }
    if (HomingOn(*protocol)) {
        // The cases follow the order of the button labels: 0 is Unlock, 2 is Home, and Close does
        // nothing. Unlock is called directly, as choosing it in this box is the confirmation.
        switch (AskThreeWay(title, text, tr("Unlock"), tr("Close"), tr("Home"), 1)) {
        case 0:
            Unlock();
            break;
        case 2:
            Home();
            break;
        default:
            break;
        }
        return;
    }
    if (AskYesNo(title, text + QStringLiteral("\n\n") + tr("Unlock the machine now?"), true, false))
        Unlock();
}

bool AlarmController::UnlockAfterConfirm()
{
    if (!AskYesNo(tr("Unlock the machine"),
                  tr("Unlocking lets the machine move without homing: its position may be wrong.\n"
                     "Check that nothing is in its way. Unlock now?"),
                  true, false))
        return false;
    return Unlock();
}

bool AlarmController::Unlock()
{
    // The cast gives null for a missing protocol as well as for one that is not G-code, so a
    // single test covers both.
    auto *gcode = dynamic_cast<Protocol_GCode_Base *>(deviceCtx.CurrentProtocol());
    if (!gcode || !gcode->IsConnected()) {
        statusCtx.SetStatusText(tr("The laser is not connected: nothing to unlock."), true);
        return false;
    }
    if (!gcode->UnlockAfterAlarm()) {
        statusCtx.AppendConsoleLine(tr("The controller did not take the unlock ($X)."), true);
        return false;
    }
    statusCtx.AppendConsoleLine(tr("Unlocked ($X): check the position before the next job."), false);
    // The buttons are not touched here: Follow hides them once the machine's state has left the
    // alarm.
    return true;
}

// Reports no result; as with Unlock, the buttons change only through Follow.
void AlarmController::Home()
{
    machineCtx.HomeLaser();
}
