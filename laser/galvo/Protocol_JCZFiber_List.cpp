// List entries and packets: the emitters with their unit conversions and change-only
// parameter cache, and the packet queue the board thread streams.
#include "laser/galvo/JczCodec.h"
#include "laser/galvo/Protocol_JCZFiber_Thread.h"

#include <algorithm>
#include <cmath>

void Protocol_JCZFiber_Thread::HandOverPacket()
{
    QMutexLocker lock(&mutex);
    if (request == Req_Stop)
        currentSize = 0; // held back while a stop is pending: the terminate drops it
    else
        FlushLocked(false);
}

// The caller must hold the mutex, since the board thread uses the same queue. Either way the
// buffer is empty afterwards.
void Protocol_JCZFiber_Thread::FlushLocked(bool last)
{
    // A drop by the board thread since the packet was begun takes the packet too.
    if (queueDrops.load(std::memory_order_relaxed) != dropsSeen) {
        // Catching up with the counter makes a drop cost one open packet: with 3 drops counted and
        // 2 seen, this packet is discarded and the next one is accepted.
        dropsSeen = queueDrops.load(std::memory_order_relaxed);
        currentSize = 0;
        return;
    }
    // The byte array copies the buffer, so the emitters can write into it again at once.
    queue.append(Packet{QByteArray(current, currentSize), last});
    currentSize = 0;
    ++packetsQueued;
}

// With a stop pending it returns before touching the buffer, so currentSize keeps its value until
// it is reset elsewhere.
void Protocol_JCZFiber_Thread::FlushPacket(bool last)
{
    if (request == Req_Stop)
        return;
    QMutexLocker lock(&mutex);
    FlushLocked(last);
}

// Relies on PacketSize being a whole multiple of EntrySize, otherwise the padding would run past
// the buffer. The flag on this packet is what marks the end of the list.
void Protocol_JCZFiber_Thread::FinishList()
{
    TakeDrop();
    // Padded with 0x8002 entries to a whole packet (a whole one of them when empty).
    while (currentSize < Jcz::PacketSize) {
        Jcz::WriteWords(current + currentSize, Jcz::List_Nop, 0, 0, 0, 0, 0);
        currentSize += Jcz::EntrySize;
    }
    FlushPacket(true);
}

// A snapshot: the board thread may take packets as soon as the lock is released.
int Protocol_JCZFiber_Thread::QueuedPacketCount()
{
    QMutexLocker lock(&mutex);
    return queue.size();
}

QVector<QByteArray> Protocol_JCZFiber_Thread::QueuedPackets()
{
    QMutexLocker lock(&mutex);
    QVector<QByteArray> out;
    for (const Packet &p : qAsConst(queue))
        out.append(p.bytes);
    return out;
}

// The encoder's reset before a new job. Drops counted so far are taken as seen, or an old one
// would swallow the first packet of the new job. Unset cache entries make the new list state its
// parameters afresh.
void Protocol_JCZFiber_Thread::ClearJobQueue()
{
    {
        QMutexLocker lock(&mutex);
        queue.clear();
        dropsSeen = queueDrops.load(std::memory_order_relaxed);
    }
    currentSize = 0;
    lastX = lastY = prevX = prevY = 0;
    lastMarkAngle = 0.0f;
    lastDirection = anglePending = false;
    packetsSent = 0;
    packetsQueued = 0;
    for (int &c : cache)
        c = CacheUnset;
}

// Unlike ClearJobQueue it leaves currentSize alone, because the encoder may be filling that
// buffer. The raised counter tells FlushLocked to discard it.
void Protocol_JCZFiber_Thread::DropJobQueue()
{
    {
        QMutexLocker lock(&mutex);
        queue.clear();
        queueDrops.fetch_add(1, std::memory_order_release);
    }
    lastX = lastY = prevX = prevY = 0;
    lastMarkAngle = 0.0f;
    lastDirection = anglePending = false;
    packetsSent = 0;
    packetsQueued = 0;
    for (int &c : cache)
        c = CacheUnset;
}

// Both points are set alike, so no movement or direction is left over from before.
void Protocol_JCZFiber_Thread::SetLastPoint(int x, int y)
{
    lastX = prevX = x;
    lastY = prevY = y;
}

void Protocol_JCZFiber_Thread::QueueJumpSpeed(float mmPerSecond)
{
    // The clamped word is compared, not the speed, so two speeds that round to the same word queue
    // one entry.
    const int word = int(std::clamp<qint64>(Jcz::Round(double(mmPerSecond) * listSettings.speedFactor), 0, 0xFFFF));
    if (word == cache[Cache_JumpSpeed])
        return;
    cache[Cache_JumpSpeed] = word;
    QueueListCommand(Jcz::List_JumpSpeed, quint16(word));
}

void Protocol_JCZFiber_Thread::QueueMarkSpeed(float mmPerSecond)
{
    const int word = int(std::clamp<qint64>(Jcz::Round(double(mmPerSecond) * listSettings.speedFactor), 0, 0xFFFF));
    if (word == cache[Cache_MarkSpeed])
        return;
    cache[Cache_MarkSpeed] = word;
    QueueListCommand(Jcz::List_MarkSpeed, quint16(word));
}

void Protocol_JCZFiber_Thread::QueueLongDelay(double us)
{
    // Written as a negation so that NaN is turned away as well as zero and negative times.
    if (!(us > 0.0))
        return;
    // Words of 10 microseconds: 25 becomes 2 and the rest is lost. The cap keeps huge or infinite
    // times within the range of the integer. A count above MaxDelayWords is split over several
    // entries.
    qint64 n = qint64(std::min(us, 1.0e15)) / 10;
    while (n > 0) {
        const qint64 step = std::min<qint64>(n, Jcz::MaxDelayWords);
        QueueListCommand(Jcz::List_Delay, quint16(step));
        n -= step;
    }
}

// Turns a power into a pulse width for laser types 0 and 2; for other types the value has no
// effect here. The period must be cached first, as an unset one counts as 0.
void Protocol_JCZFiber_Thread::QueuePulse(float p)
{
    switch (listSettings.laserType) {
    case 0: {
        const double ns = cache[Cache_PeriodNs] == CacheUnset ? 0.0 : cache[Cache_PeriodNs];
        // A percentage of the period in 50 ns steps: 50 percent of 50000 ns gives 500.
        const int word = int(std::clamp<qint64>(Jcz::Round(ns * p / 100.0 / 50.0), 0, 0xFFFF));
        if (word != cache[Cache_Pulse]) {
            cache[Cache_Pulse] = word;
            QueueListCommand(Jcz::List_PulseWidth, quint16(word));
        }
        break;
    }
    case 2: {
        const double ns = cache[Cache_PeriodNs] == CacheUnset ? 0.0 : cache[Cache_PeriodNs];
        const float minPulse = listSettings.uvMinPulse, maxPulse = listSettings.uvMaxPulse;
        // The upper bound is raised to the lower one if need be, because std::clamp needs them in
        // order.
        double w = std::clamp(double(p), double(minPulse), double(std::max(minPulse, maxPulse)));
        // A pulse cannot outlast the period: 30 microseconds with a maximum of 20 and a period of
        // 10000 ns ends at 10, or 200 steps. The word never falls below 1.
        w = std::min(w, ns / 1000.0);
        const int word = int(std::clamp<qint64>(Jcz::Round(w * 20.0), 1, 65535));
        if (word != cache[Cache_Pulse]) {
            cache[Cache_Pulse] = word;
            QueueListCommand(Jcz::List_PulseWidth, quint16(word));
        }
        break;
    }
    default:
        break;
    }
}

// True means that the word is new and the caller must queue it; nothing is queued here. A
// frequency that rounds to the cached word leaves the cached nanoseconds as they were.
bool Protocol_JCZFiber_Thread::CachePeriod(int word, int periodNs)
{
    if (word == cache[Cache_PeriodWord])
        return false;
    cache[Cache_PeriodWord] = word;
    cache[Cache_PeriodNs] = periodNs;
    return true;
}

// Queues nothing, but prepares the slope for later jumps: 100 to 300 microseconds over 10 mm gives
// 20 per millimetre.
void Protocol_JCZFiber_Thread::SetJumpDelayParams(int minUs, int maxUs, float limitMm)
{
    minJumpDelay = minUs;
    maxJumpDelay = maxUs;
    jumpDistLimit = limitMm;
    jumpDelaySpan = float(maxUs - minUs);
    delayPerMm = double(jumpDelaySpan) / double(jumpDistLimit);
}

// The cache holds microseconds here, not words. The delay may be negative, so it is split into two
// arguments for the entry.
void Protocol_JCZFiber_Thread::QueueLaserOnDelay(int us)
{
    if (us == cache[Cache_LaserOn])
        return;
    cache[Cache_LaserOn] = us;
    quint16 m, s;
    Jcz::SignedDelayArgs(us, m, s);
    QueueListCommand(Jcz::List_LaserOnDelay, m, s);
}

void Protocol_JCZFiber_Thread::QueueLaserOffDelay(int us)
{
    if (us == cache[Cache_LaserOff])
        return;
    cache[Cache_LaserOff] = us;
    quint16 m, s;
    Jcz::SignedDelayArgs(us, m, s);
    QueueListCommand(Jcz::List_LaserOffDelay, m, s);
}

// Takes words, not microseconds; EncodePlan has divided by ten before the call.
void Protocol_JCZFiber_Thread::QueueCornerDelay(int word)
{
    if (word == cache[Cache_Corner])
        return;
    cache[Cache_Corner] = word;
    QueueListCommand(Jcz::List_CornerDelay, quint16(std::clamp(word, 0, 0xFFFF)));
}

void Protocol_JCZFiber_Thread::ZeroFrameDelays()
{
    // The cached values have different units, but zero is the same in all of them, so one loop can
    // serve the four. Storing the zero makes the next job's real delays go out again.
    const struct { CacheIndex index; quint16 code; } rows[] = {
        {Cache_LaserOn, Jcz::List_LaserOnDelay},
        {Cache_LaserOff, Jcz::List_LaserOffDelay},
        {Cache_Corner, Jcz::List_CornerDelay},
        {Cache_JumpDelay, Jcz::List_JumpDelay},
    };
    for (const auto &r : rows) {
        if (cache[r.index] != 0) {
            cache[r.index] = 0;
            QueueListCommand(r.code, 0);
        }
    }
}
