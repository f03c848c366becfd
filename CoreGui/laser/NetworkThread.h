#pragma once

#include "CoreGui/laser/IoThread.h"

#include <QHostAddress>

#include <memory>

class ByteRingBuffer;
class Connection_TCP;
class QTcpSocket;

// The I/O thread of Connection_TCP. It alone touches the socket.
class NetworkThread : public IoThread
{
    Q_OBJECT
public:
    explicit NetworkThread(Connection_TCP *owner);
    ~NetworkThread() override;

    std::atomic<bool> connected{false};

protected:
    void run() override;

private:
    int ReadSocket();
    void DropSocket(); // after a failure: holds any output still waiting
    void CountSent();

    Connection_TCP *owner;
    const QHostAddress address;
    const quint16 port;
    ByteRingBuffer &receiveRing;
    ByteRingBuffer &sendRing;
    std::unique_ptr<QTcpSocket> socket;
    int inSocket = 0; // bytes handed to the socket and still counted in the send ring
};
