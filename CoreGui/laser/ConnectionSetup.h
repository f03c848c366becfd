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

// Points a new connection at the profile's device by its kind: UDP and TCP take the
// protocol's ports and the profile's address (Info), the relay 5005/5005 and the address,
// HTTP the address; serial, FTDI and libusb a non-empty port choice (a name or an allowed-id
// list). With an empty choice the protocol supplies its ids when it takes the connection.
// False, with the connection left unconfigured, when the protocol has no port for the link.
bool PointConnectionAtDevice(Connection *connection, Protocol *protocol,
                             const DeviceProfile &profile, const QString &portChoice);
