#pragma once

#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <memory>

// Fixed-capacity byte ring shared by one producer and one consumer thread. The mutex is
// held only while positions, count and storage are touched.
class ByteRingBuffer
{
public:
    explicit ByteRingBuffer(int capacity);
    ~ByteRingBuffer();
    ByteRingBuffer(const ByteRingBuffer &) = delete;
    ByteRingBuffer &operator=(const ByteRingBuffer &) = delete;

    // Copies as much as fits; returns the count taken (0 when full).
    int Write(const char *src, int n);
    // Copies and removes up to n bytes; returns the count copied.
    int Read(char *dst, int n);
    // Takes one line with all its terminators (CR/LF run), or nothing when no terminator
    // lies within the first n bytes.
    int ReadLine(char *dst, int n);
    // As ReadLine, but a line that cannot fit in n bytes is dropped: its first bytes at
    // once, the rest up to its end as it arrives, so the lines after it still come through.
    // dropped gets the count of bytes this call dropped. Consumer side only.
    int ReadLineOrDrop(char *dst, int n, int &dropped);
    // Copies up to n bytes starting offset bytes after the read position, removing none.
    int Peek(char *dst, int n, int offset = 0) const;
    // Removes up to n bytes from the read end; returns the count removed.
    int Discard(int n);
    void Clear();
    // Blocks up to ms until bytes arrive that no Read or ReadLine has looked at yet (a
    // part line that ReadLine left stays looked at); true when there are such bytes.
    bool WaitForData(int ms);

    int Count() const;
    int Free() const;
    int Capacity() const { return capacity; }

private:
    int PeekLocked(char *dst, int n, int offset) const;

    int writePos = 0;
    int readPos = 0;
    int count = 0;
    int waiters = 0;
    bool unseen = false;
    std::atomic<bool> droppingLine{false};
    const int capacity;
    std::unique_ptr<char[]> storage;
    mutable QMutex mutex;
    QWaitCondition dataArrived;
};
