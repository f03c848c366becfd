/*
 * Forces the values a controller reported into fixed ranges, in place, so that later code need not
 * test them again.
 */
#include "CoreGui/laser/DiscoveredDevice.h"

#include <cmath>

bool IsUsableBedSize(float mm)
{
    // The upper bound is included: 10000 passes, 0 and 10000.5 do not.
    return std::isfinite(mm) && mm > 0.0f && mm <= MaxDiscoveredBedSize;
}

QString CleanDeviceText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        // Dropped characters leave no space behind, so "A", tab, "B" becomes "AB".
        if (u >= 0x20 && u < 0x7F)
            out.append(ch);
    }
    out = out.trimmed();
    // The cut can fall just after a space, hence the second trim.
    if (out.size() > 64)
        out = out.left(64).trimmed();
    return out;
}

namespace {

void CleanLimit(float &value, float fallback, float maximum)
{
    // NaN compares false with both bounds, so only the isfinite test catches it.
    if (!std::isfinite(value) || value <= 0.0f || value > maximum)
        value = fallback;
}

} // namespace

void CleanDiscoveredDevice(DiscoveredDevice &device)
{
    device.Name = CleanDeviceText(device.Name);
    device.Port = CleanDeviceText(device.Port);
    device.DisplayName = CleanDeviceText(device.DisplayName);
    if (!IsUsableBedSize(device.Width))
        device.Width = 0.0f;
    if (!IsUsableBedSize(device.Height))
        device.Height = 0.0f;
    if (device.SpindleMax < 0 || device.SpindleMax > 1000000)
        device.SpindleMax = 0;
    if (device.StatusMask < 0 || device.StatusMask > 65535)
        device.StatusMask = 0;
    if (device.LaserMode < -1 || device.LaserMode > 1)
        device.LaserMode = -1;
    if (device.BaudRate < 0 || device.BaudRate > 4000000)
        device.BaudRate = 0;
    // A default-constructed set supplies the fallbacks, so they follow any change to
    // MotionSimParams.
    const MotionSimParams d;
    MotionSimParams &m = device.Motion;
    CleanLimit(m.maxSpeedX, d.maxSpeedX, 1.0e5f);
    CleanLimit(m.maxSpeedY, d.maxSpeedY, 1.0e5f);
    CleanLimit(m.maxAccelX, d.maxAccelX, 1.0e8f);
    CleanLimit(m.maxAccelY, d.maxAccelY, 1.0e8f);
    CleanLimit(m.scanAccelX, d.scanAccelX, 1.0e8f);
    CleanLimit(m.scanAccelY, d.scanAccelY, 1.0e8f);
    CleanLimit(m.rapidSpeed, d.rapidSpeed, 1.0e5f);
    CleanLimit(m.fastWhiteScanSpeed, d.fastWhiteScanSpeed, 1.0e5f);
    CleanLimit(m.minCornerSpeed, d.minCornerSpeed, 1.0e5f);
    CleanLimit(m.speedFactor, d.speedFactor, 1.0e3f);
    CleanLimit(m.globalFactor, d.globalFactor, 1.0e3f);
    // Unlike the limits above, a tolerance of exactly 0 is accepted, so CleanLimit does not fit
    // here.
    if (!std::isfinite(m.cornerTolerance) || m.cornerTolerance < 0.0f || m.cornerTolerance > 100.0f)
        m.cornerTolerance = d.cornerTolerance;
}
