/*
 * Moves bytes from a producer's Write to a consumer's reads through one circular array guarded by
 * a mutex. The positions alone cannot tell a full ring from an empty one, since writePos equals
 * readPos in both cases, so count decides. Write raises unseen and wakes WaitForData, while Read
 * and ReadLine lower it. ReadLineOrDrop is built on ReadLine, Count and Discard, and droppingLine
 * carries its state from one call to the next.
 */
#include "CoreGui/laser/ByteRingBuffer.h"

#include <algorithm>
#include <cstring>

// Inside the initializers the name capacity means the parameter, so the lower bound of 1 has to be
// applied again for the array size.
ByteRingBuffer::ByteRingBuffer(int capacity)
    : capacity(std::max(1, capacity)), storage(new char[size_t(std::max(1, capacity))])
{
}

ByteRingBuffer::~ByteRingBuffer()
{
    QMutexLocker lock(&mutex);
    storage.reset();
    writePos = readPos = count = 0;
}

int ByteRingBuffer::Write(const char *src, int n)
{
    if (n <= 0 || !src)
        return 0;
    QMutexLocker lock(&mutex);
    const int m = std::min(n, capacity - count);
    // The copy splits at the array end: with capacity 8, writePos 6 and m 5, two bytes go to the
    // end and three to the start.
    const int first = std::min(m, capacity - writePos);
    std::memcpy(storage.get() + writePos, src, size_t(first));
    std::memcpy(storage.get(), src + first, size_t(m - first));
    writePos += m;
    if (writePos >= capacity)
        writePos -= capacity;
    count += m;
    if (m > 0) {
        unseen = true;
        if (waiters > 0)
            dataArrived.wakeAll();
    }
    return m;
}

int ByteRingBuffer::PeekLocked(char *dst, int n, int offset) const
{
    // Takes no lock itself: Read already holds the non-recursive mutex when it calls this.
    if (offset < 0 || offset >= count)
        return 0;
    const int m = std::min(n, count - offset);
    int start = readPos + offset;
    if (start >= capacity)
        start -= capacity;
    const int first = std::min(m, capacity - start);
    std::memcpy(dst, storage.get() + start, size_t(first));
    std::memcpy(dst + first, storage.get(), size_t(m - first));
    return m;
}

int ByteRingBuffer::Peek(char *dst, int n, int offset) const
{
    if (n <= 0 || !dst)
        return 0;
    QMutexLocker lock(&mutex);
    return PeekLocked(dst, n, offset);
}

int ByteRingBuffer::Discard(int n)
{
    if (n <= 0)
        return 0;
    QMutexLocker lock(&mutex);
    const int m = std::min(n, count);
    readPos += m;
    if (readPos >= capacity)
        readPos -= capacity;
    count -= m;
    return m;
}

int ByteRingBuffer::Read(char *dst, int n)
{
    if (n <= 0 || !dst)
        return 0;
    QMutexLocker lock(&mutex);
    // Lowered even when bytes stay behind, so WaitForData then waits for the next Write.
    unseen = false;
    const int m = PeekLocked(dst, n, 0);
    readPos += m;
    if (readPos >= capacity)
        readPos -= capacity;
    count -= m;
    return m;
}

int ByteRingBuffer::ReadLine(char *dst, int n)
{
    if (n <= 0 || !dst)
        return 0;
    int lineLength = 0;
    {
        // The lock must end with this block, because Read below takes the same mutex.
        QMutexLocker lock(&mutex);
        unseen = false;
        const int look = std::min(n, count);
        auto at = [this](int i) {
            int p = readPos + i;
            if (p >= capacity)
                p -= capacity;
            return storage[size_t(p)];
        };
        int i = 0;
        while (i < look && at(i) != '\r' && at(i) != '\n')
            ++i;
        if (i == look)
            return 0;
        while (i < look && (at(i) == '\r' || at(i) == '\n'))
            ++i;
        lineLength = i;
    }
    // Only the consumer removes bytes, so the line is still there.
    return Read(dst, lineLength);
}

int ByteRingBuffer::ReadLineOrDrop(char *dst, int n, int &dropped)
{
    dropped = 0;
    if (n <= 0 || !dst)
        return 0;
    for (;;) {
        const int got = ReadLine(dst, n);
        if (got > 0) {
            if (!droppingLine)
                return got;
            droppingLine = false; // the end of the dropped line
            dropped += got;
            continue;
        }
        const int waiting = Count();
        // A full ring counts as a line that cannot end, even when n is larger than the ring. With
        // n 64 and 100 bytes without a terminator, the first round drops 64, the second 36, and
        // the rest of that line goes in later calls.
        if (!droppingLine && waiting < n && waiting < capacity)
            return 0; // the line may still end
        // No terminator within the first n bytes: they all belong to the long line.
        const int drop = Discard(std::min(waiting, n));
        dropped += drop;
        droppingLine = true;
        if (drop == 0 || waiting <= n)
            return 0;
    }
}

void ByteRingBuffer::Clear()
{
    QMutexLocker lock(&mutex);
    writePos = readPos = count = 0;
    unseen = false;
    droppingLine = false;
}

bool ByteRingBuffer::WaitForData(int ms)
{
    // Waits at most once and then reports unseen, so a time-out gives false. With ms of 0 or less
    // it only tests.
    QMutexLocker lock(&mutex);
    if (!unseen && ms > 0) {
        ++waiters;
        dataArrived.wait(&mutex, ulong(ms));
        --waiters;
    }
    return unseen;
}

int ByteRingBuffer::Count() const
{
    QMutexLocker lock(&mutex);
    return count;
}

int ByteRingBuffer::Free() const
{
    QMutexLocker lock(&mutex);
    return capacity - count;
}
