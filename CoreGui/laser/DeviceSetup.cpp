/*
 * Builds the protocol and connection of a device, joins them, and prefills new profiles.
 * SetUpDevice empties the link, makes both objects in local owners and moves them into the link
 * only when both exist, so a caller finds either a full pair or none.
 */
#include "CoreGui/laser/DeviceSetup.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/ConnectionKinds.h"
#include "CoreGui/laser/ConnectionSetup.h"
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/device/DeviceProfile.h"

#include <QThread>

void DeviceLink::Reset()
{
    // ConnectDevice gives the protocol a plain pointer to the connection, so the connection must
    // outlive it.
    protocol.reset();
    connection.reset();
    connected = false;
}

bool SetUpDevice(DeviceLink &link, DeviceProfile &profile, const QString &portChoice,
                 ProtocolMsgCallback *callback, bool connect)
{
    link.Reset();
    std::unique_ptr<Protocol> protocol(CreateProtocolByName(profile.Name));
    if (protocol) {
        protocol->SetMessageCallback(callback);
        protocol->SetDeviceProfile(&profile);
        // AsyncSerial has to be stored before CreateConnection, which takes it as an argument.
        profile.AsyncSerial = protocol->UsesAsyncSerial();
        profile.IsGalvo = protocol->IsGalvo();
        profile.IsGCode = protocol->IsGCodeProtocol();
    }
    std::unique_ptr<Connection> connection(
        protocol ? CreateConnection(profile.ConnectionType, profile.AsyncSerial) : nullptr);
    if (!protocol || !connection)
        return false;

    PointConnectionAtDevice(connection.get(), protocol.get(), profile, portChoice);
    link.connection = std::move(connection);
    link.protocol = std::move(protocol);
    if (connect)
        link.connected = ConnectDevice(*link.protocol, *link.connection);
    return true;
}

bool ConnectDevice(Protocol &protocol, Connection &connection)
{
    protocol.SetConnection(&connection);
    QThread::msleep(50);
    return protocol.Connect();
}

void ApplyNewDeviceDefaults(DeviceProfile &profile, const ProtocolDescriptor &type)
{
    profile.Width = type.defaultWidth;
    profile.Height = type.defaultHeight;
    // Where the type does offer the choice, the profile keeps the value it came with.
    if (!type.autoHomeOffered)
        profile.HomeOnStartup = type.autoHomeDefault;
    if (!type.zOffered)
        profile.SetBool("EnableZ", type.zDefault);
    profile.SetFloat("UserFinishX", type.finishX);
    profile.SetFloat("UserFinishY", type.finishY);
}
