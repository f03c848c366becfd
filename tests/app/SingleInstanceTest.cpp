// The hand-off of a file to a running copy, over real sockets on 127.0.0.1.
#include "app/SingleInstance.h"
#include "core/platform/Folders.h"
#include "core/platform/LocalUdpOwner.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHostAddress>
#include <QLockFile>
#include <QNetworkDatagram>
#include <QThread>
#include <QUdpSocket>

#include <atomic>
#include <thread>

TEST(SingleInstance, HandOffReachesOnlyACopyOfTheSameUserAndWaitsForItsRead)
{
    if (!LocalUdp::OwnersKnown())
        GTEST_SKIP() << "no socket tables on this system";
    const uint me = LocalUdp::CurrentUserId();
    const QByteArray datagram = HandOffDatagram(QStringLiteral("/tmp/a b.svg"));
    EXPECT_EQ(datagram, QByteArray("LOADFILE:/tmp/a b.svg"));

    QUdpSocket running;
    ASSERT_TRUE(running.bind(QHostAddress::LocalHost, 0));
    const quint16 port = running.localPort();

    // The listener is not this user's: nothing is sent, the caller runs its own copy.
    EXPECT_FALSE(HandOff(datagram, port, me + 1, 1000));
    EXPECT_FALSE(running.waitForReadyRead(100));

    // This user's copy reads the datagram at its next tick and finds its sender still
    // there, owned by the same user.
    std::atomic<bool> done{false};
    bool handed = false;
    std::thread second([&] {
        handed = HandOff(datagram, port, me, 5000);
        done = true;
    });
    ASSERT_TRUE(running.waitForReadyRead(10000));
    QThread::msleep(300); // a status tick later
    const QNetworkDatagram d = running.receiveDatagram();
    const bool owned = LocalUdp::SenderOwnedBy(d.senderAddress(), quint16(d.senderPort()), me);
    const bool waited = !done;
    second.join();
    EXPECT_TRUE(handed);
    EXPECT_EQ(d.data(), datagram);
    EXPECT_TRUE(owned);
    EXPECT_TRUE(waited) << "the hand-off closed its socket before the copy read";

    // Nobody listens: no hand-off.
    running.close();
    EXPECT_FALSE(HandOff(datagram, port, me, 1000));
}

// The lock taken on a thread stands for this copy as the one taken in place did: other
// probes fail while it is held, a lock another holder has is not taken, and it goes when
// released, also while it is still being taken.
TEST(SingleInstance, TheLockTakenOnAThreadHoldsOffOtherCopiesUntilReleased)
{
    const QString before = SettingsFolderCache();
    SettingsFolderCache() = kxtest::MakeTempFolder("lock") + QStringLiteral("/settings");
    const QString path = InstanceLockPath();
    ASSERT_FALSE(QFile::exists(path));
    EXPECT_TRUE(NoInstanceRunning());
    EXPECT_FALSE(QFile::exists(path)) << "the probe left its lock file";

    StartTakingInstanceLock();
    EXPECT_TRUE(InstanceLockTaken());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(NoInstanceRunning()) << "this copy's own lock counts as none running";
    {
        QLockFile other(path);
        EXPECT_FALSE(other.tryLock(0)) << "another copy took the lock held";
    }
    ReleaseInstanceLock();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(InstanceLockTaken());
    EXPECT_TRUE(NoInstanceRunning());

    {
        QLockFile other(path);
        ASSERT_TRUE(other.tryLock(0));
        EXPECT_FALSE(NoInstanceRunning());
        StartTakingInstanceLock();
        EXPECT_FALSE(InstanceLockTaken());
        EXPECT_TRUE(QFile::exists(path));
    }
    EXPECT_FALSE(QFile::exists(path));

    // Released at once after the start: the thread is waited for and nothing stays.
    StartTakingInstanceLock();
    ReleaseInstanceLock();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(TakeInstanceLock());
    EXPECT_TRUE(InstanceLockTaken());
    ReleaseInstanceLock();
    EXPECT_FALSE(QFile::exists(path));
    SettingsFolderCache() = before;
}
