#include "PtyPair.h"

#include "CoreGui/laser/ConnectionSetup.h"
#include "CoreGui/laser/Connection_CDM.h"
#include "CoreGui/laser/Connection_HTTP_Sync.h"
#include "CoreGui/laser/Connection_LibUSB.h"
#include "CoreGui/laser/Connection_Serial_Sync.h"
#include "CoreGui/laser/Connection_TCP.h"
#include "CoreGui/laser/Connection_TCP_Relay.h"
#include "CoreGui/laser/Connection_UDP.h"
#include "CoreGui/laser/FtdiDriver.h"
#include "CoreGui/laser/PortOpenGuard.h"
#include "CoreGui/laser/Protocol_Dummy.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/TimerResolution.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QUdpSocket>
#include <QTcpSocket>

#include <memory>

namespace {

// A protocol of a networked device type: fixed UDP and TCP ports.
class NetworkProtocol : public Protocol_Dummy
{
public:
    bool GetUDPPorts(quint16 &local, quint16 &remote) override
    {
        local = 40200;
        remote = 50200;
        return true;
    }
    bool GetTCPPort(quint16 &port) override
    {
        port = tcpPort;
        return true;
    }
    quint16 tcpPort = 23;
};

DeviceProfile AtAddress(const char *address)
{
    DeviceProfile p;
    p.Info = QString::fromLatin1(address);
    return p;
}

TEST(ConnectionSetup, AllowedIdsMatchSerialPortsOfThisSystem)
{
    const quint32 entry = (0x1D50u << 16) | 0x6015u;
    struct Case
    {
        const char *name;
        quint16 vendor, product;
        quint32 id;
        bool match;
    };
    const Case cases[] = {
        {"COM7", 0x1D50, 0x6015, entry, true},
        {"ttyACM0", 0x1D50, 0x6015, entry, true},
        {"/dev/ttyUSB0", 0x1D50, 0x6015, entry, true},
        {"ttyACM0", 0x1D50, 0x6016, entry, false},
        {"ttyACM0", 0x0483, 0x6015, entry, false},
        {"lp0", 0x1D50, 0x6015, entry, false},
        {"ttyS3", 0, 0, 0, true}, // 0:0 matches any serial port
        {"COM1", 0x1234, 0x6015, 0x6015u, true}, // vendor 0: any vendor
        {"printer", 0, 0, 0, false},
    };
    for (const Case &k : cases) {
        SerialPortCandidate port;
        port.name = QString::fromLatin1(k.name);
        port.vendorId = k.vendor;
        port.productId = k.product;
        EXPECT_EQ(MatchesAllowedId(port, k.id), k.match) << k.name << " " << k.id;
    }
}

TEST(ConnectionSetup, PointsEachKindAtTheDevice)
{
    NetworkProtocol net;
    Protocol_Dummy dummy;

    Connection_UDP udp;
    EXPECT_TRUE(PointConnectionAtDevice(&udp, &net, AtAddress("192.168.001.010"), QString()));
    EXPECT_EQ(udp.Address().toString(), QStringLiteral("192.168.1.10"));
    Connection_UDP udp2;
    EXPECT_TRUE(PointConnectionAtDevice(&udp2, &net, AtAddress("010.000.000.001"), QString()));
    EXPECT_EQ(udp2.Address().toString(), QStringLiteral("10.0.0.1"));

    Connection_TCP tcp;
    EXPECT_FALSE(PointConnectionAtDevice(&tcp, &dummy, AtAddress("10.0.0.5"), QString()));
    EXPECT_EQ(tcp.RemotePort(), 0);
    EXPECT_TRUE(PointConnectionAtDevice(&tcp, &net, AtAddress("10.0.0.5"), QString()));
    EXPECT_EQ(tcp.LocalPort(), 23);
    EXPECT_EQ(tcp.RemotePort(), 23);
    EXPECT_EQ(tcp.Address().toString(), QStringLiteral("10.0.0.5"));

    Connection_HTTP_Sync http;
    EXPECT_TRUE(PointConnectionAtDevice(&http, &dummy, AtAddress("10.0.0.9"), QString()));
    EXPECT_EQ(http.BaseAddress(), QByteArray("http://10.0.0.9"));

    Connection_TCP_Relay relay;
    EXPECT_TRUE(PointConnectionAtDevice(&relay, &dummy, AtAddress("10.0.0.7"), QString()));

    Connection_Serial_Sync serial;
    EXPECT_TRUE(PointConnectionAtDevice(&serial, &dummy, DeviceProfile(), QStringLiteral("24597:7504")));
    ASSERT_EQ(serial.AllowedIds().size(), 1);
    EXPECT_EQ(serial.AllowedIds()[0] & 0xFFFF, 0x6015u);
    EXPECT_EQ(serial.AllowedIds()[0] >> 16, 0x1D50u);
    EXPECT_TRUE(serial.WantedPortName().isEmpty());
    PointConnectionAtDevice(&serial, &dummy, DeviceProfile(), QStringLiteral("24597:7504,33241:8137"));
    EXPECT_EQ(serial.AllowedIds(), (QVector<quint32>{0x1D506015u, (8137u << 16) | 33241u}));
    PointConnectionAtDevice(&serial, &dummy, DeviceProfile(), QStringLiteral("/dev/ttyACM0"));
    EXPECT_TRUE(serial.AllowedIds().isEmpty());
    EXPECT_EQ(serial.WantedPortName(), QStringLiteral("/dev/ttyACM0"));
    // An empty choice leaves the link for the protocol to fill.
    serial.SetAllowedIds({1});
    PointConnectionAtDevice(&serial, &dummy, DeviceProfile(), QString());
    EXPECT_EQ(serial.AllowedIds(), QVector<quint32>{1});

    Connection_CDM cdm;
    PointConnectionAtDevice(&cdm, &dummy, DeviceProfile(), QStringLiteral("A10K3X2Q"));
    EXPECT_EQ(cdm.WantedSerialNumber(), QByteArray("A10K3X2Q"));

    EXPECT_FALSE(PointConnectionAtDevice(nullptr, &net, DeviceProfile(), QString()));
}

// Two chips, the second one unreadable.
class TwoChips : public FtdiDriver
{
public:
    int CreateDeviceInfoList(quint32 &count) override
    {
        count = 3;
        return Ok;
    }
    int GetDeviceInfoDetail(quint32 index, FtdiDeviceInfo &info) override
    {
        if (index == 1)
            return IoError;
        info.serialNumber = index == 0 ? "FT01" : "FT03";
        return Ok;
    }
    int Open(quint32, Handle &) override { return DeviceNotOpened; }
    int Close(Handle) override { return Ok; }
    int Write(Handle, const char *, quint32, quint32 &) override { return IoError; }
    int GetQueueStatus(Handle, quint32 &) override { return IoError; }
    int Read(Handle, char *, quint32, quint32 &) override { return IoError; }
};

TEST(ConnectionSetup, ListsReadableFtdiSerialNumbers)
{
    TwoChips driver;
    EXPECT_EQ(ListFtdiSerialNumbers(driver), (QStringList{QStringLiteral("FT01"), QStringLiteral("FT03")}));
    ListFtdiSerialNumbers(); // the system's driver: no chips here, and no crash
}

TEST(PortHolding, NestedHoldersShareOneOpenedSerialPort)
{
    PtyPair pty;
    ASSERT_TRUE(pty.IsValid());
    Protocol_Dummy dummy;
    Connection_Serial_Sync serial;
    serial.SetDTREnable(true); // ptys have no modem lines; skips the one-second settle
    ASSERT_TRUE(PointConnectionAtDevice(&serial, &dummy, DeviceProfile(), pty.SlaveName()));
    const int timerUsers = CurrentTimerState().users;
    {
        PortOpenGuard outer(&serial, 3000, 20);
        ASSERT_TRUE(serial.IsOpen());
        EXPECT_EQ(CurrentTimerState().users, timerUsers + 1);
        {
            PortOpenGuard inner(&serial, 3000, 150);
            EXPECT_EQ(serial.UseCount(), 2);
            EXPECT_EQ(serial.Write(QByteArray("\xA5\x01", 2)), 2);
        }
        EXPECT_TRUE(serial.IsOpen()); // the inner holder leaves it to the outer one
        EXPECT_EQ(serial.Write(QByteArray("\x02", 1)), 1);
        EXPECT_EQ(pty.ReadMaster(3, 2000), QByteArray("\xA5\x01\x02", 3));
    }
    EXPECT_FALSE(serial.IsOpen());
    EXPECT_EQ(serial.UseCount(), 0);
    EXPECT_EQ(CurrentTimerState().users, timerUsers);
}

// A device address with a port reaches a controller on that port; the protocol's ports
// are for an address without one.
TEST(ConnectionSetup, AnAddressWithAPortNamesTheDevicesPort)
{
    NetworkProtocol net;
    QUdpSocket controller;
    ASSERT_TRUE(controller.bind(QHostAddress::LocalHost, 0));
    const QString at = QStringLiteral("127.0.0.1:%1").arg(controller.localPort());
    Connection_UDP udp;
    ASSERT_TRUE(PointConnectionAtDevice(&udp, &net, AtAddress(at.toLatin1().constData()), QString()));
    EXPECT_EQ(udp.Address().toString(), QStringLiteral("127.0.0.1"));
    {
        PortOpenGuard guard(&udp, 3000, 0);
        ASSERT_TRUE(udp.IsOpen());
        EXPECT_EQ(udp.Write(QByteArray("ping")), 4);
        ASSERT_TRUE(controller.waitForReadyRead(3000));
        const QNetworkDatagram got = controller.receiveDatagram();
        EXPECT_EQ(got.data(), QByteArray("ping"));
        // The answer goes back to where the datagram came from, and is read as the controller's.
        controller.writeDatagram(got.makeReply("pong"));
        QByteArray answer;
        EXPECT_TRUE(WaitFor([&] { return udp.ReadAll(answer); }, 3000));
        EXPECT_EQ(answer, QByteArray("pong"));
    }

    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    Connection_TCP tcp;
    const QString tcpAt = QStringLiteral("127.0.0.1:%1").arg(server.serverPort());
    ASSERT_TRUE(PointConnectionAtDevice(&tcp, &net, AtAddress(tcpAt.toLatin1().constData()), QString()));
    EXPECT_EQ(tcp.RemotePort(), server.serverPort());
    EXPECT_EQ(tcp.Address().toString(), QStringLiteral("127.0.0.1"));

    // No port from 1 to 65535 after the colon: nothing is pointed anywhere.
    for (const char *bad : {"10.0.0.5:0", "10.0.0.5:65536", "10.0.0.5:", "10.0.0.5:http"}) {
        Connection_UDP u;
        EXPECT_FALSE(PointConnectionAtDevice(&u, &net, AtAddress(bad), QString())) << bad;
        EXPECT_TRUE(u.Address().isNull()) << bad;
        Connection_TCP t;
        EXPECT_FALSE(PointConnectionAtDevice(&t, &net, AtAddress(bad), QString())) << bad;
        EXPECT_EQ(t.RemotePort(), 0) << bad;
    }
}

TEST(PortHolding, HoldsALoopbackTcpLinkForTheGuardsLifetime)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    NetworkProtocol net;
    net.tcpPort = server.serverPort();
    Connection_TCP tcp;
    ASSERT_TRUE(PointConnectionAtDevice(&tcp, &net, AtAddress("127.0.0.1"), QString()));

    std::unique_ptr<QTcpSocket> peer;
    {
        PortOpenGuard guard(&tcp, 3000, 0);
        ASSERT_TRUE(server.waitForNewConnection(3000));
        peer.reset(server.nextPendingConnection());
        ASSERT_TRUE(tcp.IsOpen());
        EXPECT_EQ(tcp.Write(QByteArray("status?")), 7);
        QByteArray got;
        while (got.size() < 7 && peer->waitForReadyRead(2000))
            got += peer->readAll();
        EXPECT_EQ(got, QByteArray("status?"));
    }
    EXPECT_FALSE(tcp.IsOpen());
    // The peer sees the link go down once the last holder let go.
    EXPECT_TRUE(peer->state() == QAbstractSocket::UnconnectedState
                || peer->waitForDisconnected(3000));
}

} // namespace
