/*
 * Checks that overlapping jobs share one request to the desktop not to go idle, and that the job
 * count works without a session bus. A private bus daemon is started and a fake inhibitor service
 * registered on it, after the session address in the environment has been pointed there. Jobs
 * start and end on worker threads while the test thread runs an event loop, which the fake needs
 * in order to reply.
 */
#include "core/platform/KeepAwake.h"
#include "core/platform/TimerResolution.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <functional>

namespace {

// The desktop's idle inhibitor as the test plays it.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // Keeps the calls in order of arrival, so the test can check their number as well as their
    // sequence.
    QStringList calls;

public slots:
    uint Inhibit(const QString &application, const QString &reason)
    {
        calls << QStringLiteral("Inhibit %1").arg(application);
        // An empty reason yields cookie 0. Seeing 4711 come back in UnInhibit proves that a reason
        // was given and that the cookie was kept.
        return reason.isEmpty() ? 0 : 4711;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }
};

// Runs work on a thread of its own, as the streaming thread calls it, while this thread
// keeps serving the fake service.
void RunOnWorker(const std::function<void()> &work)
{
    QThread *t = QThread::create(work);
    QEventLoop loop;
    // Connected before the start, so even work that ends at once still stops the loop: the signal
    // is queued for this thread and handled in exec.
    QObject::connect(t, &QThread::finished, &loop, &QEventLoop::quit);
    t->start();
    loop.exec();
    // The finished signal comes shortly before the thread has really ended, and a QThread must not
    // be deleted while it runs.
    t->wait();
    delete t;
}

TEST(KeepAwakeTest, WithoutASessionBusOnlyTheCountMoves)
{
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QElapsedTimer clock;
    clock.start();
    // The argument says whether the system may sleep: false starts a job and raises the count,
    // true ends one and lowers it.
    KeepSystemAwake(false);
    EXPECT_EQ(KeepAwakeUsers(), 1);
    EXPECT_FALSE(SystemKeptAwake());
    KeepSystemAwake(true);
    EXPECT_EQ(KeepAwakeUsers(), 0);
    // An absent bus must not hold up the caller, for example by waiting for a reply until a
    // timeout.
    EXPECT_LT(clock.elapsed(), 5000);
    if (!saved.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
}

TEST(KeepAwakeTest, AsksTheIdleInhibitorOnAPrivateBus)
{
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    QProcess bus;
    // Without forking, the daemon stays this process's child and can be ended by kill. It prints
    // its address to standard output, where the test reads it.
    bus.start(daemon, {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(bus.waitForStarted(5000));
    ASSERT_TRUE(bus.waitForReadyRead(5000));
    const QByteArray address = bus.readLine().trimmed();
    ASSERT_FALSE(address.isEmpty());
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // Must be set before the first job starts, so that the inhibitor is looked for on the private
    // bus and not on the user's desktop.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    {
        QDBusConnection service = QDBusConnection::connectToBus(QString::fromLatin1(address), "fake-screensaver");
        ASSERT_TRUE(service.isConnected());
        FakeScreenSaver fake;
        ASSERT_TRUE(service.registerService("org.freedesktop.ScreenSaver"));
        ASSERT_TRUE(service.registerObject("/org/freedesktop/ScreenSaver", &fake, QDBusConnection::ExportAllSlots));

        // Two overlapping jobs: one inhibition from the first start to the last end.
        RunOnWorker([] { KeepSystemAwake(false); });
        EXPECT_TRUE(SystemKeptAwake());
        RunOnWorker([] { KeepSystemAwake(false); });
        RunOnWorker([] { KeepSystemAwake(true); });
        EXPECT_TRUE(SystemKeptAwake());
        RunOnWorker([] { KeepSystemAwake(true); });
        EXPECT_FALSE(SystemKeptAwake());
        // The count runs 1, 2, 1, 0, but only the steps from 0 to 1 and from 1 to 0 reach the bus.
        EXPECT_EQ(fake.calls, (QStringList{"Inhibit KerfXpert", "UnInhibit 4711"}));
        EXPECT_EQ(KeepAwakeUsers(), 0);
        service.unregisterObject("/org/freedesktop/ScreenSaver");
    }
    // Comes after the block, when the local connection object is gone, and before the daemon is
    // ended.
    QDBusConnection::disconnectFromBus("fake-screensaver");
    bus.kill();
    bus.waitForFinished(5000);
    if (saved.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
}

} // namespace

#include "KeepAwakeTest.moc"
