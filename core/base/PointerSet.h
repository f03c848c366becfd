#pragma once

#include "core/base/Prefetch.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A set of pointers in one flat table (open addressing, linear probing): no allocation per
// entry, so that taking in and asking about 100 000 shapes stays cheap. Null is never held.
class PointerSet
{
public:
    explicit PointerSet(size_t expected = 0) { Reserve(expected); }

    // Room for `expected` entries without growing.
    void Reserve(size_t expected)
    {
        size_t want = 16;
        while (want < expected * 2)
            want *= 2;
        if (want > slots.size())
            Rehash(want);
    }
    // True when p was not held yet (null: false).
    bool Insert(const void *p)
    {
        if (!p)
            return false;
        if ((count + 1) * 2 > slots.size())
            Rehash(slots.size() * 2);
        size_t i = Slot(p);
        while (slots[i]) {
            if (slots[i] == p)
                return false;
            i = (i + 1) & mask;
        }
        slots[i] = p;
        ++count;
        return true;
    }
    bool Contains(const void *p) const
    {
        if (!p || slots.empty())
            return false;
        for (size_t i = Slot(p); slots[i]; i = (i + 1) & mask)
            if (slots[i] == p)
                return true;
        return false;
    }
    size_t Size() const { return count; }
    // Asks for the memory of the slot where p would go.
    void PrefetchFor(const void *p) const
    {
        if (!slots.empty())
            Prefetch(&slots[Slot(p)]);
    }

private:
    size_t Slot(const void *p) const
    {
        // Fibonacci hashing of the address; the low bits of heap addresses say little.
        const auto v = std::uint64_t(reinterpret_cast<std::uintptr_t>(p));
        return size_t((v * 0x9E3779B97F4A7C15ull) >> 20) & mask;
    }
    void Rehash(size_t size)
    {
        std::vector<const void *> old;
        old.swap(slots);
        slots.assign(size, nullptr);
        mask = size - 1;
        count = 0;
        for (const void *p : old)
            if (p)
                Insert(p);
    }

    std::vector<const void *> slots;
    size_t mask = 0;
    size_t count = 0;
};

// Pointers to indices in one flat table (open addressing, linear probing, sized once by
// Reserve): no allocation per entry. Null is never held.
class PointerIndexMap
{
public:
    // Empties the table and makes room for n entries.
    void Reserve(size_t n)
    {
        size_t cap = 16;
        while (cap < 2 * n)
            cap *= 2;
        table.assign(cap, Slot{nullptr, -1});
        mask = cap - 1;
    }
    // The first index given to p stays.
    void Insert(const void *p, int k)
    {
        for (size_t i = Home(p);; i = (i + 1) & mask) {
            if (table[i].key == p)
                return;
            if (!table[i].key) {
                table[i] = Slot{p, k};
                return;
            }
        }
    }
    // Files p under k; the index it had, or -1.
    int Exchange(const void *p, int k)
    {
        for (size_t i = Home(p);; i = (i + 1) & mask) {
            if (table[i].key == p) {
                const int was = table[i].index;
                table[i].index = k;
                return was;
            }
            if (!table[i].key) {
                table[i] = Slot{p, k};
                return -1;
            }
        }
    }
    // The index of p, or -1.
    int Find(const void *p) const
    {
        if (table.empty() || !p)
            return -1;
        for (size_t i = Home(p);; i = (i + 1) & mask) {
            if (table[i].key == p)
                return table[i].index;
            if (!table[i].key)
                return -1;
        }
    }

private:
    struct Slot
    {
        const void *key;
        int index;
    };
    size_t Home(const void *p) const
    {
        return size_t((std::uint64_t(reinterpret_cast<std::uintptr_t>(p)) * 0x9E3779B97F4A7C15ull) >> 20)
               & mask;
    }
    std::vector<Slot> table;
    size_t mask = 0;
};
