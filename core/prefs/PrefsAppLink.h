#pragma once

class CutSetting;
class DeviceProfile;

// The program-wide objects of the application state that the preferences read and write.
namespace PrefsAppLink {

// The selected machine, null for none.
DeviceProfile *CurrentDevice();
void SetCurrentDevice(DeviceProfile *device);
// The layers panel's copied vector and image layer settings.
CutSetting &CopiedCutSetting();
CutSetting &CopiedImgSetting();

} // namespace PrefsAppLink
