// The current device: its release, switch and set-up, the device and port choice of the
// laser dock and its port lists.
#include "ui/mainwindow/DeviceController.h"

#include "CoreGui/laser/ConnectionKinds.h"
#include "CoreGui/laser/ConnectionSetup.h"
#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/DeviceSetup.h"
#include "CoreGui/laser/PortChoices.h"
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "CoreGui/laser/SerialPortList.h"
#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/shapes/Shape.h"
#include "core/geometry/DebugFlag.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/state/AppState.h"
#include "ui/canvas/EditWindow.h"
#include "ui/devices/BridgeDiscoveryWizard.h"
#include "ui/mainwindow/JobGate.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/AfterPaint.h"
#include "ui/widgets/WindowTitleFit.h"
#include "ui/widgets/QDeviceComboBox.h"
#include "ui/widgets/QDynamicComboBox.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDebug>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <memory>

namespace {

// The device of a cbDeviceList item: its data is an index of the preferences' device list.
DeviceProfile *ListedDevice(QComboBox *box, int index)
{
    // Callers test only for null, so each doubtful case ends that way: no box, no preferences, a
    // row or device index out of range, or item data that is no number. Row and device index are
    // separate numbers: row 0 may carry 3, and then DeviceList[3] is returned.
    Prefs *prefs = Prefs::Singleton();
    if (!box || !prefs || index < 0 || index >= box->count())
        return nullptr;
    bool ok = false;
    // Without ok, an item that carries no number would convert to 0 and pass for the first device
    // of the list.
    const int device = box->itemData(index).toInt(&ok);
    if (!ok || device < 0 || device >= prefs->DeviceList.size())
        return nullptr;
    return prefs->DeviceList[device];
}

// Asks the protocol held at this moment, so it speaks for a new device only once that device has
// been set up. Without a protocol the answer is false.
bool ProtocolFindsPort()
{
    Protocol *protocol = App().CurrentProtocol;
    return protocol && protocol->FindsPortItself();
}

} // namespace

// To be called once: a second call would link the signals again and run each handler twice per
// change.
void DeviceController::Connect()
{
    Ui_MainWindow &f = ctx.Form();
    connect(f.cbDeviceList, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &DeviceController::on_cbDeviceList_currentIndexChanged);
    connect(f.cbSerialPort, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &DeviceController::on_cbSerialPort_currentIndexChanged);
    connect(f.cbSerialPort, &QDynamicComboBox::popupShown, this, &DeviceController::on_cbSerialPort_popupShown);
    connect(f.cbDeviceList, &QWidget::customContextMenuRequested, this,
            &DeviceController::on_cbDeviceList_customContextMenuRequested);
    connect(f.pbDevices, &QWidget::customContextMenuRequested, this,
            &DeviceController::on_pbDevices_customContextMenuRequested);
    connect(f.pbRescan, &QPushButton::clicked, this, [this] { on_pbRescan_clicked(); });
}

// May run with no device set up, since deleting a null pointer does nothing. Each pointer is set
// to null straight after its delete, because the calls that follow and other readers of App() must
// not meet a deleted object.
void DeviceController::ReleaseDevice()
{
    statusCtx.SetDeviceStatusText(QString());
    deviceCtx.SetExternalInputPolling(false);
    // A test fire left on goes off while its device can still hear it.
    machineCtx.MachineProtocolChanging();
    // No panel keeps the protocol about to go.
    layerPanelCtx.LayerPanelFollowsDevice(nullptr, false);
    AppState &app = App();
    // The protocol's thread uses the connection: the protocol goes first.
    delete app.CurrentProtocol;
    app.CurrentProtocol = nullptr;
    // Both flags go with the connection. UpdateDeviceUi sets them again only after ConnectDevice
    // has succeeded.
    app.ProtocolSetUp = false;
    jobCtx.SetRotaryRefreshed(false);
    delete app.CurrentConnection;
    app.CurrentConnection = nullptr;
    galvoSetupCtx.UpdateRedLightBox();
    // Print and cut targets belong to the device that placed them.
    printCutCtx->ResetPrintAndCut();
}

// A null protocol counts as one that cannot find the port. A serial device with empty port text
// then gives true; the same device with "COM3", or one on the network, gives false.
bool DeviceController::PortMustBeChosen(const DeviceProfile &device, Protocol *protocol, const QString &portText)
{
    const bool portKind = device.ConnectionType == ConnKind_Serial || device.ConnectionType == ConnKind_CDM;
    return portKind && portText.isEmpty() && !(protocol && protocol->FindsPortItself());
}

// Tears everything down and builds it anew, so a second call for the same device is a fresh
// set-up. The objects go into App() first, then come work area and units, the controls, the
// connection attempt, and last the panels that show the result.
void DeviceController::UpdateDeviceUi(DeviceProfile *device, const QString &portText, bool connectNow)
{
    ReleaseDevice();
    deviceUiCtx.ShowNoDeviceUi(device == nullptr);
    if (!device) {
        machineCtx.UpdateMachineDocks();
        return;
    }
    deviceUiCtx.ApplyDockVisibility();
    // The protocol and the connection, pointed at the device; connected further down.
    DeviceLink link;
    // On failure link still owns whatever was built and frees it at the return, while App() keeps
    // the null pointers left by ReleaseDevice.
    if (!SetUpDevice(link, *device, portText, statusCtx.MessageCallback(), false)) {
        qCDebug(lcKerfXpert).noquote() << "No protocol or connection for the device" << device->Name;
        return;
    }
    // The window keeps them until ReleaseDevice.
    Protocol *protocol = link.protocol.release();
    Connection *connection = link.connection.release();
    // Stored before the calls below, because UpdateUnitLabels and RefreshStartFromModes read the
    // protocol from App() and not from a parameter.
    App().CurrentProtocol = protocol;
    App().CurrentConnection = connection;

    // A device without a usable size keeps the work area as it was: 0 x 300 changes nothing, 400 x
    // 300 sets both sizes.
    if (device->Width > 0 && device->Height > 0) {
        ProgramWorkArea().SetSizeB(Point2(device->Width, device->Height));
        ProgramWorkArea().SetSizeA(Point2(device->Width, device->Height));
    }
    if (Prefs *prefs = Prefs::Singleton()) {
        prefs->MirrorX = device->MirrorX;
        prefs->MirrorY = device->MirrorY;
        // Skipped while the units stay the same, because UpdateUnitLabels resets ranges and
        // refreshes several panels.
        if (prefs->Units() != DisplayUnitIndex) {
            SetDisplayUnits(prefs->Units());
            deviceUiCtx.UpdateUnitLabels();
        }
    }
    deviceUiCtx.ShowDeviceUi(*device, *protocol);

    // A device whose port the protocol cannot find waits for the user's choice: it is
    // never connected to whatever port happens to be there.
    if (connectNow && PortMustBeChosen(*device, protocol, portText)) {
        statusCtx.SetStatusText(tr("Choose the port %1 is attached to in the Laser window.").arg(device->DisplayName), true);
        // Only the connection is held back. The rest of the set-up still runs, so the user sees
        // the device's controls and can pick a port.
        connectNow = false;
    }
    // A failed connection leaves protocol and connection in App() and the controls are still
    // shown; ProtocolSetUp is what tells the two outcomes apart.
    if (connectNow && ConnectDevice(*protocol, *connection)) {
        App().ProtocolSetUp = true;
        jobCtx.RefreshRotaryState(true);
        jobCtx.SetRotaryRefreshed(true);
    }
    if (protocol->IsGalvo())
        deviceCtx.SetExternalInputPolling(true);
    deviceUiCtx.FinishDeviceUi(*device, *protocol);
    layerPanelCtx.LayerPanelFollowsDevice(protocol, true);
    libraryCtx.LibraryFollowsDevice();
    machineCtx.UpdateMachineDocks();
    canvasCtx.ZoomToPage();
    modeCtx.UpdateModeIndicators();
    SendLaserEvent(LE_Redraw);
    SendLaserEvent(LE_LayersInUseChanged);
}

// Only keeps the names until ShowDeviceProfileImported tells them. An empty existingName means the
// name was free, and the note about a counter is left out.
void DeviceController::SetDeviceImportResult(const QString &importedName, const QString &existingName)
{
    importedDeviceName = importedName;
    importRenamedFrom = existingName;
}

bool DeviceController::ImportDeviceFile(const QString &path)
{
    Prefs *prefs = Prefs::Singleton();
    DeviceProfile *added = prefs ? prefs->ImportDeviceFile(path) : nullptr;
    if (!added) {
        statusCtx.ShowMessage(tr("Load Device Profile"),
                              tr("No device could be read from \"%1\". Nothing was imported.")
                                  .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    // The name the file gave, when the import had to make it unique.
    QString fileName;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // Unreadable content does no harm here: a file that is not JSON gives an empty document,
        // then an empty object and an empty list. The name stays empty and no renaming is
        // reported.
        const QJsonArray list = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("DeviceList")).toArray();
        if (!list.isEmpty())
            fileName = list.last().toObject().value(QStringLiteral("DisplayName")).toString();
    }
    // If the file says "Laser" and the device was added as "Laser 1", "Laser" is passed on as the
    // name already taken. Equal names pass an empty string.
    SetDeviceImportResult(added->DisplayName,
                          !fileName.isEmpty() && fileName != added->DisplayName ? fileName : QString());
    // Stored before the events go out, so that a handler which calls ShowDeviceProfileImported
    // finds the device to select.
    importedDevice = added;
    SendLaserEvent(LE_DeviceOrUnitsChanged);
    SendLaserEvent(LE_DeviceListChanged);
    return true;
}

void DeviceController::ShowDeviceProfileImported()
{
    // The flag keeps the change handler quiet while the box is refilled, and the switch is then
    // run once by hand. That also covers a new device landing on the row that was current before,
    // for which Qt sends no change signal.
    fillingPorts = true;
    FillDeviceComboBox(ctx.Form().cbDeviceList, importedDevice);
    importedDevice = nullptr;
    fillingPorts = false;
    on_cbDeviceList_currentIndexChanged(ctx.Form().cbDeviceList->currentIndex());
    if (importedDeviceName.isEmpty())
        return;
    QString text = tr("<p>The provided device profile has been imported as \"%1\" and is now activated.</p>")
                       .arg(importedDeviceName);
    if (!importRenamedFrom.isEmpty())
        text += tr("<p>Note: A counter has been appended to your device name because \"%1\" already exists. </p>")
                    .arg(importRenamedFrom);
    // Cleared before the message opens: a further call while it is on screen finds no name and
    // returns without telling the import twice.
    importRenamedFrom.clear();
    importedDeviceName.clear();
    statusCtx.ShowMessage(tr("Device Profile Imported"), text);
}

// Cancelling and entering only blanks both give an empty string, which callers take as no port
// chosen.
QString DeviceController::AskForPort(const QString &saved, const QStringList &ports)
{
    const QString question = tr("Which port is the laser connected to?");
    const QString text = saved.isEmpty()
                             ? question
                             : tr("The port %1 chosen for this laser is not on this computer.").arg(saved)
                                   + QLatin1Char('\n') + question;
    // Editable: a port the system does not list is typed as its device path.
    QInputDialog dialog(Parent());
    dialog.setWindowTitle(tr("Choose the laser's port"));
    dialog.setLabelText(text);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setComboBoxItems(ports);
    // value(0) gives an empty string for an empty list, where direct indexing would be out of
    // range.
    dialog.setTextValue(ports.value(0));
    dialog.setComboBoxEditable(true);
    WidenToShowTitle(dialog);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue().trimmed() : QString();
}

// An empty answer or a listed port ends the loop without a test; only a typed path is checked.
// Matching ignores case, so "com3" is accepted for a listed "COM3" and returned as typed, which
// the caller's search by fixed string also finds.
QString DeviceController::ChooseSerialPort(const QString &saved, const QStringList &listed)
{
    QString asked = saved;
    // The limit ends the loop even if a choosePort callback gives the same bad path each time.
    // After 20 refusals the result is empty, as for a cancel.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString chosen = choosePort ? choosePort(asked, listed) : AskForPort(asked, listed);
        if (chosen.isEmpty() || listed.contains(chosen, Qt::CaseInsensitive))
            return chosen;
        QString reason;
        if (CheckSerialPortPath(chosen, &reason))
            return chosen;
        statusCtx.ShowMessage(tr("Port not opened"),
                        tr("The port %1 could not be opened: %2").arg(chosen, reason));
        // The next prompt asks the plain question and does not say again that the saved port is
        // missing.
        asked.clear();
    }
    return QString();
}

void DeviceController::CloseDeviceForSwitch()
{
    if (deviceHooks.closeDevice)
        deviceHooks.closeDevice();
    else
        ReleaseDevice();
}

void DeviceController::SetUpListedDevice(DeviceProfile *device, const QString &port, bool connect)
{
    if (deviceHooks.setUpDevice)
        deviceHooks.setUpDevice(device, port, connect);
    else
        UpdateDeviceUi(device, port, connect);
}

void DeviceController::SwitchToListedDevice()
{
    on_cbDeviceList_currentIndexChanged(ctx.Form().cbDeviceList->currentIndex());
}

// For the length of one switch, choosePort is replaced by a callback that names no port.
// ChooseSerialPort then returns at its first attempt and no dialog opens during the start.
void DeviceController::ApplyStartupDevice()
{
    if (ctx.Form().cbDeviceList->currentIndex() < 0)
        return;
    auto asked = std::move(choosePort);
    choosePort = [](const QString &, const QStringList &) { return QString(); };
    SwitchToListedDevice();
    // If no callback was set before, an empty one comes back, and later switches use AskForPort
    // again.
    choosePort = std::move(asked);
}

// Saves and closes the old device, sets up the new one without connecting, lists its ports,
// settles the port and then connects. The first set-up has to come before the port steps, because
// the port list and ProtocolFindsPort both ask the new protocol.
void DeviceController::on_cbDeviceList_currentIndexChanged(int index)
{
    if (fillingPorts)
        return;
    // Must run while CurrentDeviceProfile still points at the old device, because the dock states
    // are written into that profile.
    deviceUiCtx.SavePanelVisibilityToDevice();
    CloseDeviceForSwitch();
    App().CurrentDeviceProfile = nullptr;
    DeviceProfile *device = ListedDevice(ctx.Form().cbDeviceList, index);
    if (!device) {
        SendLaserEvent(LE_DeviceOrUnitsChanged);
        return;
    }
    App().CurrentDeviceProfile = device;
    if (Prefs *prefs = Prefs::Singleton())
        prefs->LastDevice = device->GUID;
    SetUpListedDevice(device, QString(), false);
    projectCtx.UpdateWindowTitle(true);
    if (deviceHooks.enumeratePorts)
        deviceHooks.enumeratePorts();
    else
        EnumeratePorts();

    QString saved;
    const bool hasPort = device->GetString("CommPort", saved);
    QComboBox *ports = ctx.Form().cbSerialPort;
    const int kind = device->ConnectionType;
    if (kind == ConnKind_Serial || kind == ConnKind_CDM) {
        // Item 0 is the entry that names no port, real ports start at 1, and -1 means an empty
        // list. With "(Choose)", COM3 and COM5 listed, a saved COM5 gives item 2 and is used at
        // once; a saved COM9 leaves item 0, and a serial device then leads to the question.
        int item = ports->count() ? 0 : -1;
        if (hasPort && !saved.isEmpty()) {
            for (int i = 0; i < ports->count(); ++i)
                if (ports->itemText(i).compare(saved, Qt::CaseInsensitive) == 0)
                    item = i;
        }
        // A serial device never falls back to whatever port is listed first: that port may
        // belong to another machine. The user picks one instead.
        bool runHandler = item > 0;
        // Asked even when the system lists no port: the user may type one.
        if (kind == ConnKind_Serial && item <= 0 && !ProtocolFindsPort() && ports->count() >= 1) {
            QStringList listed;
            for (int i = 1; i < ports->count(); ++i)
                listed << ports->itemText(i);
            const QString chosen = ChooseSerialPort(saved, listed);
            int at = chosen.isEmpty() ? -1 : ports->findText(chosen, Qt::MatchFixedString);
            if (!chosen.isEmpty() && at < 0) {
                fillingPorts = true;
                // The path is stored as data as well as text, because
                // on_cbSerialPort_currentIndexChanged reads the port from the data.
                ports->addItem(chosen, chosen);
                fillingPorts = false;
                at = ports->count() - 1;
            }
            if (at > 0) {
                item = at;
                runHandler = true;
            }
        } else if (kind == ConnKind_Serial && item == 0) {
            runHandler = true; // "(Auto)": the protocol finds the port
        }
        // The item is set silently and the handler called by hand: setCurrentIndex sends nothing
        // when the row is already current, yet the port still has to be connected.
        if (item >= 0) {
            fillingPorts = true;
            ports->setCurrentIndex(item);
            fillingPorts = false;
            if (runHandler)
                on_cbSerialPort_currentIndexChanged(item);
        }
        ports->show();
    }
    if (!device->LastCamera.isEmpty())
        cameraDockCtx.SelectCamera(device->LastCamera);
    QString stillSaved;
    // Read again because the port handler may have stored or removed the key. A device without it,
    // such as one on the network, is set up here with connecting allowed; a serial device still
    // lacking a port is held back by PortMustBeChosen.
    if (!device->GetString("CommPort", stillSaved))
        SetUpListedDevice(device, QString(), true);
    // Sent once the device is set up, so that the panels learn the new one.
    SendLaserEvent(LE_DeviceOrUnitsChanged);
    TellShapesOutsideWorkArea(*device);
}

// The area runs from 0,0 to the device's size, with a margin of 0.0002 for rounding. On a 400 x
// 300 device a shape ending at 400.0001 counts as inside, one ending at 401 as outside. Guide
// lines are not counted.
void DeviceController::TellShapesOutsideWorkArea(const DeviceProfile &device)
{
    const Project *project = CurrentProject();
    if (!project || device.Width <= 0 || device.Height <= 0)
        return;
    const Rect2 area(0.0f, 0.0f, device.Width, device.Height);
    int outside = 0;
    for (Shape *s = project->FirstShape(); s; s = static_cast<Shape *>(s->next))
        if (!JobGate::IsGuideLine(s) && !Rect2::ContainsRectExpanded(area, s->Bounds(), 0.0002f))
            ++outside;
    if (outside == 0) {
        // An earlier notice, of this device or the last, no longer holds.
        if (WorkAreaNoticeShown())
            statusCtx.ClearHighlitMessage();
        workAreaNotice.clear();
        return;
    }
    const QString text = outside == 1
                             ? tr("A shape of the design lies outside the work area of %1.").arg(device.DisplayName)
                             : tr("%1 shapes of the design lie outside the work area of %2.")
                                   .arg(outside)
                                   .arg(device.DisplayName);
    if (WorkAreaNoticeShown() && text == workAreaNotice)
        return;
    statusCtx.SetStatusText(text, true);
    workAreaNotice = text;
}

// Compares with the label itself: once another message has taken the status line, the notice is no
// longer there to update or clear.
bool DeviceController::WorkAreaNoticeShown() const
{
    return !workAreaNotice.isEmpty() && statusCtx.StatusLabel().text() == workAreaNotice;
}

// Several changes before the next paint lead to one recount, as recountQueued stays set until the
// callback runs. The callback tests the notice again, because another message may have replaced it
// meanwhile.
void DeviceController::FollowDesignChange()
{
    if (recountQueued)
        return;
    if (!WorkAreaNoticeShown()) {
        workAreaNotice.clear();
        return;
    }
    // The count reads every shape's bounds: after the canvas has worked out those it draws.
    recountQueued = true;
    AfterPaint::Schedule(canvasCtx.Canvas(), [this] {
        recountQueued = false;
        const DeviceProfile *device = PrefsAppLink::CurrentDevice();
        if (!WorkAreaNoticeShown())
            workAreaNotice.clear();
        else if (device)
            TellShapesOutsideWorkArea(*device);
    }, RecountFallbackMs, this);
}

// A new port means a whole new set-up: the device is closed, built again with that port and
// connected. The old connection is deleted on the way and must not be used after
// CloseDeviceForSwitch.
void DeviceController::on_cbSerialPort_currentIndexChanged(int index)
{
    if (fillingPorts)
        return;
    // A connection of another kind makes the port choice irrelevant. With no connection at all the
    // handler goes on, so a port can still be picked for a device that has none.
    if (Connection *connection = App().CurrentConnection) {
        const int kind = connection->GetType();
        if (kind != ConnKind_Serial && kind != ConnKind_CDM && kind != ConnKind_LibUSB)
            return;
    }
    QComboBox *ports = ctx.Form().cbSerialPort;
    QComboBox *devices = ctx.Form().cbDeviceList;
    if (index < 0 || index >= ports->count())
        return;
    QString port = ports->itemData(index).toString();
    // The first entry names no port: the protocol finds it, or the user is to choose one.
    if (port == QLatin1String("(Auto)") || port == QLatin1String("(Choose)"))
        port.clear();
    DeviceProfile *device = ListedDevice(devices, devices->currentIndex());
    if (!device)
        return;
    CloseDeviceForSwitch();
    SetUpListedDevice(device, port, true);
    // A protocol in App() shows that the set-up built its objects, not that the port opened. An
    // empty port removes the key, so the next switch finds no saved port instead of an empty one.
    if (App().CurrentProtocol) {
        if (port.isEmpty())
            device->RemoveKey("CommPort");
        else
            device->SetString("CommPort", port);
    }
}

void DeviceController::on_pbDevices_customContextMenuRequested(const QPoint &)
{
    // Has to come before the switch, which lists the ports again.
    ReloadPortExcludeList();
    SwitchToListedDevice();
}

void DeviceController::EnumeratePorts()
{
    Ui_MainWindow &f = ctx.Form();
    const DeviceProfile *device = PrefsAppLink::CurrentDevice();
    const int kind = device ? device->ConnectionType : ConnKind_Unset;
    QString saved;
    if (device)
        device->GetString("CommPort", saved);
    // Taken before clear() below empties the box; PortChoicesForDevice gets both the shown and the
    // saved port.
    const QString remembered = f.cbSerialPort->currentText();
    const PortChoiceList list = PortChoicesForDevice(kind, App().CurrentProtocol, remembered, saved);
    if (!list.visible) {
        f.cbSerialPort->hide();
        return;
    }
    fillingPorts = true;
    {
        const QSignalBlocker block(f.cbSerialPort);
        f.cbSerialPort->clear();
        for (const PortChoice &c : list.items)
            f.cbSerialPort->addItem(c.text, c.data);
        // With a negative current the box stays on its first item, which Qt selects when an item
        // is added to an empty box.
        if (list.current >= 0)
            f.cbSerialPort->setCurrentIndex(list.current);
    }
    fillingPorts = false;
    f.cbSerialPort->show();
}

void DeviceController::on_cbSerialPort_popupShown()
{
    if (App().CurrentProtocol) {
        EnumeratePorts();
        return;
    }
    // No connection yet: the device's protocol lists its ports, then goes again.
    const DeviceProfile *device = PrefsAppLink::CurrentDevice();
    if (!device)
        return;
    // Lives until the end of the method, after App() has been set back to null, so App() does not
    // keep a pointer to a deleted protocol.
    const std::unique_ptr<Protocol> temporary(CreateProtocolByName(device->Name));
    App().CurrentProtocol = temporary.get();
    EnumeratePorts();
    App().CurrentProtocol = nullptr;
}

void DeviceController::on_cbDeviceList_customContextMenuRequested(const QPoint &)
{
    Prefs *prefs = Prefs::Singleton();
    bool ok = false;
    // The default is kept as an index of DeviceList, taken from the item's data, and not as a row
    // of the box. An item that is already the default changes nothing.
    const int index = ctx.Form().cbDeviceList->currentData().toInt(&ok);
    if (!prefs || !ok || index == prefs->DefaultDevice)
        return;
    prefs->DefaultDevice = index;
    if (const DeviceProfile *device = ListedDevice(ctx.Form().cbDeviceList, ctx.Form().cbDeviceList->currentIndex()))
        prefs->LastDevice = device->GUID;
    statusCtx.SetDeviceStatusText(tr("Default device changed"));
}

void DeviceController::on_pbRescan_clicked()
{
    DeviceProfile *device = PrefsAppLink::CurrentDevice();
    BridgeDiscoveryWizard wizard(Parent());
    wizard.SetRescanMode(true);
    if (wizard.exec() != QDialog::Accepted || !device || wizard.result.address.isEmpty())
        return;
    // Stored before the switch runs again, because the set-up then gets an empty port text and
    // takes the address from the profile.
    device->Info = wizard.result.address;
    on_cbDeviceList_currentIndexChanged(ctx.Form().cbDeviceList->currentIndex());
}

