#pragma once

#include <QThread>

#include <atomic>

// Base of the connection I/O threads: a loop that polls stopRequest between short,
// bounded waits, so it always ends on request without being terminated.
class IoThread : public QThread
{
    Q_OBJECT
public:
    std::atomic<bool> stopRequest{false};
    // Ends a wait of the loop early, so that a request is seen at once.
    virtual void Wake() {}
};

// Sets the stop request and waits up to 2000 ms; the loop's waits being bounded, a thread
// that is late is waited for further (logged), never terminated, so no lock it holds is
// left locked.
void WaitForIoThreadStop(IoThread *thread);

// WaitForIoThreadStop, then deletes the thread and clears the pointer.
template <typename T>
void StopIoThread(T *&thread)
{
    if (!thread)
        return;
    WaitForIoThreadStop(thread);
    delete thread;
    thread = nullptr;
}
