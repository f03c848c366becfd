/*
 * Takes the flags a device profile can answer; the others keep their header defaults.
 */
#include "jobs/JobProtocolInfo.h"

#include "core/device/DeviceProfile.h"

JobProtocolInfo JobProtocolInfo::FromProfile(const DeviceProfile &profile)
{
    JobProtocolInfo info;
    info.isGalvo = profile.IsGalvo;
    info.isGCode = profile.IsGCode;
    info.supportsOverscan = profile.IsGCode;
    return info;
}
