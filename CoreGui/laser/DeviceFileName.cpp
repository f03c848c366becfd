#include "CoreGui/laser/DeviceFileName.h"

#include <QList>

bool IsPlainDeviceFileName(const QByteArray &name)
{
    if (name.isEmpty() || name.contains(".."))
        return false;
    for (char c : name) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || c == '/' || c == '\\' || c == '"')
            return false;
    }
    return true;
}

bool IsPlainDevicePath(const QByteArray &path)
{
    for (const QByteArray &part : path.split('/'))
        if (!IsPlainDeviceFileName(part))
            return false;
    return true;
}
