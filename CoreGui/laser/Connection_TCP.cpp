#include "CoreGui/laser/Connection_TCP.h"

#include "CoreGui/laser/ConnectionSetup.h"
#include "CoreGui/laser/ConnectionSupport_p.h"
#include "CoreGui/laser/NetworkThread.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>

Connection_TCP::Connection_TCP() = default;

Connection_TCP::~Connection_TCP()
{
    StopThread();
}

bool Connection_TCP::IsOpen()
{
    return thread && thread->connected;
}

void Connection_TCP::Open()
{
    if (thread)
        return;
    thread = new NetworkThread(this);
    thread->start();
    thread->setPriority(QThread::HighPriority);
}

bool Connection_TCP::OpenAndWait(int ms)
{
    Open();
    PollUntil(ms, 15, [this] { return IsOpen(); });
    return IsOpen();
}

void Connection_TCP::StopThread()
{
    StopIoThread(thread);
}

void Connection_TCP::Close()
{
    StopThread();
    receiveRing.Clear();
    sendRing.Clear();
    interrupted = false;
}

int Connection_TCP::Write(const char *bytes, int n)
{
    if (n <= 0 || interrupted)
        return 0;
    return sendRing.Write(bytes, n);
}

void Connection_TCP::WaitForRoom(int n)
{
    PollUntil(2000, 3, [this, n] { return sendRing.Free() >= n || !IsOpen(); });
}

bool Connection_TCP::ReadAll(QByteArray &bytes)
{
    const int before = bytes.size();
    char buffer[4096];
    int n;
    while ((n = receiveRing.Read(buffer, int(sizeof buffer))) > 0)
        bytes.append(buffer, n);
    return bytes.size() > before;
}

bool Connection_TCP::ReadLine(QByteArray &bytes)
{
    if (receiveRing.Count() == 0)
        return false;
    QByteArray line(receiveRing.Capacity(), Qt::Uninitialized);
    int dropped = 0;
    const int n = receiveRing.ReadLineOrDrop(line.data(), line.size(), dropped);
    if (dropped > 0)
        qWarning().noquote() << QStringLiteral("TCP: dropped %1 bytes of a reply longer than %2 bytes")
                                    .arg(dropped).arg(line.size());
    line.truncate(n);
    bytes = line;
    return n > 0;
}

void Connection_TCP::DiscardHeldOutput()
{
    if (!interrupted)
        return;
    sendRing.Clear();
    interrupted = false;
}

void Connection_TCP::SetPorts(quint16 local, quint16 remote)
{
    localPort = local;
    remotePort = remote;
}

void Connection_TCP::SetAddress(const QString &text)
{
    StopThread();
    address = QHostAddress(NormalizedDottedAddress(text));
    if (localPort == 0)
        qCDebug(lcKerfXpert) << "Connection failed - ports not set";
}
