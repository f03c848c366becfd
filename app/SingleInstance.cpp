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

namespace {
const int kHandOffWaitMs = 10000;
// How long the sending socket outlives the listener's read: the reader looks up the
// sender's owner right after taking the datagram.
const int kAfterReadMs = 250;
bool gFirstInstance = true;
std::unique_ptr<QLockFile> gLock;
}

QString InstanceLockPath()
{
    return SettingsFolder() + QStringLiteral("/KerfXpertMutex.lock");
}

bool NoInstanceRunning()
{
    if (gLock && gLock->isLocked())
        return true;
    QLockFile probe(InstanceLockPath());
    // A lock left by a crashed copy is stale and taken over.
    if (!probe.tryLock(0))
        return false;
    probe.unlock();
    return true;
}

bool TakeInstanceLock()
{
    QDir().mkpath(QFileInfo(InstanceLockPath()).absolutePath());
    gLock = std::make_unique<QLockFile>(InstanceLockPath());
    gLock->setStaleLockTime(0);
    if (gLock->tryLock(0))
        return true;
    gLock.reset();
    return false;
}

void ReleaseInstanceLock()
{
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
