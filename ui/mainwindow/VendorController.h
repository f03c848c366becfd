#pragma once

#include "ui/mainwindow/WindowController.h"

#include <QCoreApplication>
#include <functional>

class Protocol;

// The Vantorex set-up wizards and the iVorta device information.
class VendorController : public WindowController
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
public:
    explicit VendorController(WindowFrame &frame) : WindowController(frame) {}

    // Connects the form's vendor actions.
    void Connect();

    void on_actionTest_Fire_Vantorex_triggered();
    void on_actionCalibrate_Your_Vantorex2_triggered();
    void on_actionClean_Your_Vantorex2_Lens_triggered();
    void on_actionClean_Your_Vantorex2_Lens_2_triggered();
    void on_actionScan_for_WIFI_Vantorex_2_devices_triggered();
    void on_actionFind_Wifi_Device_triggered();
    void on_actionIVorta_Device_Information_triggered();
    // The iVorta device information; unset: the dialog (tests may put their own in place).
    std::function<void(Protocol *)> showIVortaInfo;
    void ShowIVortaDeviceInfo(Protocol *protocol);
};
