/*
 * Accepts a non-empty name without "..", slashes, double quotes or control bytes; comparing
 * unsigned lets bytes from 0x80 up pass.
 */
#include "laser/DeviceFileName.h"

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
