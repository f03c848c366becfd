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

// Never destroyed: they point at records of the program's layer tables, which go before
// them at exit (a destructor would read a freed record).
CutSetting &CopiedCutSetting()
{
    static CutSetting *setting = new CutSetting;
    return *setting;
}

CutSetting &CopiedImgSetting()
{
    static CutSetting *setting = new CutSetting;
    return *setting;
}

} // namespace PrefsAppLink
