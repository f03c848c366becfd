#pragma once

#include "core/base/ThreadedBlocks.h"
#include "core/shapes/PathList.h"

#include <algorithm>
#include <cstddef>

// Calls work(i, owed) for every i below count in runs of `run` items, each run with its own
// OwedHolders (copies of one block within a run count it once), on a few threads when there
// are perThread items for each of two. With fewer, does them here when alsoFew, else none,
// and gives whether it ran on threads.
template <class Work>
bool RunInOwingRuns(size_t count, size_t perThread, size_t run, bool alsoFew, const Work &work)
{
    const size_t runs = (count + run - 1) / run;
    const auto one = [&](size_t r) {
        OwedHolders owed;
        for (size_t i = r * run, end = std::min(count, i + run); i < end; ++i)
            work(i, owed);
    };
    if (count / perThread >= 2 && RunInThreadedBlocks(runs, std::max<size_t>(1, perThread / run), one, 1))
        return true;
    if (alsoFew)
        for (size_t r = 0; r < runs; ++r)
            one(r);
    return false;
}
