#pragma once

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

// How a job goes to a Ruida controller that runs it at once: packets of whole commands (a
// command runs from a byte with the top bit set up to the next one), as many as fit in
// `space` bytes. A command longer than the space goes in chunks of the space, so that
// every packet carries something and the split always ends.
struct RuidaSlice
{
    int offset = 0;
    int length = 0;
};
QVector<RuidaSlice> RuidaPacketSlices(const QByteArray &job, int space);

// The pacing of a Ruida transfer: after each packet, from the ninth on, the bytes of the
// last eight packets over the milliseconds since the packet eight places before this one
// went out; above the threshold the sender pauses 5 ms.
class RuidaPacer
{
public:
    explicit RuidaPacer(double bytesPerMs) : threshold(bytesPerMs) {}
    // Records a packet of size bytes sent at nowMs; whether to pause now.
    bool PauseAfter(int size, qint64 nowMs);

private:
    double threshold;
    int sizes[9] = {};
    qint64 times[9] = {};
    qint64 count = 0;
};
