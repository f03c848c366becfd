#pragma once

#include "core/base/Prefetch.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

class Shape;

// Which output shapes must be cut before which. A node stands for a shape (kind 0) or for a
// plan cut setting's completion (kind 1); keys are never owned or dereferenced. Node sets
// are ordered by creation, so walks over them give the same job on every run.
class ShapeLinkGraph
{
public:
    enum NodeKind { ShapeNode = 0, SettingNode = 1 };

    struct Node;
    struct ByCreation
    {
        bool operator()(const Node *a, const Node *b) const;
    };

    // A walk over a set's slots: the set says which node a slot holds (At) and where the
    // next filled slot is (NextFrom).
    template <class Set>
    class SlotIterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Node *;
        using difference_type = std::ptrdiff_t;
        using pointer = Node *const *;
        using reference = Node *;
        SlotIterator(const Set *set, size_t at) : set(set), at(at) {}
        Node *operator*() const { return set->At(at); }
        SlotIterator &operator++()
        {
            at = set->NextFrom(at + 1);
            return *this;
        }
        bool operator==(const SlotIterator &o) const { return at == o.at; }
        bool operator!=(const SlotIterator &o) const { return at != o.at; }

    private:
        const Set *set;
        size_t at;
    };

    // Nodes in creation order, held in a list sorted by serial. A node taken out leaves an
    // empty entry that the walks skip and later inserts may reuse: taking one node out of a
    // set of thousands (a pass waiting for its shapes) moves nothing and frees nothing. The
    // list is compacted once most of it is empty.
    class NodeSet
    {
    public:
        using const_iterator = SlotIterator<NodeSet>;
        using iterator = const_iterator;
        using value_type = Node *;

        NodeSet() = default;
        NodeSet(std::initializer_list<Node *> nodes);

        const_iterator begin() const { return const_iterator(this, NextFrom(0)); }
        const_iterator end() const { return const_iterator(this, items.size()); }
        size_t size() const { return live; }
        bool empty() const { return live == 0; }
        size_t count(const Node *n) const;
        // True when n was not in the set.
        bool insert(Node *n);
        size_t erase(const Node *n);
        void clear();
        void swap(NodeSet &o) noexcept
        {
            items.swap(o.items);
            std::swap(live, o.live);
        }
        bool operator==(const NodeSet &o) const;
        bool operator!=(const NodeSet &o) const { return !(*this == o); }
        // Asks for the first entries ahead of a walk or a search.
        void PrefetchEntries() const
        {
            if (items.size() > Entries::Inline)
                Prefetch(items.data());
        }

    private:
        friend const_iterator;
        struct Entry
        {
            quint64 serial;
            Node *node;   // null: taken out
        };
        // The entries in serial order, the first few kept in the set itself: most nodes have
        // one or two links a side and need no allocation of their own.
        class Entries
        {
        public:
            static constexpr quint32 Inline = 2;
            Entries() = default;
            Entries(const Entries &) = delete;
            Entries &operator=(const Entries &) = delete;
            ~Entries() { Free(); }
            size_t size() const { return n; }
            bool empty() const { return n == 0; }
            Entry *data() { return cap > Inline ? heap : local; }
            const Entry *data() const { return cap > Inline ? heap : local; }
            Entry &operator[](size_t i) { return data()[i]; }
            const Entry &operator[](size_t i) const { return data()[i]; }
            const Entry &front() const { return data()[0]; }
            const Entry &back() const { return data()[n - 1]; }
            void push_back(const Entry &e)
            {
                if (n == cap)
                    Grow();
                data()[n++] = e;
            }
            void insert(size_t at, const Entry &e)
            {
                if (n == cap)
                    Grow();
                Entry *d = data();
                std::memmove(d + at + 1, d + at, (n - at) * sizeof(Entry));
                d[at] = e;
                ++n;
            }
            // Drops the entries taken out.
            void Compact();
            void clear()
            {
                Free();
                n = 0;
                cap = Inline;
            }
            // The entries are plain values, the heap block a pointer: the bytes move as they are.
            void swap(Entries &o) noexcept
            {
                unsigned char t[sizeof(Entries)];
                std::memcpy(t, static_cast<void *>(this), sizeof(Entries));
                std::memcpy(static_cast<void *>(this), static_cast<const void *>(&o), sizeof(Entries));
                std::memcpy(static_cast<void *>(&o), t, sizeof(Entries));
            }

        private:
            void Grow();
            void Free()
            {
                if (cap > Inline)
                    ::operator delete(heap);
            }
            union {
                Entry local[Inline];
                Entry *heap;
            };
            quint32 n = 0, cap = Inline;
        };
        size_t NextFrom(size_t at) const
        {
            while (at < items.size() && !items[at].node)
                ++at;
            return at;
        }
        Node *At(size_t at) const { return items[at].node; }
        // The first entry whose serial is not below s.
        size_t LowerBound(quint64 s) const;

        Entries items;
        quint32 live = 0;
    };

    struct Node
    {
        const void *key = nullptr;
        qint32 kind = ShapeNode;
        bool live = true;
        quint64 serial = 0;     // creation order, and the node's place in the graph's store
        NodeSet prerequisites;  // done before this one
        NodeSet dependents;     // wait for this one
    };

    // The nodes at their serials, in blocks of fixed size that never move: making a node
    // allocates once per block, not once per node, and nodes made together sit together.
    class NodeBlocks
    {
    public:
        static constexpr size_t BlockSize = 1024;
        NodeBlocks() = default;
        NodeBlocks(const NodeBlocks &) = delete;
        NodeBlocks &operator=(const NodeBlocks &) = delete;
        ~NodeBlocks() { clear(); }
        size_t size() const { return count; }
        Node &operator[](size_t s) { return blocks[s / BlockSize][s % BlockSize]; }
        const Node &operator[](size_t s) const { return blocks[s / BlockSize][s % BlockSize]; }
        Node &emplace_back();
        void clear();
        void swap(NodeBlocks &o) noexcept
        {
            blocks.swap(o.blocks);
            std::swap(count, o.count);
        }
        // f(node) for every node made, in serial order.
        template <typename F>
        void ForEach(F f) const
        {
            for (size_t b = 0; b < blocks.size(); ++b) {
                const size_t n = std::min(BlockSize, count - b * BlockSize);
                for (size_t i = 0; i < n; ++i)
                    f(blocks[b][i]);
            }
        }

    private:
        std::vector<Node *> blocks;
        size_t count = 0;
    };

    // Key to node in one flat table (open addressing, linear probing); a key's entry may
    // name a node no longer live.
    class KeyTable
    {
    public:
        // The entry of key, made (naming no node) when there is none.
        Node *&Slot(const void *key);
        Node *Find(const void *key) const;
        void Erase(const void *key);
        void clear();
        void swap(KeyTable &o) noexcept
        {
            table.swap(o.table);
            std::swap(used, o.used);
            std::swap(nullKey, o.nullKey);
        }

    private:
        struct Entry
        {
            const void *key;   // null: free; Gone: erased
            Node *node;
        };
        static const void *Gone() { return reinterpret_cast<const void *>(quintptr(1)); }
        size_t Home(const void *key) const
        {
            const auto v = quint64(reinterpret_cast<quintptr>(key));
            return size_t((v * 0x9E3779B97F4A7C15ull) >> 20) & (table.size() - 1);
        }
        void Rehash(size_t size);
        std::vector<Entry> table;
        size_t used = 0;          // filled or erased entries
        Node *nullKey = nullptr;  // the entry of the null key
    };

    // The nodes without prerequisites, one bit per serial: membership costs no walk through
    // node pointers, and iteration runs in creation order.
    class ReadySet
    {
    public:
        using const_iterator = SlotIterator<ReadySet>;

        const_iterator begin() const { return const_iterator(this, NextFrom(0)); }
        const_iterator end() const { return const_iterator(this, Limit()); }
        size_t size() const { return total; }
        bool empty() const { return total == 0; }
        size_t count(const Node *n) const { return Has(n->serial) ? 1 : 0; }
        // True when n was not in the set.
        bool insert(const Node *n);
        size_t erase(const Node *n);
        void clear();

    private:
        friend class ShapeLinkGraph;
        friend const_iterator;
        bool Has(quint64 s) const { return (s >> 6) < bits.size() && (bits[s >> 6] >> (s & 63)) & 1; }
        size_t Limit() const { return bits.size() * 64; }
        size_t NextFrom(size_t at) const;
        Node *At(size_t at) const;

        std::vector<quint64> bits;
        size_t total = 0;
        const NodeBlocks *store = nullptr;
    };

    ShapeLinkGraph() { ready.store = &store; }
    ~ShapeLinkGraph();
    ShapeLinkGraph(const ShapeLinkGraph &) = delete;
    ShapeLinkGraph &operator=(const ShapeLinkGraph &) = delete;

    // The node of key; an existing one is returned unchanged (never replaced and orphaned).
    Node *AddNode(const void *key, int kind);
    Node *FindNode(const void *key) const;
    // FindNode, trying the node made at serial hint first: no table lookup where the caller
    // asks in the order the nodes were made.
    Node *FindNode(const void *key, quint64 hint) const;
    Node *FindOrAddNode(const void *key, int kind) { return AddNode(key, kind); }
    // a comes after b. A key is never its own prerequisite.
    void AddLink(const void *a, int kindA, const void *b, int kindB);
    // The same for two live nodes of this graph, found or made beforehand.
    void AddLink(Node *a, Node *b);
    // into takes over from's links (none onto itself), then from is unlinked.
    void MergeNodes(const void *from, const void *into);
    // The node of oldKey is filed under newKey; a node already there is merged into it.
    void ReplaceShape(const void *oldKey, const void *newKey);
    // Removes the node and every link to it; the ready set is not touched.
    void Unlink(const void *key);
    // ready := the nodes without prerequisites.
    void CollectReady();
    // Deletes key's node once it is done; dependents left without prerequisites join the
    // ready set and are appended to newlyReady (in creation order).
    void RemoveDone(const void *key, std::vector<Node *> &newlyReady);
    // The same for a live node of this graph, found beforehand.
    void RemoveDone(Node *node, std::vector<Node *> &newlyReady);
    bool IsReady(const Node *node) const { return ready.Has(node->serial); }
    // By serial, without reading the node: a live shape node in the ready set.
    bool IsReadyShape(quint64 serial) const
    {
        return serial < state.size() && (state[size_t(serial)] & (Live | Setting)) == Live
               && ready.Has(serial);
    }
    // By serial, without reading the node: it was ever given a link. One never linked has no
    // prerequisite or dependent, so that its RemoveDone frees no other node.
    bool IsLinked(quint64 serial) const
    {
        return serial < state.size() && (state[size_t(serial)] & Linked);
    }
    // The ready setting nodes, in creation order.
    void ReadySettings(std::vector<Node *> &out) const;
    // Ahead of a RemoveDone of the node made at serial: the node, then (once it is in) the
    // entries of its sets.
    void PrefetchNode(quint64 serial) const
    {
        if (serial < store.size())
            Prefetch(&store[size_t(serial)]);
    }
    void PrefetchLinks(quint64 serial) const
    {
        if (serial >= store.size())
            return;
        const Node &n = store[size_t(serial)];
        n.dependents.PrefetchEntries();
        n.prerequisites.PrefetchEntries();
    }
    // The node made at serial (live or not), null past the last.
    Node *NodeAt(quint64 serial)
    {
        return serial < store.size() ? &store[size_t(serial)] : nullptr;
    }
    void Clear();
    // Exchanges every node, link and the ready set with o.
    void Swap(ShapeLinkGraph &o) noexcept;

    // Every entry of the list (the nodes of the job's shapes, found beforehand; null where a
    // shape has none) is a node, and every node can be reached in some order (no cycle).
    // Otherwise false with a message for the user in *error.
    bool Verify(const std::vector<Node *> &shapeNodes, QString *error) const;

    int NodeCount() const { return liveCount; }
    // f(node) for every node, in creation order.
    template <typename F>
    void ForEachNode(F f) const
    {
        store.ForEach([&f](const Node &n) {
            if (n.live)
                f(const_cast<Node *>(&n));
        });
    }

    ReadySet ready;

private:
    void Drop(Node *node);
    void MarkLinked(const Node *node) { state[size_t(node->serial)] |= Linked; }

    // Per serial, what the walks over every node read without reading the nodes: live, a
    // setting node, ever given a link (a node never linked has no prerequisite or dependent).
    enum StateBit : quint8 { Live = 1, Setting = 2, Linked = 4 };
    std::vector<quint8> state;

    // Key to node; a removed node's entry stays (not live) until its key is used again, so
    // that taking a node off costs no table update.
    KeyTable nodes;
    int liveCount = 0;

    // Every node made since the last Clear, at its serial; removed ones stay, not live.
    NodeBlocks store;
};
