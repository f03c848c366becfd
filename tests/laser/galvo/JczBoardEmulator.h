#pragma once

#include "CoreGui/laser/Connection_LibUSB.h"
#include "tests/laser/galvo/JczListDecoder.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>
#include <QVector>

#include <deque>
#include <functional>

// A JCZ LMC board behind the USB connection seam: answers single commands with 8-byte
// replies (signature, status word, inputs, galvo and axis position), takes 3072-byte list
// packets into a buffer that executes over (scaled) time once started, pauses and resumes,
// and has a USB bootloader that takes firmware and re-enumerates. Thread-safe: the board
// thread talks to it while the test sets inputs and reads what it received.
class JczBoardEmulator : public Connection_LibUSB
{
    Q_OBJECT
public:
    struct Command
    {
        unsigned code = 0;
        unsigned args[5] = {0, 0, 0, 0, 0};
    };
    struct ControlWrite
    {
        quint8 requestType = 0, request = 0;
        quint16 value = 0, index = 0;
        QByteArray data;
    };

    JczBoardEmulator();

    // --- the board ---
    // Signature and information byte of a board kind 1 to 6 (LMC4 Digital: 0x02 0x4C, 12).
    void SetBoardKind(int kind);
    void SetSignature(quint8 byte2, quint8 byte3, quint8 infoByte4);
    // Enumerates as 9588:9980 until firmware is started.
    void SetBootloader(bool on);
    // Unplugged: transfers fail and the device cannot be opened.
    void SetPlugged(bool on);
    // Power off and on: the list and outputs are gone, the link is closed.
    void PowerCycle();
    // Emulated microseconds per real microsecond.
    void SetTimeScale(double scale);
    // Inputs active (1) at their port bits; the reply carries the port's inverted levels.
    void SetInputs(quint16 bits);
    // Packets the board buffers before it stops reporting ready.
    void SetCapacity(int packets);
    // The control transfer with this index (0 = first) fails.
    void FailControlTransfer(int index);
    void SetAxisPosition(qint32 steps);

    // --- what it saw ---
    QVector<Command> Commands() const;
    QVector<unsigned> CommandCodes() const;
    int CountCommands(unsigned code, int arg0 = -1) const;
    QVector<QByteArray> Packets() const;
    // Command codes and packets (-1) in the order they arrived.
    QVector<int> Traffic() const;
    QVector<ControlWrite> ControlWrites() const;
    QVector<ListOp> Executed() const;
    QVector<quint16> OutputWrites() const; // 0x0021 and list port writes, in order
    quint16 Output() const;
    void GalvoPosition(quint16 &x, quint16 &y) const;
    bool Busy() const;
    bool Paused() const;
    int BufferedEntries() const;
    int Reenumerations() const;
    int Overflows() const; // packets written while not ready
    QByteArray FirmwareImage() const; // code memory as loaded
    bool FirmwareRunning() const;
    // Forgets what was recorded (not the board state).
    void ClearRecords();

    // --- Connection_LibUSB ---
    bool IsOpen() override;
    bool OpenAndWait(int ms) override;
    void Open() override;
    void Close() override;
    int Write(const char *bytes, int n) override;
    using Connection::Write;
    bool ReadAll(QByteArray &bytes) override;
    bool ControlTransfer(quint8 requestType, quint8 request, quint16 value, quint16 index,
                         unsigned char *data, quint16 length) override;
    quint16 OpenedVendorId() const override { return 0x9588; }
    quint16 OpenedProductId() const override;

private:
    struct Entry
    {
        ListOp op;
        int packet = 0;
    };
    void Advance() const;            // runs the list up to now; lock held
    double Duration(const ListOp &op) const;
    void Execute(const ListOp &op) const;
    void HandleCommand(const Command &c);
    quint8 StatusByte() const;
    void DropList(); // empties the list and stops it; lock held
    int PacketsPending() const;

    mutable QMutex mutex;
    mutable QElapsedTimer clock;
    mutable qint64 lastNs = 0;
    mutable double budgetUs = 0.0;
    mutable double boardUs = 0.0;
    double timeScale = 1000.0;
    bool open = false, plugged = true, bootloader = false, cpuHeld = false, firmwareRunning = false;
    quint8 sig2 = 0x21, sig3 = 0x84, info4 = 0;
    quint16 inputs = 0;
    int capacity = 3;
    int failControlAt = -1;
    int controlCount = 0;
    int reenumerations = 0;
    int overflows = 0;
    QByteArray reply;
    QByteArray firmware;
    // List buffer and execution.
    mutable std::deque<Entry> buffer;
    mutable std::deque<int> packetEntries; // unexecuted entries of each buffered packet
    int packetSerial = 0;
    mutable bool executing = false;
    bool listEnded = false;
    bool paused = false;
    mutable quint16 posX = 0x8000, posY = 0x8000;
    mutable unsigned jumpSpeed = 0, markSpeed = 0, jumpDelayWords = 0;
    mutable quint16 output = 0;
    mutable qint32 axisPos = 0, axisTarget = 0;
    mutable double axisEndUs = -1.0;
    // Records.
    QVector<Command> commands;
    QVector<QByteArray> packets;
    QVector<int> traffic;
    QVector<ControlWrite> controls;
    mutable QVector<ListOp> executed;
    mutable QVector<quint16> outputWrites;
};

// Polls cond (processing events) until it holds or ms pass.
bool WaitUntil(const std::function<bool()> &cond, int ms = 5000);
