// The start-from mode and the device and port choice of the laser dock.
#include "ui/mainwindow/MainWindow.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/SerialPortList.h"
#include "core/base/LaserEvent.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/state/AppState.h"
#include "ui/mainwindow/DeviceUiController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/NumericFields.h"
#include "ui/widgets/QDeviceComboBox.h"
#include "ui/widgets/QDynamicComboBox.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QComboBox>
#include <QInputDialog>
#include <QPalette>

namespace {

// The device of a cbDeviceList item: its data is an index of the preferences' device list.
DeviceProfile *ListedDevice(QComboBox *box, int index)
{
    Prefs *prefs = Prefs::Singleton();
    // A combo box with nothing chosen reports index -1, so that case and a missing preferences
    // object both come back as null, and callers must test the result.
    if (!box || !prefs || index < 0 || index >= box->count())
        return nullptr;
    bool ok = false;
    // The row and the list position may differ: a row 2 whose data is 5 yields DeviceList[5]. The
    // ok flag keeps an item without a number from passing as device 0.
    const int device = box->itemData(index).toInt(&ok);
    if (!ok || device < 0 || device >= prefs->DeviceList.size())
        return nullptr;
    return prefs->DeviceList[device];
}

bool ProtocolFindsPort()
{
    // With no protocol the answer is false, so a serial device then has to get its port from the
    // saved choice or the user.
    Protocol *protocol = App().CurrentProtocol;
    return protocol && protocol->FindsPortItself();
}

} // namespace

QString MainWindow::AskForPort(const QString &saved, const QStringList &ports)
{
    const QString question = tr("Which port is the laser connected to?");
    const QString text = saved.isEmpty()
                             ? question
                             : tr("The port %1 chosen for this laser is not on this computer.").arg(saved)
                                   + QLatin1Char('\n') + question;
    bool ok = false;
    // The list is not editable, so the answer is one of the given ports. Cancelling returns an
    // empty string, which the caller takes as no choice made.
    const QString chosen =
        QInputDialog::getItem(this, tr("Choose the laser's port"), text, ports, 0, false, &ok);
    return ok ? chosen : QString();
}

void MainWindow::CloseDeviceForSwitch()
{
    if (deviceHooks.closeDevice)
        deviceHooks.closeDevice();
    else
        ReleaseDevice();
}

void MainWindow::SetUpListedDevice(DeviceProfile *device, const QString &port, bool connect)
{
    if (deviceHooks.setUpDevice)
        deviceHooks.setUpDevice(device, port, connect);
    else
        UpdateDeviceUi(device, port, connect);
}

void MainWindow::SwitchToListedDevice()
{
    on_cbDeviceList_currentIndexChanged(form->cbDeviceList->currentIndex());
}

void MainWindow::ApplyStartupDevice()
{
    if (form->cbDeviceList->currentIndex() < 0)
        return;
    auto asked = std::move(choosePort);
    choosePort = [](const QString &, const QStringList &) { return QString(); };
    SwitchToListedDevice();
    choosePort = std::move(asked);
}

void MainWindow::on_cbDeviceList_currentIndexChanged(int index)
{
    if (fillingPorts)
        return;
    // Runs before the device is closed and CurrentDeviceProfile is cleared, while the device being
    // left is still the current one.
    deviceUi->SavePanelVisibilityToDevice();
    CloseDeviceForSwitch();
    App().CurrentDeviceProfile = nullptr;
    DeviceProfile *device = ListedDevice(form->cbDeviceList, index);
    if (!device) {
        SendLaserEvent(LE_DeviceOrUnitsChanged);
        return;
    }
    App().CurrentDeviceProfile = device;
    // Set up without connecting at first, because the port is not settled yet. The port listing
    // that follows reads App().CurrentProtocol, so it has to come after this step.
    SetUpListedDevice(device, QString(), false);
    UpdateWindowTitle(true);
    if (deviceHooks.enumeratePorts)
        deviceHooks.enumeratePorts();
    else
        EnumeratePorts();

    QString saved;
    const bool hasPort = device->GetString("CommPort", saved);
    QComboBox *ports = form->cbSerialPort;
    const int kind = device->ConnectionType;
    if (kind == ConnKind_Serial || kind == ConnKind_CDM) {
        // Entry 0 is the default and -1 means an empty list, for which no selection is made below.
        // The saved port replaces it on a match that ignores case, so "com3" finds "COM3".
        int item = ports->count() ? 0 : -1;
        if (hasPort && !saved.isEmpty()) {
            for (int i = 0; i < ports->count(); ++i)
                if (ports->itemText(i).compare(saved, Qt::CaseInsensitive) == 0)
                    item = i;
        }
        // A serial device never falls back to whatever port is listed first: that port may
        // belong to another machine. The user picks one instead.
        bool runHandler = item > 0;
        // For example, with COM7 saved and a list of a first entry, COM3 and COM4, item stays 0
        // and the user is offered COM3 and COM4. A CDM device is not asked and stays on the first
        // entry.
        if (kind == ConnKind_Serial && item <= 0 && !ProtocolFindsPort() && ports->count() > 1) {
            QStringList listed;
            for (int i = 1; i < ports->count(); ++i)
                listed << ports->itemText(i);
            const QString chosen = choosePort ? choosePort(saved, listed) : AskForPort(saved, listed);
            const int at = chosen.isEmpty() ? -1 : ports->findText(chosen);
            // Only a real port counts. Position 0 is the entry that names no port, and -1 covers
            // both a cancelled question and a text that is not in the list.
            if (at > 0) {
                item = at;
                runHandler = true;
            }
        } else if (kind == ConnKind_Serial && item == 0) {
            runHandler = true; // "(Auto)": the protocol finds the port
        }
        if (item >= 0) {
            // The flag makes the port handler ignore the signal of this selection. It is then
            // called directly, so it runs once when wanted, even if the index did not change and
            // no signal was sent.
            fillingPorts = true;
            ports->setCurrentIndex(item);
            fillingPorts = false;
            if (runHandler)
                on_cbSerialPort_currentIndexChanged(item);
        }
        ports->show();
    }
    if (!device->LastCamera.isEmpty() && selectCamera)
        selectCamera(device->LastCamera);
    // The key is read again because the port handler above may have stored or removed it. A device
    // without one, such as a type that uses no port, is connected here with an empty port.
    QString stillSaved;
    if (!device->GetString("CommPort", stillSaved))
        SetUpListedDevice(device, QString(), true);
    // Sent once the device is set up, so that the panels learn the new one.
    SendLaserEvent(LE_DeviceOrUnitsChanged);
}

void MainWindow::on_cbSerialPort_currentIndexChanged(int index)
{
    if (fillingPorts)
        return;
    // With a connection of another type the port list has no say, so a change in it must not close
    // the device. Having no connection at all does not stop the choice.
    if (Connection *connection = App().CurrentConnection) {
        const int kind = connection->GetType();
        if (kind != ConnKind_Serial && kind != ConnKind_CDM && kind != ConnKind_LibUSB)
            return;
    }
    QComboBox *ports = form->cbSerialPort;
    QComboBox *devices = form->cbDeviceList;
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
    // The port is remembered only if the setup left a protocol in place; otherwise the stored one
    // stays. An empty port removes the key instead of storing an empty text, since the device
    // switch tests whether the key exists.
    if (App().CurrentProtocol) {
        if (port.isEmpty())
            device->RemoveKey("CommPort");
        else
            device->SetString("CommPort", port);
    }
}

void MainWindow::on_pbDevices_customContextMenuRequested(const QPoint &)
{
    // The exclude list is reloaded first, then the device handler is run for the entry already
    // selected, which closes the device, sets it up anew and lists the ports again.
    ReloadPortExcludeList();
    SwitchToListedDevice();
}
