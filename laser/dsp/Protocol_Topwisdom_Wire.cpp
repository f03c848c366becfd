/*
 * Carries packets to the controller and finds the key it answers to. SendPacket is the common
 * exit: links of type 2 wait for an acknowledgment and may send again, other links write once
 * without the prefix. Connect tries keys by reading the bed size, and the position reads use the
 * same register path. The longOperation flag is shared state that lengthens the waits in
 * SendPacket.
 */
#include "laser/dsp/Protocol_Topwisdom.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/PortOpenGuard.h"
#include "core/geometry/DebugFlag.h"
#include "laser/dsp/DspLink.h"
#include "laser/dsp/DspNumbers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

bool Protocol_Topwisdom::ReadReply(QByteArray &reply, int expected, int timeoutMs)
{
    return DspLink::ReadReply(connection, reply, expected, timeoutMs);
}

bool Protocol_Topwisdom::SendPacket(const QByteArray &packet, QByteArray &reply, int expected)
{
    if (!connection || packet.size() < 2)
        return false;
    const int attempts = longOperation ? 2 : 1;
    const int timeout = longOperation ? 6000 : 1000;
    // Without acknowledgments there is no resend, so the whole waiting time goes into one read:
    // 12000 ms for a long operation, 1000 ms otherwise. With nothing expected, a completed write
    // is the only proof of success.
    if (connection->GetType() != 2) {
        if (!DspLink::WriteWithoutPrefix(connection, packet))
            return false;
        if (expected > 0)
            return ReadReply(reply, expected, timeout * attempts);
        return true;
    }
    reply.clear();
    const bool acked = DspLink::SendUntilAcked(connection, packet, reply, ackKeyWord, attempts,
                                               [&] { return ReadReply(reply, expected, timeout); });
    // Set only when nothing at all came back; a reply without a valid acknowledgment is a failure
    // but not silence.
    unanswered = !acked && reply.isEmpty();
    return acked;
}

bool Protocol_Topwisdom::SendCodeByte(quint8 code)
{
    return SendCommand(Command({code}));
}

// Takes no hold on the port, so the caller must keep it open, as ShowTightFrame does across all
// its points.
bool Protocol_Topwisdom::SendXYMove(qint32 x, qint32 y)
{
    // Must be cleared again before returning, or later short commands would inherit the long
    // timeout and second attempt.
    longOperation = true;
    QByteArray p(2, '\0');
    p.append(char(0x85));
    PutNumber5(p, x);
    PutNumber5(p, y);
    ScrambleBuffer(p);
    QByteArray reply;
    const bool ok = SendPacket(p, reply, 11);
    longOperation = false;
    return ok;
}

bool Protocol_Topwisdom::ReadBedSize()
{
    PortOpenGuard hold(connection, openTimeout, kSettleMs);
    return ReadMillimetres({0x0026, 0x0036}, {&bedWidth, &bedHeight});
}

bool Protocol_Topwisdom::Connect()
{
    PortOpenGuard hold(connection, openTimeout, kSettleMs);
    LoadDeviceSettings();
    identified = false;
    bool ok = false;
    // The key index advances only while needsConnect is set; after one success, a failure retries
    // the same key. A failed first call from index 0 tries keys 0 and 1, and the next call carries
    // on from there, wrapping at the candidate count.
    for (int attempt = 0; attempt < 2 && !ok; ++attempt) {
        qCDebug(lcKerfXpert) << "Checking key" << candidateIndex;
        SetKey(family.keys[candidateIndex]);
        ok = ReadBedSize();
        if (ok)
            needsConnect = false;
        else if (needsConnect)
            candidateIndex = (candidateIndex + 1) % DspKeys::TopwisdomCandidateCount;
    }
    if (!ok) {
        PostMessage(QCoreApplication::translate("TopwisdomProtocol", "No device found"), 0);
        // Nothing answered: the device is not set up (its operations connect again first).
        return false;
    }
    qCDebug(lcKerfXpert) << "Init success";
    identified = true;
    PostMessage(QCoreApplication::translate("TopwisdomProtocol", "Found TopWisdom device"), 0);
    return true;
}

bool Protocol_Topwisdom::GetPosition(float &x, float &y, float &z, float &u)
{
    PortOpenGuard hold(connection, openTimeout, kSettleMs);
    // Registers and targets pair up by position, so both lists must keep the same order.
    return ReadMillimetres({0x0421, 0x0431, 0x0441, 0x0451}, {&x, &y, &z, &u});
}

bool Protocol_Topwisdom::ReadXY(quint16 xRegister, quint16 yRegister, float &x, float &y)
{
    PortOpenGuard hold(connection, openTimeout, kSettleMs);
    return ReadMillimetres({xRegister, yRegister}, {&x, &y});
}

bool Protocol_Topwisdom::GetPositionXY(float &x, float &y)
{
    return ReadXY(0x0421, 0x0431, x, y);
}
