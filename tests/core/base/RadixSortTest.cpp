#include "core/base/RadixSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

// Every length, short or long, sorts as a stable sort by key: equal keys keep their order.
TEST(RadixSort, MatchesAStableSortByKey)
{
    std::mt19937_64 rng(11);
    for (size_t n : {0, 1, 2, 3, 7, 31, 32, 33, 64, 500, 5000}) {
        for (quint64 spread : {quint64(3), quint64(1) << 40, ~quint64(0)}) {
            std::vector<KeyedIndex> items;
            for (size_t i = 0; i < n; ++i) {
                // Keys that differ in high bytes only, low bytes only, or everywhere.
                quint64 k = rng() % (spread == ~quint64(0) ? spread : spread + 1);
                if (spread == (quint64(1) << 40))
                    k <<= 20;
                items.push_back({k, qint32(i)});
            }
            std::vector<KeyedIndex> expected = items;
            std::stable_sort(expected.begin(), expected.end(),
                             [](const KeyedIndex &a, const KeyedIndex &b) { return a.key < b.key; });
            RadixSortByKey(items);
            ASSERT_EQ(items.size(), expected.size());
            for (size_t i = 0; i < n; ++i) {
                ASSERT_EQ(items[i].key, expected[i].key) << n << ' ' << i;
                ASSERT_EQ(items[i].index, expected[i].index) << n << ' ' << i;
            }
        }
    }
}
