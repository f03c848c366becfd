#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowAlarmBox.h"
#include "ui/mainwindow/context/WindowDevice.h"
#include "ui/mainwindow/context/WindowMachine.h"
#include "ui/mainwindow/context/WindowStatus.h"

#include <QCoreApplication>
#include <QString>

class Protocol;
class QPushButton;
class QTimer;

// The way out of a controller alarm, offered rather than taken: "Unlock" sends $X once the
// user confirms, "Home" homes where the controller has homing on. Both sit in the alarm box
// of a refused job and beside the "Alarm" state in the Laser dock.
class AlarmController : public WindowController, public WindowAlarmBox
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowStatus &statusCtx;
    WindowDevice &deviceCtx;
    WindowMachine &machineCtx;

public:
    AlarmController(WindowFrame &frame, WindowStatus &status, WindowDevice &device,
                    WindowMachine &machine);

    // The dock's two buttons and the watch on the machine's state.
    void Connect();
    // A job or frame refused in alarm: the box with Close, Unlock and (homing on) Home.
    void ShowAlarmBox(const QString &title, const QString &text) override;
    // Asks, then sends $X; false when declined or not sent (the console says why).
    bool UnlockAfterConfirm();
    // Unlock already confirmed (the box's own button).
    bool Unlock();
    void Home();
    // $22 when the controller tells it, else the device's own auto-home choice.
    bool HomingOn(Protocol &protocol);
    // Shows the dock's buttons while the machine is in alarm (the watch calls it).
    void Follow();

private:
    QPushButton *unlock = nullptr;
    QPushButton *home = nullptr;
    QTimer *watch = nullptr;
    bool shownInAlarm = false;
};
