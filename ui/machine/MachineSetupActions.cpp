/*
 * Carries out set-up commands on a protocol or a Prefs object passed in by the caller, keeping no
 * state between calls. The machine commands first test for a Vantorex model, then choose between
 * two variants of a G-code protocol call by the protocol's name. The device commands build a
 * profile from a registered descriptor, append it to the device list and then send the change
 * events. PromptForDeviceCreate ties these together by checking for a usable device and acting on
 * the user's answer.
 */
#include "ui/machine/MachineSetupActions.h"

#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "CoreGui/laser/Protocol_GCode_Base.h"
#include "CoreGui/laser/UsbDevices.h"
#include "core/base/LaserEvent.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "ui/widgets/EditGenericNumberDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// Compared exactly with Protocol::GetName, so both must match the protocols' own names letter for
// letter.
const char kVantorex2[] = "Vantorex 2 / Core";
const char kVantorex3[] = "Vantorex 3";

// The whole file, or empty when it is missing or unreadable.
QByteArray ReadSibling(const QString &path, bool &found)
{
    QFile f(path);
    // Set from existence, before the open is tried, so the caller can tell an empty file from a
    // missing one.
    found = f.exists();
    if (!found || !f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

} // namespace

namespace MachineSetup {
// Also serves as the null check of the functions below: once it returns true, protocol may be
// dereferenced.
bool IsVantorexModel(Protocol *protocol)
{
    if (!protocol)
        return false;
    const QString name = protocol->GetName();
    return name == QLatin1String(kVantorex2) || name == QLatin1String(kVantorex3);
}

bool UploadFirmware(QWidget *parent, Protocol *protocol, const QString &path)
{
    // qobject_cast gives null for a null pointer, so the cast may come before the check.
    auto *gcode = qobject_cast<Protocol_GCode_Base *>(protocol);
    if (!IsVantorexModel(protocol) || !gcode || path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(parent, QCoreApplication::translate("MainWindow", "Open failed"), QCoreApplication::translate("MainWindow", "There was an error opening '%1'").arg(path));
        return false;
    }
    const QByteArray firmware = file.readAll();
    file.close();
    // The two companion files are looked up beside the chosen image; a missing one is passed on as
    // empty data and left out of the list shown to the user.
    const QDir folder = QFileInfo(path).absoluteDir();
    bool hasBoot = false, hasConfig = false;
    const QByteArray onBoot = ReadSibling(folder.filePath(QStringLiteral("on_boot.gcode")), hasBoot);
    const QByteArray config = ReadSibling(folder.filePath(QStringLiteral("config")), hasConfig);

    QString list = QStringLiteral("%1 (%2 bytes)").arg(QDir::toNativeSeparators(path)).arg(firmware.size());
    if (hasBoot)
        list += QStringLiteral("\non_boot.gcode (%1 bytes)").arg(onBoot.size());
    if (hasConfig)
        list += QStringLiteral("\nconfig (%1 bytes)").arg(config.size());
    // Nothing has been sent up to this point, so a refusal leaves the machine as it was.
    if (!AskYesNo(QCoreApplication::translate("MainWindow", "Upload new firmware"),
                  QCoreApplication::translate("MainWindow", "These files will be sent to the machine:\n\n%1\n\nSend them?").arg(list), true,
                  false))
        return false;
    // IsVantorexModel has let only two names through, so anything but the first is Vantorex 3.
    const bool done = protocol->GetName() == QLatin1String(kVantorex2)
        ? gcode->UpdateFirmwareVantorex2(firmware, onBoot, config)
        : gcode->UpdateFirmwareVantorex3(firmware, onBoot, config);
    // Success is the protocol's own report; a failure is said here whatever step it was.
    if (!done)
        protocol->PostMessage(QCoreApplication::translate("MainWindow", "Firmware update failed"), 2);
    return done;
}

bool MoveHeadOutOfCameraView(Protocol *protocol, const DeviceProfile *profile)
{
    if (!IsVantorexModel(protocol))
        return false;
    // The fixed move of the lens calibration; never past the bed of the device at hand.
    const float x = 500.0f, y = 100.0f;
    // A missing profile counts as too small. A bed of 400 by 400 is refused because 500 > 400,
    // while one of exactly 500 by 100 passes.
    if (!profile || x > profile->Width || y > profile->Height) {
        protocol->PostMessage(QCoreApplication::translate("MainWindow", "The head was not moved out of the camera's view: X500 Y100 is outside the work area"), 2);
        return false;
    }
    // The command spells out the same X and Y as the constants tested above, and so does the
    // message. Change all three together, or the bed check no longer covers the move.
    return protocol->SendRawCommand(QByteArrayLiteral("G0 X500 Y100 Z50 F3000"), false);
}

bool ReadCalibrationValue(Protocol *protocol, float &value)
{
    auto *gcode = qobject_cast<Protocol_GCode_Base *>(protocol);
    if (!IsVantorexModel(protocol) || !gcode)
        return false;
    // Cleared only once the model is accepted; for any other protocol the caller's value stays
    // untouched.
    value = 0.0f;
    return protocol->GetName() == QLatin1String(kVantorex2) ? gcode->ReadFocusData(value)
                                                            : gcode->ReadFocusDataSystem(value);
}

bool WriteCalibrationValue(Protocol *protocol, float value)
{
    auto *gcode = qobject_cast<Protocol_GCode_Base *>(protocol);
    if (!IsVantorexModel(protocol) || !gcode)
        return false;
    return protocol->GetName() == QLatin1String(kVantorex2) ? gcode->WriteFocusData(value)
                                                            : gcode->WriteFocusDataSystem(value);
}

// Reads, asks, limits and writes in that order; a cancelled question writes nothing. A given ask
// replaces the built-in dialog: it changes the value through the reference and returns whether the
// user accepted.
bool EditCalibrationValue(QWidget *parent, Protocol *protocol,
                          const std::function<bool(QWidget *, float &)> &ask)
{
    if (!IsVantorexModel(protocol))
        return false;
    float value = 0.0f;
    ReadCalibrationValue(protocol, value);
    bool accepted;
    if (ask) {
        accepted = ask(parent, value);
    } else {
        EditGenericNumberDialog dialog(parent);
        dialog.setWindowTitle(
            QCoreApplication::translate("MainWindow", "Vantorex2 Calibration value",
                                        "dialog title for 'Vantorex2 calibration offset' window"));
        dialog.SetRange(-10.0, 15.0);
        dialog.SetValue(value);
        dialog.SetLabel(QCoreApplication::translate("MainWindow", "Calibration Z Offset",
                                                    "height offset value for focus calibration"));
        accepted = dialog.exec() == QDialog::Accepted;
        value = dialog.Value();
    }
    if (!accepted)
        return false;
    // The dialog has this range already, but ask need not keep to it: 22 from there becomes 15.
    value = qBound(-10.0f, value, 15.0f);
    return WriteCalibrationValue(protocol, value);
}

// Returns the same pointer that is stored in the device list. If the type is not registered it
// returns null with prefs unchanged and no event sent.
DeviceProfile *AddNoMachineDevice(Prefs &prefs)
{
    const ProtocolDescriptor *type = ProtocolDescriptor::FindByName(QStringLiteral("No Machine"));
    if (!type)
        return nullptr;
    auto *device = new DeviceProfile(DeviceProfile::FromDescriptor(*type));
    device->Name = QStringLiteral("No Machine");
    device->DisplayName = QStringLiteral("No Machine");
    device->ConnectionType = ConnKind_None;
    device->GUID = prefs.NewId();
    prefs.DeviceList.append(device);
    prefs.SimpleMode = true;
    prefs.SetUnits(1);
    // The events go out after the list, mode and units are set, so a listener that reads prefs
    // finds the new state.
    SendLaserEvent(LE_DeviceOrUnitsChanged);
    SendLaserEvent(LE_DeviceListChanged);
    return device;
}

bool VantorexPluggedIn(QString &port)
{
    // (vendor << 16) | product of the Vantorex 2 / Core board and the Smoothie board.
    static const quint32 kVantorexIds[] = {0x1FC981D9u, 0x1D506015u};
    QVector<UsbDeviceRecord> devices;
    const std::shared_ptr<UsbDeviceSource> source = CurrentUsbDeviceSource();
    // Without a device source, or when listing fails, the answer is false and port is left as it
    // was.
    if (!source || !source->List(devices, false, {}))
        return false;
    for (const UsbDeviceRecord &d : qAsConst(devices))
        for (quint32 id : kVantorexIds)
            if (((quint32(d.vendorId) << 16) | d.productId) == id) {
                port = d.serialPort;
                return true;
            }
    return false;
}

// Unlike AddNoMachineDevice, this leaves simple mode, units and connection type alone.
DeviceProfile *AddDeviceOfType(Prefs &prefs, const QString &typeName, const QString &port)
{
    const ProtocolDescriptor *type = ProtocolDescriptor::FindByName(typeName);
    if (!type)
        return nullptr;
    auto *device = new DeviceProfile(DeviceProfile::FromDescriptor(*type));
    device->Name = typeName;
    device->DisplayName = typeName;
    device->GUID = prefs.NewId();
    // Without a port the setting is not written, so whatever the descriptor gave the profile
    // stays.
    if (!port.isEmpty())
        device->SetString("CommPort", port);
    prefs.DeviceList.append(device);
    SendLaserEvent(LE_DeviceOrUnitsChanged);
    SendLaserEvent(LE_DeviceListChanged);
    return device;
}

int PromptForDeviceCreate(Prefs &prefs, const std::function<void()> &devicesDialog,
                          const std::function<int()> &initialDialog)
{
    if (devicesDialog)
        devicesDialog();
    // Checked after the devices dialog, so a device just added there counts. A device is usable
    // when its Name, not its DisplayName, is that of a registered type, which is what
    // AddDeviceOfType stores.
    for (const DeviceProfile *device : prefs.DeviceList)
        if (device && ProtocolDescriptor::FindByName(device->Name))
            return 0;
    const int answer = initialDialog ? initialDialog() : 0;
    if (answer == 0)
        return 1;
    // If the "No Machine" device cannot be made, there is still no device and the prompt has to be
    // repeated.
    if (answer == 1)
        return AddNoMachineDevice(prefs) ? 0 : 1;
    if (answer == 2)
        return 2;
    return 3;
}

} // namespace MachineSetup
