#include "core/base/ThreadedBlocks.h"

#include <cstdlib>

#ifdef __linux__
#include <fcntl.h>
#include <unistd.h>
#endif

namespace threadedblocks {

namespace {

// How long one count of the system's runnable threads serves.
constexpr std::chrono::milliseconds CountServes{20};

// The system's runnable threads now (this one among them), or -1 when it does not say.
int RunnableThreads()
{
#ifdef __linux__
    // The fourth field of the load line: runnable/total.
    const int file = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return -1;
    char line[128];
    const ssize_t got = ::read(file, line, sizeof line - 1);
    ::close(file);
    if (got <= 0)
        return -1;
    line[got] = '\0';
    const char *at = line;
    for (int field = 0; field < 3; ++field) {
        while (*at && *at != ' ')
            ++at;
        while (*at == ' ')
            ++at;
    }
    char *end = nullptr;
    const long runnable = std::strtol(at, &end, 10);
    if (end == at || *end != '/' || runnable < 0)
        return -1;
    return int(std::min(runnable, 1L << 20));
#else
    return -1;
#endif
}

std::atomic<unsigned> freeCount{0};
std::atomic<std::chrono::steady_clock::rep> countedAt{0};

} // namespace

unsigned ProcessorsFree()
{
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    using Clock = std::chrono::steady_clock;
    const Clock::rep now = Clock::now().time_since_epoch().count();
    const unsigned kept = freeCount.load(std::memory_order_relaxed);
    if (kept != 0 && now - countedAt.load(std::memory_order_relaxed) < Clock::duration(CountServes).count())
        return std::min(kept, hardware);
    countedAt.store(now, std::memory_order_relaxed);
    unsigned count = hardware;
    const int runnable = RunnableThreads();
    if (runnable >= 0) {
        // Ours among them: this thread and the helpers not waiting.
        const int ours = 1 + int(HelperPool::Shared().Active());
        const int others = std::max(0, runnable - ours);
        count = unsigned(std::max(int(hardware) - others, int(std::min(hardware, 2u))));
    }
    freeCount.store(count, std::memory_order_relaxed);
    return count;
}

} // namespace threadedblocks
