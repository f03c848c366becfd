#include "laser/dsp/Protocol_Trocen.h"

#include "core/device/DeviceProfile.h"

#include <QtGlobal>

namespace {

// See DspFamilyBytes for the fields.
constexpr DspFamilyBytes kTrocenBytes{
    DspKeys::TrocenCandidates, 0xD7, true, 4, true,      // keys, registers, packet word
    0, "133:8137,131:8137", 0, 0, true,                  // links
    {0x1FC9u * 65536u + 0x0085u, 0x1FC9u * 65536u + 0x0083u},
    0xE7, 1,                                             // files, numbered from 1
    1024, true, 16, {0xD8, 0x43}, 2,                     // job packets and start
    {"TrocenProtocol", QT_TRANSLATE_NOOP("TrocenProtocol", "Enter a name for the target file"),
     QT_TRANSLATE_NOOP3("TrocenProtocol", "Filename: ", "filename prompt"), 12, "<UNTITLED>", true},
    DspFiles::Family::Trocen,
    false, false};                                       // narrow moves, no V axis

} // namespace

Protocol_Trocen::Protocol_Trocen() : DspScrambledProtocol(kTrocenBytes) {}

bool Protocol_Trocen::GetUDPPorts(quint16 &localPort, quint16 &remotePort)
{
    localPort = udpLocalPort;
    remotePort = udpRemotePort;
    return true;
}

void Protocol_Trocen::SetConnection(Connection *link)
{
    // Serial, FTDI and USB replies carry no acknowledgment before their data.
    if (!SetUpLink(link))
        return;
    keyUnknown = true;
    replyDataOffset = 0;
}

void Protocol_Trocen::LoadDeviceSettings()
{
    if (!profile)
        return;
    if (!profile->GetInt("NetworkTimeout", networkTimeout))
        profile->SetInt("NetworkTimeout", networkTimeout);
    laser2Enabled = false;
    if (GetLaserCount() > 1)
        profile->GetBool("Laser2Enabled", laser2Enabled);
}
