#include "core/prefs/PrefsAppLink.h"

#include "core/document/CutSetting.h"

namespace PrefsAppLink {

DeviceProfile *&CurrentDeviceSlot()
{
    static DeviceProfile *device = nullptr;
    return device;
}

DeviceProfile *CurrentDevice() { return CurrentDeviceSlot(); }
void SetCurrentDevice(DeviceProfile *device) { CurrentDeviceSlot() = device; }

CutSetting &CopiedCutSetting()
{
    static CutSetting setting;
    return setting;
}

CutSetting &CopiedImgSetting()
{
    static CutSetting setting;
    return setting;
}

} // namespace PrefsAppLink
