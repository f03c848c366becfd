/*
 * Sorts from the lowest key byte to the highest, each stable pass keeping the order of those
 * before. One read fills all eight histograms, since reordering items leaves their byte counts
 * unchanged.
 */
#include "core/base/RadixSort.h"

#include <array>

void RadixSortByKey(std::vector<KeyedIndex> &items)
{
    const size_t n = items.size();
    if (n < 2)
        return;
    // Short lists: an insertion sort is stable too and spares the eight tables of counts.
    if (n <= 32) {
        for (size_t i = 1; i < n; ++i) {
            const KeyedIndex e = items[i];
            size_t j = i;
            // The strict comparison keeps equal keys in their order.
            for (; j > 0 && items[j - 1].key > e.key; --j)
                items[j] = items[j - 1];
            items[j] = e;
        }
        return;
    }
    std::array<std::array<size_t, 256>, 8> counts{};
    for (const KeyedIndex &e : items)
        for (int b = 0; b < 8; ++b)
            ++counts[size_t(b)][(e.key >> (8 * b)) & 0xff];
    std::vector<KeyedIndex> next(n);
    for (int b = 0; b < 8; ++b) {
        std::array<size_t, 256> &c = counts[size_t(b)];
        // If the first item's byte value accounts for all n items, this pass would move nothing.
        if (c[(items[0].key >> (8 * b)) & 0xff] == n)
            continue;
        size_t sum = 0;
        // Turns counts into start positions: 2, 0, 3 become 0, 2, 2.
        for (size_t &x : c) {
            const size_t here = x;
            x = sum;
            sum += here;
        }
        for (const KeyedIndex &e : items)
            next[c[(e.key >> (8 * b)) & 0xff]++] = e;
        items.swap(next);
    }
}
