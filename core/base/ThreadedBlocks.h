#pragma once

// Work on many independent items, shared out in blocks (of 64 unless told) over a few threads.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace threadedblocks {

// The processors the machine has, less those that other programs' threads are running on or
// waiting for, as the system counted them last (at most some milliseconds ago); never fewer
// than two on a machine of two or more. A call that spreads over more threads than are free
// waits at its end for a thread the system put aside.
unsigned ProcessorsFree();

// Helper threads kept from call to call: a thread waiting to be woken starts on a busy
// machine long before a new one would, and calls that follow one another closely (the
// steps of one frame) find them still spinning. One call at a time uses them.
class HelperPool
{
public:
    // Made once and never taken down: calls from the destructors of other statics find it
    // still there, and the waiting threads end with the process.
    static HelperPool &Shared()
    {
        static HelperPool *const pool = new HelperPool;
        return *pool;
    }
    HelperPool(const HelperPool &) = delete;
    HelperPool &operator=(const HelperPool &) = delete;

    // Calls job(arg) on up to helpers of the pool's threads while this thread calls it too,
    // and returns once every helper that began it has ended; false, having done nothing,
    // while another call has the pool. A helper that wakes after this thread's own call has
    // ended leaves the job alone: job must need no helper to finish.
    bool Run(unsigned helpers, void (*job)(void *), void *arg)
    {
        if (busy.exchange(true, std::memory_order_acquire))
            return false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // A thread started now takes part in this call too.
            const unsigned before = generation.load(std::memory_order_relaxed);
            for (; threadCount < helpers; ++threadCount)
                std::thread([this, before] { Serve(before); }).detach();
            this->job = job;
            this->arg = arg;
            wanted = helpers;
            started = 0;
            finished = 0;
            generation.fetch_add(1, std::memory_order_release);
        }
        wake.notify_all();
        job(arg);
        {
            std::unique_lock<std::mutex> lock(mutex);
            wanted = started; // none joins from now on
            ended.wait(lock, [this] { return finished == started; });
        }
        busy.store(false, std::memory_order_release);
        return true;
    }

    // The helpers spinning or working now, not waiting to be woken.
    unsigned Active() const { return active.load(std::memory_order_relaxed); }

private:
    HelperPool() = default;

    void Serve(unsigned seen)
    {
        active.fetch_add(1, std::memory_order_relaxed);
        for (;;) {
            // A short spin first: the next call of a frame comes within microseconds.
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
            while (generation.load(std::memory_order_acquire) == seen
                   && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            std::unique_lock<std::mutex> lock(mutex);
            active.fetch_sub(1, std::memory_order_relaxed);
            wake.wait(lock, [&] { return generation.load(std::memory_order_relaxed) != seen; });
            active.fetch_add(1, std::memory_order_relaxed);
            seen = generation.load(std::memory_order_relaxed);
            if (started >= wanted)
                continue;
            ++started;
            void (*const call)(void *) = job;
            void *const with = arg;
            lock.unlock();
            call(with);
            lock.lock();
            if (++finished == started)
                ended.notify_one();
        }
    }

    std::mutex mutex;
    std::condition_variable wake, ended;
    unsigned threadCount = 0;
    std::atomic<unsigned> generation{0};
    std::atomic<bool> busy{false};
    std::atomic<unsigned> active{0};
    void (*job)(void *) = nullptr;
    void *arg = nullptr;
    unsigned wanted = 0, started = 0, finished = 0;
};

} // namespace threadedblocks

// Calls work(i) for every i below count on up to most threads (this one among them; no more
// than ProcessorsFree), when there are at least perThread items for each of two threads;
// returns false, having done nothing, when there are fewer. No two threads get the same i;
// each takes block items at a time.
template <class Work>
bool RunInThreadedBlocks(size_t count, size_t perThread, const Work &work, size_t block = 64,
                         unsigned most = 8)
{
    if (count / perThread < 2)
        return false;
    const unsigned processors = threadedblocks::ProcessorsFree();
    const size_t threads = std::min<size_t>(std::min(processors, most), count / perThread);
    if (threads < 2)
        return false;
    std::atomic<size_t> next{0};
    const auto run = [&] {
        for (;;) {
            const size_t begin = next.fetch_add(block);
            if (begin >= count)
                return;
            const size_t end = std::min(count, begin + block);
            for (size_t i = begin; i < end; ++i)
                work(i);
        }
    };
    using Run = decltype(run);
    if (threadedblocks::HelperPool::Shared().Run(
            unsigned(threads - 1), [](void *r) { (*static_cast<const Run *>(r))(); },
            const_cast<void *>(static_cast<const void *>(&run))))
        return true;
    // Another call has the pool (another thread's, or one from within work).
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t)
        pool.emplace_back(run);
    run();
    for (std::thread &t : pool)
        t.join();
    return true;
}
