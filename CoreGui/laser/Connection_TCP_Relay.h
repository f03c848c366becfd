#pragma once

#include "CoreGui/laser/Connection.h"

#include <QHostAddress>
#include <QList>
#include <QMutex>

#include <atomic>

class NetworkThread_R;

// One framed message to or from the relay device: type byte and payload.
struct RelayMessage
{
    char type = 'L';
    QByteArray payload;
};

// The network relay device "KerfXpert Bridge" (kind 4): every write travels as framed
// messages (type, 16-bit big-endian length, payload) over one TCP stream, and replies
// come back as whole messages.
class Connection_TCP_Relay : public Connection
{
    Q_OBJECT
public:
    // Largest payload of one frame the sending side builds.
    static constexpr int MaxPayload = 2048;

    Connection_TCP_Relay();
    ~Connection_TCP_Relay() override;

    int GetType() override { return 4; }
    bool IsOpen() override;
    bool OpenAndWait(int ms) override;
    void Open() override;
    void Close() override;
    void Shutdown() override;
    // Queues the bytes as messages of at most MaxPayload bytes each; waits while two
    // messages are queued on an open link. Returns n, or the bytes queued before an
    // interrupted transfer stopped taking more.
    int Write(const char *bytes, int n) override;
    using Connection::Write;
    void WaitForDrain(int ms) override;
    // The oldest received message's payload; one message per call.
    bool ReadAll(QByteArray &bytes) override;
    bool ReadLine(QByteArray &bytes) override { return ReadAll(bytes); }

    bool TransferInterrupted() override { return interrupted; }
    int HeldOutputSize() override;
    void ResendHeldOutput() override { interrupted = false; }
    void DiscardHeldOutput() override;

    bool ConnectFailed();
    void SetPorts(quint16 localPort, quint16 remotePort);
    void SetAddress(const QString &text);
    void StopThread();

private:
    friend class NetworkThread_R;
    int SendQueueSize();
    void ClearQueues();

    NetworkThread_R *thread = nullptr;
    QHostAddress address;
    quint16 remotePort = 0;
    quint16 localPort = 0;
    QMutex receiveMutex;
    QMutex sendMutex;
    QList<RelayMessage> receiveQueue;
    QList<RelayMessage> sendQueue;
    std::atomic<bool> interrupted{false};
};
