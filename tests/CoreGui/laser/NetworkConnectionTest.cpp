/*
 * Tests the TCP, relay and UDP links against peers on the loopback address. The test thread runs
 * no event loop: it drives the peer sockets through Qt's blocking wait calls and polls the links
 * with WaitFor while they work in the background. SmallBufferServer gives a peer that soon holds
 * up the sender, which the drop tests need in order to have output left over. The common order is
 * to listen, configure the link, open it and then accept the peer. The last test checks that a
 * padded address reaches the same host on each of the three links.
 */
#include "CoreGui/laser/ConnectionSetup.h"
#include "CoreGui/laser/Connection_TCP.h"
#include "CoreGui/laser/Connection_TCP_Relay.h"
#include "CoreGui/laser/Connection_UDP.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <thread>

namespace {

// Polls done every 2 ms and returns at its first true result. done is called at least once, even
// with ms at 0, and not again after success, so it may be a read that consumes data.
template <typename Done>
bool WaitFor(int ms, Done done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(2);
    }
    return true;
}

// A loopback listener whose accepted sockets have a small receive buffer, so that a peer
// that stops reading backs the sender up quickly.
std::unique_ptr<QTcpServer> SmallBufferServer()
{
    // The socket is made by hand so that the buffer size is set before listen(); sockets accepted
    // later inherit it, and it bounds the window offered to the sender.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int size = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return nullptr;
    }
    // On success the QTcpServer owns the descriptor and closes it.
    auto server = std::make_unique<QTcpServer>();
    if (!server->setSocketDescriptor(fd))
        return nullptr;
    return server;
}

// Returns the next peer, or null after the time-out. A connection that already arrived must be
// looked for first, as the wait is for a new one. The socket is a child of the server, so a caller
// that holds it in a unique_ptr has to destroy it before the server, as the order of declaration
// in the tests does.
QTcpSocket *Accept(QTcpServer &server, int ms = 3000)
{
    if (!server.hasPendingConnections())
        server.waitForNewConnection(ms);
    return server.nextPendingConnection();
}

// Collects at least want bytes, or what came within ms. The result can be longer than want,
// because readAll takes everything that is there. waitForReadyRead does the socket's work in place
// of an event loop.
QByteArray ReadPeer(QTcpSocket *peer, int want, int ms)
{
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (got.size() < want && t.elapsed() < ms) {
        if (peer->bytesAvailable() || peer->waitForReadyRead(10))
            got += peer->readAll();
    }
    return got;
}

void SendPeer(QTcpSocket *peer, const QByteArray &bytes)
{
    peer->write(bytes);
    peer->waitForBytesWritten(1000);
}

// Builds a relay message: a type byte, the payload length in two bytes with the high one first,
// then the payload. A payload of 2048 bytes gives the length bytes 08 00.
QByteArray Frame(char type, const QByteArray &payload)
{
    QByteArray f;
    f.append(type);
    f.append(char(payload.size() >> 8));
    f.append(char(payload.size() & 0xFF));
    return f + payload;
}

template <typename C>
void Configure(C &c, quint16 port)
{
    // In the UDP test the first port is the link's own and the second the peer's; here both get
    // the same number, so either role finds the listener.
    c.SetPorts(port, port);
    c.SetAddress(QStringLiteral("127.0.0.1"));
}

} // namespace

TEST(TcpConnection, ExchangesBytesAndLinesAndStopsPromptly)
{
    auto server = SmallBufferServer();
    ASSERT_TRUE(server);
    Connection_TCP c;
    Configure(c, server->serverPort());
    ASSERT_TRUE(c.OpenAndWait(3000));
    std::unique_ptr<QTcpSocket> peer(Accept(*server));
    ASSERT_TRUE(peer);

    EXPECT_EQ(c.Write(QByteArray("?\n")), 2);
    EXPECT_EQ(ReadPeer(peer.get(), 2, 2000), QByteArray("?\n"));

    SendPeer(peer.get(), "ok\r\nrest");
    QByteArray line;
    ASSERT_TRUE(WaitFor(2000, [&] { return c.ReadLine(line); }));
    EXPECT_EQ(line, QByteArray("ok\r\n"));
    // "rest" has no line end, so ReadLine must give an empty line and leave those bytes in place
    // for ReadAll.
    ASSERT_TRUE(WaitFor(2000, [&] { c.ReadLine(line); return line.isEmpty(); }));
    QByteArray all;
    EXPECT_TRUE(c.ReadAll(all));
    EXPECT_EQ(all, QByteArray("rest"));

    // A reply longer than the receive ring is dropped (with a log line); the next one comes.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    peer->write(QByteArray(40000, 'x') + "\nok\n");
    // 40004 bytes need not leave in one go, so each round also pushes the peer's output on. EXPECT
    // rather than ASSERT lets the message handler be restored even if the wait fails.
    EXPECT_TRUE(WaitFor(5000, [&] { peer->waitForBytesWritten(1); return c.ReadLine(line); }));
    qInstallMessageHandler(previous);
    EXPECT_EQ(line, QByteArray("ok\n"));

    QElapsedTimer t;
    t.start();
    c.Close();
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_FALSE(c.IsOpen());
}

TEST(TcpConnection, ClosedLinkKeepsWhatFitsTheSendRing)
{
    Connection_TCP c;
    // Without a link Write still queues: it takes 32768 of the 40000 bytes and returns that count,
    // and then refuses even a single byte.
    EXPECT_EQ(c.Write(QByteArray(40000, 'a')), 32768);
    EXPECT_EQ(c.Write(QByteArray("b")), 0);
    QByteArray none;
    EXPECT_FALSE(c.ReadAll(none));
    EXPECT_FALSE(c.ReadLine(none));
}

TEST(TcpConnection, PeerDropMidTransferHoldsOutputUntilAsked)
{
    auto server = SmallBufferServer();
    ASSERT_TRUE(server);
    Connection_TCP c;
    Configure(c, server->serverPort());
    ASSERT_TRUE(c.OpenAndWait(3000));
    std::unique_ptr<QTcpSocket> peer(Accept(*server));
    ASSERT_TRUE(peer);

    // The peer never reads: the send ring is still full when it drops.
    const QByteArray block(8192, 'j');
    // Up to 50 times 8192, or 409600 bytes, are offered. The peer's small buffer and the send ring
    // fill, and Write then takes less than a whole block.
    for (int i = 0; i < 50; ++i) {
        c.Write(block);
        QThread::msleep(2);
    }
    EXPECT_LT(c.Write(block), block.size());
    peer->abort();
    ASSERT_TRUE(WaitFor(3000, [&] { return c.TransferInterrupted(); }));
    const int held = c.HeldOutputSize();
    EXPECT_GT(held, 0);

    // The thread reconnects by itself, but sends nothing of the interrupted job.
    ASSERT_TRUE(c.OpenAndWait(3000));
    std::unique_ptr<QTcpSocket> again(Accept(*server));
    ASSERT_TRUE(again);
    EXPECT_TRUE(ReadPeer(again.get(), 1, 300).isEmpty());
    // While output is held, new bytes are refused, so they cannot get in between the parts of the
    // interrupted job.
    EXPECT_EQ(c.Write(QByteArray("x")), 0);

    c.ResendHeldOutput();
    EXPECT_EQ(ReadPeer(again.get(), held, 5000).size(), held);
    c.Close();
}

TEST(RelayConnection, FramesWritesAndSplitsLargePayloads)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    Connection_TCP_Relay c;
    Configure(c, server.serverPort());
    ASSERT_TRUE(c.OpenAndWait(3000));
    std::unique_ptr<QTcpSocket> peer(Accept(server));
    ASSERT_TRUE(peer);

    // Write returns the payload count of 5, though 8 bytes go out with the header: 4C is 'L', then
    // the length 00 05.
    EXPECT_EQ(c.Write(QByteArray("\x01\x02\x03\x04\x05", 5)), 5);
    EXPECT_EQ(ReadPeer(peer.get(), 8, 2000), QByteArray("\x4C\x00\x05\x01\x02\x03\x04\x05", 8));

    QByteArray big(5000, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    EXPECT_EQ(c.Write(big), 5000);
    // 5000 bytes leave as 2048, 2048 and 904, each with 3 header bytes, hence the 9 extra bytes.
    const QByteArray wire = ReadPeer(peer.get(), 5000 + 9, 3000);
    EXPECT_EQ(wire, Frame('L', big.mid(0, 2048)) + Frame('L', big.mid(2048, 2048))
                        + Frame('L', big.mid(4096)));
    // Shutdown lets queued messages leave before it closes.
    c.Write(QByteArray("bye"));
    QElapsedTimer t;
    t.start();
    c.Shutdown();
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_FALSE(c.IsOpen());
    EXPECT_EQ(ReadPeer(peer.get(), 6, 2000), Frame('L', "bye"));
}

TEST(RelayConnection, ReassemblesSplitRepliesOneMessagePerRead)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    Connection_TCP_Relay c;
    Configure(c, server.serverPort());
    ASSERT_TRUE(c.OpenAndWait(3000));
    std::unique_ptr<QTcpSocket> peer(Accept(server));
    ASSERT_TRUE(peer);

    // The frame has 3 + 9 bytes. The cuts leave the type and the high length byte in the first
    // piece, the low length byte and "sta" in the second, and "tus-ok" with two more frames in the
    // third. The pauses help the pieces to arrive in separate reads.
    const QByteArray reply = Frame('D', "status-ok");
    SendPeer(peer.get(), reply.left(2));
    QThread::msleep(20);
    SendPeer(peer.get(), reply.mid(2, 4));
    QThread::msleep(20);
    SendPeer(peer.get(), reply.mid(6) + Frame('D', QByteArray()) + Frame('D', "second"));

    QByteArray got;
    ASSERT_TRUE(WaitFor(2000, [&] { return c.ReadAll(got); }));
    EXPECT_EQ(got, QByteArray("status-ok"));
    got.clear();
    ASSERT_TRUE(WaitFor(2000, [&] { return c.ReadLine(got); }));
    EXPECT_EQ(got, QByteArray("second")); // the empty frame made no message
    EXPECT_FALSE(c.ReadAll(got));
    c.Close();
}

TEST(RelayConnection, RefusedConnectGivesUpEarly)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // The port was in use a moment ago and is closed again, so the connect is refused at once
    // instead of timing out.
    const quint16 port = server.serverPort();
    server.close();
    Connection_TCP_Relay c;
    Configure(c, port);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(c.OpenAndWait(5000));
    EXPECT_TRUE(c.ConnectFailed());
    EXPECT_LT(t.elapsed(), 5000);
    c.Close();
}

TEST(RelayConnection, PeerDropMidTransferHoldsQueuedMessages)
{
    auto server = SmallBufferServer();
    ASSERT_TRUE(server);
    Connection_TCP_Relay c;
    Configure(c, server->serverPort());
    ASSERT_TRUE(c.OpenAndWait(3000));
    std::unique_ptr<QTcpSocket> peer(Accept(*server));
    ASSERT_TRUE(peer);

    std::atomic<bool> done{false};
    // Write can block, so it needs a thread of its own. No ASSERT may stand between here and the
    // join: leaving the test with the thread still joinable would end the whole program.
    std::thread writer([&] {
        const QByteArray block(2048, 'r');
        for (int i = 0; i < 400; ++i)
            c.Write(block);
        done = true;
    });
    QThread::msleep(300);
    EXPECT_FALSE(done); // Write waits while two messages are queued
    peer->abort();
    // The drop must also release a Write that is waiting, or this join would not return.
    writer.join();
    ASSERT_TRUE(WaitFor(3000, [&] { return c.TransferInterrupted(); }));
    EXPECT_GT(c.HeldOutputSize(), 0);
    EXPECT_EQ(c.Write(QByteArray("late")), 0);

    ASSERT_TRUE(c.OpenAndWait(3000));
    std::unique_ptr<QTcpSocket> again(Accept(*server));
    ASSERT_TRUE(again);
    EXPECT_TRUE(ReadPeer(again.get(), 1, 300).isEmpty());

    // Discarding ends the interrupted state, after which Write takes new messages again.
    c.DiscardHeldOutput();
    EXPECT_FALSE(c.TransferInterrupted());
    EXPECT_EQ(c.Write(QByteArray("n")), 1);
    EXPECT_EQ(ReadPeer(again.get(), 4, 2000), Frame('L', "n"));
    c.Close();
}

TEST(UdpConnection, TakesRepliesOnlyFromTheController)
{
    QUdpSocket controller;
    ASSERT_TRUE(controller.bind(QHostAddress::LocalHost, 0));
    Connection_UDP c;
    // No address or port is set yet, so opening has to fail.
    EXPECT_FALSE(c.OpenAndWait(0));
    // The link's own port is one that was free a moment ago; another program may take it
    // first, and then the next free one is tried.
    quint16 localPort = 0;
    for (int attempt = 0; attempt < 5 && !c.IsOpen(); ++attempt) {
        QUdpSocket probe;
        ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
        localPort = probe.localPort();
        probe.close();
        c.SetPorts(localPort, controller.localPort());
        c.SetAddress(QStringLiteral("127.000.000.001"));
        EXPECT_EQ(c.Address(), QHostAddress(QStringLiteral("127.0.0.1")));
        c.OpenAndWait(500);
    }
    ASSERT_TRUE(c.IsOpen());

    // The bytes travel as they are, without a frame, and the datagram must come from the link's
    // own port.
    EXPECT_EQ(c.Write(QByteArray("\xCC\x01", 2)), 2);
    ASSERT_TRUE(controller.waitForReadyRead(2000));
    QByteArray datagram(int(controller.pendingDatagramSize()), '\0');
    quint16 fromPort = 0;
    controller.readDatagram(datagram.data(), datagram.size(), nullptr, &fromPort);
    EXPECT_EQ(datagram, QByteArray("\xCC\x01", 2));
    EXPECT_EQ(fromPort, localPort);

    // Same address, other port: not the controller.
    QUdpSocket stranger;
    ASSERT_TRUE(stranger.bind(QHostAddress::LocalHost, 0));
    stranger.writeDatagram("bad", QHostAddress::LocalHost, localPort);
    QByteArray got("keep");
    // The result is not checked, as a time-out is what is expected here; the unchanged "keep"
    // shows that nothing was delivered.
    WaitFor(200, [&] { return c.ReadAll(got); });
    EXPECT_EQ(got, QByteArray("keep"));

    controller.writeDatagram("one", QHostAddress::LocalHost, localPort);
    controller.writeDatagram("two", QHostAddress::LocalHost, localPort);
    ASSERT_TRUE(WaitFor(2000, [&] { return c.ReadAll(got); }));
    // Each read appends one datagram to what the caller already holds, even when two are waiting.
    EXPECT_EQ(got, QByteArray("keepone"));
    ASSERT_TRUE(WaitFor(2000, [&] { return c.ReadAll(got); }));
    EXPECT_EQ(got, QByteArray("keeponetwo"));

    c.Close();
    EXPECT_FALSE(c.IsOpen());
    // Unlike the TCP link, which queues output while closed, this one takes nothing.
    EXPECT_EQ(c.Write(QByteArray("x")), 0);
}

// A dotted address typed with leading zeros names the same host on every network link; Qt
// alone reads "010" as octal 8.
TEST(NetworkAddress, LeadingZerosNameTheSameHostOnEveryLink)
{
    // Only dotted numbers lose their zeros. A port suffix is kept, and host names and IPv6
    // addresses pass unchanged.
    const struct { const char *in, *out; } cases[] = {
        {"192.168.001.010", "192.168.1.10"},
        {"010.000.000.001", "10.0.0.1"},
        {"10.0.0.1", "10.0.0.1"},
        {"192.168.001.010:50207", "192.168.1.10:50207"},
        {"laser.local", "laser.local"},
        {"::1", "::1"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(NormalizedDottedAddress(QString::fromLatin1(k.in)), QString::fromLatin1(k.out)) << k.in;

    // Linux answers on every address of 127/8: a peer at 127.0.0.10 is not at 127.0.0.8.
    const QHostAddress peerAt(QStringLiteral("127.0.0.10"));
    const QString typed = QStringLiteral("127.000.000.010");
    {
        QTcpServer server;
        ASSERT_TRUE(server.listen(peerAt, 0));
        Connection_TCP tcp;
        tcp.SetPorts(server.serverPort(), server.serverPort());
        tcp.SetAddress(typed);
        EXPECT_TRUE(tcp.OpenAndWait(3000));
        std::unique_ptr<QTcpSocket> peer(Accept(server));
        EXPECT_TRUE(peer) << "TCP";
        tcp.Close();
    }
    {
        QTcpServer server;
        ASSERT_TRUE(server.listen(peerAt, 0));
        Connection_TCP_Relay relay;
        relay.SetPorts(server.serverPort(), server.serverPort());
        relay.SetAddress(typed);
        EXPECT_TRUE(relay.OpenAndWait(3000));
        std::unique_ptr<QTcpSocket> peer(Accept(server));
        EXPECT_TRUE(peer) << "relay";
        relay.Shutdown();
    }
    // This link is not opened; comparing the parsed address is enough.
    Connection_UDP udp;
    udp.SetPorts(0, 50200);
    udp.SetAddress(typed);
    EXPECT_EQ(udp.Address(), peerAt);
}
