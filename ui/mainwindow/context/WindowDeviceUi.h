#pragma once

class DeviceProfile;
class Protocol;

// The device-dependent parts of the window (DeviceUiController): the panels, docks, units and
// the start-from box for the current device.
class WindowDeviceUi
{
public:
    // The device-dependent parts of the window for the device and its protocol; without a
    // device, the parts that need one are hidden.
    virtual void ShowDeviceUi(const DeviceProfile &device, Protocol &protocol) = 0;
    virtual void ShowNoDeviceUi(bool noDevice) = 0;
    virtual void FinishDeviceUi(const DeviceProfile &device, Protocol &protocol) = 0;
    virtual void UpdateUnitLabels() = 0;
    // The docks whose visibility each device stores: shown as the device has them, stored.
    virtual void ApplyDockVisibility() = 0;
    virtual void SavePanelVisibilityToDevice() = 0;

    // The start-from box's mode; it is being refilled: its origin changes are no user's.
    virtual void SetStartFromMode(int mode, bool askTrocen) = 0;
    virtual bool RefreshingStartFrom() const = 0;

    // What the preferences dialog changed: the device widgets for simple mode.
    virtual void UpdateDeviceSpecificUi(bool simpleMode) = 0;

protected:
    ~WindowDeviceUi() = default;
};
