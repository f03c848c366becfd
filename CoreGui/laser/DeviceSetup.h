#pragma once

#include <QString>

#include <memory>

class Connection;
class DeviceProfile;
class ProtocolDescriptor;
class Protocol;
class ProtocolMsgCallback;

// The current device's protocol and the connection it talks through.
struct DeviceLink
{
    ~DeviceLink() { Reset(); }
    // Deletes the protocol first (it stops its threads), then the connection.
    void Reset();

    std::unique_ptr<Connection> connection;
    std::unique_ptr<Protocol> protocol;
    bool connected = false;
};

// Makes the profile's device current: tears the old link down, creates the protocol by the
// profile's type name, sets its callback and profile, stores its serial and galvo answers in
// the profile, creates the connection of the profile's kind and points it at the device.
// With connect set it then hands the connection over, waits 50 ms and connects. False
// (and an empty link) when the type or the connection kind is unknown; a failed connect
// keeps the link, not connected.
bool SetUpDevice(DeviceLink &link, DeviceProfile &profile, const QString &portChoice,
                 ProtocolMsgCallback *callback, bool connect);
// The connect step of SetUpDevice: hands the connection to the protocol, waits 50 ms and
// connects. True when the protocol connected.
bool ConnectDevice(Protocol &protocol, Connection &connection);

// Prefills a new device of a type (first-run prompt, new-device wizard): the work area,
// the finish position, and home-on-start-up and Z where the type does not let the user
// choose.
void ApplyNewDeviceDefaults(DeviceProfile &profile, const ProtocolDescriptor &type);
