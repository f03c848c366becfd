#include "CoreGui/laser/Connection_Serial_Async.h"

#include "CoreGui/laser/ConnectionSupport_p.h"
#include "CoreGui/laser/SerialThread.h"

#include <QDebug>
#include <QElapsedTimer>

#include <cstdlib>

Connection_Serial_Async::Connection_Serial_Async() = default;

Connection_Serial_Async::~Connection_Serial_Async()
{
    StopIoThread(thread);
}

bool Connection_Serial_Async::IsOpen()
{
    return thread && thread->portOpen;
}

void Connection_Serial_Async::Open()
{
    if (thread)
        return;
    thread = new SerialThread(this);
    thread->start(QThread::HighPriority);
}

bool Connection_Serial_Async::OpenAndWait(int ms)
{
    Open();
    if (!IsOpen())
        PollUntil(ms, 15, [this] { return IsOpen() || !thread || thread->searchFailed; });
    return IsOpen();
}

void Connection_Serial_Async::ClosePort()
{
    StopIoThread(thread);
    receiveRing.Clear();
    sendRing.Clear();
}

void Connection_Serial_Async::Close()
{
    ClosePort();
    interrupted = false;
}

void Connection_Serial_Async::Shutdown()
{
    if (thread) {
        thread->closeWhenDrained = true;
        wakeup.Wake();
        thread->wait(2000);
        StopIoThread(thread);
    }
    receiveRing.Clear();
    sendRing.Clear();
    interrupted = false;
}

void Connection_Serial_Async::ResetDevice()
{
    if (thread) {
        thread->resetRequest = true;
        wakeup.Wake();
    }
}

int Connection_Serial_Async::Write(const char *bytes, int n)
{
    if (n <= 0 || interrupted)
        return 0;
    const int taken = sendRing.Write(bytes, n);
    if (taken > 0)
        wakeup.Wake();
    return taken;
}

void Connection_Serial_Async::WaitForRoom(int n)
{
    PollUntil(1000, 3, [this, n] { return sendRing.Free() >= n || !IsOpen(); });
}

void Connection_Serial_Async::Flush()
{
    if (!IsOpen())
        return;
    thread->flushRequest = true;
    wakeup.Wake();
    receiveRing.Clear();
}

void Connection_Serial_Async::WaitForDrain(int ms)
{
    if (!thread)
        return;
    thread->drainPending = true;
    wakeup.Wake();
    PollUntil(std::abs(ms), 2, [this] { return !thread->drainPending || !IsOpen() || interrupted; });
}

bool Connection_Serial_Async::ReadAll(QByteArray &bytes)
{
    const int before = bytes.size();
    char buffer[2048];
    int n;
    while ((n = receiveRing.Read(buffer, int(sizeof buffer))) > 0)
        bytes.append(buffer, n);
    return bytes.size() > before;
}

bool Connection_Serial_Async::ReadLine(QByteArray &bytes)
{
    bytes.clear();
    char buffer[2048];
    int dropped = 0;
    const int n = receiveRing.ReadLineOrDrop(buffer, int(sizeof buffer), dropped);
    if (dropped > 0)
        qWarning().noquote() << QStringLiteral("Serial: dropped %1 bytes of a reply longer than %2 bytes")
                                    .arg(dropped).arg(int(sizeof buffer));
    if (n > 0)
        bytes = QByteArray(buffer, n);
    return n > 0;
}

bool Connection_Serial_Async::WaitForInput(int ms)
{
    receiveRing.WaitForData(ms);
    return true;
}

bool Connection_Serial_Async::ReadLineWait(QByteArray &bytes, int ms)
{
    bytes.clear();
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (ReadLine(bytes))
            return true;
        const qint64 left = ms - timer.elapsed();
        if (left <= 0)
            return false;
        receiveRing.WaitForData(int(left));
    }
}

void Connection_Serial_Async::DiscardHeldOutput()
{
    if (!interrupted)
        return;
    sendRing.Clear();
    interrupted = false;
}
