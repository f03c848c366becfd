#include "core/base/ThreadedBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Worked
{
    std::vector<int> done;
    std::set<std::thread::id> threads;
    bool ran = false;
};

Worked Count(size_t count, size_t perThread, size_t block, unsigned most)
{
    Worked r;
    r.done.assign(count, 0);
    std::mutex m;
    r.ran = RunInThreadedBlocks(
        count, perThread,
        [&](size_t i) {
            std::lock_guard<std::mutex> lock(m);
            ++r.done[i];
            r.threads.insert(std::this_thread::get_id());
        },
        block, most);
    return r;
}

} // namespace

// Every item is worked once on no more threads than asked for or the machine has; too few
// items for two threads leave everything to the caller.
TEST(ThreadedBlocks, EachItemOnceOnAtMostTheThreadsAllowed)
{
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    struct Case
    {
        size_t count, perThread, block;
        unsigned most;
    };
    for (const Case &c : {Case{10000, 16, 64, 8}, Case{10000, 1, 1, 64}, Case{64, 1, 1, 3},
                          Case{1000, 1, 7, 2}}) {
        SCOPED_TRACE(testing::Message() << c.count << " items, at most " << c.most);
        const Worked r = Count(c.count, c.perThread, c.block, c.most);
        ASSERT_EQ(r.ran, hardware >= 2);
        if (!r.ran)
            continue;
        EXPECT_EQ(std::count(r.done.begin(), r.done.end(), 1), long(c.count));
        EXPECT_LE(r.threads.size(), std::min<size_t>(c.most, hardware));
    }
    const Worked few = Count(30, 16, 64, 8);
    EXPECT_FALSE(few.ran);
    EXPECT_EQ(std::count(few.done.begin(), few.done.end(), 0), 30);
}

// The helper threads are kept between calls and one call has them at a time: calls from
// several threads at once, calls from within work and many calls in a row each work every
// item once, and every call has returned only when its items are done.
TEST(ThreadedBlocks, CallsAtOnceNestedAndInARowEachWorkEveryItemOnce)
{
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one processor";
    constexpr size_t Outer = 64, Inner = 500;
    std::vector<std::atomic<int>> cells(Outer * Inner);
    const auto nested = [&] {
        EXPECT_TRUE(RunInThreadedBlocks(
            Outer, 1,
            [&](size_t i) {
                EXPECT_TRUE(RunInThreadedBlocks(
                    Inner, 16, [&](size_t j) { cells[i * Inner + j].fetch_add(1); }, 8, 4));
            },
            1, 4));
    };
    std::vector<std::thread> callers;
    for (int t = 0; t < 3; ++t)
        callers.emplace_back(nested);
    for (std::thread &t : callers)
        t.join();
    for (size_t k = 0; k < cells.size(); ++k)
        ASSERT_EQ(cells[k].load(), 3) << k;

    std::vector<int> done(1000);
    for (int round = 1; round <= 200; ++round) {
        ASSERT_TRUE(RunInThreadedBlocks(done.size(), 1, [&](size_t i) { ++done[i]; }, 3, 16));
        ASSERT_EQ(std::count(done.begin(), done.end(), round), long(done.size())) << round;
    }
}

// Other programs' threads running on every processor leave a call two threads, whatever it
// asks for; an idle machine's count is never more than the machine has.
TEST(ThreadedBlocks, ABusyMachineGivesACallTwoThreads)
{
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const unsigned fewest = std::min(hardware, 2u);
    const unsigned before = threadedblocks::ProcessorsFree();
    EXPECT_GE(before, fewest);
    EXPECT_LE(before, hardware);
    if (hardware < 3)
        GTEST_SKIP() << "too few processors to tell";
    std::vector<pid_t> busy;
    for (unsigned i = 0; i < hardware; ++i) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            for (volatile unsigned long spin = 0;; spin = spin + 1) {
            }
        busy.push_back(child);
    }
    // Past the time one count serves.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const unsigned loaded = threadedblocks::ProcessorsFree();
    const Worked r = Count(100000, 16, 64, 16);
    for (pid_t child : busy) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    EXPECT_EQ(loaded, fewest);
    ASSERT_TRUE(r.ran);
    EXPECT_EQ(std::count(r.done.begin(), r.done.end(), 1), 100000L);
    EXPECT_LE(r.threads.size(), size_t(fewest));
}
