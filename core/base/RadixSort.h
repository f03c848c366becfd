#pragma once

#include <QtGlobal>

#include <vector>

// A 64-bit key and the index of the item it belongs to.
struct KeyedIndex
{
    quint64 key;
    qint32 index;
};

// Stable sort by key in linear time, so that equal keys become runs without a hash table's
// random reads: one counting pass per key byte, skipping the bytes all keys share.
void RadixSortByKey(std::vector<KeyedIndex> &items);
