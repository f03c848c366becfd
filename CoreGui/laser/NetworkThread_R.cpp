#include "CoreGui/laser/NetworkThread_R.h"

#include "CoreGui/laser/ConnectionSupport_p.h"
#include "CoreGui/laser/Connection_TCP_Relay.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QTcpSocket>

#include <algorithm>

NetworkThread_R::NetworkThread_R(Connection_TCP_Relay *owner)
    : owner(owner), address(owner->address), port(owner->remotePort)
{
}

NetworkThread_R::~NetworkThread_R() = default;

bool NetworkThread_R::Connect()
{
    if (stopRequest || (socket && socket->state() == QAbstractSocket::ConnectedState))
        return true;
    connected = false;
    if (!socket)
        socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(address, port, QIODevice::ReadWrite);
    if (!stopRequest)
        socket->waitForConnected(1500);
    if (socket->state() == QAbstractSocket::ConnectedState) {
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 4096);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        partial.clear();
        expectedLength = 0;
        headerDone = false;
        frontInFlight = false;
        connected = true;
        return true;
    }
    const QAbstractSocket::SocketError e = socket->error();
    if (e != QAbstractSocket::SocketTimeoutError || DebugLogging)
        qCDebug(lcKerfXpert) << "Relay connect failed:" << socket->errorString();
    if (e == QAbstractSocket::ConnectionRefusedError || e == QAbstractSocket::HostNotFoundError
        || e == QAbstractSocket::SocketTimeoutError || e == QAbstractSocket::NetworkError)
        connectFailed = true;
    socket->abort();
    return false;
}

void NetworkThread_R::DropSocket()
{
    if (socket) {
        socket->abort();
        socket.reset();
    }
    frontInFlight = false;
    partial.clear();
    expectedLength = 0;
    headerDone = false;
    if (connected) {
        connected = false;
        QMutexLocker lock(&owner->sendMutex);
        const int held = owner->sendQueue.size();
        if (held > 0 && !owner->interrupted) {
            owner->interrupted = true;
            qCDebug(lcKerfXpert) << "Transfer interrupted:" << held
                     << "messages not sent; held until resent or discarded";
        }
    }
}

int NetworkThread_R::ReadSocket()
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
        DropSocket();
        return 0;
    }
    if (socket->bytesAvailable() == 0) {
        // Polls the socket without waiting.
        socket->waitForReadyRead(0);
        if (socket->state() != QAbstractSocket::ConnectedState) {
            DropSocket();
            return 0;
        }
        if (socket->bytesAvailable() == 0)
            return 0;
    }
    int total = 0;
    char buffer[1024];
    for (;;) {
        const int missing = headerDone ? expectedLength - partial.size() : 3 - partial.size();
        const qint64 got = socket->read(buffer, std::min(missing, int(sizeof buffer)));
        if (got <= 0)
            break;
        partial.append(buffer, int(got));
        LogTraffic("  I:", buffer, int(got));
        total += int(got);
        if (!headerDone && partial.size() == 3) {
            messageType = partial.at(0);
            expectedLength = (quint8(partial.at(1)) << 8) | quint8(partial.at(2));
            partial.clear();
            headerDone = expectedLength > 0; // a zero length makes no message
        } else if (headerDone && partial.size() == expectedLength) {
            RelayMessage message;
            message.type = messageType;
            message.payload = partial;
            {
                QMutexLocker lock(&owner->receiveMutex);
                owner->receiveQueue.append(message);
            }
            partial.clear();
            expectedLength = 0;
            headerDone = false;
        }
    }
    return total;
}

void NetworkThread_R::run()
{
    QElapsedTimer idle;
    idle.start();
    while (!stopRequest) {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
            if (!Connect()) {
                for (int waited = 0; waited < 100 && !stopRequest; waited += 10)
                    QThread::msleep(10);
                continue;
            }
            if (stopRequest)
                break;
        }
        bool sent = false;
        if (socket->bytesToWrite() > 0)
            socket->waitForBytesWritten(0);
        if (frontInFlight && socket->bytesToWrite() == 0) {
            QMutexLocker lock(&owner->sendMutex);
            if (!owner->sendQueue.isEmpty())
                owner->sendQueue.removeFirst();
            frontInFlight = false;
        }
        if (!frontInFlight && !owner->interrupted) {
            QByteArray frame;
            {
                QMutexLocker lock(&owner->sendMutex);
                if (!owner->sendQueue.isEmpty()) {
                    allSent = false;
                    const RelayMessage &m = owner->sendQueue.first();
                    const int length = int(m.payload.size());
                    frame.reserve(3 + length);
                    frame.append(m.type);
                    frame.append(char((length >> 8) & 0xFF));
                    frame.append(char(length & 0xFF));
                    frame.append(m.payload);
                }
            }
            if (!frame.isEmpty()) {
                int done = 0;
                while (done < frame.size()) {
                    const qint64 w = socket->write(frame.constData() + done, frame.size() - done);
                    if (w < 0)
                        break;
                    done += int(w);
                    socket->waitForBytesWritten(1);
                    if (socket->state() != QAbstractSocket::ConnectedState)
                        break;
                }
                LogTraffic("O:", frame.left(done));
                if (socket->state() != QAbstractSocket::ConnectedState) {
                    qCDebug(lcKerfXpert) << "Socket write error:" << socket->errorString();
                    DropSocket();
                    continue;
                }
                frontInFlight = done == frame.size();
                sent = done > 0;
                idle.restart();
            }
        }
        if (!frontInFlight && socket->bytesToWrite() == 0 && !allSent) {
            QMutexLocker lock(&owner->sendMutex);
            if (owner->sendQueue.isEmpty())
                allSent = true;
        }
        const int got = ReadSocket();
        if (got > 0)
            idle.restart();
        if (!sent && got == 0 && idle.nsecsElapsed() > 500000) {
            QThread::msleep(1);
            idle.restart();
        }
    }
    if (socket) {
        socket->abort();
        socket.reset();
    }
    connected = false;
}
