#include "app/SingleInstance.h"

#include "app/StartupArguments.h"

#include "core/base/GlobalFlags.h"
#include "core/platform/Folders.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QLockFile>
#include <QUdpSocket>

#include <memory>

namespace {
const quint16 kHandOffPort = 19840;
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

bool SendToRunningInstance(const QStringList &arguments, const QString &file)
{
    if (arguments.isEmpty() || file.isEmpty())
        return false;
    const QString first = arguments.first();
    if (first == QLatin1String("-l") || first == QLatin1String("-p") || first == QLatin1String("-d"))
        return false;
    if (NoInstanceRunning())
        return false;
    const QString path = CommandLineFilePath(file);
    QUdpSocket socket;
    const QByteArray datagram = HandOffDatagram(path);
    if (socket.writeDatagram(datagram, QHostAddress::LocalHost, kHandOffPort) != datagram.size()) {
        qWarning() << "sendto failed with error:" << socket.errorString();
        return false;
    }
    return true;
}
