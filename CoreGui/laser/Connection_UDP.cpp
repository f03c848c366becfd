#include "CoreGui/laser/Connection_UDP.h"

#include "CoreGui/laser/ConnectionSetup.h"
#include "CoreGui/laser/ConnectionSupport_p.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QStringList>
#include <QUdpSocket>

Connection_UDP::Connection_UDP() = default;

Connection_UDP::~Connection_UDP()
{
    Close();
}

void Connection_UDP::Open()
{
    if (socket)
        return;
    socket = std::make_unique<QUdpSocket>();
    if (!socket->bind(QHostAddress::Any, localPort)) {
        qCDebug(lcKerfXpert) << "Connection failed";
        SetLastError(socket->errorString());
        socket.reset();
    }
}

bool Connection_UDP::OpenAndWait(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (IsOpen())
            break;
        Open();
        if (!IsOpen())
            QThread::msleep(15);
    }
    return IsOpen();
}

void Connection_UDP::Close()
{
    socket.reset();
}

int Connection_UDP::Write(const char *bytes, int n)
{
    if (!socket || n <= 0)
        return 0;
    LogTraffic("O:", bytes, n);
    return int(socket->writeDatagram(bytes, n, address, remotePort));
}

bool Connection_UDP::ReadAll(QByteArray &bytes)
{
    if (!socket || !socket->hasPendingDatagrams())
        return false;
    const int before = bytes.size();
    const qint64 size = socket->pendingDatagramSize();
    bytes.resize(before + int(std::max<qint64>(0, size)));
    QHostAddress sender;
    quint16 senderPort = 0;
    const qint64 got = socket->readDatagram(bytes.data() + before, std::max<qint64>(0, size),
                                            &sender, &senderPort);
    // Only the controller's own address and port are answers.
    if (got < 0 || !sender.isEqual(address, QHostAddress::TolerantConversion)
        || senderPort != remotePort) {
        bytes.resize(before);
        return false;
    }
    bytes.resize(before + int(got));
    LogTraffic("I:", bytes);
    return true;
}

void Connection_UDP::SetPorts(quint16 local, quint16 remote)
{
    localPort = local;
    remotePort = remote;
}

void Connection_UDP::SetAddress(const QString &text)
{
    Close();
    address = QHostAddress(NormalizedDottedAddress(text));
    if (remotePort == 0)
        qCDebug(lcKerfXpert) << "Connection failed - ports not set";
}
