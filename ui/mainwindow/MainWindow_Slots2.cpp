// Slots of the window with small bodies of their own.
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
