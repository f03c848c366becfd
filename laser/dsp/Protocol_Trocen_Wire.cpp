/*
 * Carries scrambled packets to the controller and decodes its replies. Callers scramble a packet
 * and pass it to SendPacket, whose ReadReply unscrambles the answer with keyByte. Connect must
 * find a working key first, because every reply is decoded with it. ReadStatusWord supplies the
 * busy and idle checks used by the motion and settings code.
 */
#include "laser/dsp/Protocol_Trocen.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/PortOpenGuard.h"
#include "core/geometry/DebugFlag.h"
#include "laser/dsp/DspLink.h"
#include "laser/dsp/DspNumbers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

void Protocol_Trocen::UnscrambleBuffer(QByteArray &bytes)
{
    XorAll(bytes, keyByte);
}

bool Protocol_Trocen::ReadReply(QByteArray &reply, int expected, int timeoutMs)
{
    const bool ok = DspLink::ReadReply(connection, reply, expected, timeoutMs);
    // Runs even after a failed read, so whatever did arrive is also in plain form.
    UnscrambleBuffer(reply);
    return ok;
}

bool Protocol_Trocen::SendPacket(const QByteArray &packet, QByteArray &reply, int expected)
{
    if (!connection || packet.size() < 2)
        return false;
    // Links of other types than 2 carry neither the 4-byte prefix nor its acknowledgement. A
    // 22-byte reply is therefore read as 18 bytes, and a command expecting only 4 succeeds as soon
    // as it is written.
    if (connection->GetType() != 2) {
        if (!DspLink::WriteWithoutPrefix(connection, packet))
            return false;
        if (expected >= 5)
            return ReadReply(reply, expected - 4, 500);
        return true;
    }
    const int timeout = longOperation ? networkTimeout : 1000;
    const int attempts = longOperation ? 2 : 1;
    const bool acked = DspLink::SendUntilAcked(connection, packet, reply, ackKeyWord, attempts,
                                               [&] { return ReadReply(reply, expected, timeout); });
    // Tells silence apart from a reply that came but was not accepted.
    unanswered = !acked && reply.isEmpty();
    return acked;
}

bool Protocol_Trocen::SendScrambled(QByteArray &packet)
{
    // Scrambles the caller's buffer in place, so the same packet must not be passed in twice.
    ScrambleBuffer(packet);
    QByteArray reply;
    return SendPacket(packet, reply, 4);
}

bool Protocol_Trocen::SendXYMove(qint32 x, qint32 y)
{
    QByteArray p = Command({0xD8, 0x72});
    PutNumber5(p, x);
    PutNumber5(p, y);
    return SendScrambled(p);
}

bool Protocol_Trocen::GetPositionXY(float &x, float &y)
{
    return connection && connection->IsOpen() && ReadMillimetres({0x0421, 0x0431}, {&x, &y});
}

bool Protocol_Trocen::GetPosition(float &x, float &y, float &z, float &u)
{
    return connection && connection->IsOpen()
           && ReadMillimetres({0x0421, 0x0431, 0x0441, 0x0451}, {&x, &y, &z, &u});
}

bool Protocol_Trocen::Connect()
{
    if (!connection)
        return false;
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    LoadDeviceSettings();
    identified = false;
    // An unknown key gets two rounds, moving to the next candidate after each failure, and then
    // the search fails. A known key is tried twice unchanged; i then reaches 2, which is above 1,
    // and the full position read makes the final attempt.
    const int further = keyUnknown ? 2 : 1;
    bool found = false;
    for (int i = 0; i != 2;) {
        qCDebug(lcKerfXpert) << "Checking key" << candidateIndex;
        SetKey(family.keys[candidateIndex]);
        float x = 0.0f, y = 0.0f;
        if (GetPositionXY(x, y)) {
            keyUnknown = false;
            found = true;
            break;
        }
        // The index keeps its place between calls, so a later Connect goes on from here.
        if (keyUnknown)
            candidateIndex = (candidateIndex + 1) % DspKeys::TrocenCandidateCount;
        ++i;
        if (i > further) {
            found = true; // the full position read below decides
            break;
        }
    }
    if (!found) {
        SetKey(family.keys[0]);
        return false;
    }
    float x = 0.0f, y = 0.0f, z = 0.0f, u = 0.0f;
    if (!GetPosition(x, y, z, u))
        return false;
    // Set only after all four axes were read; every earlier exit leaves it false.
    identified = true;
    qCDebug(lcKerfXpert) << "Init (GetPositions) success";
    QVector<qint32> v;
    QVector<bool> got;
    if (ReadRegisters({0x076D}, v, got)) {
        // A register that was not found counts as old firmware, as does a failed query.
        newFirmware = got[0] && v[0] == 0xAAAA;
        qCDebug(lcKerfXpert) << "New FW version:" << newFirmware;
    } else {
        newFirmware = false;
        qCDebug(lcKerfXpert) << "New FW version query failed";
    }
    const bool trocen = keyByte == DspKeys::TrocenCandidates[0];
    PostMessage(QCoreApplication::translate("TrocenProtocol", trocen
                                                ? "Found Trocen/AWC device"
                                                : "Found LightObject X7-DSP Device"),
                0);
    return true;
}

bool Protocol_Trocen::ProbeDevice()
{
    if (!connection)
        return false;
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    if (!connection->IsOpen())
        return false;
    QVector<qint32> v;
    QVector<bool> found;
    if (!ReadRegisters({0x0026, 0x0036}, v, found))
        return false;
    if (found[0])
        bedWidth = float(v[0]) / 1000.0f;
    if (found[1])
        bedHeight = float(v[1]) / 1000.0f;
    return found[1];
}

bool Protocol_Trocen::ReadStatusWord(qint32 &status)
{
    if (!connection)
        return false;
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    QByteArray p = DspLink::ReadRequest(0xD7, true, {0x0400, 0x0401});
    ScrambleBuffer(p);
    QByteArray reply;
    if (!SendPacket(p, reply, 22))
        return false;
    // Where the data begins depends on replyDataOffset, so all positions below are relative to it.
    const int at = replyDataOffset;
    if (reply.size() < at + 13)
        return false;
    const quint8 *b = reinterpret_cast<const quint8 *>(reply.constData()) + at;
    // Each record takes 9 bytes: two of marker, two of register and five of value. The second
    // header thus starts at 9, and two records plus the 4-byte prefix make the 22 bytes expected.
    // Checking both headers keeps a reply to another request from being taken as status.
    if (b[0] != 0xD7 || b[1] != 0x01 || b[2] != 0x04 || b[3] != 0x00 || b[9] != 0xD7
        || b[10] != 0x01 || b[11] != 0x04 || b[12] != 0x01)
        return false;
    status = DecodeNumber5(reply, at + 4);
    return true;
}
