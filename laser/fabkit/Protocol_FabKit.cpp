/*
 * Sets up the iVorta engraver, takes its focus offset from the profile once and builds the probing
 * command.
 */
#include "laser/fabkit/Protocol_FabKit.h"

#include "core/device/DeviceProfile.h"

Protocol_GRBL_iVorta::Protocol_GRBL_iVorta()
{
    sScale = 1000.0f;
    targetBufferSize = 250;
    focusOffset = GetDefaultZFocusOffset();
}

void Protocol_GRBL_iVorta::ApplyZFocusOffset()
{
    if (!SupportsZFocusOffset() || focusOffsetLoaded)
        return;
    if (profile)
        profile->GetFloat("ZFocusOffset", focusOffset);
    focusOffsetLoaded = true;
}

QByteArray Protocol_GRBL_iVorta::GetFocusCommand()
{
    if (hardwareVersion.isEmpty() || hardwareVersion == "1.0")
        return "G21G91G0X48\nG38.2Z-85F300\nG0Z1\nG38.2Z-2F20\nG90G92Z-10.0\nG0Z0\n"
               "G91G0X-48\nG90\n";
    // The offset is negated: 6 gives G92Z-6.00. Version 1.0 or an unknown version uses a fixed
    // -10.0 instead.
    return "G21G91G0X40.5\nG38.2Z-85F300\nG0Z1\nG38.2Z-2F20\nG90G92Z"
        + QByteArray::number(double(-focusOffset), 'f', 2) + "\nG0Z0\nG91G0X-40.5\nG90\n";
}
