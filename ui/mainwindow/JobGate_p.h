/*
 * Reads one typed setting from a device profile and gives the caller's fallback when there is no
 * profile or the lookup fails. After a failed lookup the value is set again, so nothing the lookup
 * left in it gets through. Text has no fallback and comes back empty.
 */
#pragma once

// Helpers shared by the job gate's sources.
#include "core/device/DeviceProfile.h"

#include <QCoreApplication>
#include <QString>

namespace JobGateDetail {
inline bool DeviceBool(const DeviceProfile *device, const char *key, bool fallback)
{
    bool v = fallback;
    if (device && !device->GetBool(key, v))
        v = fallback;
    return v;
}

inline float DeviceFloat(const DeviceProfile *device, const char *key, float fallback)
{
    float v = fallback;
    if (device && !device->GetFloat(key, v))
        v = fallback;
    return v;
}

inline int DeviceInt(const DeviceProfile *device, const char *key, int fallback)
{
    int v = fallback;
    if (device && !device->GetInt(key, v))
        v = fallback;
    return v;
}

inline QString DeviceString(const DeviceProfile *device, const char *key)
{
    QString v;
    if (device && !device->GetString(key, v))
        v.clear();
    return v;
}

} // namespace JobGateDetail
