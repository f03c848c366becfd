#pragma once

#include <QMap>

class DeviceProfile;
class Protocol;
class QDockWidget;
class QString;

// What the window itself holds of the current device (MainWindowHost): the device and its
// protocol as the program state has them, the runner flag, the input poll and the dock registry.
class WindowDevice
{
public:
    // The chosen device and its protocol, null when none.
    virtual Protocol *CurrentProtocol() const = 0;
    virtual DeviceProfile *CurrentDevice() const = 0;

    // A job or frame runner dialog of the window is open: the board's inputs start nothing.
    virtual bool ModalRunActive() const = 0;
    virtual void SetModalRunActive(bool on) = 0;

    // The 50 ms poll of a galvo board's inputs.
    virtual void SetExternalInputPolling(bool on) = 0;

    // The docks whose visibility each device stores, by key.
    virtual const QMap<QString, QDockWidget *> &DockStates() const = 0;

protected:
    ~WindowDevice() = default;
};
