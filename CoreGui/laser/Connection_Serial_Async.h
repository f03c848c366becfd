#pragma once

#include "CoreGui/laser/ByteRingBuffer.h"
#include "CoreGui/laser/Connection_Serial.h"
#include "CoreGui/laser/IoWakeup.h"

class SerialThread;

// Threaded serial form: a SerialThread keeps the port open (reopening it after the device
// goes away) and moves bytes between the port and two rings; Write never blocks.
class Connection_Serial_Async : public Connection_Serial
{
    Q_OBJECT
public:
    Connection_Serial_Async();
    ~Connection_Serial_Async() override;

    bool IsOpen() override;
    bool OpenAndWait(int ms) override;
    void Open() override;
    void Close() override;
    void Shutdown() override;
    void ResetDevice() override;
    int Write(const char *bytes, int n) override;
    using Connection::Write;
    void WaitForRoom(int n) override;
    void Flush() override;
    void WaitForDrain(int ms) override;
    bool ReadAll(QByteArray &bytes) override;
    bool ReadLine(QByteArray &bytes) override;
    bool WaitForInput(int ms) override;
    void ClosePort() override;
    bool ReadLineWait(QByteArray &bytes, int ms) override;

    bool TransferInterrupted() override { return interrupted; }
    int HeldOutputSize() override { return interrupted ? sendRing.Count() : 0; }
    void ResendHeldOutput() override { interrupted = false; }
    void DiscardHeldOutput() override;

private:
    friend class SerialThread;
    SerialThread *thread = nullptr;
    ByteRingBuffer receiveRing{2048};
    ByteRingBuffer sendRing{8192};
    // Wakes the thread for new output; kept here, so a writer never needs the thread object.
    IoWakeup wakeup;
    std::atomic<bool> interrupted{false};
};
