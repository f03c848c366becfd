#pragma once

#include <QString>
#include <QStringList>

class Connection;
class DeviceProfile;
class FtdiDriver;
class Protocol;
class QSerialPortInfo;
struct SerialPortCandidate;

// A serial port fits an allowed-id entry (product in the low 16 bits, vendor in the high
// 16; zero matches any) when its name is a serial port name of this system
// (IsSerialPortName: "COM...", "tty...", device paths).
bool MatchesAllowedId(const SerialPortCandidate &port, quint32 id);
bool MatchesAllowedId(const QSerialPortInfo &port, quint32 id);

// Serial numbers of the FTDI chips the driver lists, in driver order; chips whose details
// cannot be read are left out.
QStringList ListFtdiSerialNumbers(FtdiDriver &driver);
QStringList ListFtdiSerialNumbers();

// A device address with an optional port: "10.0.0.5" or "10.0.0.5:50207" (port 0 when none;
// valid false when the text after the colon is no port from 1 to 65535).
struct AddressWithPort
{
    QString host;
    quint16 port = 0;
    bool valid = true;
};
AddressWithPort SplitAddressPort(const QString &text);

// A dotted address without the leading zeros of its parts ("192.168.001.010" ->
// "192.168.1.10"), which Qt would read as octal; any text that is not digits and dots
// (a host name, an IPv6 address) comes back as it is. Every network link takes its peer
// through this, and the device settings store it so.
QString NormalizedDottedAddress(const QString &text);

// Points a new connection at the profile's device by its kind: UDP and TCP take the
// protocol's ports and the profile's address (Info), the relay 5005/5005 and the address,
// HTTP the address; an address with a port ("host:port") names the device's port for UDP
// and TCP, and UDP then takes its answers on a free local port; serial, FTDI and libusb a
// non-empty port choice (a name or an allowed-id list). With an empty choice the protocol
// supplies its ids when it takes the connection.
// False, with the connection left unconfigured, when the protocol has no port for the link
// or the address names no port from 1 to 65535.
bool PointConnectionAtDevice(Connection *connection, Protocol *protocol,
                             const DeviceProfile &profile, const QString &portChoice);
