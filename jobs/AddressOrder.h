#pragma once

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <vector>

// The pointers in the order of their addresses, in linear time: the pointers themselves are
// sorted by their offset from the lowest one, 11 bits a counting pass, so that shapes made
// together take two or three passes over the list and no list of keys.
template <class T>
void SortByAddress(std::vector<T *> &items)
{
    if (std::is_sorted(items.begin(), items.end()))
        return;
    const auto address = [](const T *p) { return quint64(reinterpret_cast<quintptr>(p)); };
    quint64 low = address(items.front()), high = low;
    for (const T *p : items) {
        low = std::min(low, address(p));
        high = std::max(high, address(p));
    }
    // The low bits every offset shares (an allocator's alignment) are skipped.
    quint64 bits = 0;
    for (const T *p : items)
        bits |= address(p) - low;
    const int shift = __builtin_ctzll(bits);
    const quint64 span = (high - low) >> shift;
    constexpr int Digit = 11;
    constexpr size_t Buckets = size_t(1) << Digit;
    std::vector<T *> next(items.size());
    std::array<quint32, Buckets> counts;
    for (int at = 0; at < 64 && (span >> at) != 0; at += Digit) {
        const auto digit = [&](const T *p) {
            return size_t((((address(p) - low) >> shift) >> at) & (Buckets - 1));
        };
        counts.fill(0);
        for (const T *p : items)
            ++counts[digit(p)];
        quint32 sum = 0;
        for (quint32 &c : counts) {
            const quint32 here = c;
            c = sum;
            sum += here;
        }
        for (T *p : items)
            next[counts[digit(p)]++] = p;
        items.swap(next);
    }
}

// The distinct pointers in the order of their addresses.
template <class T>
void SortDistinctByAddress(std::vector<T *> &items)
{
    SortByAddress(items);
    items.erase(std::unique(items.begin(), items.end()), items.end());
}
