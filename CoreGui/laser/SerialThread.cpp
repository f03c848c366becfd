/*
 * Runs the serial link in one loop: open a port, honour reset and flush requests, move bytes from
 * the send ring to the port, move input to the receive ring, then sleep if nothing happened.
 * Output stays in the send ring until the port reports it gone; inPort counts the bytes at the
 * ring's front that the port already holds. A lost link drops the port, and the next round
 * searches again, while unsent output is held. Other threads steer the loop through atomic flags
 * and the wakeup, and closeWhenDrained ends it once both ring and port are empty.
 */
#include "CoreGui/laser/SerialThread.h"

#include "CoreGui/laser/ByteRingBuffer.h"
#include "CoreGui/laser/ConnectionSupport_p.h"
#include "CoreGui/laser/Connection_Serial_Async.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QFileInfo>
#include <QSerialPort>

#include <algorithm>

// The rings and the wakeup are references into the owner, so the owner must outlive this thread;
// chunkSize is copied once, and later changes to it have no effect here.
SerialThread::SerialThread(Connection_Serial_Async *owner)
    : owner(owner), receiveRing(owner->receiveRing), sendRing(owner->sendRing),
      chunkSize(owner->chunkSize), wakeup(owner->wakeup)
{
}

void SerialThread::Wake()
{
    wakeup.Wake();
}

// Defined here because the header only declares QSerialPort, and the unique_ptr needs the complete
// type to delete it.
SerialThread::~SerialThread() = default;

bool SerialThread::OpenPort()
{
    bool wantedFailed = false;
    auto cancelled = [this] { return Cancelled(); };
    std::unique_ptr<QSerialPort> opened = owner->SearchAndOpen(cancelled, &portInfo, &wantedFailed);
    if (wantedFailed)
        owner->portFailed = true;
    if (!opened) {
        // A search cut short by a stop or a drain request doesn't count as failed.
        if (!Cancelled())
            searchFailed = true;
        return false;
    }
    owner->portFailed = false;
    port = std::move(opened);
    inPort = 0;
    // Returns true with portOpen still false; run checks stopRequest next and leaves through
    // ClosePort.
    if (stopRequest)
        return true;
    owner->PrepareOpenedPort(port.get(), [this] { return bool(stopRequest); });
    portOpen = true;
    return true;
}

// Example: with inPort 100 and 30 bytes still waiting in the port, 70 are discarded from the ring
// and inPort becomes 30. The minimum keeps the discarded amount from going negative.
void SerialThread::CountSent()
{
    if (!port)
        return;
    const int left = int(std::min<qint64>(port->bytesToWrite(), inPort));
    sendRing.Discard(inPort - left);
    inPort = left;
}

void SerialThread::ClosePort()
{
    qCDebug(lcKerfXpert) << "Entering serial port disconnect";
    if (port) {
        qCDebug(lcKerfXpert) << "Serial non null";
        if (port->error() == QSerialPort::TimeoutError)
            port->clearError();
        // Bounded: a device that takes nothing must not hold the close.
        QElapsedTimer timer;
        timer.start();
        while (port->isOpen() && port->error() == QSerialPort::NoError && port->bytesToWrite() > 0
               && timer.elapsed() < 500) {
            if (!port->waitForBytesWritten(50) && port->error() == QSerialPort::TimeoutError)
                port->clearError();
        }
        // Must come before the port is destroyed, since it asks the port what is left. Bytes that
        // did not leave stay in the ring, and with inPort at 0 the next port gets them from the
        // start.
        CountSent();
        port.reset();
    }
    inPort = 0;
    portInfo = SerialPortCandidate();
    portOpen = false;
    qCDebug(lcKerfXpert) << "Finishing serial port disconnect";
}

void SerialThread::LinkLost()
{
    port.reset();
    inPort = 0;
    portOpen = false;
    const int held = sendRing.Count();
    // The flag is raised only when output is waiting. While it is set, run sends nothing, even
    // over a reopened port, so a job can't resume halfway by itself.
    if (held > 0 && !owner->interrupted) {
        owner->interrupted = true;
        qCDebug(lcKerfXpert) << "Transfer interrupted:" << held << "bytes not sent; held until resent or discarded";
    }
}

int SerialThread::ReadPort()
{
    if (!port) {
        ClosePort();
        return 0;
    }
    // Takes what the system holds without waiting; WaitForWork does the waiting.
    if (port->bytesAvailable() == 0)
        port->waitForReadyRead(0);
    const qint64 waiting = port->bytesAvailable();
    if (waiting <= 0) {
        if (port->error() == QSerialPort::TimeoutError)
            port->clearError();
        // An idle port and an unplugged one both show no input; the vanished device node tells
        // them apart.
        if (!QFileInfo::exists(portInfo.location)) {
            qCDebug(lcKerfXpert) << " Serial device became unavailable:" << portInfo.location;
            LinkLost();
        }
        return 0;
    }
    if (port->error() == QSerialPort::TimeoutError) {
        port->clearError();
    } else if (port->error() != QSerialPort::NoError) {
        qCDebug(lcKerfXpert) << "Serial read error:" << port->errorString();
        return 0;
    }
    // Asks for at most 1024 bytes, but for all that wait below that even if the ring has less
    // room: 300 waiting and 100 free still reads 300, and the loop below feeds the ring as it
    // empties.
    const qint64 ask = std::min<qint64>(1024, std::max<qint64>(receiveRing.Free(), waiting));
    const QByteArray bytes = port->read(ask);
    int put = 0;
    // Nothing received is dropped: wait for the consumer when the ring is full.
    while (put < bytes.size() && !stopRequest) {
        const int n = receiveRing.Write(bytes.constData() + put, bytes.size() - put);
        put += n;
        if (n == 0)
            QThread::msleep(1);
    }
    LogTraffic("  I:", bytes, owner->textLog);
    return bytes.size();
}

void SerialThread::WaitForWork()
{
    if (!port)
        return; // the link went: the next round reopens it
    // Only what the next round acts on: anything else would turn the wait into a busy loop.
    auto hasWork = [this] {
        // Bytes already handed to the port still count in the ring, so only a count above inPort
        // is new output: 80 in the ring with inPort 80 is no work.
        return stopRequest || resetRequest || flushRequest
            || (!owner->interrupted && sendRing.Count() > inPort);
    };
    // Bounded, so that a device that went away without a hang-up is still noticed.
    const int ready = wakeup.Wait(int(port->handle()), port->bytesToWrite() > 0, 20, hasWork);
    if (ready & IoWakeup::Broken)
        QThread::msleep(1); // the next read reports the failure; no busy loop meanwhile
}

void SerialThread::run()
{
    owner->LogSearchSettings();
    while (!stopRequest) {
        bool busy = false;
        if (!port) {
            // Input left from the previous connection must not be taken for replies from the new
            // one.
            if (receiveRing.Count() > 0)
                receiveRing.Clear();
            if (!OpenPort()) {
                // Without a port nothing can drain, so a pending close ends the thread here.
                if (closeWhenDrained) {
                    stopRequest = true;
                    break;
                }
                // Pauses 250 ms between searches, in 10 ms steps so that a stop is noticed
                // quickly.
                for (int waited = 0; waited < 250 && !stopRequest; waited += 10)
                    QThread::msleep(10);
                continue;
            }
            if (stopRequest)
                break;
        }
        // Pulses DTR for 200 ms and closes the port; the next round opens it again. The request is
        // cleared only after the close.
        if (resetRequest) {
            port->setDataTerminalReady(true);
            QThread::msleep(200);
            port->setDataTerminalReady(false);
            ClosePort();
            resetRequest = false;
            continue;
        }
        if (flushRequest) {
            port->flush();
            flushRequest = false;
        }
        if (port->error() == QSerialPort::ResourceError) {
            qCDebug(lcKerfXpert) << " Serial device became unavailable:" << port->errorString();
            port->clearError();
            LinkLost();
            continue;
        }

        CountSent();
        int amount = 0;
        if (port->bytesToWrite() == 0) {
            amount = sendRing.Count();
        } else {
            // If the port takes nothing within 1 ms, amount stays 0 and drops to zero or below
            // once inPort is subtracted, so no more is piled onto a busy port.
            if (port->waitForBytesWritten(1)) {
                CountSent();
                amount = sendRing.Count();
            }
            busy = true;
        }
        if (sendRing.Count() == 0)
            drainPending = false;
        amount -= inPort;
        if (owner->interrupted)
            amount = 0;

        if (amount > 0 && !stopRequest) {
            const int len = std::min(chunkSize, amount);
            QByteArray chunk(len, Qt::Uninitialized);
            // Skips the inPort bytes the port already has: with 500 in the ring and inPort 100,
            // amount is 400 and the copy starts at offset 100. Being a copy, the chunk survives
            // the discards CountSent makes during the loop.
            sendRing.Peek(chunk.data(), len, inPort);
            int done = 0;
            bool lost = false;
            while (done < len) {
                const qint64 w = port->write(chunk.constData() + done, len - done);
                if (w < 0) {
                    qCDebug(lcKerfXpert) << " Serial port write error - no data sent";
                    break;
                }
                done += int(w);
                inPort += int(w);
                if (!port->waitForBytesWritten(15)) {
                    const QSerialPort::SerialPortError e = port->error();
                    // A time-out only means the device is slow: the bytes remain in the port and
                    // in inPort. Other errors end the link.
                    if (e == QSerialPort::TimeoutError) {
                        port->clearError();
                    } else if (e != QSerialPort::NoError) {
                        qCDebug(lcKerfXpert) << " Serial write error:" << port->errorString();
                        port->clearError();
                        lost = true;
                        break;
                    }
                }
                CountSent();
            }
            LogTraffic("O:", chunk.left(done), owner->textLog);
            if (lost) {
                LinkLost();
                continue;
            }
            busy = true;
        }

        if (closeWhenDrained) {
            if (port->bytesToWrite() == 0 && sendRing.Count() == 0)
                stopRequest = true;
            else
                port->waitForBytesWritten(10);
        }
        if (ReadPort() > 0)
            busy = true;
        // ReadPort may have dropped the port by now, which WaitForWork tolerates.
        if (!busy)
            WaitForWork();
    }
    if (port && port->bytesToWrite() > 0)
        port->waitForBytesWritten(500);
    ClosePort();
}
