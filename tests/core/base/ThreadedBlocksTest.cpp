#include "core/base/ThreadedBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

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
