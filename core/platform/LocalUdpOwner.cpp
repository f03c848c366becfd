/*
 * Finds out from the kernel's UDP tables which user owns the sockets on a local port. ReadTables
 * turns the table lines into entries, and the two queries filter them by port, address and user:
 * SenderOwnedBy judges where a loopback datagram came from, ReceiveQueue adds up the bytes
 * waiting. The tables are read afresh for each query and nothing is cached.
 */
#include "core/platform/LocalUdpOwner.h"

#include <QFile>
#include <QHostAddress>
#include <QVector>

#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace LocalUdp {

namespace {

const char *const kTables[] = {"/proc/net/udp", "/proc/net/udp6"};

struct Entry
{
    QHostAddress address;
    quint16 port = 0;
    uint uid = 0;
    qint64 receiveQueue = 0;
};

// The kernel writes each 32-bit word of an address as it lies in memory, so the word's
// bytes in memory are the address bytes in network order.
bool ParseAddress(const QByteArray &hex, QHostAddress &out)
{
    // 8 hex digits are an IPv4 address, 32 an IPv6 one.
    if (hex.size() != 8 && hex.size() != 32)
        return false;
    quint8 bytes[16];
    for (int w = 0; w < hex.size() / 8; ++w) {
        bool ok = false;
        const quint32 word = hex.mid(w * 8, 8).toUInt(&ok, 16);
        if (!ok)
            return false;
        // On a little-endian machine "0100007F" is the word 0x0100007F, stored as 7F 00 00 01,
        // which is 127.0.0.1.
        std::memcpy(bytes + w * 4, &word, 4);
    }
    if (hex.size() == 8)
        out.setAddress(quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16
                       | quint32(bytes[2]) << 8 | quint32(bytes[3]));
    else
        out.setAddress(bytes);
    return true;
}

bool ReadTables(QVector<Entry> &entries)
{
    // One readable table is enough; the IPv6 one may be absent.
    bool any = false;
    for (const char *path : kTables) {
        QFile f(QString::fromLatin1(path));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        any = true;
        for (;;) {
            // Files in /proc report a size of zero, so the loop reads until a line comes back
            // empty.
            const QByteArray line = f.readLine();
            if (line.isEmpty())
                break;
            const QList<QByteArray> fields = line.simplified().split(' ');
            // Skips the heading row. Field 1 is the local address and port, 4 the send and receive
            // queues, all in hex; 7 is the user id in decimal.
            if (fields.size() < 8 || fields[0] == "sl")
                continue;
            const QList<QByteArray> local = fields[1].split(':');
            const QList<QByteArray> queues = fields[4].split(':');
            if (local.size() != 2 || queues.size() != 2)
                continue;
            Entry e;
            bool portOk = false, uidOk = false, queueOk = false;
            e.port = quint16(local[1].toUInt(&portOk, 16));
            e.uid = fields[7].toUInt(&uidOk);
            e.receiveQueue = qint64(queues[1].toULongLong(&queueOk, 16));
            if (portOk && uidOk && queueOk && ParseAddress(local[0], e.address))
                entries.append(e);
        }
    }
    return any;
}

bool IsAnyAddress(const QHostAddress &a)
{
    return a == QHostAddress(QHostAddress::AnyIPv4) || a == QHostAddress(QHostAddress::AnyIPv6);
}

// Whether a socket bound to a sends datagrams from s.
bool Covers(const QHostAddress &a, const QHostAddress &s)
{
    return IsAnyAddress(a) || a.isEqual(s, QHostAddress::ConvertV4MappedToIPv4);
}

} // namespace

bool OwnersKnown()
{
    return QFile::exists(QString::fromLatin1(kTables[0]));
}

uint CurrentUserId()
{
#ifdef Q_OS_UNIX
    return uint(::getuid());
#else
    return 0;
#endif
}

bool SenderOwnedBy(const QHostAddress &sender, quint16 port, uint uid)
{
    if (!sender.isLoopback() || port == 0)
        return false;
    QVector<Entry> entries;
    if (!ReadTables(entries))
        return false;
    bool found = false;
    for (const Entry &e : entries) {
        if (e.port != port || !Covers(e.address, sender))
            continue;
        // Several sockets can share a port, and the table doesn't tell which one sent. A single
        // match owned by another user therefore makes the answer false.
        if (e.uid != uid)
            return false;
        found = true;
    }
    return found;
}

qint64 ReceiveQueue(quint16 port, uint uid)
{
    QVector<Entry> entries;
    ReadTables(entries);
    const QHostAddress local(QHostAddress::LocalHost);
    // -1 means no matching socket, 0 an empty queue. The qMax below drops the -1 at the first
    // match: queues of 300 and 200 give 300, then 500.
    qint64 queued = -1;
    for (const Entry &e : entries) {
        if (e.port == port && e.uid == uid && Covers(e.address, local))
            queued = qMax<qint64>(queued, 0) + e.receiveQueue;
    }
    return queued;
}

} // namespace LocalUdp
