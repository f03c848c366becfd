#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowDevice.h"
#include "ui/mainwindow/context/WindowStatus.h"

#include <QCoreApplication>
#include <QSet>
#include <QString>

class DeviceProfile;
class Protocol;
class QTimer;

// The time estimate's rates and accelerations for a device that never had them: once a
// GRBL-family controller answers, read once from its settings ($110, $111, $120, $121), as
// "Find My Laser" does, stored in the device and told in the console.
class EstimateKeysController : public WindowController
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowStatus &statusCtx;
    WindowDevice &deviceCtx;

public:
    EstimateKeysController(WindowFrame &frame, WindowStatus &status, WindowDevice &device);

    void Connect();
    // One look: reads when the connected controller is idle and the device never had the
    // keys, at most once per device in a run. True when the keys were taken.
    bool Follow();

private:
    QTimer *watch = nullptr;
    QSet<const DeviceProfile *> asked;
};
