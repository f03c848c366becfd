#pragma once

class QString;

// The import of a device file.
class WindowDeviceImport
{
public:
    // Its devices join the device list and the last one is chosen; false when nothing was imported.
    virtual bool ImportDeviceFile(const QString &path) = 0;

protected:
    ~WindowDeviceImport() = default;
};
