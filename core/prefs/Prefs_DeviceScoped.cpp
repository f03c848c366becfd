// Device-scoped preferences and the alignment helpers built on them. While a machine is
// selected its profile's value wins and is copied into the member.

#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"

#include "core/device/DeviceProfile.h"

#include <cmath>

namespace {

// Declared without a body: a type other than int, float or bool needs its own specialisation
// before it can be used with KX_DEVICE_SCOPED.
template <typename T>
bool DeviceGet(const DeviceProfile *dev, const char *key, T &value);

template <>
bool DeviceGet<int>(const DeviceProfile *dev, const char *key, int &value)
{
    return dev->GetInt(key, value);
}

template <>
bool DeviceGet<float>(const DeviceProfile *dev, const char *key, float &value)
{
    return dev->GetFloat(key, value);
}

template <>
bool DeviceGet<bool>(const DeviceProfile *dev, const char *key, bool &value)
{
    return dev->GetBool(key, value);
}

void DeviceSet(DeviceProfile *dev, const char *key, int value) { dev->SetInt(key, value); }
void DeviceSet(DeviceProfile *dev, const char *key, float value) { dev->SetFloat(key, value); }
void DeviceSet(DeviceProfile *dev, const char *key, bool value) { dev->SetBool(key, value); }

// The member is both the target of the profile lookup and the result. Reading can therefore change
// the record, which is why the getters are not const, and the profile's value stays in the member
// after the device is deselected.
template <typename T>
T ScopedGet(DeviceProfile *dev, const char *key, T &member)
{
    if (dev)
        DeviceGet<T>(dev, key, member);
    return member;
}

// Writes the record as well as the profile, so the value is still there when no device is
// selected.
template <typename T>
void ScopedSet(DeviceProfile *dev, const char *key, T &member, T value)
{
    member = value;
    if (dev)
        DeviceSet(dev, key, value);
}

} // namespace

DeviceProfile *Prefs::ActiveDevice() const
{
    return PrefsAppLink::CurrentDevice();
}

// Makes one getter and setter pair. The device is looked up on every call, so a change of the
// current device takes effect at the next read.
#define KX_DEVICE_SCOPED(Type, Getter, Setter, member, key)                                   \
    Type Prefs::Getter() { return ScopedGet<Type>(ActiveDevice(), key, member); }              \
    void Prefs::Setter(Type v) { ScopedSet<Type>(ActiveDevice(), key, member, v); }

KX_DEVICE_SCOPED(int, Units, SetUnits, units, "Units")
KX_DEVICE_SCOPED(int, AlignH, SetAlignH, alignH, "AlignH")
KX_DEVICE_SCOPED(int, AlignV, SetAlignV, alignV, "AlignV")
KX_DEVICE_SCOPED(int, CutOrigin, SetCutOrigin, cutOrigin, "CutOrigin")
KX_DEVICE_SCOPED(int, GridShade, SetGridShade, gridShade, "GridShade")
KX_DEVICE_SCOPED(float, GridSpacing, SetGridSpacing, gridSpacing, "GridSpacing")
KX_DEVICE_SCOPED(float, GridSnap, SetGridSnap, gridSnap, "GridSnap")
KX_DEVICE_SCOPED(float, ObjSnap, SetObjSnap, objSnap, "ObjSnap")
KX_DEVICE_SCOPED(bool, GridSnapEnabled, SetGridSnapEnabled, gridSnapEnabled, "GridSnapEnabled")
KX_DEVICE_SCOPED(bool, ObjSnapEnabled, SetObjSnapEnabled, objSnapEnabled, "ObjSnapEnabled")
KX_DEVICE_SCOPED(float, ClickSelTolerance, SetClickSelTolerance, clickSelTolerance,
                 "ClickSelTolerance")

#undef KX_DEVICE_SCOPED

Point2 Prefs::AnchorPoint(float x, float y, float w, float h)
{
    // Starts from the centre and moves half a side. With x = 10 and w = 40, hw is 20: code 0 gives
    // 10, code 1 gives 30, code 2 gives 50. Vertically code 0 is the larger y and code 2 the
    // smaller. Mirroring flips the offset, not the centre, so the result stays on the rectangle.
    const float hw = w / 2.0f;
    const float hh = h / 2.0f;
    const int ah = AlignH();
    const int av = AlignV();
    float dx = ah == 2 ? hw : (ah == 0 ? -hw : 0.0f);
    float dy = av == 0 ? hh : (av == 2 ? -hh : 0.0f);
    if (MirrorX)
        dx = -dx;
    if (MirrorY)
        dy = -dy;
    return Point2(x + hw + dx, y + hh + dy);
}

Point2 Prefs::MirrorPoint(const Point2 &p) const
{
    return Point2(MirrorX ? -p.x : p.x, MirrorY ? -p.y : p.y);
}

void Prefs::MirrorAlignment(int &h, int &v) const
{
    // 2 - h swaps 0 and 2; the centre code 1 and unknown codes stay as they are.
    if (MirrorX && (h == 0 || h == 2))
        h = 2 - h;
    if (MirrorY && (v == 0 || v == 2))
        v = 2 - v;
}

void Prefs::SnapToGrid(Point2 &p)
{
    const float g = GridSnap();
    // A zero spacing must leave before the divisions below.
    if (g == 0.0f || !GridSnapEnabled())
        return;
    // With a spacing of 5, 12.4 gives round(2.48) = 2 and so 10. Halves go away from zero: 12.5
    // becomes 15 and -12.5 becomes -15.
    p.x = GridSnap() * std::round(p.x / g);
    p.y = GridSnap() * std::round(p.y / g);
}
