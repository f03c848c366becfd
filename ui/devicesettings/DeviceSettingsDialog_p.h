#pragma once

// Internal helpers of the device settings dialog.
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "CoreGui/laser/Protocol_GCode_Base.h"
#include "core/device/DeviceProfile.h"
#include "jobs/MotionSimParams.h"
#include "ui/devicesettings/DeviceSettingsForm.h"

#include <QDoubleSpinBox>
#include <QString>

#include <cmath>

namespace DeviceSettingsKeys {

// A settings key of its JSON type, else the default.
inline bool Bool(const DeviceProfile &p, const char *key, bool def)
{
    p.GetBool(key, def);
    return def;
}
inline float Float(const DeviceProfile &p, const char *key, float def)
{
    p.GetFloat(key, def);
    return def;
}
inline int Int(const DeviceProfile &p, const char *key, int def)
{
    p.GetInt(key, def);
    return def;
}
inline QString Str(const DeviceProfile &p, const char *key, const QString &def)
{
    QString v = def;
    p.GetString(key, v);
    return v;
}

// "115,200" -> "115200".
inline QString DigitsOf(const QString &text)
{
    QString out;
    for (QChar c : text)
        if (c.isDigit())
            out += c;
    return out;
}

// The corner can change unless the type is unknown, or its origin fixed and not selectable.
inline bool CornerEditable(const ProtocolDescriptor *type)
{
    return type && (!type->hasDefaultOrigin || type->originChangeable);
}

inline bool GrblJog(Protocol &protocol)
{
    auto *gcode = dynamic_cast<Protocol_GCode_Base *>(&protocol);
    return gcode && gcode->SupportsGrblJog();
}

// Corners in clockwise order as the design shows them: bottom-left, top-left, top-right,
// bottom-right.
inline int CornerIndex(bool right, bool top) { return right ? (top ? 2 : 3) : (top ? 1 : 0); }
inline bool CornerRight(int index) { return index == 2 || index == 3; }
inline bool CornerTop(int index) { return index == 1 || index == 2; }

// The stored memory of the corner before X and Y were swapped: 0 bottom-left, 1 top-left,
// 3 top-right (2 read as top-right too), 4 bottom-right; anything else bottom-left.
inline int PortraitValue(int corner) { return corner == 2 ? 3 : corner == 3 ? 4 : corner; }
inline int PortraitCorner(int value)
{
    switch (value) {
    case 1: return 1;
    case 2:
    case 3: return 2;
    case 4: return 3;
    default: return 0;
    }
}

// The box's value in millimetres (mm/s); the stored value itself when the box still shows
// it, so that the rounding of display units never changes what the user left alone.
template <typename ToShown, typename FromShown>
float Unchanged(const QDoubleSpinBox *box, float stored, ToShown toShown, FromShown fromShown)
{
    const double shown = qBound(box->minimum(), toShown(double(stored)), box->maximum());
    if (box->valueFromText(box->textFromValue(shown)) == box->value())
        return stored;
    return float(fromShown(box->value()));
}

inline bool SimulationPlausible(const MotionSimParams &s)
{
    for (float v : {s.maxSpeedX, s.maxSpeedY, s.maxAccelX, s.maxAccelY, s.scanAccelX, s.scanAccelY, s.rapidSpeed,
                    s.speedFactor, s.globalFactor})
        if (!std::isfinite(v) || v <= 0.0f || v > 1e7f)
            return false;
    return std::isfinite(s.cornerTolerance) && s.cornerTolerance >= 0.0f && std::isfinite(s.minCornerSpeed)
           && s.minCornerSpeed >= 0.0f;
}

inline void ShowSimulation(Ui_DeviceSettingsDialog &f, const MotionSimParams &s)
{
    f.sbMaxSpeedX->setValue(s.maxSpeedX);
    f.sbMaxSpeedY->setValue(s.maxSpeedY);
    f.sbAccelX->setValue(s.maxAccelX);
    f.sbAccelY->setValue(s.maxAccelY);
    f.sbScanAccelX->setValue(s.scanAccelX);
    f.sbScanAccelY->setValue(s.scanAccelY);
    f.sbRapidSpeed->setValue(s.rapidSpeed);
    f.sbCornerTolerance->setValue(s.cornerTolerance);
    f.sbCornerSpeed->setValue(s.minCornerSpeed);
    f.sbCutSpeedScale->setValue(double(s.speedFactor) * 100.0);
    f.sbGlobalSpeedScale->setValue(double(s.globalFactor) * 100.0);
}

inline void ReadSimulation(const Ui_DeviceSettingsDialog &f, MotionSimParams &s)
{
    s.maxSpeedX = float(f.sbMaxSpeedX->value());
    s.maxSpeedY = float(f.sbMaxSpeedY->value());
    s.maxAccelX = float(f.sbAccelX->value());
    s.maxAccelY = float(f.sbAccelY->value());
    s.scanAccelX = float(f.sbScanAccelX->value());
    s.scanAccelY = float(f.sbScanAccelY->value());
    s.rapidSpeed = float(f.sbRapidSpeed->value());
    s.cornerTolerance = float(f.sbCornerTolerance->value());
    s.minCornerSpeed = float(f.sbCornerSpeed->value());
    s.speedFactor = float(f.sbCutSpeedScale->value() / 100.0);
    s.globalFactor = float(f.sbGlobalSpeedScale->value() / 100.0);
}

} // namespace DeviceSettingsKeys
