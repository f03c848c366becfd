#pragma once

class DeviceProfile;

// The rotary keys "rotaryMode", "rotaryAxis", "rotarySteps" and "rotaryDiameter" (defaults
// off, 1, 360, 50) that the G-code family and the galvo protocol share. False without a
// profile.
bool ReadRotaryConfig(const DeviceProfile *profile, bool &enabled, int &axis, float &steps,
                      float &diameter);
bool WriteRotaryConfig(DeviceProfile *profile, bool enabled, int axis, float steps,
                       float diameter);
bool ReadRotaryEnabled(const DeviceProfile *profile, bool &enabled);
bool WriteRotaryEnabled(DeviceProfile *profile, bool enabled);
