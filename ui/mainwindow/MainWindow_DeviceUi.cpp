// The port list of the laser dock and the default device.
#include "ui/mainwindow/MainWindow.h"

#include "CoreGui/laser/PortChoices.h"
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/device/DeviceProfile.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/state/AppState.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/QDeviceComboBox.h"
#include "ui/widgets/QDynamicComboBox.h"

#include <QLabel>
#include <QSignalBlocker>

// Fills the port box from the choices worked out for the current device and protocol, and keeps
// the default device in the preferences. The list depends on App().CurrentProtocol, so opening the
// box without a connection puts a temporary protocol there for the length of one refill. While the
// box is refilled, the fillingPorts flag and a signal blocker keep the port handler from taking
// the changes for a user's choice.
void MainWindow::EnumeratePorts()
{
    Ui_MainWindow &f = *form;
    const DeviceProfile *device = PrefsAppLink::CurrentDevice();
    const int kind = device ? device->ConnectionType : ConnKind_Unset;
    QString saved;
    if (device)
        device->GetString("CommPort", saved);
    // Read before the box is cleared, so that the choice on screen can be carried over into the
    // new list.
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
        if (list.current >= 0)
            f.cbSerialPort->setCurrentIndex(list.current);
    }
    fillingPorts = false;
    f.cbSerialPort->show();
}

void MainWindow::on_cbSerialPort_popupShown()
{
    if (App().CurrentProtocol) {
        EnumeratePorts();
        return;
    }
    // No connection yet: the device's protocol lists its ports, then goes again.
    const DeviceProfile *device = PrefsAppLink::CurrentDevice();
    if (!device)
        return;
    Protocol *temporary = CreateProtocolByName(device->Name);
    // The pointer was null on entry, so null is the value to restore, and that happens before the
    // object is deleted.
    App().CurrentProtocol = temporary;
    EnumeratePorts();
    App().CurrentProtocol = nullptr;
    delete temporary;
}

void MainWindow::on_cbDeviceList_customContextMenuRequested(const QPoint &)
{
    Prefs *prefs = Prefs::Singleton();
    bool ok = false;
    // The default is stored as the item's data, a device list index, and not as its row in the
    // box.
    const int index = form->cbDeviceList->currentData().toInt(&ok);
    if (!prefs || !ok || index == prefs->DefaultDevice)
        return;
    prefs->DefaultDevice = index;
    statusLabels[1]->setText(tr("Default device changed"));
}
