#pragma once

#include "CoreGui/laser/ByteRingBuffer.h"
#include "CoreGui/laser/Connection.h"

#include <QHostAddress>

#include <atomic>

class NetworkThread;

// One TCP stream to a controller (kind 3), kept by a NetworkThread that reconnects while
// the connection is open; Write never blocks.
class Connection_TCP : public Connection
{
    Q_OBJECT
public:
    Connection_TCP();
    ~Connection_TCP() override;

    int GetType() override { return 3; }
    bool IsOpen() override;
    bool OpenAndWait(int ms) override;
    void Open() override;
    void Close() override;
    int Write(const char *bytes, int n) override;
    using Connection::Write;
    void WaitForRoom(int n) override;
    bool ReadAll(QByteArray &bytes) override;
    bool ReadLine(QByteArray &bytes) override;

    bool TransferInterrupted() override { return interrupted; }
    int HeldOutputSize() override { return interrupted ? sendRing.Count() : 0; }
    void ResendHeldOutput() override { interrupted = false; }
    void DiscardHeldOutput() override;

    // Ports of a TCP, relay or UDP link; no other effect.
    void SetPorts(quint16 localPort, quint16 remotePort);
    void SetAddress(const QString &text);
    void StopThread();

    QHostAddress Address() const { return address; }
    quint16 LocalPort() const { return localPort; }
    quint16 RemotePort() const { return remotePort; }

private:
    friend class NetworkThread;
    NetworkThread *thread = nullptr;
    QHostAddress address;
    quint16 remotePort = 0;
    quint16 localPort = 0;
    ByteRingBuffer receiveRing{16384};
    ByteRingBuffer sendRing{32768};
    std::atomic<bool> interrupted{false};
};
