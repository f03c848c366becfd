// The window's opener of the galvo device settings, and what it applies once they are accepted.
#include "ui/mainwindow/MainWindow.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/LaserEvent.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/AskYesNo.h"
#include "ui/devicesettings/GalvoDeviceSettingsDialog.h"

bool MainWindow::RunGalvoDeviceSettings()
{
    Protocol *protocol = CurrentProtocol();
    DeviceProfile *device = CurrentDevice();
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
        const bool wasModal = ModalRunActive();
        SetModalRunActive(true);
        DeviceSettingsDialog_Galvo dialog(this);
        dialog.device = device;
        dialog.protocol = protocol;
        result = dialog.exec();
        SetModalRunActive(wasModal);
    }
    if (result == QDialog::Accepted)
        ApplyGalvoDeviceSettings(*device, *protocol);
    return true;
}

void MainWindow::ApplyGalvoDeviceSettings(DeviceProfile &device, Protocol &protocol)
{
    const Point2 size(device.Width, device.Height);
    const bool resized = device.Width > 0 && device.Height > 0 && !(ProgramWorkArea().SizeB() == size);
    if (resized) {
        ProgramWorkArea().SetSizeB(size);
        ProgramWorkArea().SetSizeA(size);
    }
    // The device's part of the window again: the frequency range from the laser source, and
    // the protocol (and through it the board) reading the device's keys.
    ShowDeviceUi(device, protocol);
    if (resized)
        on_actionZoom_to_Page_triggered();
    SendLaserEvent(LE_Redraw);
    // Stores the preferences, the device list with them.
    SendLaserEvent(LE_DeviceOrUnitsChanged);
}
