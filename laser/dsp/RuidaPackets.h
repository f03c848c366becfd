#pragma once

#include <QByteArray>
#include <QVector>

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
