#include "core/prefs/PrefsAppLink.h"

#include "core/prefs/AppState.h"

namespace PrefsAppLink {

DeviceProfile *CurrentDevice() { return App().CurrentDeviceProfile; }
void SetCurrentDevice(DeviceProfile *device) { App().CurrentDeviceProfile = device; }
CutSetting &CopiedCutSetting() { return App().DefaultCutSetting; }
CutSetting &CopiedImgSetting() { return App().DefaultImgSetting; }

} // namespace PrefsAppLink
