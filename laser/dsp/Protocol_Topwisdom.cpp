/*
 * Configures the shared scrambled protocol for TopWisdom controllers: a constant table passed to
 * the base constructor sets the family's bytes, links, file commands and prompts. The remaining
 * methods supply the TCP port, note a changed link and load the Z options from the profile.
 */
#include "laser/dsp/Protocol_Topwisdom.h"

#include "core/device/DeviceProfile.h"

#include <QtGlobal>

namespace {

// See DspFamilyBytes for the fields.
constexpr DspFamilyBytes kTopwisdomBytes{
    DspKeys::TopwisdomCandidates, 0xD4, false, 0, false, // keys, registers, no packet word
    19200, "8222:8137", 0x02, 0x82, false,               // links
    {0x0403u * 65536u + 0x6001u, 0x1FC9u * 65536u + 0x201Eu},
    0xE1, 0,                                             // files, by position from 0
    998, false, 32, {0xE1, 0x04, 0xD1, 0x00}, 4,         // job packets and start
    {"TopWisdomProtocol", QT_TRANSLATE_NOOP("TopWisdomProtocol", "Enter a name for the target file"),
     QT_TRANSLATE_NOOP3("TopWisdomProtocol", "Filename: ", "enter filename prompt"), 8, "<untitled>",
     false},
    DspFiles::Family::TopWisdom,
    true, true};                                         // wide moves, V axis

} // namespace

Protocol_Topwisdom::Protocol_Topwisdom() : DspScrambledProtocol(kTopwisdomBytes) {}

bool Protocol_Topwisdom::GetTCPPort(quint16 &port)
{
    port = 222;
    return true;
}

void Protocol_Topwisdom::SetConnection(Connection *link)
{
    // A link that was set up has not been spoken to yet; the flag makes the file operations that
    // check it run Connect first.
    if (SetUpLink(link))
        needsConnect = true;
}

void Protocol_Topwisdom::LoadDeviceSettings()
{
    // Without a profile the Z options keep their present values, which start as Z off and relative
    // moves only.
    if (!profile)
        return;
    profile->GetBool("EnableZ", enableZ);
    profile->GetBool("RelativeZOnly", relativeZOnly);
    profile->GetBool("OptimizeZ", optimizeZ);
}
