#pragma once

#include "CoreGui/laser/Connection_Serial.h"

#include <memory>

class QSerialPort;

// Direct serial form: every port call runs on the caller's thread; never reopens by itself.
class Connection_Serial_Sync : public Connection_Serial
{
    Q_OBJECT
public:
    Connection_Serial_Sync();
    ~Connection_Serial_Sync() override;

    bool IsOpen() override { return open; }
    bool OpenAndWait(int ms) override;
    void Open() override;
    void Close() override { ClosePort(); }
    void Shutdown() override;
    void ResetDevice() override;
    // Blocks until all is written or the port fails; a failure reports only the bytes
    // that left the port.
    int Write(const char *bytes, int n) override;
    using Connection::Write;
    void Flush() override;
    void WaitForDrain(int ms) override;
    bool ReadAll(QByteArray &bytes) override;
    // Appends bytes up to and including a line feed; true once the line is complete.
    // A partial line stays in the array for the next call.
    bool ReadLine(QByteArray &bytes) override;
    void ClosePort() override;
    bool ReadLineWait(QByteArray &bytes, int ms) override;

private:
    bool PortUsable() const;
    bool open = false;
    std::unique_ptr<QSerialPort> port;
    SerialPortCandidate portInfo;
};
