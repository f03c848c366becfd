#pragma once

class DeviceProfile;

// What the job builder asks of the current protocol, answered by the protocol when the job
// starts (or from the device profile's flags until one exists).
struct JobProtocolInfo
{
    bool isGalvo = false;
    bool isGCode = false;
    bool supportsPowerScale = false;
    bool supportsFloodFill = true;
    bool supportsOverscan = false;
    bool ignoresFastPausing = false;

    // The galvo and G-code flags that the profile carries for its protocol.
    static JobProtocolInfo FromProfile(const DeviceProfile &profile);
};
