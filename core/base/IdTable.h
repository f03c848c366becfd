#pragma once

#include <QtGlobal>

#include <vector>

// Flat open-addressing table from 64-bit tags to non-negative ids, for de-duplicating large
// lists in one pass without a node per entry. Equal tags may hold different ids: Find asks
// the caller which of them matches.
class IdTable
{
public:
    explicit IdTable(int expected = 0) { Grow(expected); }

    // A well-mixed 64-bit hash of a key.
    static quint64 Mix(quint64 x)
    {
        x ^= x >> 30;
        x *= 0xbf58476d1ce4e5b9ull;
        x ^= x >> 27;
        x *= 0x94d049bb133111ebull;
        x ^= x >> 31;
        return x;
    }

    // The first id stored under tag for which same(id) holds, else -1.
    template <class Same>
    int Find(quint64 tag, Same same) const
    {
        for (size_t i = Mix(tag) & m_mask;; i = (i + 1) & m_mask) {
            const Slot &s = m_slots[i];
            if (s.id < 0)
                return -1;
            if (s.tag == tag && same(s.id))
                return s.id;
        }
    }
    // The id stored under tag when tags are the keys themselves, else -1.
    int Find(quint64 tag) const
    {
        return Find(tag, [](int) { return true; });
    }

    void Insert(quint64 tag, int id)
    {
        if (2 * (m_used + 1) > m_slots.size())
            Grow(int(m_slots.size()));
        Place(tag, id);
        ++m_used;
    }

private:
    struct Slot
    {
        quint64 tag = 0;
        int id = -1;
    };

    void Place(quint64 tag, int id)
    {
        size_t i = Mix(tag) & m_mask;
        while (m_slots[i].id >= 0)
            i = (i + 1) & m_mask;
        m_slots[i].tag = tag;
        m_slots[i].id = id;
    }

    // Room for at least twice `entries` slots; the entries so far are placed again.
    void Grow(int entries)
    {
        size_t size = 16;
        while (size < 2 * size_t(entries > 0 ? entries : 0))
            size *= 2;
        if (size <= m_slots.size())
            return;
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.resize(size);
        m_mask = size - 1;
        for (const Slot &s : old) {
            if (s.id >= 0)
                Place(s.tag, s.id);
        }
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_used = 0;
};
