/*
 * Keeps a graph of what must be cut before what and yields nodes as they become free. Nodes are
 * numbered by serial in order of creation; the serial sorts every NodeSet, indexes the state bytes
 * and picks the bit in the ready set. A link is stored at both ends, as a prerequisite of one node
 * and a dependent of the other, and each change updates both. Links are built first, Verify can
 * then look for cycles, CollectReady finds the first free nodes, and RemoveDone releases more as
 * each is finished.
 */
#include "jobs/ShapeLinkGraph.h"

#include <QCoreApplication>

#include <algorithm>
#include <new>

// Ordering by serial rather than by address gives the same order on each run for the same sequence
// of insertions.
bool ShapeLinkGraph::ByCreation::operator()(const Node *a, const Node *b) const
{
    return a->serial < b->serial;
}

ShapeLinkGraph::NodeSet::NodeSet(std::initializer_list<Node *> nodes)
{
    for (Node *n : nodes)
        insert(n);
}

// Entries are copied as raw bytes, so Entry has to stay trivially copyable. The copy comes before
// Free(), which may release the very storage data() points to.
void ShapeLinkGraph::NodeSet::Entries::Grow()
{
    const quint32 c = cap * 2;
    auto *d = static_cast<Entry *>(::operator new(size_t(c) * sizeof(Entry)));
    std::memcpy(static_cast<void *>(d), data(), size_t(n) * sizeof(Entry));
    Free();
    heap = d;
    cap = c;
}

// The write index never passes the read index, so live entries slide forward in serial order and
// none is overwritten unread. The capacity stays.
void ShapeLinkGraph::NodeSet::Entries::Compact()
{
    Entry *d = data();
    quint32 kept = 0;
    for (quint32 i = 0; i < n; ++i) {
        if (d[i].node)
            d[kept++] = d[i];
    }
    n = kept;
}

// Gives the first index whose serial is not below s, or items.size() when there is none. Emptied
// entries keep their serial and so still guide the search.
size_t ShapeLinkGraph::NodeSet::LowerBound(quint64 s) const
{
    size_t lo = 0, hi = items.size();
    // Serials mostly run without gaps: in a large set the search starts where s would sit
    // in an even spread and widens from there, reading a few entries near it rather than
    // one per halving from the middle.
    if (hi > 64) {
        const quint64 first = items.front().serial, last = items.back().serial;
        if (s <= first)
            return 0;
        if (s > last)
            return hi;
        // Here first < s <= last, so the divisor is not 0. With 101 entries numbered 1000 to 1100,
        // s = 1050 gives g = 50; entry 49 is then found smaller and the search ends at 50. The min
        // keeps rounding from passing the last entry.
        const size_t g = std::min(
            hi - 1, size_t(double(s - first) / double(last - first) * double(hi - 1)));
        size_t step = 1;
        // Steps double away from g until the answer is enclosed. If it lies at g + 5, the probes g
        // + 1, g + 2 and g + 4 are too small and g + 8 is not, which leaves g + 5 to g + 8 for the
        // halving below.
        if (items[g].serial < s) {
            lo = g + 1;
            for (;;) {
                const size_t probe = g + step;
                if (probe >= items.size())
                    break;
                if (items[probe].serial < s) {
                    lo = probe + 1;
                    step *= 2;
                } else {
                    hi = probe;
                    break;
                }
            }
        } else {
            hi = g;
            for (;;) {
                if (step > g) {
                    lo = 0;
                    break;
                }
                const size_t probe = g - step;
                if (items[probe].serial < s) {
                    lo = probe + 1;
                    break;
                }
                hi = probe;
                step *= 2;
            }
        }
    }
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (items[mid].serial < s)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

size_t ShapeLinkGraph::NodeSet::count(const Node *n) const
{
    const size_t at = LowerBound(n->serial);
    // The entry found may be an emptied one or belong to a later serial, so the node itself is
    // compared.
    return at < items.size() && items[at].node == n ? 1 : 0;
}

bool ShapeLinkGraph::NodeSet::insert(Node *n)
{
    const quint64 s = n->serial;
    // Links mostly go to the newest node: the end is tried first.
    if (items.empty() || items.back().serial < s) {
        items.push_back({s, n});
        ++live;
        return true;
    }
    // The entry before this index has a smaller serial and the one at it has s or a larger one.
    // Either neighbour can therefore be overwritten with s without breaking the order.
    const size_t at = LowerBound(s);
    if (at < items.size() && items[at].serial == s) {
        if (items[at].node)
            return false;
        // The node was erased earlier and its emptied entry is still in place, so it is filled
        // again.
        items[at].node = n;
        ++live;
        return true;
    }
    // An empty entry on either side takes it without moving the others.
    if (at > 0 && !items[at - 1].node)
        items[at - 1] = {s, n};
    else if (at < items.size() && !items[at].node)
        items[at] = {s, n};
    else
        items.insert(at, Entry{s, n});
    ++live;
    return true;
}

size_t ShapeLinkGraph::NodeSet::erase(const Node *n)
{
    const size_t at = LowerBound(n->serial);
    if (at == items.size() || items[at].node != n)
        return 0;
    // Only the node is cleared, so no entry moves. Emptied entries are squeezed out once fewer
    // than a quarter are live: a set of 40 entries is compacted when 9 remain.
    items[at].node = nullptr;
    --live;
    if (live == 0) {
        items.clear();
    } else if (items.size() > 32 && live < items.size() / 4) {
        items.Compact();
    }
    return 1;
}

void ShapeLinkGraph::NodeSet::clear()
{
    items.clear();
    live = 0;
}

bool ShapeLinkGraph::NodeSet::operator==(const NodeSet &o) const
{
    if (live != o.live)
        return false;
    // Equal counts mean that b cannot run out before a, so only a's end is tested.
    for (auto a = begin(), b = o.begin(); a != end(); ++a, ++b) {
        if (*a != *b)
            return false;
    }
    return true;
}

// Serial s is bit s & 63 of word s >> 6: serial 131 is bit 3 of word 2. The result tells a new
// member from one already present, which lets RemoveDone report a node once.
bool ShapeLinkGraph::ReadySet::insert(const Node *n)
{
    const quint64 s = n->serial;
    if ((s >> 6) >= bits.size())
        bits.resize(size_t(s >> 6) + 1, 0);
    quint64 &w = bits[size_t(s >> 6)];
    const quint64 bit = quint64(1) << (s & 63);
    if (w & bit)
        return false;
    w |= bit;
    ++total;
    return true;
}

size_t ShapeLinkGraph::ReadySet::erase(const Node *n)
{
    const quint64 s = n->serial;
    if (!Has(s))
        return 0;
    bits[size_t(s >> 6)] &= ~(quint64(1) << (s & 63));
    --total;
    return 1;
}

void ShapeLinkGraph::ReadySet::clear()
{
    bits.clear();
    total = 0;
}

// The serial at itself counts; the mask drops only the bits below it. From 70, with 131 the next
// one set, word 1 comes out empty and word 2 gives 2 * 64 + 3 = 131. The loop leaves only with a
// nonzero word, as __builtin_ctzll requires.
size_t ShapeLinkGraph::ReadySet::NextFrom(size_t at) const
{
    size_t w = at >> 6;
    if (w >= bits.size())
        return Limit();
    quint64 word = bits[w] & (~quint64(0) << (at & 63));
    while (!word) {
        if (++w == bits.size())
            return Limit();
        word = bits[w];
    }
    return w * 64 + size_t(__builtin_ctzll(word));
}

ShapeLinkGraph::Node *ShapeLinkGraph::ReadySet::At(size_t at) const
{
    return const_cast<Node *>(&(*store)[at]);
}

// Blocks have a fixed size and are not moved when another is added, so the Node pointers held in
// links and in the key table stay valid while the graph grows.
ShapeLinkGraph::Node &ShapeLinkGraph::NodeBlocks::emplace_back()
{
    if (count == blocks.size() * BlockSize)
        blocks.push_back(static_cast<Node *>(::operator new(BlockSize * sizeof(Node))));
    Node *n = new (&blocks[count / BlockSize][count % BlockSize]) Node;
    ++count;
    return *n;
}

void ShapeLinkGraph::NodeBlocks::clear()
{
    for (size_t b = 0; b < blocks.size(); ++b) {
        // The last block may be partly filled, and only nodes that were constructed may be
        // destroyed.
        const size_t n = std::min(BlockSize, count - b * BlockSize);
        for (size_t i = 0; i < n; ++i)
            blocks[b][i].~Node();
        ::operator delete(blocks[b]);
    }
    blocks.clear();
    count = 0;
}

// Finds or creates the entry for key; a new one holds a null node. The reference is good until the
// next call, which may rehash the table.
ShapeLinkGraph::Node *&ShapeLinkGraph::KeyTable::Slot(const void *key)
{
    // A null key marks an empty table entry, so the null key itself is kept outside the table.
    if (!key)
        return nullKey;
    // used includes erased entries, so at least half the table is truly empty and each probe comes
    // to an end. With 64 entries and none erased, the 33rd key grows the table to 128.
    if (table.empty() || (used + 1) * 2 > table.size())
        Rehash(std::max<size_t>(64, table.size() * 2));
    size_t gone = table.size();
    const size_t mask = table.size() - 1;
    for (size_t i = Home(key);; i = (i + 1) & mask) {
        Entry &e = table[i];
        if (e.key == key)
            return e.node;
        // The first erased entry is only remembered, because the key may still sit further along
        // and would otherwise be filed twice. Reusing it leaves used alone, as it was already
        // counted.
        if (e.key == Gone()) {
            if (gone == table.size())
                gone = i;
        } else if (!e.key) {
            if (gone != table.size()) {
                table[gone] = {key, nullptr};
                return table[gone].node;
            }
            ++used;
            e = {key, nullptr};
            return e.node;
        }
    }
}

ShapeLinkGraph::Node *ShapeLinkGraph::KeyTable::Find(const void *key) const
{
    if (!key)
        return nullKey;
    if (table.empty())
        return nullptr;
    const size_t mask = table.size() - 1;
    for (size_t i = Home(key);; i = (i + 1) & mask) {
        const Entry &e = table[i];
        if (e.key == key)
            return e.node;
        if (!e.key)
            return nullptr;
    }
}

void ShapeLinkGraph::KeyTable::Erase(const void *key)
{
    if (!key) {
        nullKey = nullptr;
        return;
    }
    if (table.empty())
        return;
    const size_t mask = table.size() - 1;
    for (size_t i = Home(key);; i = (i + 1) & mask) {
        Entry &e = table[i];
        if (e.key == key) {
            // Marked rather than emptied: an empty entry here would cut off the search for keys
            // placed beyond it.
            e = {Gone(), nullptr};
            return;
        }
        if (!e.key)
            return;
    }
}

void ShapeLinkGraph::KeyTable::clear()
{
    std::vector<Entry>().swap(table);
    used = 0;
    nullKey = nullptr;
}

void ShapeLinkGraph::KeyTable::Rehash(size_t size)
{
    // Erased entries are dropped; a table mostly of them stays its size.
    size_t live = 0;
    for (const Entry &e : table)
        live += e.key && e.key != Gone();
    // Takes back the doubling when few keys are live. A table of 128 with 64 used but 10 live is
    // asked to become 256; (10 + 1) * 4 = 44 fits twice, so it ends at 64. Halving keeps the size
    // a power of two, which the mask needs.
    while (size > 64 && (live + 1) * 4 <= size)
        size /= 2;
    std::vector<Entry> old(size, Entry{nullptr, nullptr});
    old.swap(table);
    used = 0;
    const size_t mask = table.size() - 1;
    for (const Entry &e : old) {
        if (!e.key || e.key == Gone())
            continue;
        size_t i = Home(e.key);
        while (table[i].key)
            i = (i + 1) & mask;
        table[i] = e;
        ++used;
    }
}

ShapeLinkGraph::~ShapeLinkGraph()
{
    Clear();
}

ShapeLinkGraph::Node *ShapeLinkGraph::AddNode(const void *key, int kind)
{
    // The reference stays valid down to its assignment, since nothing between touches the key
    // table. A live node is returned with its kind unchanged; a removed one still filed here is
    // replaced by a new node with a new serial.
    Node *&slot = nodes.Slot(key);
    if (slot && slot->live)
        return slot;
    Node *node = &store.emplace_back();
    node->key = key;
    node->kind = kind;
    // The serial is the index into both store and state, so the two must grow together.
    node->serial = quint64(store.size() - 1);
    state.push_back(quint8(Live | (kind == SettingNode ? Setting : 0)));
    slot = node;
    ++liveCount;
    return node;
}

ShapeLinkGraph::Node *ShapeLinkGraph::FindNode(const void *key) const
{
    Node *n = nodes.Find(key);
    return n && n->live ? n : nullptr;
}

// hint is a guess at the node's serial. A right one saves the table search; a wrong or outdated
// one falls back to it. A null key skips the guess because removed nodes carry a null key.
ShapeLinkGraph::Node *ShapeLinkGraph::FindNode(const void *key, quint64 hint) const
{
    // A live node's key is filed under it; removed nodes have none.
    if (key && hint < store.size()) {
        const Node &n = store[size_t(hint)];
        if (n.live && n.key == key)
            return const_cast<Node *>(&n);
    }
    return FindNode(key);
}

void ShapeLinkGraph::AddLink(const void *a, int kindA, const void *b, int kindB)
{
    if (a == b)
        return;
    AddLink(AddNode(a, kindA), AddNode(b, kindB));
}

// Makes a wait for b. Repeating a link changes nothing. The ready set is not updated here, so
// links belong before CollectReady.
void ShapeLinkGraph::AddLink(Node *a, Node *b)
{
    if (a == b)
        return;
    a->prerequisites.insert(b);
    b->dependents.insert(a);
    MarkLinked(a);
    MarkLinked(b);
}

// Hands the links of from over to into, leaving out those between the two, which would make a node
// wait for itself. The result can be a cycle: if from waits for x and x waits for into, then into
// and x wait for each other afterwards, which Verify reports.
void ShapeLinkGraph::MergeNodes(const void *from, const void *into)
{
    Node *f = FindNode(from);
    Node *t = FindNode(into);
    if (!f || !t || f == t)
        return;
    for (Node *p : f->prerequisites) {
        if (p == t)
            continue;
        t->prerequisites.insert(p);
        p->dependents.insert(t);
        MarkLinked(t);
        MarkLinked(p);
    }
    for (Node *d : f->dependents) {
        if (d == t)
            continue;
        t->dependents.insert(d);
        d->prerequisites.insert(t);
        MarkLinked(t);
        MarkLinked(d);
    }
    Unlink(from);
}

// The node under oldKey survives with its serial and links, so pointers to it stay good. A live
// node already under newKey is merged into it first.
void ShapeLinkGraph::ReplaceShape(const void *oldKey, const void *newKey)
{
    Node *node = FindNode(oldKey);
    if (!node || oldKey == newKey)
        return;
    if (FindNode(newKey)) {
        MergeNodes(newKey, oldKey);
        node = FindNode(oldKey);
    }
    nodes.Erase(oldKey);
    node->key = newKey;
    nodes.Slot(newKey) = node;
}

// The node leaves the key table and the ready set; its slot in the store stays, emptied.
void ShapeLinkGraph::Drop(Node *node)
{
    ready.erase(node);
    // The key table may still point to this node; the cleared flag is what makes FindNode treat it
    // as absent.
    node->live = false;
    state[size_t(node->serial)] &= quint8(~Live);
    --liveCount;
    node->key = nullptr;
    // Swapping with an empty temporary also gives up the storage the set held.
    if (!node->prerequisites.empty())
        NodeSet().swap(node->prerequisites);
    if (!node->dependents.empty())
        NodeSet().swap(node->dependents);
}

// Dependents that lose their last prerequisite here do not enter the ready set; RemoveDone does
// that for finished nodes.
void ShapeLinkGraph::Unlink(const void *key)
{
    Node *node = FindNode(key);
    if (!node)
        return;
    for (Node *d : node->dependents)
        d->prerequisites.erase(node);
    for (Node *p : node->prerequisites)
        p->dependents.erase(node);
    Drop(node);
}

void ShapeLinkGraph::CollectReady()
{
    ready.clear();
    // Covers each serial handed out so far, so later inserts of existing nodes need no resize.
    ready.bits.assign((store.size() + 63) / 64, 0);
    store.ForEach([this](const Node &n) {
        if (n.live && n.prerequisites.empty())
            ready.insert(&n);
    });
}

void ShapeLinkGraph::RemoveDone(const void *key, std::vector<Node *> &newlyReady)
{
    if (Node *node = FindNode(key))
        RemoveDone(node, newlyReady);
}

void ShapeLinkGraph::RemoveDone(Node *node, std::vector<Node *> &newlyReady)
{
    if (!node || !node->live)
        return;
    for (Node *d : node->dependents) {
        d->prerequisites.erase(node);
        // Both tests matter: other prerequisites may remain, and a node already in the ready set
        // must not be reported again.
        if (d->prerequisites.empty() && ready.insert(d))
            newlyReady.push_back(d);
    }
    // Needed when a node is finished while it still waits for others; they would otherwise keep a
    // link to it.
    for (Node *p : node->prerequisites)
        p->dependents.erase(node);
    // Comes last because it empties the very sets the loops above walk.
    Drop(node);
}

// Destroys the nodes, so pointers to them end here, and serials start again at 0.
void ShapeLinkGraph::Clear()
{
    nodes.clear();
    liveCount = 0;
    ready.clear();
    store.clear();
    state.clear();
}

void ShapeLinkGraph::Swap(ShapeLinkGraph &o) noexcept
{
    state.swap(o.state);
    nodes.swap(o.nodes);
    std::swap(liveCount, o.liveCount);
    store.swap(o.store);
    // Each ready set goes on naming its own graph's store.
    ready.bits.swap(o.ready.bits);
    std::swap(ready.total, o.ready.total);
}

// Appends to out in order of creation. word & (word - 1) clears the lowest set bit, and the kind
// is read from the state byte, so only matching nodes are fetched from the store.
void ShapeLinkGraph::ReadySettings(std::vector<Node *> &out) const
{
    for (size_t w = 0; w < ready.bits.size(); ++w) {
        for (quint64 word = ready.bits[w]; word; word &= word - 1) {
            const size_t s = w * 64 + size_t(__builtin_ctzll(word));
            if (state[s] & Setting)
                out.push_back(ready.At(s));
        }
    }
}

bool ShapeLinkGraph::Verify(const std::vector<Node *> &shapeNodes, QString *error) const
{
    for (const Node *n : shapeNodes) {
        if (!n || !n->live) {
            if (error)
                *error = QCoreApplication::translate(
                    "CutBuilder", "A shape of the job is missing from the cut order.");
            return false;
        }
    }
    // Kahn's walk: every node must become free once its prerequisites are done.
    // A node never linked is done at once, read from its state alone.
    std::vector<size_t> waiting(store.size(), 0);
    std::vector<const Node *> free;
    size_t done = 0;
    for (size_t s = 0; s < state.size(); ++s) {
        if (!(state[s] & Live))
            continue;
        if (!(state[s] & Linked)) {
            ++done;
            continue;
        }
        const Node &node = store[s];
        const size_t n = node.prerequisites.size();
        waiting[s] = n;
        if (n == 0)
            free.push_back(&node);
    }
    while (!free.empty()) {
        const Node *n = free.back();
        free.pop_back();
        ++done;
        // Counts down in the waiting copy, so the graph itself is left unchanged.
        for (const Node *d : n->dependents) {
            if (--waiting[size_t(d->serial)] == 0)
                free.push_back(d);
        }
    }
    // Nodes on a cycle, and those waiting behind it, never reach 0. If A and B wait for each other
    // and C waits for A, none is done and the message counts 3.
    if (done != size_t(liveCount)) {
        if (error)
            *error = QCoreApplication::translate(
                "CutBuilder", "The cut order of the job contains a cycle: %n shape(s) can never be cut.",
                nullptr, int(size_t(liveCount) - done));
        return false;
    }
    return true;
}
