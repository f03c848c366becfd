#pragma once

#include <QString>

#include <functional>

class DeviceProfile;
class Prefs;
class Protocol;
class QWidget;

// The work behind the main window's device and machine set-up commands that needs no
// window of its own; the main window's slots call these.
namespace MachineSetup {

// "Vantorex 2 / Core" or "Vantorex 3" behind the protocol.
bool IsVantorexModel(Protocol *protocol);

// Firmware upload of a Vantorex: reads the chosen image and "on_boot.gcode" and "config"
// beside it, shows what will be sent and asks first, then hands the three to the protocol
// and reports its result in the console. False when nothing was sent or the update failed.
bool UploadFirmware(QWidget *parent, Protocol *protocol, const QString &path);

// The move that takes a Vantorex head out of the camera's view before lens calibration,
// sent only when X500 Y100 lies on the device's bed. False when it was not sent.
bool MoveHeadOutOfCameraView(Protocol *protocol, const DeviceProfile *profile);

// The focus calibration value of a Vantorex, read from (written to) the machine's focus
// data file of its model.
bool ReadCalibrationValue(Protocol *protocol, float &value);
bool WriteCalibrationValue(Protocol *protocol, float value);
// "Vantorex2 Calibration value": asks for the value (-10 to 15 mm) and writes it.
bool EditCalibrationValue(QWidget *parent, Protocol *protocol,
                          const std::function<bool(QWidget *, float &)> &ask);

// The first device prompt's way without a machine: appends the "No Machine" device, turns
// simple mode on and sets the display units to millimetres per minute.
DeviceProfile *AddNoMachineDevice(Prefs &prefs);

// A Vantorex board is on the USB bus (the ids its controllers report); port gets the serial
// port the system bound to it, empty when none.
bool VantorexPluggedIn(QString &port);
// Appends a device of the registered type, named after it and on the serial port when one is
// given; null for an unknown type.
DeviceProfile *AddDeviceOfType(Prefs &prefs, const QString &typeName, const QString &port);

// The first device prompt. devicesDialog lets the user add devices; initialDialog answers
// 0 (go back), 1 (no machine), 2 (quit) or anything else (dismissed). Returns 0 when a
// usable device exists or was made, 1 when it must be asked again, 2 when the program must
// end, 3 when the user went on without a device.
int PromptForDeviceCreate(Prefs &prefs, const std::function<void()> &devicesDialog,
                          const std::function<int()> &initialDialog);

} // namespace MachineSetup
