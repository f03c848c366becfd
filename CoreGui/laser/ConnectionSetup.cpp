/*
 * Turns a profile's address or a port choice into the settings of a connection.
 * PointConnectionAtDevice picks a branch by GetType and casts to the class that has the setters:
 * network kinds take the address, serial and USB kinds the port choice. SplitAddressPort serves
 * its UDP and TCP branches and also NormalizedDottedAddress. The remaining functions compare
 * serial ports with allowed ids and list FTDI serial numbers.
 */
#include "CoreGui/laser/ConnectionSetup.h"

#include "CoreGui/laser/Connection_CDM.h"
#include "CoreGui/laser/Connection_HTTP_Sync.h"
#include "CoreGui/laser/Connection_LibUSB.h"
#include "CoreGui/laser/Connection_Serial.h"
#include "CoreGui/laser/Connection_TCP.h"
#include "CoreGui/laser/Connection_TCP_Relay.h"
#include "CoreGui/laser/Connection_UDP.h"
#include "CoreGui/laser/FtdiDriver.h"
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/SerialPortList.h"
#include "core/device/DeviceProfile.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QSerialPortInfo>

namespace {

// An id of 0x12340056 asks for vendor 0x1234 and product 0x0056, 0x12340000 for any product of
// that vendor, and 0 leaves only the name test.
bool Matches(const QString &name, quint16 vendor, quint16 product, quint32 id)
{
    const quint16 wantProduct = quint16(id & 0xFFFF);
    const quint16 wantVendor = quint16(id >> 16);
    if (wantProduct != 0 && wantProduct != product)
        return false;
    if (wantVendor != 0 && wantVendor != vendor)
        return false;
    return IsSerialPortName(name);
}

} // namespace

AddressWithPort SplitAddressPort(const QString &text)
{
    AddressWithPort out;
    const QString trimmed = text.trimmed();
    // For "fe80::1" the first colon is at 4 and the last at 5, so the whole text becomes the host
    // with port 0.
    const int colon = trimmed.lastIndexOf(QLatin1Char(':'));
    // One colon only: an IPv6 address keeps its own.
    if (colon < 0 || trimmed.indexOf(QLatin1Char(':')) != colon) {
        out.host = trimmed;
        return out;
    }
    out.host = trimmed.left(colon);
    bool ok = false;
    const uint port = trimmed.mid(colon + 1).toUInt(&ok);
    // Port 0 is refused because 0 in the result means that no port was given. The upper bound must
    // come before the cast: 70000 would wrap to 4464. An empty text after the colon fails the
    // conversion.
    if (!ok || port == 0 || port > 65535) {
        out.valid = false;
        return out;
    }
    out.port = quint16(port);
    return out;
}

QString NormalizedDottedAddress(const QString &text)
{
    // A port after the address ("host:port") stays as it is.
    const AddressWithPort at = SplitAddressPort(text);
    const QString &host = at.host;
    // These early returns give back the caller's text untouched, with its outer spaces and any
    // unusable port.
    if (!at.valid || !host.contains(QLatin1Char('.')))
        return text;
    for (const QChar c : host)
        if (c != QLatin1Char('.') && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return text;
    QStringList parts = host.split(QLatin1Char('.'));
    // The last digit of a part is kept, so "000" becomes "0" and an empty part stays empty.
    for (QString &part : parts)
        while (part.size() > 1 && part.startsWith(QLatin1Char('0')))
            part.remove(0, 1);
    const QString joined = parts.join(QLatin1Char('.'));
    return at.port ? joined + QLatin1Char(':') + QString::number(at.port) : joined;
}

bool MatchesAllowedId(const SerialPortCandidate &port, quint32 id)
{
    return Matches(port.name, port.vendorId, port.productId, id);
}

bool MatchesAllowedId(const QSerialPortInfo &port, quint32 id)
{
    // A port that reports no ids is compared as 0, so it fails any entry that asks for a vendor or
    // product.
    return Matches(port.portName(), port.hasVendorIdentifier() ? port.vendorIdentifier() : 0,
                   port.hasProductIdentifier() ? port.productIdentifier() : 0, id);
}

QStringList ListFtdiSerialNumbers(FtdiDriver &driver)
{
    QStringList serials;
    quint32 count = 0;
    // A failed listing counts as no devices, whatever the call left in count.
    if (driver.CreateDeviceInfoList(count) != FtdiDriver::Ok)
        count = 0;
    qCDebug(lcKerfXpert) << "Number of devices is" << count;
    for (quint32 i = 0; i < count; ++i) {
        FtdiDeviceInfo info;
        if (driver.GetDeviceInfoDetail(i, info) == FtdiDriver::Ok)
            serials.append(QString::fromLatin1(info.serialNumber));
    }
    return serials;
}

QStringList ListFtdiSerialNumbers()
{
    return ListFtdiSerialNumbers(*SystemFtdiDriver());
}

bool PointConnectionAtDevice(Connection *connection, Protocol *protocol,
                             const DeviceProfile &profile, const QString &portChoice)
{
    if (!connection)
        return false;
    const QString &address = profile.Info;
    switch (connection->GetType()) {
    case 2: {
        auto *udp = qobject_cast<Connection_UDP *>(connection);
        // The protocol must support UDP even when the address names its own port. All tests come
        // before the first setter, so a false result leaves the connection as it was.
        quint16 local = 0, remote = 0;
        if (!udp || !protocol || !protocol->GetUDPPorts(local, remote))
            return false;
        const AddressWithPort at = SplitAddressPort(address);
        if (!at.valid) {
            qWarning() << "The device address" << address << "names no port from 1 to 65535";
            return false;
        }
        // A port of the device's own: answers come back to the free port the datagrams left from.
        if (at.port)
            udp->SetPorts(0, at.port);
        else
            udp->SetPorts(local, remote);
        udp->SetAddress(at.host);
        return true;
    }
    case 3: {
        auto *tcp = qobject_cast<Connection_TCP *>(connection);
        quint16 port = 0;
        if (!tcp || !protocol || !protocol->GetTCPPort(port)) {
            qCDebug(lcKerfXpert) << "Protocol::GetTCPPort() failed - TCP connection unsupported by this protocol object";
            return false;
        }
        const AddressWithPort at = SplitAddressPort(address);
        if (!at.valid) {
            qWarning() << "The device address" << address << "names no port from 1 to 65535";
            return false;
        }
        if (at.port)
            port = at.port;
        tcp->SetPorts(port, port);
        tcp->SetAddress(at.host);
        return true;
    }
    case 4: {
        auto *relay = qobject_cast<Connection_TCP_Relay *>(connection);
        if (!relay)
            return false;
        relay->SetPorts(5005, 5005);
        relay->SetAddress(address);
        return true;
    }
    case 7: {
        auto *http = qobject_cast<Connection_HTTP_Sync *>(connection);
        if (!http)
            return false;
        // The address goes in whole, because SetAddress puts it into the base URL, where a port
        // may stay.
        http->SetAddress(address);
        return true;
    }
    case 0:
        // Neither an empty choice nor a connection of another class is an error here: the settings
        // stay as they are and the result is still true. The two USB branches below follow the
        // same rule.
        if (auto *serial = qobject_cast<Connection_Serial *>(connection)) {
            if (!portChoice.isEmpty())
                serial->SetPortOrIds(portChoice);
        }
        return true;
    case 1:
        if (auto *cdm = qobject_cast<Connection_CDM *>(connection)) {
            if (!portChoice.isEmpty())
                cdm->SetPortOrIds(portChoice);
        }
        return true;
    case 5:
        if (auto *usb = qobject_cast<Connection_LibUSB *>(connection)) {
            if (!portChoice.isEmpty())
                usb->SetDeviceName(portChoice);
        }
        return true;
    // Connection_None, with code 10, ends here and needs no settings.
    default:
        return true;
    }
}
