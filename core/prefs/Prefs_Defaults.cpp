// Construction, destruction and copying of the preferences record. The built-in defaults
// are the member initialisers in Prefs.h.

#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"

#include "core/device/DeviceProfile.h"

Prefs::Prefs() = default;

Prefs::~Prefs()
{
    ClearDevices();
}

void Prefs::ClearDevices()
{
    if (DeviceList.isEmpty())
        return;
    // A current device that lives in this list must not outlive it.
    DeviceProfile *current = PrefsAppLink::CurrentDevice();
    for (DeviceProfile *dev : qAsConst(DeviceList)) {
        if (dev && dev == current)
            PrefsAppLink::SetCurrentDevice(nullptr);
        delete dev;
    }
    DeviceList.clear();
}

void Prefs::CopyFrom(const Prefs &src)
{
    if (&src == this)
        return;

    const bool handles[4] = {ShowScaleHandles, ShowMoveHandles, ShowRotateHandles,
                             ShowShearHandles};
    const QString calibName = CalibAxisName;
    const QMap<QString, double> calibValues = CalibAxisValues;
    const bool sharing = BitmapSourceSharing;

    ClearDevices();
    *this = src;
    DeviceList.clear(); // the source's pointers; replaced by copies below
    for (const DeviceProfile *dev : src.DeviceList) {
        if (dev)
            DeviceList.append(new DeviceProfile(*dev));
    }

    if (!src.SaveDragHandleStates) {
        ShowScaleHandles = handles[0];
        ShowMoveHandles = handles[1];
        ShowRotateHandles = handles[2];
        ShowShearHandles = handles[3];
    }
    CalibAxisName = calibName;
    CalibAxisValues = calibValues;
    BitmapSourceSharing = sharing;
}
