/*
 * Moves the rotary settings between a device profile and plain variables, one profile key per
 * value. The readers store the defaults in the outputs first and then pass the same variables to
 * the profile's getters. Without a profile each function returns false before it touches an output
 * or a key, so the caller's variables keep what they held.
 */
#include "CoreGui/laser/RotaryConfig.h"

#include "core/device/DeviceProfile.h"

bool ReadRotaryConfig(const DeviceProfile *profile, bool &enabled, int &axis, float &steps,
                      float &diameter)
{
    if (!profile)
        return false;
    enabled = false;
    axis = 1;
    steps = 360.0f;
    diameter = 50.0f;
    profile->GetBool("rotaryMode", enabled);
    profile->GetInt("rotaryAxis", axis);
    profile->GetFloat("rotarySteps", steps);
    profile->GetFloat("rotaryDiameter", diameter);
    return true;
}

bool WriteRotaryConfig(DeviceProfile *profile, bool enabled, int axis, float steps,
                       float diameter)
{
    if (!profile)
        return false;
    profile->SetBool("rotaryMode", enabled);
    profile->SetInt("rotaryAxis", axis);
    profile->SetFloat("rotarySteps", steps);
    profile->SetFloat("rotaryDiameter", diameter);
    return true;
}

bool ReadRotaryEnabled(const DeviceProfile *profile, bool &enabled)
{
    if (!profile)
        return false;
    enabled = false;
    profile->GetBool("rotaryMode", enabled);
    return true;
}

bool WriteRotaryEnabled(DeviceProfile *profile, bool enabled)
{
    if (!profile)
        return false;
    profile->SetBool("rotaryMode", enabled);
    return true;
}
