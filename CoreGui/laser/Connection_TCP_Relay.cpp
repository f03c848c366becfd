#include "CoreGui/laser/Connection_TCP_Relay.h"

#include "CoreGui/laser/ConnectionSetup.h"
#include "CoreGui/laser/ConnectionSupport_p.h"
#include "CoreGui/laser/NetworkThread_R.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>

Connection_TCP_Relay::Connection_TCP_Relay() = default;

Connection_TCP_Relay::~Connection_TCP_Relay()
{
    StopThread();
}

bool Connection_TCP_Relay::IsOpen()
{
    return thread && thread->connected;
}

bool Connection_TCP_Relay::ConnectFailed()
{
    return thread && thread->connectFailed;
}

void Connection_TCP_Relay::Open()
{
    if (thread)
        return;
    thread = new NetworkThread_R(this);
    thread->start();
    thread->setPriority(QThread::HighPriority);
}

bool Connection_TCP_Relay::OpenAndWait(int ms)
{
    Open();
    PollUntil(ms, 15, [this] { return IsOpen() || !thread || thread->connectFailed; });
    return IsOpen();
}

void Connection_TCP_Relay::ClearQueues()
{
    {
        QMutexLocker lock(&sendMutex);
        sendQueue.clear();
    }
    QMutexLocker lock(&receiveMutex);
    receiveQueue.clear();
}

void Connection_TCP_Relay::StopThread()
{
    StopIoThread(thread);
    ClearQueues();
}

void Connection_TCP_Relay::Close()
{
    StopThread();
    interrupted = false;
}

int Connection_TCP_Relay::SendQueueSize()
{
    QMutexLocker lock(&sendMutex);
    return sendQueue.size();
}

void Connection_TCP_Relay::Shutdown()
{
    // Bounded like the other I/O stops: a relay that takes nothing must not hold it.
    PollUntil(2000, 10, [this] {
        return SendQueueSize() == 0 || !thread || thread->allSent || interrupted;
    });
    Close();
}

int Connection_TCP_Relay::Write(const char *bytes, int n)
{
    if (n <= 0)
        return 0;
    // A payload larger than one frame travels as several messages.
    for (int offset = 0; offset < n; offset += MaxPayload) {
        if (interrupted)
            return offset;
        RelayMessage message;
        message.type = 'L';
        message.payload = QByteArray(bytes + offset, std::min(MaxPayload, n - offset));
        while (IsOpen() && !interrupted && SendQueueSize() >= 2)
            QThread::msleep(10);
        QMutexLocker lock(&sendMutex);
        sendQueue.append(message);
        // Under the queue's lock, so a drain or shutdown never sees a stale "all sent".
        if (thread)
            thread->allSent = false;
    }
    return n;
}

void Connection_TCP_Relay::WaitForDrain(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (IsOpen() && SendQueueSize() > 0 && !thread->allSent && !interrupted
           && timer.elapsed() < ms)
        QThread::msleep(10);
}

bool Connection_TCP_Relay::ReadAll(QByteArray &bytes)
{
    QMutexLocker lock(&receiveMutex);
    if (receiveQueue.isEmpty())
        return false;
    const RelayMessage message = receiveQueue.takeFirst();
    bytes.append(message.payload);
    return !message.payload.isEmpty();
}

int Connection_TCP_Relay::HeldOutputSize()
{
    if (!interrupted)
        return 0;
    QMutexLocker lock(&sendMutex);
    int total = 0;
    for (const RelayMessage &m : qAsConst(sendQueue))
        total += m.payload.size();
    return total;
}

void Connection_TCP_Relay::DiscardHeldOutput()
{
    if (!interrupted)
        return;
    {
        QMutexLocker lock(&sendMutex);
        sendQueue.clear();
    }
    interrupted = false;
}

void Connection_TCP_Relay::SetPorts(quint16 local, quint16 remote)
{
    localPort = local;
    remotePort = remote;
}

void Connection_TCP_Relay::SetAddress(const QString &text)
{
    StopThread();
    address = QHostAddress(NormalizedDottedAddress(text));
    if (localPort == 0)
        qCDebug(lcKerfXpert) << "Connection failed - ports not set";
}
