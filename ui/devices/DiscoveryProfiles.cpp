#include "ui/devices/DiscoveryProfiles.h"

#include "core/device/DeviceProfile.h"
#include "core/prefs/Prefs.h"
#include "CoreGui/laser/DiscoveredDevice.h"

namespace DiscoveryProfiles {

DeviceProfile FromDiscovered(const DiscoveredDevice &found, const Prefs &prefs)
{
    DeviceProfile p;
    p.ConnectionType = found.ConnectionType;
    p.GUID = prefs.NewId();
    p.HomeOnStartup = found.HomeOnStartup;
    if (!found.ProfileJson.isEmpty()) {
        // The probe's keys come without a "Type": keep the found connection kind.
        QJsonObject keys = found.ProfileJson;
        if (!keys.contains(QStringLiteral("Type")))
            keys.insert(QStringLiteral("Type"), ConnectionKindName(found.ConnectionType));
        p.ReadJson(keys);
    }
    p.Width = found.Width;
    p.Height = found.Height;
    p.Name = found.Name;
    p.DisplayName = found.DisplayName;
    found.Motion.SaveToDevice(&p);
    if (found.SpindleMax > 0)
        p.SetFloat("S_Scale", float(found.SpindleMax));
    if (found.BaudRate != 0)
        p.SetInt("BaudRate", found.BaudRate);
    // The port it was found on, so that its first use does not ask for it again.
    if (!found.Port.isEmpty() && (found.ConnectionType == ConnKind_Serial || found.ConnectionType == ConnKind_CDM))
        p.SetString("CommPort", found.Port);
    if (found.IsDSP)
        p.MirrorY = true;
    else if (found.EnableDTR)
        p.SetBool("EnableDTR", true);
    return p;
}

DeviceProfile FromBridge(const BridgeDiscoveryWizard::FoundDevice &found, const Prefs &prefs)
{
    DeviceProfile p;
    p.ConnectionType = found.connectionKind;
    p.Width = found.width;
    p.Height = found.height;
    p.Name = found.name;
    p.DisplayName = found.description;
    p.Info = found.address;
    p.GUID = prefs.NewId();
    p.MirrorY = true;
    p.HomeOnStartup = true;
    return p;
}

bool MayBeXCarveOrShapeoko(const DeviceProfile &profile, const DiscoveredDevice &found)
{
    if (profile.Name != QLatin1String("GRBL") || !found.HomeOnStartup)
        return false;
    const float w = profile.Width;
    return w == 290.0f || w == 425.0f || w == 540.0f || w == 790.0f || (w >= 800.0f && w <= 850.0f);
}

void AddCncMacros(DeviceProfile &profile, const QString &machine, int statusMask)
{
    profile.DisplayName = machine;
    profile.SetString("Macro0_Label", QStringLiteral("Use Laser"));
    profile.SetString("Macro0_Content", QStringLiteral("$10=0\n$32=1\nG10 L2 P1 X-%1 Y-%2")
                                            .arg(int(profile.Width))
                                            .arg(int(profile.Height)));
    profile.SetString("Macro1_Label", QStringLiteral("Use CNC"));
    profile.SetString("Macro1_Content", QStringLiteral("$10=%1\n$32=0\nG10 L2 P1 X0 Y0").arg(statusMask));
}

int PerMinuteUnits(int units)
{
    switch (units) {
    case 0:
        return 1;
    case 2:
        return 3;
    case 4:
        return 5;
    default:
        return units;
    }
}

bool ApplyUnitRule(Prefs &prefs, bool listWasEmpty, const DiscoveredDevice &found)
{
    if (!listWasEmpty || !found.PerMinuteSpeeds)
        return false;
    const int units = prefs.Units();
    const int perMinute = PerMinuteUnits(units);
    if (perMinute == units)
        return false;
    prefs.SetUnits(perMinute);
    return true;
}

int ReviewStartPage(const DeviceProfile &profile)
{
    return profile.Name == QLatin1String("JCZFiber") ? 4 : 5;
}

} // namespace DiscoveryProfiles
