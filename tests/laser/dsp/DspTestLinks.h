#pragma once

// The links and protocol set-ups the DSP tests share.
#include "CoreGui/laser/Connection_UDP.h"
#include "CoreGui/laser/ProtocolMsgCallback.h"
#include "core/device/DeviceProfile.h"
#include "core/base/DspScramble.h"
#include "laser/dsp/Protocol_Ruida.h"

#include <QStringList>

#include <memory>

namespace dsptest {

struct Messages : ProtocolMsgCallback
{
    void PostMessage(const QString &text, int) override { lines.append(text); }
    QStringList lines;
};

inline QStringList RuidaRegisters(quint32 hardwareId)
{
    return {QStringLiteral("--ack"), QString::number(DspKeys::RuidaAckCode, 16),
            QStringLiteral("--reg"), QStringLiteral("057E=%1").arg(hardwareId << 16),
            QStringLiteral("--reg"), QStringLiteral("0026=600000"),
            QStringLiteral("--reg"), QStringLiteral("0036=400500"),
            QStringLiteral("--reg"), QStringLiteral("0421=12345"),
            QStringLiteral("--reg"), QStringLiteral("0431=-2000"),
            QStringLiteral("--reg"), QStringLiteral("0441=3000"),
            QStringLiteral("--reg"), QStringLiteral("0451=4000"),
            QStringLiteral("--reg"), QStringLiteral("0400=6"),
            QStringLiteral("--reg"), QStringLiteral("0011=25000")};
}

// A link to the controller's port on 127.0.0.1, answered on a free port of this side.
inline std::unique_ptr<Connection_UDP> Udp(quint16 remote)
{
    auto udp = std::make_unique<Connection_UDP>();
    udp->SetPorts(0, remote);
    udp->SetAddress(QStringLiteral("127.0.0.1"));
    return udp;
}

// A Ruida set up on UDP as the main window does it, talking to the controller's port.
struct RuidaOnUdp
{
    explicit RuidaOnUdp(quint16 remote) : udp(Udp(remote))
    {
        ruida.SetMessageCallback(&messages);
        ruida.SetDeviceProfile(&profile);
        ruida.LoadDeviceSettings();
        ruida.SetConnection(udp.get());
    }
    DeviceProfile profile;
    Messages messages;
    std::unique_ptr<Connection_UDP> udp;
    Protocol_Ruida ruida;
};

} // namespace dsptest
