#pragma once

#include <QMap>

class Protocol;
class QDockWidget;
class QString;

// The parts of the window that follow a change of the current device.
class WindowDeviceParts
{
public:
    // The camera dock offered or not.
    virtual void EnableCameraDock(bool on) = 0;

    // The docks whose visibility each device stores, by key.
    virtual const QMap<QString, QDockWidget *> &DockStates() const = 0;

    // The position and size fields in millimetres (0) or inches (1).
    virtual void SetXYFieldUnits(int units) = 0;

    // The layer list's protocol; rebuild: its cut list again.
    virtual void LayerPanelFollowsDevice(Protocol *protocol, bool rebuild) = 0;

    // The cut library dock's list and library follow the current device.
    virtual void LibraryFollowsDevice() = 0;

    // The camera dock chooses the camera a device used last.
    virtual void SelectCamera(const QString &camera) = 0;

protected:
    ~WindowDeviceParts() = default;
};
