#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowCameraDock.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowCutLibrary.h"
#include "ui/mainwindow/context/WindowDevice.h"
#include "ui/mainwindow/context/WindowDeviceImport.h"
#include "ui/mainwindow/context/WindowDeviceSwitch.h"
#include "ui/mainwindow/context/WindowDeviceUi.h"
#include "ui/mainwindow/context/WindowGalvoSetup.h"
#include "ui/mainwindow/context/WindowJobs.h"
#include "ui/mainwindow/context/WindowLayerPanel.h"
#include "ui/mainwindow/context/WindowMachine.h"
#include "ui/mainwindow/context/WindowModeIndicators.h"
#include "ui/mainwindow/context/WindowPrintCut.h"
#include "ui/mainwindow/context/WindowProject.h"
#include "ui/mainwindow/context/WindowStatus.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>

class DeviceProfile;
class Protocol;
class QPoint;

// The current device: its release, switch and set-up (protocol and connection), the device
// and port choice of the laser dock, its port lists and a device import's notice.
class DeviceController : public WindowController, public WindowDeviceSwitch, public WindowDeviceImport
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowCanvas &canvasCtx;
    WindowStatus &statusCtx;
    WindowProject &projectCtx;
    WindowDevice &deviceCtx;
    WindowDeviceUi &deviceUiCtx;
    WindowGalvoSetup &galvoSetupCtx;
    WindowLayerPanel &layerPanelCtx;
    WindowCutLibrary &libraryCtx;
    WindowCameraDock &cameraDockCtx;
    WindowMachine &machineCtx;
    WindowModeIndicators &modeCtx;
    WindowJobs &jobCtx;
    // Bound by AttachPrintCut: its controller is made after the machine set-up, which takes
    // this one.
    WindowPrintCut *printCutCtx = nullptr;

public:
    DeviceController(WindowFrame &frame, WindowCanvas &canvas, WindowStatus &status,
                     WindowProject &project, WindowDevice &device, WindowDeviceUi &deviceUi,
                     WindowGalvoSetup &galvoSetup, WindowLayerPanel &layerPanel,
                     WindowCutLibrary &library, WindowCameraDock &cameraDock,
                     WindowMachine &machine, WindowModeIndicators &modes, WindowJobs &jobs)
        : WindowController(frame), canvasCtx(canvas), statusCtx(status), projectCtx(project),
          deviceCtx(device), deviceUiCtx(deviceUi), galvoSetupCtx(galvoSetup),
          layerPanelCtx(layerPanel), libraryCtx(library), cameraDockCtx(cameraDock),
          machineCtx(machine), modeCtx(modes), jobCtx(jobs)
    {
    }
    // The print-and-cut targets a device switch clears.
    void AttachPrintCut(WindowPrintCut &printCut) { printCutCtx = &printCut; }

    // Connects the device and port boxes and the devices and rescan buttons.
    void Connect();

    // Drops the current device: status text, input poll, protocol and connection.
    void ReleaseDevice();
    // Makes device current (none hides the device controls): builds its protocol and
    // connection, points the connection at portText (or the device's own address) and
    // with connectNow connects, then shows what the device can do.
    void UpdateDeviceUi(DeviceProfile *device, const QString &portText, bool connectNow);
    // A serial or FTDI device whose protocol cannot find the port itself, without a port.
    static bool PortMustBeChosen(const DeviceProfile &device, Protocol *protocol, const QString &portText);
    // Fills the port list for the current device, keeping the shown port when present.
    void EnumeratePorts();
    // Runs the device switch for cbDeviceList's current item.
    void SwitchToListedDevice();
    void ReconnectDevice() override { SwitchToListedDevice(); }
    // The device the box shows at start, set up as a switch to it would (never asking for
    // a port: a serial device without its port says so on the status line).
    void ApplyStartupDevice();
    // After a device profile import: the device list again, the new device chosen, and
    // what the import did (SetDeviceImportResult) told once.
    void SetDeviceImportResult(const QString &importedName, const QString &existingName);
    void ShowDeviceProfileImported();
    // A device file dropped or pasted: its devices join the list and the last one is chosen
    // and told; a file that holds no device says so. False when nothing was imported.
    bool ImportDeviceFile(const QString &path) override;

    void on_cbDeviceList_currentIndexChanged(int index);
    void on_cbSerialPort_currentIndexChanged(int index);
    void on_pbDevices_customContextMenuRequested(const QPoint &pos);
    void on_cbSerialPort_popupShown();
    void on_cbDeviceList_customContextMenuRequested(const QPoint &position);
    void on_pbRescan_clicked();

    // Asked when the port saved for a serial device is not on this computer (or none was
    // saved) and its protocol cannot find one itself: the chosen port text, empty for none.
    std::function<QString(const QString &saved, const QStringList &ports)> choosePort;
    QString AskForPort(const QString &saved, const QStringList &ports);
    // choosePort or the prompt, until the answer is listed, opens as a typed device path
    // (what does not open is told with the system's reason), or is empty.
    QString ChooseSerialPort(const QString &saved, const QStringList &listed);
    // Replace the device set-up of the device and port handlers (tests without machines):
    // closeDevice for ReleaseDevice, setUpDevice for UpdateDeviceUi, enumeratePorts for
    // EnumeratePorts. Unset: those are called.
    struct DeviceHooks
    {
        std::function<void()> closeDevice;
        std::function<void(DeviceProfile *, const QString &port, bool connect)> setUpDevice;
        std::function<void()> enumeratePorts;
    } deviceHooks;

    // After a change of the design: while the work-area notice is on the status line, it is
    // counted again once the canvas has drawn the change, and goes when no shape lies outside.
    void FollowDesignChange();

private:
    void CloseDeviceForSwitch();
    // Says how many of the design's shapes the device's work area leaves out.
    void TellShapesOutsideWorkArea(const DeviceProfile &device);
    bool WorkAreaNoticeShown() const;
    void SetUpListedDevice(DeviceProfile *device, const QString &port, bool connect);

    bool fillingPorts = false; // set while the port or device list is refilled
    QString importedDeviceName; // a device import waiting to be told
    QString importRenamedFrom;  // the name the import found taken
    const DeviceProfile *importedDevice = nullptr; // to be chosen when the list is filled again
    QString workAreaNotice; // what TellShapesOutsideWorkArea last put on the status line
    bool recountQueued = false;
    static constexpr int RecountFallbackMs = 500; // for a canvas that does not paint
};
