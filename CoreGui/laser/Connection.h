#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// The byte link between a machine protocol and one controller. Every transport is a
// subclass; protocols use only the operations below. One caller thread at a time.
class Connection : public QObject
{
    Q_OBJECT
public:
    Connection();
    ~Connection() override;

    virtual int GetType() = 0;
    // Largest datagram payload the link takes; 0 means no limit.
    virtual int GetMTU() { return 0; }
    // A device this connection could open is present.
    virtual bool IsReady() { return true; }
    virtual bool IsOpen() = 0;
    virtual bool OpenAndWait(int ms) = 0;
    // Opens, or starts opening in the background.
    virtual void Open() = 0;
    // Closes at once; buffered data is dropped.
    virtual void Close() = 0;
    // Lets pending output leave, then closes.
    virtual void Shutdown() { Close(); }
    virtual QString GetInfoText() { return QString(); }
    virtual void ResetDevice() {}
    // Returns the number of bytes taken.
    virtual int Write(const char *bytes, int n) = 0;
    int Write(const QByteArray &bytes) { return Write(bytes.constData(), bytes.size()); }
    virtual void WaitForRoom(int n) {}
    virtual void Flush() {}
    virtual void WaitForDrain(int ms) {}
    // Appends received bytes; false when nothing was read or the read failed.
    virtual bool ReadAll(QByteArray &bytes) = 0;
    virtual bool ReadLine(QByteArray &bytes) = 0;
    // Sleeps until received bytes wait or ms have passed, and returns true; false at once
    // when the link cannot be woken by arriving bytes (the caller keeps its own poll step).
    virtual bool WaitForInput(int /*ms*/) { return false; }

    // The link dropped while output was still waiting to leave. The unsent output is kept
    // and nothing more is sent, also after a reconnect, until the caller resends or
    // discards it (or closes the connection). Only the threaded kinds ever set this.
    virtual bool TransferInterrupted() { return false; }
    virtual int HeldOutputSize() { return 0; }
    virtual void ResendHeldOutput() {}
    virtual void DiscardHeldOutput() {}

    // Why the last open or transfer on the caller's thread failed; empty after success.
    QString LastError() const { return lastError; }
    // Number of PortOpenGuard holders.
    int UseCount() const { return useCount; }

protected:
    void SetLastError(const QString &text) { lastError = text; }

private:
    friend class PortOpenGuard;
    int useCount = 0;
    QString lastError;
};

// A link that does nothing: never open, nothing written, nothing read.
class Connection_None : public Connection
{
    Q_OBJECT
public:
    int GetType() override { return 10; }
    bool IsOpen() override { return false; }
    bool OpenAndWait(int) override { return false; }
    void Open() override {}
    void Close() override {}
    int Write(const char *, int) override { return 0; }
    using Connection::Write;
    bool ReadAll(QByteArray &) override { return false; }
    bool ReadLine(QByteArray &) override { return false; }
};
