// The current device: its protocol and connection, and the window's device-dependent parts.
#include "ui/mainwindow/MainWindow.h"

#include "CoreGui/laser/ConnectionKinds.h"
#include "CoreGui/laser/ConnectionSetup.h"
#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/PortChoices.h"
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/geometry/DebugFlag.h"
#include "core/prefs/Prefs.h"
#include "core/state/AppState.h"
#include "ui/layers/LayerListPanel.h"
#include "ui/machine/Core_MachineControl.h"
#include "ui/mainwindow/DeviceUiController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/QDeviceComboBox.h"

#include <QDebug>
#include <QLabel>
#include <QMetaObject>
#include <QThread>

// Moves the window from one device to another. UpdateDeviceUi first has ReleaseDevice tear down
// the old protocol and connection, then builds a new pair from the profile, publishes it in App()
// and lets the panels follow. Connecting is optional and is held back when PortMustBeChosen says
// the user has to pick a port. For an imported profile, SetDeviceImportResult must store the names
// before ShowDeviceProfileImported, which activates the listed device, reports the names and
// clears them.
void MainWindow::ReleaseDevice()
{
    statusLabels[1]->clear();
    // Zero stands for no timer, so the id is reset to keep a second release from killing it again.
    if (externalInputTimer) {
        killTimer(externalInputTimer);
        externalInputTimer = 0;
    }
    // A test fire left on goes off while its device can still hear it.
    if (machineControl)
        machineControl->ProtocolChanging();
    // No panel keeps the protocol about to go.
    if (layerPanel)
        layerPanel->SetDevice(nullptr);
    AppState &app = App();
    // The protocol's thread uses the connection: the protocol goes first.
    delete app.CurrentProtocol;
    // Set to null right after the delete, so that code run by the steps below cannot reach a
    // deleted protocol through App().
    app.CurrentProtocol = nullptr;
    app.ProtocolSetUp = false;
    SetRotaryRefreshed(false);
    delete app.CurrentConnection;
    app.CurrentConnection = nullptr;
    UpdateRedLightBox();
    // Print and cut targets belong to the device that placed them.
    ResetPrintAndCut();
}

bool MainWindow::PortMustBeChosen(const DeviceProfile &device, Protocol *protocol, const QString &portText)
{
    // Only these two connection kinds can require a port. A serial device with an empty port text
    // gives true unless its protocol finds the port itself; with "COM3" as the text it gives
    // false.
    const bool portKind = device.ConnectionType == ConnKind_Serial || device.ConnectionType == ConnKind_CDM;
    return portKind && portText.isEmpty() && !(protocol && protocol->FindsPortItself());
}

void MainWindow::UpdateDeviceUi(DeviceProfile *device, const QString &portText, bool connectNow)
{
    // Runs for a null device too, so passing null is the way to drop the current device.
    ReleaseDevice();
    deviceUi->ShowNoDeviceUi(device == nullptr);
    if (!device) {
        UpdateMachineDocks();
        return;
    }
    ApplyDockVisibility();
    Protocol *protocol = CreateProtocolByName(device->Name);
    if (protocol) {
        protocol->SetMessageCallback(this);
        protocol->SetDeviceProfile(device);
        // Copied into the profile before the connection is created, because CreateConnection takes
        // this flag.
        device->AsyncSerial = protocol->UsesAsyncSerial();
        device->IsGalvo = protocol->IsGalvo();
        device->IsGCode = protocol->IsGCodeProtocol();
        App().ProtocolSetUp = false;
        SetRotaryRefreshed(false);
    }
    Connection *connection = CreateConnection(device->ConnectionType, device->AsyncSerial);
    // Either one missing ends the switch. Both locals are deleted, which does nothing for a null
    // one, and App() keeps the null pointers left by ReleaseDevice.
    if (!connection || !protocol) {
        if (DebugLogging)
            qDebug().noquote() << "No protocol or connection for the device" << device->Name;
        delete protocol;
        delete connection;
        return;
    }
    App().CurrentProtocol = protocol;
    App().CurrentConnection = connection;

    // A profile without a positive width and height leaves the previous work area in force.
    if (device->Width > 0 && device->Height > 0) {
        ProgramWorkArea().SetSizeB(Point2(device->Width, device->Height));
        ProgramWorkArea().SetSizeA(Point2(device->Width, device->Height));
    }
    if (Prefs *prefs = Prefs::Singleton()) {
        prefs->MirrorX = device->MirrorX;
        prefs->MirrorY = device->MirrorY;
        if (prefs->Units() != DisplayUnitIndex) {
            SetDisplayUnits(prefs->Units());
            deviceUi->UpdateUnitLabels();
        }
    }
    ShowDeviceUi(*device, *protocol);

    PointConnectionAtDevice(connection, protocol, *device, portText);
    // A device whose port the protocol cannot find waits for the user's choice: it is
    // never connected to whatever port happens to be there.
    if (connectNow && PortMustBeChosen(*device, protocol, portText)) {
        SetStatusText(tr("Choose the port %1 is attached to in the Laser window.").arg(device->DisplayName), true);
        connectNow = false;
    }
    // Without a connect attempt the new pair stays in App() with ProtocolSetUp false, and the
    // panels below are still set up for the device.
    if (connectNow) {
        protocol->SetConnection(connection);
        // Blocks the calling thread for 50 milliseconds between handing over the connection and
        // using it.
        QThread::msleep(50);
        // A failed connect is not an early exit: ProtocolSetUp stays false and the rest of the
        // window is still updated.
        if (protocol->Connect()) {
            App().ProtocolSetUp = true;
            RefreshRotaryState(true);
            SetRotaryRefreshed(true);
        }
    }
    deviceUi->ShowLaserSelection(*protocol);
    deviceUi->RefreshStartFromModes();
    // Runs for galvo devices only, until ReleaseDevice stops it at the next device change.
    if (protocol->IsGalvo())
        externalInputTimer = startTimer(50, Qt::CoarseTimer);
    deviceUi->FinishDeviceUi(*device, *protocol);
    if (layerPanel) {
        // The panel gets the new protocol before its list is rebuilt, as ReleaseDevice had left it
        // with none.
        layerPanel->SetDevice(protocol);
        layerPanel->RebuildCutList();
    }
    LibraryFollowsDevice();
    UpdateMachineDocks();
    on_actionZoom_to_Page_triggered();
    UpdateModeIndicators();
    // Sent last, so listeners find the docks, layers and work area already matching the new
    // device.
    SendLaserEvent(LE_Redraw);
    SendLaserEvent(LE_LayersInUseChanged);
}

void MainWindow::SetDeviceImportResult(const QString &importedName, const QString &existingName)
{
    importedDeviceName = importedName;
    importRenamedFrom = existingName;
}

void MainWindow::ShowDeviceProfileImported()
{
    // The flag covers just the refill. It is down again before the slot is called below, so that
    // call is not taken for part of the filling.
    fillingPorts = true;
    FillDeviceComboBox(form->cbDeviceList);
    fillingPorts = false;
    // The slot is looked up by its signature and skipped if the class has none. On the window's
    // own thread the call is direct, so the device is switched before the message appears.
    if (metaObject()->indexOfSlot("on_cbDeviceList_currentIndexChanged(int)") >= 0)
        QMetaObject::invokeMethod(this, "on_cbDeviceList_currentIndexChanged",
                                  Q_ARG(int, form->cbDeviceList->currentIndex()));
    // With no stored import the list is still refreshed and the device selected, but nothing is
    // reported.
    if (importedDeviceName.isEmpty())
        return;
    QString text = tr("<p>The provided device profile has been imported as \"%1\" and is now activated.</p>")
                       .arg(importedDeviceName);
    if (!importRenamedFrom.isEmpty())
        text += tr("<p>Note: A counter has been appended to your device name because \"%1\" already exists. </p>")
                    .arg(importRenamedFrom);
    // The text is already built, so the names can go before the message is shown; a later call
    // without a new import then stays silent.
    importRenamedFrom.clear();
    importedDeviceName.clear();
    ShowMessage(tr("Device Profile Imported"), text);
}
