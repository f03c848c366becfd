#pragma once

// The switch to the current device (DeviceController).
class WindowDeviceSwitch
{
public:
    // Sets the chosen device up again on its stored port (after the port was changed).
    virtual void ReconnectDevice() = 0;

protected:
    ~WindowDeviceSwitch() = default;
};
