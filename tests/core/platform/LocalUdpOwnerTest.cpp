// Owners of local UDP senders, looked up for real sockets on 127.0.0.1.
#include "core/platform/LocalUdpOwner.h"
#include "tests/support/OtherUserSender.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace {

// A receiving socket on the loopback address. Port 0 lets the system choose a free port, which
// Port() then tells the sender. The tests assert bound before they use the port.
struct Listener
{
    Listener() { bound = socket.bind(QHostAddress::LocalHost, 0); }
    quint16 Port() const { return socket.localPort(); }
    QNetworkDatagram Next()
    {
        // Waits up to 2 s for a datagram. If none comes, the returned datagram is empty and the
        // caller's comparison with "hello" fails instead of the test hanging.
        if (!socket.hasPendingDatagrams())
            socket.waitForReadyRead(2000);
        return socket.receiveDatagram();
    }
    QUdpSocket socket;
    bool bound = false;
};

} // namespace

TEST(LocalUdpOwner, SendersOfThisUserAreKnownAndOthersAreNot)
{
    // Without socket tables no owner can be looked up, so the test is skipped rather than failed.
    if (!LocalUdp::OwnersKnown())
        GTEST_SKIP() << "no socket tables on this system";
    const uint me = LocalUdp::CurrentUserId();
    Listener listener;
    ASSERT_TRUE(listener.bound);
    // Bound to the loopback address, and left for the system to bind (any-address, both
    // protocols).
    for (const bool bind : {true, false}) {
        SCOPED_TRACE(bind);
        QUdpSocket sender;
        if (bind) {
            ASSERT_TRUE(sender.bind(QHostAddress::LocalHost, 0));
        }
        ASSERT_EQ(sender.writeDatagram("hello", QHostAddress::LocalHost, listener.Port()), 5);
        sender.waitForBytesWritten(1000);
        // The queue has to be read before Next() takes the datagram out: it is above 0 while
        // "hello" waits, and 0 again afterwards.
        EXPECT_GT(LocalUdp::ReceiveQueue(listener.Port(), me), 0);
        const QNetworkDatagram d = listener.Next();
        ASSERT_EQ(d.data(), QByteArray("hello"));
        EXPECT_EQ(LocalUdp::ReceiveQueue(listener.Port(), me), 0);
        const quint16 port = quint16(d.senderPort());
        EXPECT_TRUE(LocalUdp::SenderOwnedBy(d.senderAddress(), port, me));
        // The same address and port are asked for with a different user number, so that only the
        // owner can make the answer differ.
        EXPECT_FALSE(LocalUdp::SenderOwnedBy(d.senderAddress(), port, me + 1));
        EXPECT_FALSE(LocalUdp::SenderOwnedBy(QHostAddress(QStringLiteral("192.0.2.7")), port, me));
        // The listener's own port: a datagram sent there reaches this user.
        EXPECT_TRUE(LocalUdp::SenderOwnedBy(QHostAddress(QHostAddress::LocalHost),
                                            listener.Port(), me));
        // The sender's address and port stay available in d after the socket is closed.
        sender.close();
        // Gone: nobody owns the port now.
        EXPECT_FALSE(LocalUdp::SenderOwnedBy(d.senderAddress(), port, me));
    }
    // For a user who does not own the listening socket the answer is -1, which keeps "not yours"
    // apart from 0, an empty queue.
    EXPECT_EQ(LocalUdp::ReceiveQueue(listener.Port(), me + 1), -1);
}

TEST(LocalUdpOwner, ADatagramOfAnotherUserIsTheirs)
{
    if (!LocalUdp::OwnersKnown())
        GTEST_SKIP() << "no socket tables on this system";
    // Sending under another user's number needs root, so an ordinary run skips this test.
    if (!kxtest::CanActAsOtherUser())
        GTEST_SKIP() << "only root can send as another user";
    Listener listener;
    ASSERT_TRUE(listener.bound);
    kxtest::OtherUserSender other("hello", listener.Port(), 500);
    ASSERT_TRUE(other.Sent());
    const QNetworkDatagram d = listener.Next();
    ASSERT_EQ(d.data(), QByteArray("hello"));
    const quint16 port = quint16(d.senderPort());
    // The same sender is asked about twice: it is not the current user's, and it is the other
    // user's. An unknown owner would pass the first check but not the second.
    EXPECT_FALSE(LocalUdp::SenderOwnedBy(d.senderAddress(), port, LocalUdp::CurrentUserId()));
    EXPECT_TRUE(LocalUdp::SenderOwnedBy(d.senderAddress(), port, kxtest::kOtherUid));
}
