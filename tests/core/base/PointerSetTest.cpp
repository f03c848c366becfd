#include "core/base/PointerSet.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

// Against std::set over a table that grows many times: every pointer taken once, the ones
// given again refused, the ones never given not found, null never taken.
TEST(PointerSet, AgreesWithAnOrderedSetWhileGrowing)
{
    std::vector<int> cells(20000);
    for (size_t expected : {size_t(0), size_t(100), size_t(40000)}) {
        PointerSet set(expected);
        std::set<const void *> reference;
        // Every third cell, then every second: the sixes come twice.
        for (int step : {3, 2}) {
            for (size_t i = 0; i < cells.size(); i += size_t(step)) {
                const bool fresh = reference.insert(&cells[i]).second;
                ASSERT_EQ(set.Insert(&cells[i]), fresh) << expected << ' ' << i;
            }
        }
        EXPECT_EQ(set.Size(), reference.size());
        for (size_t i = 0; i < cells.size(); ++i)
            ASSERT_EQ(set.Contains(&cells[i]), reference.count(&cells[i]) != 0) << expected << ' ' << i;
        EXPECT_FALSE(set.Insert(nullptr));
        EXPECT_FALSE(set.Contains(nullptr));
    }
    const PointerSet empty;
    EXPECT_FALSE(empty.Contains(&cells[0]));
    EXPECT_EQ(empty.Size(), 0u);
}
