#pragma once

class QDialog;

// The machine set-up dialogs of the window (MachineController).
class WindowMachineSetup
{
public:
    // The centre finder on the current protocol.
    virtual QDialog *MakeCenterFinderDialog() = 0;

    // The settings of the current device.
    virtual void OpenDeviceSettings() = 0;

protected:
    ~WindowMachineSetup() = default;
};
