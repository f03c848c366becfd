#include "laser/dsp/Protocol_Topwisdom.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/Connection_LibUSB.h"
#include "core/device/DeviceProfile.h"
#include "laser/dsp/DspLink.h"

bool Protocol_Topwisdom::GetTCPPort(quint16 &port)
{
    port = 222;
    return true;
}

bool Protocol_Topwisdom::AppendUsbIds(QVector<quint32> &ids)
{
    ids.append(0x0403u * 65536u + 0x6001u);
    ids.append(0x1FC9u * 65536u + 0x201Eu);
    return true;
}

void Protocol_Topwisdom::SetConnection(Connection *link)
{
    connection = link;
    if (!link)
        return;
    replyDataOffset = 0;
    if (link->GetType() == 0) {
        DspLink::SetUpSerial(link, 19200, DspLink::FtdiIds());
        needsConnect = true;
    } else if (link->GetType() == 5) {
        DspLink::SetUsbIds(link, "8222:8137");
        if (auto *usb = qobject_cast<Connection_LibUSB *>(link))
            usb->SetEndpoints(0x02, 0x82);
        needsConnect = true;
    }
}

void Protocol_Topwisdom::LoadDeviceSettings()
{
    if (!profile)
        return;
    profile->GetBool("EnableZ", enableZ);
    profile->GetBool("RelativeZOnly", relativeZOnly);
    profile->GetBool("OptimizeZ", optimizeZ);
}
