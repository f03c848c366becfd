#pragma once

#include "CoreGui/laser/Connection_Serial.h"
#include "CoreGui/laser/IoThread.h"

#include <memory>

class ByteRingBuffer;
class IoWakeup;
class Connection_Serial_Async;
class QSerialPort;

// The I/O thread of Connection_Serial_Async. It alone touches the port.
class SerialThread : public IoThread
{
    Q_OBJECT
public:
    explicit SerialThread(Connection_Serial_Async *owner);
    ~SerialThread() override;

    std::atomic<bool> closeWhenDrained{false};
    std::atomic<bool> drainPending{false};
    std::atomic<bool> resetRequest{false};
    std::atomic<bool> flushRequest{false};
    std::atomic<bool> portOpen{false};
    std::atomic<bool> searchFailed{false};

    // New output, or a request above: the loop stops waiting.
    void Wake() override;

protected:
    void run() override;

private:
    bool OpenPort();
    int ReadPort();
    void ClosePort();
    // The device went away or a transfer failed: close without draining and hold any
    // output still waiting.
    void LinkLost();
    // Removes from the send ring the bytes that have left the port since the last call.
    void CountSent();
    bool Cancelled() const { return stopRequest || closeWhenDrained; }
    // Nothing to do: sleeps until the port has input (or room, while output waits in it),
    // new output or a request arrives, or a short time-out passes.
    void WaitForWork();

    Connection_Serial_Async *owner;
    ByteRingBuffer &receiveRing;
    ByteRingBuffer &sendRing;
    const int chunkSize;
    std::unique_ptr<QSerialPort> port;
    SerialPortCandidate portInfo;
    int inPort = 0; // bytes handed to the port and still counted in the send ring
    IoWakeup &wakeup;
};
