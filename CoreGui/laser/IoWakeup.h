#pragma once

#include <atomic>
#include <functional>

// Lets an I/O thread sleep until its descriptor is ready or another thread hands it work.
// Wake() costs a system call only while the thread is (about to be) asleep.
class IoWakeup
{
public:
    enum { Readable = 1, Writable = 2, Woken = 4, Broken = 8, TimedOut = 16 };

    IoWakeup();
    ~IoWakeup();
    IoWakeup(const IoWakeup &) = delete;
    IoWakeup &operator=(const IoWakeup &) = delete;

    // Any thread: ends the current or the next Wait.
    void Wake();
    // Waits up to ms for fd to be readable (or writable, with wantWrite) or for Wake().
    // hasWork is asked after the thread is marked asleep, so work handed over just before
    // is never slept through. Returns the bits above; Broken for hang-up or error on fd.
    int Wait(int fd, bool wantWrite, int ms, const std::function<bool()> &hasWork);

private:
    int fds[2] = {-1, -1};
    std::atomic<bool> asleep{false};
};
