/*
 * Cuts a job into packets at command boundaries and measures the sending rate, so the sender knows
 * when to pause.
 */
#include "laser/dsp/RuidaPackets.h"

#include <algorithm>

QVector<RuidaSlice> RuidaPacketSlices(const QByteArray &job, int space)
{
    QVector<RuidaSlice> out;
    if (space <= 0)
        return out;
    const int n = job.size();
    const char *d = job.constData();
    int at = 0;
    while (at < n) {
        int end = at;
        // Whole commands while they fit.
        for (;;) {
            // Starting one past end skips the command's own first byte. With commands of 3, 2 and
            // 1 bytes and a space of 4, the slices are 3 and 3 bytes.
            int next = end + 1;
            while (next < n && !(quint8(d[next]) & 0x80))
                ++next;
            if (next - at > space)
                break;
            end = next;
            if (end >= n)
                break;
        }
        if (end == at) // one command longer than the space
            end = std::min(n, at + space);
        out.append({at, end - at});
        at = end;
    }
    return out;
}

bool RuidaPacer::PauseAfter(int size, qint64 nowMs)
{
    const int slot = int(count % 9);
    sizes[slot] = size;
    times[slot] = nowMs;
    ++count;
    if (count < 9)
        return false;
    // The slot after this one holds the packet eight places earlier.
    const int earlier = int(count % 9);
    qint64 bytes = 0;
    for (int i = 0; i < 9; ++i)
        if (i != earlier)
            bytes += sizes[i];
    const qint64 ms = nowMs - times[earlier];
    // No elapsed time counts as too fast, which also avoids dividing by zero.
    return ms <= 0 || double(bytes) / double(ms) > threshold;
}
