#include "CoreGui/laser/NetworkThread.h"

#include "CoreGui/laser/ByteRingBuffer.h"
#include "CoreGui/laser/ConnectionSupport_p.h"
#include "CoreGui/laser/Connection_TCP.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QTcpSocket>

#include <algorithm>

NetworkThread::NetworkThread(Connection_TCP *owner)
    : owner(owner), address(owner->address), port(owner->remotePort),
      receiveRing(owner->receiveRing), sendRing(owner->sendRing)
{
}

NetworkThread::~NetworkThread() = default;

void NetworkThread::CountSent()
{
    if (!socket)
        return;
    const int left = int(std::min<qint64>(socket->bytesToWrite(), inSocket));
    sendRing.Discard(inSocket - left);
    inSocket = left;
}

void NetworkThread::DropSocket()
{
    if (socket) {
        socket->abort();
        socket.reset();
    }
    inSocket = 0;
    if (connected) {
        connected = false;
        const int held = sendRing.Count();
        if (held > 0 && !owner->interrupted) {
            owner->interrupted = true;
            qCDebug(lcKerfXpert) << "Transfer interrupted:" << held
                     << "bytes not sent; held until resent or discarded";
        }
    }
}

int NetworkThread::ReadSocket()
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
        DropSocket();
        return 0;
    }
    if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(1)) {
        if (socket->state() != QAbstractSocket::ConnectedState)
            DropSocket();
        return 0;
    }
    const int maxRead = std::min(receiveRing.Free(), 1024);
    int total = 0;
    char buffer[1024];
    while (!stopRequest) {
        const qint64 got = socket->read(buffer, std::max(1, maxRead));
        if (got <= 0)
            break;
        int put = 0;
        while (put < got && !stopRequest) {
            const int n = receiveRing.Write(buffer + put, int(got) - put);
            put += n;
            if (n == 0)
                QThread::msleep(1);
        }
        LogTraffic("  I:", buffer, int(got));
        total += int(got);
    }
    return total;
}

void NetworkThread::run()
{
    while (!stopRequest) {
        if (!socket) {
            connected = false;
            socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(address, port, QIODevice::ReadWrite);
            if (!socket->waitForConnected(1500)) {
                socket.reset();
                for (int waited = 0; waited < 100 && !stopRequest; waited += 10)
                    QThread::msleep(10);
                continue;
            }
            inSocket = 0;
            connected = true;
        }
        if (socket->bytesToWrite() > 0)
            socket->waitForBytesWritten(0);
        CountSent();
        bool sent = false;
        const int amount = owner->interrupted ? 0 : sendRing.Count() - inSocket;
        if (amount > 0) {
            char chunk[256];
            const int len = sendRing.Peek(chunk, std::min(256, amount), inSocket);
            int done = 0;
            while (done < len) {
                const qint64 w = socket->write(chunk + done, len - done);
                if (w < 0)
                    break;
                done += int(w);
                inSocket += int(w);
                socket->waitForBytesWritten(1);
                if (socket->state() != QAbstractSocket::ConnectedState) {
                    qCDebug(lcKerfXpert) << "Socket write error:" << socket->errorString();
                    break;
                }
                CountSent();
            }
            LogTraffic("O:", chunk, done);
            sent = done > 0;
            if (socket->state() != QAbstractSocket::ConnectedState) {
                DropSocket();
                continue;
            }
        }
        const int got = ReadSocket();
        if (!sent && got == 0)
            QThread::msleep(2);
    }
    if (socket) {
        socket->abort();
        socket.reset();
    }
    connected = false;
}
