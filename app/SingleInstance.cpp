#include "app/SingleInstance.h"

#include "app/StartupArguments.h"

#include "core/base/GlobalFlags.h"
#include "core/platform/Folders.h"
#include "core/platform/LocalCommandPorts.h"
#include "core/platform/LocalUdpOwner.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QLockFile>
#include <QThread>
#include <QUdpSocket>

#include <memory>
#include <system_error>
#include <thread>

namespace {
const int kHandOffWaitMs = 10000;
// How long the sending socket outlives the listener's read: the reader looks up the
// sender's owner right after taking the datagram.
const int kAfterReadMs = 250;
bool gFirstInstance = true;
std::unique_ptr<QLockFile> gLock;
// The thread taking the lock (StartTakingInstanceLock); gLock is its own until it is joined.
std::thread gTaking;

bool TakeLockAt(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    gLock = std::move(lock);
    return true;
}

void JoinTaking()
{
    if (gTaking.joinable())
        gTaking.join();
}
}

QString InstanceLockPath()
{
    return SettingsFolder() + QStringLiteral("/KerfXpertMutex.lock");
}

bool NoInstanceRunning()
{
    JoinTaking();
    if (gLock && gLock->isLocked())
        return true;
    // Without a lock file nobody holds the lock; a probe would make one and sync it to the
    // disk (and could not be made in a settings folder not made yet).
    const QString path = InstanceLockPath();
    if (!QFileInfo::exists(path))
        return true;
    QLockFile probe(path);
    // A lock left by a crashed copy is stale and taken over.
    if (!probe.tryLock(0))
        return false;
    probe.unlock();
    return true;
}

bool TakeInstanceLock()
{
    JoinTaking();
    gLock.reset();
    return TakeLockAt(InstanceLockPath());
}

void StartTakingInstanceLock()
{
    JoinTaking();
    gLock.reset();
    const QString path = InstanceLockPath();
    try {
        gTaking = std::thread([path] { TakeLockAt(path); });
    } catch (const std::system_error &) {
        TakeInstanceLock(); // no thread to be had: taken here
    }
}

bool InstanceLockTaken()
{
    JoinTaking();
    return gLock && gLock->isLocked();
}

void ReleaseInstanceLock()
{
    JoinTaking();
    gLock.reset();
}

bool IsFirstInstance()
{
    return gFirstInstance;
}

void SetFirstInstance(bool first)
{
    gFirstInstance = first;
}

QByteArray HandOffDatagram(const QString &path)
{
    return QByteArrayLiteral("LOADFILE:") + path.toUtf8();
}

bool HandOff(const QByteArray &datagram, quint16 port, uint uid, int waitMs)
{
    const bool owners = LocalUdp::OwnersKnown();
    if (owners && !LocalUdp::SenderOwnedBy(QHostAddress(QHostAddress::LocalHost), port, uid)) {
        qWarning() << "No copy of this user listens on port" << port;
        return false;
    }
    QUdpSocket socket;
    if (!socket.bind(QHostAddress::LocalHost, 0)
        || socket.writeDatagram(datagram, QHostAddress::LocalHost, port) != datagram.size()) {
        qWarning() << "sendto failed with error:" << socket.errorString();
        return false;
    }
    if (!owners)
        return true;
    QElapsedTimer waited;
    waited.start();
    do {
        QThread::msleep(20);
    } while (waited.elapsed() < waitMs && LocalUdp::ReceiveQueue(port, uid) > 0);
    QThread::msleep(kAfterReadMs);
    return true;
}

bool SendToRunningInstance(const QStringList &arguments, const QString &file)
{
    if (arguments.isEmpty() || file.isEmpty())
        return false;
    const QString first = arguments.first();
    if (first == QLatin1String("-l") || first == QLatin1String("-p") || first == QLatin1String("-d"))
        return false;
    // The running copy took a free port nobody can know: nothing to hand to.
    if (NoInstanceRunning() || LocalCommand::Port() == 0)
        return false;
    return HandOff(HandOffDatagram(CommandLineFilePath(file)), LocalCommand::Port(),
                   LocalUdp::CurrentUserId(), kHandOffWaitMs);
}
