#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// Reads JCZ list packets back into what they tell the board, written from the board's
// command table alone (it shares nothing with the encoder).
struct ListOp
{
    enum Kind {
        Begin, Jump, Nop, Dot, Delay, Mark, JumpSpeed, LaserOnDelay, LaserOffDelay, Period,
        PulseWidth, MarkSpeed, JumpDelay, CornerDelay, WritePort, Power, FiberPeriod,
        PointPower, FirstPulseKiller, Oscillator, MopaPulse, Unknown
    };
    Kind kind = Unknown;
    unsigned code = 0;
    unsigned args[5] = {0, 0, 0, 0, 0};
    int x = 0, y = 0;  // jumps and marks: signed board units
    long value = 0;    // speeds, words, and delays in µs (signed for laser on/off)
};

// One move of the decoded geometry.
struct ListMove
{
    bool mark = false;
    int x = 0, y = 0;
};

class JczListDecoder
{
public:
    // Appends the entries of one 3072-byte packet; false (and a reason) for another size
    // or an unknown command word.
    bool AddPacket(const QByteArray &packet);
    bool AddPackets(const QVector<QByteArray> &packets);

    QVector<ListOp> ops;
    QString error;
    int packets = 0;

    int Count(ListOp::Kind kind) const;
    QVector<ListOp> OfKind(ListOp::Kind kind) const;
    // Jumps and marks in order; nops and parameters left out.
    QVector<ListMove> Moves() const;
    // All waiting the list asks for, in µs (0x8004 and the dots' 0x8003).
    long long DelayMicroseconds() const;
    // The ops without the trailing padding.
    QVector<ListOp> WithoutPadding() const;
    // "J x y", "M x y", "D us", "P word" ... one per op, padding left out: for messages.
    QString Text() const;
};
