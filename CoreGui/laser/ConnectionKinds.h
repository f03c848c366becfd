#pragma once

#include <QString>
#include <QVector>

#include <functional>

class Connection;

// One registered connection kind.
struct ConnectionKindInfo
{
    QString key;   // stored as a device profile's "Type" (ConnectionKindName)
    QString label; // translated, context "Connection"
    QString icon;  // resource path
    int kind = -1;
    std::function<Connection *(bool threadedSerial)> factory;
};

// The registered kinds, in registration order.
const QVector<ConnectionKindInfo> &ConnectionKinds();
// Appends the eight kinds (CDM, LibUSB, TCP, UDP, Serial, HTTP, TCP_R, None) once;
// later calls change nothing.
void RegisterConnectionKinds();
// First row with that kind code, or null.
const ConnectionKindInfo *FindConnectionKind(int kindCode);
// A new connection of that kind, owned by the caller; null for an unknown code. Only
// the serial kind reads the flag: threaded or direct form.
Connection *CreateConnection(int kindCode, bool threadedSerial);
// The kinds 2, 3, 4 and 7.
bool IsNetworkConnectionKind(int kindCode);
