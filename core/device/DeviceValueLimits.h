#pragma once

#include <QString>
#include <QStringList>

class DeviceProfile;
struct ReverseInterval;

// What a device's values may be: the ranges the device settings dialog and the new device
// wizard let a user type, which a device read from a file or a bundle must keep too.

// Working size, mm.
constexpr double kDeviceSizeMin = 10.0;
constexpr double kDeviceSizeMax = 15000.0;
// Offset of the process (the red dot or the second head), mm.
constexpr double kDeviceProcessOffsetMax = 1000.0;
// Offset of the second laser of a DSP device, mm.
constexpr double kDeviceLaser2OffsetMax = 5000.0;
// Characters of a device's name.
constexpr int kDeviceMaxNameLength = 128;
// Characters of a device's identifier (made ones have ten letters and digits).
constexpr int kDeviceMaxIdLength = 128;
// Scanning offset rows: speed mm/s, shifts mm either way.
constexpr float kScanOffsetSpeedMax = 3000.0f;
constexpr float kScanOffsetShiftMax = 30.0f;
constexpr int kDeviceMaxScanOffsets = 1000;

// A scanning offset row inside the bounds above, all values finite.
bool ScanOffsetRowPlausible(const ReverseInterval &row);

// Each value of the device outside what the dialogs allow, said for the user ("Width
// 3.402823e+38 is outside 10 to 15000"); empty when every value is allowed.
QStringList DeviceValueProblems(const DeviceProfile &device);
