#pragma once

#include "core/base/RadixSort.h"

#include <QtGlobal>

#include <algorithm>
#include <vector>

// The pointers in the order of their addresses, in linear time: one counting pass per byte
// in which they differ. Equal pointers keep their order.
template <class T>
void SortByAddress(std::vector<T *> &items)
{
    if (std::is_sorted(items.begin(), items.end()))
        return;
    std::vector<KeyedIndex> keyed;
    keyed.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        keyed.push_back({quint64(reinterpret_cast<quintptr>(items[i])), qint32(i)});
    RadixSortByKey(keyed);
    std::vector<T *> sorted;
    sorted.reserve(items.size());
    for (const KeyedIndex &k : keyed)
        sorted.push_back(items[size_t(k.index)]);
    items.swap(sorted);
}

// The distinct pointers in the order of their addresses.
template <class T>
void SortDistinctByAddress(std::vector<T *> &items)
{
    SortByAddress(items);
    items.erase(std::unique(items.begin(), items.end()), items.end());
}
