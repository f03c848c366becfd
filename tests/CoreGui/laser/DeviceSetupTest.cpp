#include "PtyPair.h"

#include "CoreGui/laser/Connection_Serial.h"
#include "CoreGui/laser/DeviceSetup.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "CoreGui/laser/ProtocolMsgCallback.h"
#include "CoreGui/laser/Protocol_Dummy.h"
#include "core/device/DeviceProfile.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject Obj(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

class NullCallback : public ProtocolMsgCallback
{
public:
    void PostMessage(const QString &, int) override {}
};

TEST(DeviceSetup, NoMachineFromItsStoredFormConnectsWithoutALink)
{
    DeviceProfile profile;
    ASSERT_TRUE(profile.ReadJson(Obj(R"({"Name": "No Machine", "Type": "None"})")));
    NullCallback callback;
    DeviceLink link;
    ASSERT_TRUE(SetUpDevice(link, profile, QString(), &callback, true));
    ASSERT_NE(link.protocol, nullptr);
    ASSERT_NE(link.connection, nullptr);
    EXPECT_EQ(link.protocol->GetName(), QStringLiteral("No Machine"));
    EXPECT_EQ(link.protocol->MessageCallback(), &callback);
    EXPECT_EQ(link.protocol->Profile(), &profile);
    EXPECT_EQ(link.connection->GetType(), 10);
    EXPECT_TRUE(link.connected);
    EXPECT_FALSE(profile.AsyncSerial);
    EXPECT_FALSE(profile.IsGalvo);

    // Unknown type names, wrong case included, leave no device current.
    for (const char *name : {"no machine", "Laser 3000"}) {
        DeviceProfile other = profile;
        other.Name = QString::fromLatin1(name);
        EXPECT_FALSE(SetUpDevice(link, other, QString(), &callback, true)) << name;
        EXPECT_EQ(link.protocol, nullptr);
        EXPECT_EQ(link.connection, nullptr);
        EXPECT_FALSE(link.connected);
    }
    // A known type with a connection kind outside the table neither.
    DeviceProfile noKind;
    noKind.Name = QStringLiteral("No Machine");
    EXPECT_FALSE(SetUpDevice(link, noKind, QString(), &callback, true));
    EXPECT_EQ(link.protocol, nullptr);
}

// A serial device type: takes the link, asserts DTR (ptys have no modem lines) and opens.
class SerialProtocol : public Protocol_Dummy
{
public:
    void SetConnection(Connection *c) override
    {
        connection = c;
        if (auto *serial = qobject_cast<Connection_Serial *>(c))
            serial->SetDTREnable(true);
    }
    bool Connect() override { return connection && connection->OpenAndWait(3000); }
    bool HasConsole() override { return true; }
    QString GetName() override { return QStringLiteral("Test Serial"); }
};

TEST(DeviceSetup, SerialDeviceOpensThePortItWasPointedAt)
{
    PtyPair pty;
    ASSERT_TRUE(pty.IsValid());
    ProtocolDescriptor::Registry(); // the built-in types come first
    ProtocolDescriptor type(QStringLiteral("Test Serial"), QString(), {0},
                            [] { return static_cast<Protocol *>(new SerialProtocol); });
    DeviceProfile profile;
    profile.Name = type.name;
    profile.ConnectionType = 0;
    DeviceLink link;
    ASSERT_TRUE(SetUpDevice(link, profile, pty.SlaveName(), nullptr, true));
    EXPECT_TRUE(profile.AsyncSerial); // the console's protocol wants the threaded link
    EXPECT_TRUE(link.connected);
    EXPECT_TRUE(link.connection->IsOpen());
    EXPECT_EQ(link.connection->Write(QByteArray("?")), 1);
    EXPECT_EQ(pty.ReadMaster(1, 2000), QByteArray("?"));
    link.Reset();
    EXPECT_EQ(link.connection, nullptr);
}

} // namespace

namespace {

TEST(DeviceSetup, NewDeviceTakesTheTypeDefaultsItDoesNotOffer)
{
    struct Case
    {
        const char *type;
        float width, finishY;
        bool home;
        int enableZ; // -1: not set
    };
    const Case cases[] = {
        {"No Machine", 300, 0, false, -1},    // auto-home not offered: its default
        {"GRBL", 0, 0, true, -1},             // offered: the user's value stays
        {"Vantorex 2 / Core", 500, 300, false, 1},
        {"Vantorex 1 A4", 300, 210, true, 0},
    };
    for (const Case &k : cases) {
        DeviceProfile p; // HomeOnStartup starts true
        ApplyNewDeviceDefaults(p, *ProtocolDescriptor::FindByName(QString::fromLatin1(k.type)));
        EXPECT_EQ(p.Width, k.width) << k.type;
        EXPECT_EQ(p.HomeOnStartup, k.home) << k.type;
        float finishY = -1;
        EXPECT_TRUE(p.GetFloat("UserFinishY", finishY));
        EXPECT_EQ(finishY, k.finishY) << k.type;
        bool z = false;
        EXPECT_EQ(p.GetBool("EnableZ", z), k.enableZ >= 0) << k.type;
        if (k.enableZ >= 0) {
            EXPECT_EQ(z, k.enableZ == 1) << k.type;
        }
    }
}

} // namespace
