#pragma once

#include <QtGlobal>

class QHostAddress;

// Who owns the UDP sockets of this machine, from the kernel's socket tables
// (/proc/net/udp and /proc/net/udp6 on Linux). A datagram on the loopback interface came
// from one of them: the socket bound to its sender's port.
namespace LocalUdp {

// Whether this system has the tables.
bool OwnersKnown();
// The user id of this process.
uint CurrentUserId();
// Whether a datagram from sender:port came from this machine and from a socket owned by
// uid: the sender is a loopback address and every socket bound to that port (on that
// address or on the any-address) belongs to uid, and there is one. False when the tables
// cannot be read. With 127.0.0.1 it tells whether a datagram to that port reaches uid.
bool SenderOwnedBy(const QHostAddress &sender, quint16 port, uint uid);
// Bytes waiting to be read on the sockets of uid bound to port on 127.0.0.1 or the
// any-address; -1 when there is no such socket.
qint64 ReceiveQueue(quint16 port, uint uid);

} // namespace LocalUdp
