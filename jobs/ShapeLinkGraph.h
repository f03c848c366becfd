#pragma once

#include "core/base/Prefetch.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <unordered_map>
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
            if (!items.empty())
                Prefetch(items.data());
        }

    private:
        friend const_iterator;
        struct Entry
        {
            quint64 serial;
            Node *node;   // null: taken out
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

        std::vector<Entry> items;
        size_t live = 0;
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
        const std::deque<Node> *store = nullptr;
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
        for (const Node &n : store) {
            if (n.live)
                f(const_cast<Node *>(&n));
        }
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
    std::unordered_map<const void *, Node *> nodes;
    int liveCount = 0;

    // Every node made since the last Clear, at its serial; removed ones stay, not live.
    std::deque<Node> store;
};
