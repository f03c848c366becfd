#pragma once

#include "ui/mainwindow/WindowController.h"

#include <QCoreApplication>
#include <functional>

class QAction;
class QWidget;

// The device list behind the Devices button, the first-run device prompt with its Vantorex
// quick set-up, and the USB device finder of the Laser Tools menu.
class FirstRunController : public WindowController
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
public:
    explicit FirstRunController(WindowFrame &frame) : WindowController(frame) {}

    // Connects the Devices button and adds the USB device finder to Laser Tools.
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
    // Runs the USB device finder.
    void FindUsbDevice();
    // Runs steps once canvas has painted after this call, so that the first start's dialogs
    // come over the design on screen rather than hold up its painting; after a second when it
    // does not paint (a window shown minimized); now when it is not shown. Never when the
    // controller goes first.
    void AfterFirstPaint(QWidget &canvas, std::function<void()> steps);

private:
    // With no device yet and a Vantorex plugged in, "Vantorex Quick Setup" asks for the model
    // (once a run) and adds its device; true when it did.
    bool OfferVantorexQuickSetup();

    QAction *usbFinder = nullptr;
    bool vantorexOffered = false;
    bool promptDeclined = false;
};
