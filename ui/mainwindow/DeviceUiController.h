#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowCameraDock.h"
#include "ui/mainwindow/context/WindowDevice.h"
#include "ui/mainwindow/context/WindowDeviceUi.h"
#include "ui/mainwindow/context/WindowGalvoSetup.h"
#include "ui/mainwindow/context/WindowJobs.h"
#include "ui/mainwindow/context/WindowLayerPanel.h"
#include "ui/mainwindow/context/WindowLibrary.h"
#include "ui/mainwindow/context/WindowMachine.h"
#include "ui/mainwindow/context/WindowNumericEditUnits.h"
#include "ui/mainwindow/context/WindowShapeProperties.h"
#include "ui/mainwindow/context/WindowStartFromList.h"
#include "ui/mainwindow/context/WindowStatus.h"
#include "ui/mainwindow/context/WindowXYFields.h"

class DeviceProfile;
class Protocol;

// The device-dependent parts of the window: what is shown, hidden and relabelled for the
// current device, the start-from modes of the laser dock, its unit labels and the docks
// each device keeps open.
class DeviceUiController : public WindowController, public WindowDeviceUi, public WindowStartFromList
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowStatus &statusCtx;
    WindowDevice &deviceCtx;
    WindowLayerPanel &layerPanelCtx;
    WindowXYFields &xyFieldsCtx;
    WindowJobs &jobCtx;
    WindowMachine &machineCtx;
    WindowShapeProperties &propertiesCtx;
    WindowNumericEditUnits &numericUnitsCtx;
    WindowLibrary &libraryCtx;
    // Bound by AttachDeviceParts: these take this controller's own part.
    WindowGalvoSetup *galvoSetupCtx = nullptr;
    WindowCameraDock *cameraDockCtx = nullptr;

public:
    DeviceUiController(WindowFrame &frame, WindowStatus &status, WindowDevice &device,
                       WindowLayerPanel &layerPanel, WindowXYFields &xyFields, WindowJobs &jobs,
                       WindowMachine &machine, WindowShapeProperties &properties,
                       WindowNumericEditUnits &numericUnits, WindowLibrary &library)
        : WindowController(frame), statusCtx(status), deviceCtx(device), layerPanelCtx(layerPanel),
          xyFieldsCtx(xyFields), jobCtx(jobs), machineCtx(machine), propertiesCtx(properties),
          numericUnitsCtx(numericUnits), libraryCtx(library)
    {
    }
    // The red pointer switch and the camera dock, whose controllers are made after this one
    // (they take WindowDeviceUi); unbound, the device's parts leave them as they are.
    void AttachDeviceParts(WindowGalvoSetup &galvoSetup, WindowCameraDock &cameraDock)
    {
        galvoSetupCtx = &galvoSetup;
        cameraDockCtx = &cameraDock;
    }

    // Connects the start-from box.
    void Connect();

    // Hides the device controls when there is no device (the rescan button always).
    void ShowNoDeviceUi(bool noDevice) override;
    void ShowDeviceUi(const DeviceProfile &device, Protocol &protocol) override;
    void ShowLaserSelection(Protocol &protocol);
    // After the connection: the laser choice, the start-from modes and the rest.
    void FinishDeviceUi(const DeviceProfile &device, Protocol &protocol) override;
    void UpdateDeviceSpecificUi(bool simpleMode) override;
    // The status strip's "(Auto Feed)" mark: the current device's feeder switch, when its
    // protocol has a feeder.
    void ShowAutoFeed();
    // Shows the registered docks as the current device stored them.
    void ApplyDockVisibility() override;
    // Stores each registered dock's visibility in the current device (none: nothing).
    void SavePanelVisibilityToDevice() override;

    // Refills cbCutOrigin for the current controller and selects the device's mode.
    void RefreshStartFromModes();
    void FillStartFromList() override { RefreshStartFromModes(); }
    // The start-from mode of cbCutOrigin; absolute coordinates when it has none.
    int CurrentStartFromMode() const;
    void SetStartFromMode(int mode, bool askTrocen) override;
    bool RefreshingStartFrom() const override { return refreshingStartFrom; }
    void on_cbCutOrigin_currentIndexChanged(int index);
    // Every field, dock and panel that shows a distance or a speed takes the display units
    // as they are now: labels, ranges and the values shown again from what is stored.
    void UpdateUnitLabels() override;

private:
    void ArrangeSimpleModeTools(bool simpleMode);

    bool refreshingStartFrom = false;
    bool updatingUnits = false;
};
