#pragma once

#include "CoreGui/laser/Connection.h"

#include <QHostAddress>

#include <memory>

class QUdpSocket;

// Single datagrams to and from a controller (kind 2), on the caller's thread.
class Connection_UDP : public Connection
{
    Q_OBJECT
public:
    Connection_UDP();
    ~Connection_UDP() override;

    int GetType() override { return 2; }
    bool IsOpen() override { return socket != nullptr; }
    bool OpenAndWait(int ms) override;
    // Binds a socket to the local port on any address.
    void Open() override;
    void Close() override;
    // One datagram; the bytes sent, or -1.
    int Write(const char *bytes, int n) override;
    using Connection::Write;
    // One whole datagram from the controller's address and port; others are discarded.
    bool ReadAll(QByteArray &bytes) override;
    bool ReadLine(QByteArray &) override { return false; }

    void SetPorts(quint16 localPort, quint16 remotePort);
    void SetAddress(const QString &text);
    QHostAddress Address() const { return address; }

private:
    QHostAddress address;
    std::unique_ptr<QUdpSocket> socket;
    quint16 remotePort = 0;
    quint16 localPort = 0;
};
