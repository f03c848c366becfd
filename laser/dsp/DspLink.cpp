/*
 * Connection setup and packet exchange shared by the DSP controllers. The setup functions do
 * nothing when the link is of another kind, so callers need not check it. ReadRequest builds a
 * packet behind a two-byte prefix, which WriteWithoutPrefix leaves out; SendUntilAcked sends the
 * whole packet and repeats it until the reply matches AckWord.
 */
#include "laser/dsp/DspLink.h"

#include "CoreGui/laser/Connection_CDM.h"
#include "CoreGui/laser/Connection_LibUSB.h"
#include "CoreGui/laser/Connection_Serial.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

namespace DspLink {

void SetUpSerial(Connection *link, int baudRate, const char *defaultIds)
{
    auto *serial = qobject_cast<Connection_Serial *>(link);
    if (!serial)
        return;
    serial->SetHardwareFlow(true);
    serial->SetDTREnable(true);
    if (baudRate > 0)
        serial->SetBaudRate(baudRate);
    // A port the user named (a pseudo-terminal, say) is not narrowed by ids.
    if (serial->AllowedIds().isEmpty() && serial->WantedPortName().isEmpty())
        serial->SetPortOrIds(QString::fromLatin1(defaultIds));
}

void SetFtdiIds(Connection *link, bool onlyWhenUnnamed)
{
    auto *ftdi = qobject_cast<Connection_CDM *>(link);
    if (!ftdi || (onlyWhenUnnamed && !ftdi->WantedSerialNumber().isEmpty()))
        return;
    ftdi->SetPortOrIds(QString::fromLatin1(FtdiIds()));
}

void SetUsbIds(Connection *link, const char *ids)
{
    if (auto *usb = qobject_cast<Connection_LibUSB *>(link))
        usb->SetPortOrIds(QString::fromLatin1(ids));
}

// After the two zero bytes, and 00 01 when packetWord is set, each address takes four bytes:
// 0x0405 becomes tag, 00, 04, 05.
QByteArray ReadRequest(quint8 tag, bool packetWord, std::initializer_list<quint16> addresses)
{
    QByteArray p(2, '\0');
    if (packetWord) {
        p.append('\0');
        p.append(char(0x01));
    }
    for (quint16 a : addresses) {
        p.append(char(tag));
        p.append('\0');
        p.append(char(a >> 8));
        p.append(char(a & 0xFF));
    }
    return p;
}

bool WriteWithoutPrefix(Connection *link, const QByteArray &packet)
{
    const int n = packet.size() - 2;
    if (n <= 0)
        return true;
    link->WaitForRoom(n);
    return link->Write(packet.constData() + 2, n) == n;
}

void DiscardInput(Connection *link)
{
    QByteArray junk;
    while (link->ReadAll(junk))
        junk.clear();
}

bool ReadReply(Connection *link, QByteArray &reply, int expected, int timeoutMs)
{
    reply.clear();
    if (!link)
        return false;
    const bool udp = link->GetType() == 2;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const bool got = link->ReadAll(reply);
        // A UDP reply is taken as soon as anything arrives, without comparing its size to
        // expected.
        if (udp && !reply.isEmpty())
            return true;
        if (reply.size() >= expected || timer.elapsed() >= timeoutMs)
            break;
        if (!got)
            QThread::msleep(1);
    }
    // Too many bytes fail just as too few do. Only when more than 4091 are expected is a shorter
    // reply accepted, provided it is not empty.
    return !reply.isEmpty() && (expected > 4091 || reply.size() == expected);
}

quint16 AckWord(const QByteArray &packet, quint16 keyWord)
{
    const quint16 sent = packet.size() >= 4
        ? quint16(quint8(packet[2]) << 8 | quint8(packet[3])) : 0;
    // Wraps at 16 bits. A packet with 00 01 in bytes 2 and 3 and a keyWord of 0x1234 expects
    // 0x1236.
    return quint16((sent ^ keyWord) + 1);
}

bool IsAck(const QByteArray &reply, quint16 ack)
{
    return reply.size() >= 4 && reply.at(0) == '\0' && reply.at(1) == '\0'
        && quint16(quint8(reply.at(2)) << 8 | quint8(reply.at(3))) == ack;
}

bool SendUntilAcked(Connection *link, const QByteArray &packet, QByteArray &reply,
                    quint16 keyWord, int attempts, const std::function<bool()> &readReply)
{
    // Old input would otherwise be read as the answer to this packet.
    DiscardInput(link);
    const quint16 ack = AckWord(packet, keyWord);
    for (int a = 0; a < attempts; ++a) {
        // A short write uses up an attempt too.
        if (link->Write(packet) != packet.size())
            continue;
        // readReply has to fill the same reply that is checked here.
        if (readReply() && IsAck(reply, ack))
            return true;
        qCDebug(lcKerfXpert) << "Comm received a non-ack - bad";
    }
    return false;
}

} // namespace DspLink
