#include "laser/dsp/Protocol_Trocen.h"

#include "CoreGui/laser/Connection.h"
#include "core/device/DeviceProfile.h"
#include "laser/dsp/DspLink.h"

bool Protocol_Trocen::GetUDPPorts(quint16 &localPort, quint16 &remotePort)
{
    localPort = udpLocalPort;
    remotePort = udpRemotePort;
    return true;
}

bool Protocol_Trocen::AppendUsbIds(QVector<quint32> &ids)
{
    ids.append(0x1FC9u * 65536u + 0x0085u);
    ids.append(0x1FC9u * 65536u + 0x0083u);
    return true;
}

void Protocol_Trocen::SetConnection(Connection *link)
{
    connection = link;
    if (!link)
        return;
    replyDataOffset = 4;
    switch (link->GetType()) {
    case 0:
        DspLink::SetUpSerial(link, 0, DspLink::FtdiIds());
        break;
    case 1:
        DspLink::SetFtdiIds(link, false);
        break;
    case 5:
        DspLink::SetUsbIds(link, "133:8137,131:8137");
        break;
    default:
        return;
    }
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
