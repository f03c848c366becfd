#pragma once

class CutSetting;
class DeviceProfile;

// Program-wide objects that the preferences read and write; each is owned here and named
// by the application record as well.
namespace PrefsAppLink {

// The selected machine, null for none.
DeviceProfile *CurrentDevice();
void SetCurrentDevice(DeviceProfile *device);
// The slot behind CurrentDevice (the application record names it too).
DeviceProfile *&CurrentDeviceSlot();
// The layers panel's copied vector and image layer settings.
CutSetting &CopiedCutSetting();
CutSetting &CopiedImgSetting();

} // namespace PrefsAppLink
