// Slots of the window with small bodies of their own: the controller file run, shape
// locks, image refresh and replace, the relay rescan and the console's verbose switch.
#include "ui/mainwindow/MainWindow.h"
#include "ui/widgets/QNumEntry.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/LaserEvent.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CurrentProject.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/state/AppState.h"
#include "core/shapes/BitmapShape.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "ui/canvas/EditWindow.h"
#include "ui/devices/BridgeDiscoveryWizard.h"
#include "ui/machine/Core_MachineControl.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/QDeviceComboBox.h"

#include <QComboBox>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>

namespace {

Protocol *Current() { return App().CurrentProtocol; }

} // namespace

// --- laser dock ---

void MainWindow::on_pbRunFile_clicked()
{
    Protocol *protocol = Current();
    if (!protocol) {
        AskYesNo(tr("No device selected"),
                 tr("In order to perform this operation, you need to set up and select a device."),
                 false, true);
        return;
    }
    if (protocol->IsBusy()) {
        SetStatusText(tr("The laser is busy."), true);
        return;
    }
    if (!protocol->IsReady() && !protocol->IsConnectionReady()) {
        AskYesNo(tr("No device found"), tr("The laser does not appear to be connected to your computer"),
                 false, true);
        return;
    }
    if (machineControl)
        machineControl->FireOff();
    SendMachineFile(false);
}

void MainWindow::SetProtocolVerbose(bool on)
{
    if (Protocol *protocol = Current(); protocol && protocol->SetVerbose(on))
        protocol->verboseConsole = on;
}

void MainWindow::on_pbRescan_clicked()
{
    DeviceProfile *device = PrefsAppLink::CurrentDevice();
    BridgeDiscoveryWizard wizard(this);
    wizard.SetRescanMode(true);
    if (wizard.exec() != QDialog::Accepted || !device || wizard.result.address.isEmpty())
        return;
    device->Info = wizard.result.address;
    on_cbDeviceList_currentIndexChanged(form->cbDeviceList->currentIndex());
}

QLineEdit *MainWindow::FocusedNumberText()
{
    QWidget *focus = QApplication::focusWidget();
    if (auto *edit = qobject_cast<QLineEdit *>(focus))
        focus = edit->parentWidget(); // the spin box's own line edit
    if (!qobject_cast<QNumEntry *>(focus) && !qobject_cast<QDoubleSpinBox *>(focus)
        && !qobject_cast<QSpinBox *>(focus))
        return nullptr;
    return focus->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
}

void MainWindow::on_doWindowSizeCheck()
{
    Ui_MainWindow &f = *form;
    if (tabifiedDockWidgets(f.dwCuts).size() != tabifiedDockWidgets(f.dwLaser).size() && WindowSizeCheck())
        ResetDockLayout(true);
}
