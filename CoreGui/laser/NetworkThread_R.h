#pragma once

#include "CoreGui/laser/IoThread.h"

#include <QByteArray>
#include <QHostAddress>

#include <memory>

class Connection_TCP_Relay;
class QTcpSocket;

// The I/O thread of Connection_TCP_Relay. It alone touches the socket.
class NetworkThread_R : public IoThread
{
    Q_OBJECT
public:
    explicit NetworkThread_R(Connection_TCP_Relay *owner);
    ~NetworkThread_R() override;

    std::atomic<bool> connected{false};
    std::atomic<bool> allSent{true};
    std::atomic<bool> connectFailed{false};

protected:
    void run() override;

private:
    bool Connect();
    int ReadSocket();
    void DropSocket();

    Connection_TCP_Relay *owner;
    const QHostAddress address;
    const quint16 port;
    std::unique_ptr<QTcpSocket> socket;
    QByteArray partial;
    int expectedLength = 0;
    char messageType = 0;
    bool headerDone = false;
    // The oldest queued message is on the wire; it leaves the queue once the socket has
    // passed all of it on.
    bool frontInFlight = false;
};
