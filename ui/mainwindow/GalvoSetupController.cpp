// The galvo lens correction dialogs, the galvo device settings and what is applied once they
// are accepted, and the laser dock's "Enable Red Light" switch: the galvo's red pointer,
// kept on between jobs.
#include "ui/mainwindow/GalvoSetupController.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/LaserEvent.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/ConstantTables.h"
#include "core/state/AppState.h"
#include "ui/devicesettings/GalvoDeviceSettingsDialog.h"
#include "ui/galvo/GalvoCorrectionTest.h"
#include "ui/galvo/GalvoCorrectionWizard.h"
#include "ui/machine/MachineTestJob.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QSignalBlocker>

void GalvoSetupController::Connect()
{
    Ui_MainWindow &f = ctx.Form();
    connect(f.action9_Point_Correction, &QAction::triggered, this,
            &GalvoSetupController::on_action9_Point_Correction_triggered);
    connect(f.actionLens_Correction_Test, &QAction::triggered, this,
            &GalvoSetupController::on_actionLens_Correction_Test_triggered);
}

void GalvoSetupController::on_action9_Point_Correction_triggered()
{
    GalvoCorrectionWizard wizard(Parent());
    wizard.host = machineCtx.MachineTestHost();
    wizard.exec();
}

void GalvoSetupController::on_actionLens_Correction_Test_triggered()
{
    GalvoCorrectionTest dialog(Parent());
    dialog.exec();
}

bool GalvoSetupController::RunGalvoDeviceSettings()
{
    Protocol *protocol = deviceCtx.CurrentProtocol();
    DeviceProfile *device = deviceCtx.CurrentDevice();
    if (!protocol || !protocol->IsGalvo())
        return false;
    if (!device) {
        AskYesNo(tr("No device selected"), tr("You cannot change device settings without a device selected"),
                 false, true);
        return true;
    }
    int result = QDialog::Rejected;
    {
        // The board's start and frame inputs start nothing while the dialog is open.
        const bool wasModal = deviceCtx.ModalRunActive();
        deviceCtx.SetModalRunActive(true);
        DeviceSettingsDialog_Galvo dialog(Parent());
        dialog.device = device;
        dialog.protocol = protocol;
        result = dialog.exec();
        deviceCtx.SetModalRunActive(wasModal);
    }
    if (result == QDialog::Accepted)
        ApplyGalvoDeviceSettings(*device, *protocol);
    return true;
}

void GalvoSetupController::ApplyGalvoDeviceSettings(DeviceProfile &device, Protocol &protocol)
{
    const Point2 size(device.Width, device.Height);
    const bool resized = device.Width > 0 && device.Height > 0 && !(ProgramWorkArea().SizeB() == size);
    if (resized) {
        ProgramWorkArea().SetSizeB(size);
        ProgramWorkArea().SetSizeA(size);
    }
    // The device's part of the window again: the frequency range from the laser source, and
    // the protocol (and through it the board) reading the device's keys.
    deviceUiCtx.ShowDeviceUi(device, protocol);
    if (resized)
        canvasCtx.ZoomToPage();
    SendLaserEvent(LE_Redraw);
    // Stores the preferences, the device list with them.
    SendLaserEvent(LE_DeviceOrUnitsChanged);
}

QCheckBox *GalvoSetupController::MakeRedLightBox()
{
    Ui_MainWindow &f = ctx.Form();
    if (!f.gridLayout)
        return nullptr;
    auto *box = redLightBox = new QCheckBox(tr("Enable Red Light"), f.gridLayout->parentWidget());
    box->setObjectName(QStringLiteral("cbEnableRedLight"));
    box->setStyleSheet(SwitchStyleSheet());
    box->hide();
    // The job-origin controls share this cell; they are hidden whenever the box shows.
    f.gridLayout->addWidget(box, 4, 2, 1, 2);
    connect(box, &QCheckBox::stateChanged, this, &GalvoSetupController::EnableRedLight_StateChanged);
    return box;
}

void GalvoSetupController::UpdateRedLightBox()
{
    QCheckBox *box = RedLightBox();
    if (!box)
        return;
    Protocol *protocol = App().CurrentProtocol;
    const bool galvo = protocol && protocol->IsGalvo() && protocol->AllowsComms();
    bool on = false;
    if (galvo && App().CurrentDeviceProfile)
        App().CurrentDeviceProfile->GetBool("RedLightAlways", on);
    const QSignalBlocker block(box);
    box->setChecked(galvo && on);
    box->setVisible(galvo);
}

void GalvoSetupController::EnableRedLight_StateChanged(int state)
{
    Protocol *protocol = App().CurrentProtocol;
    if (!protocol)
        return;
    // Kept with the device: the light comes on once the board is connected.
    protocol->SetRedLight(state != 0);
    if (state != 0 && protocol->ControllerUnreachable())
        statusCtx.SetStatusText(protocol->NotConnectedText(), true);
}
