/*
 * Keeps one table for the whole program that ties a kind code to its label, icon and factory, and
 * creates connections from it. CreateConnection fills the table if it is still empty, finds the
 * row and calls its factory. ConnectionKinds and FindConnectionKind read the table as it stands,
 * so before registration they give an empty list and null.
 */
#include "CoreGui/laser/ConnectionKinds.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/Connection_CDM.h"
#include "CoreGui/laser/Connection_HTTP_Sync.h"
#include "CoreGui/laser/Connection_LibUSB.h"
#include "CoreGui/laser/Connection_Serial_Async.h"
#include "CoreGui/laser/Connection_Serial_Sync.h"
#include "CoreGui/laser/Connection_TCP.h"
#include "CoreGui/laser/Connection_TCP_Relay.h"
#include "CoreGui/laser/Connection_UDP.h"
#include "core/device/DeviceProfile.h"

#include <QCoreApplication>

namespace {

// Built on the first call, so it does not depend on the order in which static objects of other
// files are set up.
QVector<ConnectionKindInfo> &Table()
{
    static QVector<ConnectionKindInfo> table;
    return table;
}

const char kUsbIcon[] = ":/res/icons/usb-off-128.png";
const char kEthernetIcon[] = ":/res/icons/ethernet-off-128.png";
const char kBridgeIcon[] = ":/res/icons/kx_bridge-128.png";

} // namespace

const QVector<ConnectionKindInfo> &ConnectionKinds()
{
    return Table();
}

void RegisterConnectionKinds()
{
    QVector<ConnectionKindInfo> &table = Table();
    // Without this test each CreateConnection would append all the rows again.
    if (!table.isEmpty())
        return;
    // The key text is the device profile's own name of the kind.
    auto add = [&table](int kind, const char *label, const char *icon,
                        std::function<Connection *(bool)> factory) {
        // The label is translated here, once, so a translator must be installed before
        // registration to have an effect. QT_TRANSLATE_NOOP only marks the text for extraction.
        table.append({ConnectionKindName(kind), QCoreApplication::translate("Connection", label),
                      QString::fromLatin1(icon), kind, std::move(factory)});
    };
    add(ConnKind_CDM, QT_TRANSLATE_NOOP("Connection", "Packet/USB"), kUsbIcon,
        [](bool) -> Connection * { return new Connection_CDM; });
    add(ConnKind_LibUSB, QT_TRANSLATE_NOOP("Connection", "USB"), kUsbIcon,
        [](bool) -> Connection * { return new Connection_LibUSB; });
    add(ConnKind_TCP, QT_TRANSLATE_NOOP("Connection", "Ethernet/TCP"), kEthernetIcon,
        [](bool) -> Connection * { return new Connection_TCP; });
    add(ConnKind_UDP, QT_TRANSLATE_NOOP("Connection", "Ethernet/UDP"), kEthernetIcon,
        [](bool) -> Connection * { return new Connection_UDP; });
    // The explicit return type is needed because the two branches return different classes.
    add(ConnKind_Serial, QT_TRANSLATE_NOOP("Connection", "Serial/USB"), kUsbIcon,
        [](bool threaded) -> Connection * {
            if (threaded)
                return new Connection_Serial_Async;
            return new Connection_Serial_Sync;
        });
    add(ConnKind_HTTP, QT_TRANSLATE_NOOP("Connection", "Ethernet/HTTP"), kEthernetIcon,
        [](bool) -> Connection * { return new Connection_HTTP_Sync; });
    add(ConnKind_TCP_R, QT_TRANSLATE_NOOP("Connection", "KerfXpert Bridge"), kBridgeIcon,
        [](bool) -> Connection * { return new Connection_TCP_Relay; });
    add(ConnKind_None, QT_TRANSLATE_NOOP("Connection", "None"), kUsbIcon,
        [](bool) -> Connection * { return new Connection_None; });
}

const ConnectionKindInfo *FindConnectionKind(int kindCode)
{
    // The returned pointer leads into the table and stays valid because rows are appended in one
    // registration only.
    for (const ConnectionKindInfo &row : Table())
        if (row.kind == kindCode)
            return &row;
    return nullptr;
}

Connection *CreateConnection(int kindCode, bool threadedSerial)
{
    RegisterConnectionKinds();
    const ConnectionKindInfo *row = FindConnectionKind(kindCode);
    // An empty std::function would throw when called, so a row without a factory gives null as
    // well.
    return row && row->factory ? row->factory(threadedSerial) : nullptr;
}

bool IsNetworkConnectionKind(int kindCode)
{
    // The same codes for which PointConnectionAtDevice sets a network address.
    return kindCode == 2 || kindCode == 3 || kindCode == 4 || kindCode == 7;
}
