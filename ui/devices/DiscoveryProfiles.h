#pragma once

#include "ui/devices/BridgeDiscoveryWizard.h"

#include <QString>

class DeviceProfile;
class Prefs;
struct DiscoveredDevice;

// Turning a machine found by the discovery or relay wizards into a device profile. No
// windows here: the device list asks the questions and runs the wizards.
namespace DiscoveryProfiles {

// The profile of a machine the discovery wizard found; its GUID is new for prefs.
DeviceProfile FromDiscovered(const DiscoveredDevice &found, const Prefs &prefs);
// The profile of a machine behind the relay device.
DeviceProfile FromBridge(const BridgeDiscoveryWizard::FoundDevice &found, const Prefs &prefs);

// A GRBL machine that homes and has the width of an X-Carve or a Shapeoko: the user is
// asked which machine it is.
bool MayBeXCarveOrShapeoko(const DeviceProfile &profile, const DiscoveredDevice &found);
// "X-Carve" or "Shapeoko" as display name and the two console macros that switch the
// machine between laser and CNC use.
void AddCncMacros(DeviceProfile &profile, const QString &machine, int statusMask);

// The per-minute form of a display-unit mode (0 -> 1, 2 -> 3, 4 -> 5; others unchanged).
int PerMinuteUnits(int units);
// For the first device of a list, a machine that reports per-minute speeds moves the
// display units to their per-minute form. True when they changed.
bool ApplyUnitRule(Prefs &prefs, bool listWasEmpty, const DiscoveredDevice &found);

// The wizard page a found machine is reviewed on: the EZCad import page (4) for
// "JCZFiber", else the name page (5).
int ReviewStartPage(const DeviceProfile &profile);

} // namespace DiscoveryProfiles
