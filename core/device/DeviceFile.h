#pragma once

#include <QString>

class DeviceProfile;
class Prefs;

// Device files ("kxdev"): a JSON object whose "DeviceList" holds device objects.
extern const char kDeviceFileSuffix[]; // "kxdev"

// The indented file form holding the one device.
QByteArray DeviceFileBytes(DeviceProfile &device);

// Writes a device file holding the one device. The file is replaced whole or not at all:
// false (with *error when given) when it could not be written, and a file already there
// keeps its content.
bool ExportDeviceProfiles(DeviceProfile &device, const QString &path, QString *error = nullptr);
