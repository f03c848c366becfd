#pragma once

#include "ui/mainwindow/WindowController.h"

#include <functional>

// The device list behind the Devices button and the first-run device prompt.
class FirstRunController : public WindowController
{
public:
    explicit FirstRunController(WindowContext &context) : WindowController(context) {}

    // Connects the Devices button.
    void Connect();

    void on_pbDevices_clicked();
    // The first device prompt; repeats through the event loop until a device exists, or
    // until the user closes "Device Setup Required" (then not again in this run).
    void promptForDeviceCreate();
    // The devices dialog and the first-run device dialog (0 go back, 1 no machine, 2 quit);
    // unset until those dialogs exist, and then the prompt does nothing.
    std::function<void()> runDevicesDialog;
    std::function<int()> runInitialDeviceDialog;
    // Sets both to the device list and the first-run prompt (the program does at start).
    void UseDeviceDialogs();

private:
    bool promptDeclined = false;
};
