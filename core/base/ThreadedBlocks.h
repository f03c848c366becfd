#pragma once

// Work on many independent items, shared out in blocks (of 64 unless told) over a few threads.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

// Calls work(i) for every i below count on up to most threads (this one among them; no more
// than the machine has), when there are at least perThread items for each of two threads;
// returns false, having done nothing, when there are fewer. No two threads get the same i;
// each takes block items at a time.
template <class Work>
bool RunInThreadedBlocks(size_t count, size_t perThread, const Work &work, size_t block = 64,
                         unsigned most = 8)
{
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const size_t threads = std::min<size_t>(std::min(hardware, most), count / perThread);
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
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t)
        pool.emplace_back(run);
    run();
    for (std::thread &t : pool)
        t.join();
    return true;
}
