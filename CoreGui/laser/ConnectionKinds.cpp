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

#include <QCoreApplication>

namespace {

QVector<ConnectionKindRow> &Table()
{
    static QVector<ConnectionKindRow> table;
    return table;
}

const char kUsbIcon[] = ":/res/icons/usb-off-128.png";
const char kEthernetIcon[] = ":/res/icons/ethernet-off-128.png";
const char kBridgeIcon[] = ":/res/icons/kx_bridge-128.png";

} // namespace

const QVector<ConnectionKindRow> &ConnectionKinds()
{
    return Table();
}

void RegisterConnectionKinds()
{
    QVector<ConnectionKindRow> &table = Table();
    if (!table.isEmpty())
        return;
    auto add = [&table](const char *name, const char *display, const char *icon, int code,
                        std::function<Connection *(bool)> factory) {
        table.append({QString::fromLatin1(name),
                      QCoreApplication::translate("Connection", display),
                      QString::fromLatin1(icon), code, std::move(factory)});
    };
    add("CDM", QT_TRANSLATE_NOOP("Connection", "Packet/USB"), kUsbIcon, 1,
        [](bool) -> Connection * { return new Connection_CDM; });
    add("LibUSB", QT_TRANSLATE_NOOP("Connection", "USB"), kUsbIcon, 5,
        [](bool) -> Connection * { return new Connection_LibUSB; });
    add("TCP", QT_TRANSLATE_NOOP("Connection", "Ethernet/TCP"), kEthernetIcon, 3,
        [](bool) -> Connection * { return new Connection_TCP; });
    add("UDP", QT_TRANSLATE_NOOP("Connection", "Ethernet/UDP"), kEthernetIcon, 2,
        [](bool) -> Connection * { return new Connection_UDP; });
    add("Serial", QT_TRANSLATE_NOOP("Connection", "Serial/USB"), kUsbIcon, 0,
        [](bool threaded) -> Connection * {
            if (threaded)
                return new Connection_Serial_Async;
            return new Connection_Serial_Sync;
        });
    add("HTTP", QT_TRANSLATE_NOOP("Connection", "Ethernet/HTTP"), kEthernetIcon, 7,
        [](bool) -> Connection * { return new Connection_HTTP_Sync; });
    add("TCP_R", QT_TRANSLATE_NOOP("Connection", "KerfXpert Bridge"), kBridgeIcon, 4,
        [](bool) -> Connection * { return new Connection_TCP_Relay; });
    add("None", QT_TRANSLATE_NOOP("Connection", "None"), kUsbIcon, 10,
        [](bool) -> Connection * { return new Connection_None; });
}

const ConnectionKindRow *FindConnectionKind(int kindCode)
{
    for (const ConnectionKindRow &row : Table())
        if (row.kindCode == kindCode)
            return &row;
    return nullptr;
}

Connection *CreateConnection(int kindCode, bool threadedSerial)
{
    RegisterConnectionKinds();
    const ConnectionKindRow *row = FindConnectionKind(kindCode);
    return row && row->factory ? row->factory(threadedSerial) : nullptr;
}

bool IsNetworkConnectionKind(int kindCode)
{
    return kindCode == 2 || kindCode == 3 || kindCode == 4 || kindCode == 7;
}
