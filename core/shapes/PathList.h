#pragma once

#include <QAtomicInt>
#include <QByteArray>
#include <QVarLengthArray>
#include <QVector>

#include <atomic>

class PathDataCache;
struct PathExtremes;
struct PathListStorage;

// Pool side of the lists, in PathDataCache.cpp.
// Registers own under digest or finds the pooled block; target receives the block to adopt
// (null: keep own). False when the pooled block is unsharable.
bool PathListIntern(PathListStorage *own, PathDataCache *pool, int id, const QByteArray &digest,
                    PathListStorage *&target);
// The block pooled under digest, or null.
PathListStorage *PathListLookup(const PathDataCache *pool, const QByteArray &digest);

// Shared storage of one vertex or primitive list. While a pool names the block, its digest is
// valid and its contents never change: every writer detaches first, which takes the block out
// of its pools (or copies it when others hold it), so an edit costs no hashing.
struct PathListStorage
{
    QAtomicInt ref{1};
    bool unsharable = false;
    mutable bool digestValid = false;
    mutable QByteArray digest;
    QVarLengthArray<PathDataCache *, 1> pools; // pools whose map names this block
    // Together they name the contents: id is unique to the block, writes moves on with every
    // change made through a list (Detach), so a reader that kept something made from the
    // contents knows whether it still holds.
    const quint64 id = NewId();
    quint64 writes = 0;
    // What the bounds of a path of a vertex block found of its points (PathBounds.h), let go
    // with every change of the contents; read on any thread, set by a thread working on a
    // path of the block.
    mutable std::atomic<const PathExtremes *> extremes{nullptr};

    PathListStorage() = default;
    PathListStorage(const PathListStorage &) = delete;
    PathListStorage &operator=(const PathListStorage &) = delete;
    ~PathListStorage();
    // Erases the block from every pool that names it.
    void LeavePools();
    // Lets go of the extremes (the contents are about to change or go).
    void DropExtremes()
    {
        if (extremes.load(std::memory_order_relaxed))
            DropExtremesNow();
    }

private:
    static quint64 NewId();
    void DropExtremesNow();
};

// The holders owed by copies that shared blocks uncounted (PathList::ShareUncounted), added
// once for each run of copies of one block: a thread copying thousands of lists of one block
// counts it once a run, not once a copy on the block's line. Paid at the latest when it goes,
// which must come before anything may let those blocks go.
class OwedHolders
{
public:
    OwedHolders() = default;
    OwedHolders(const OwedHolders &) = delete;
    OwedHolders &operator=(const OwedHolders &) = delete;
    ~OwedHolders() { Pay(); }
    // One more holder of block; null owes nothing.
    void Owe(const PathListStorage *block)
    {
        if (block != owing) {
            Pay();
            owing = block;
        }
        owed += block != nullptr;
    }
    void Pay()
    {
        if (owed > 0)
            const_cast<PathListStorage *>(owing)->ref.fetchAndAddOrdered(owed);
        owed = 0;
    }

private:
    const PathListStorage *owing = nullptr;
    int owed = 0;
};

// Copy-on-write list of path records with an optional pool. Copies share one block; the first
// change made through a copy gives it a private block. Reads never detach: operator[] is
// read-only, writes go through At(), Writable() and the editing calls.
template <class T>
class PathList
{
public:
    using Item = T;

    PathList() = default;
    explicit PathList(const QVector<T> &items)
    {
        if (!items.isEmpty())
            d = new Block(items);
    }
    PathList(const PathList &o) : pool(o.pool) { ShareFrom(o); }
    PathList(PathList &&o) noexcept : d(o.d), pool(o.pool) { o.d = nullptr; }
    ~PathList() { Release(d); }

    // The old block leaves its pools only when this was its last holder (Release): while
    // others still hold it, it is unchanged and stays shareable.
    PathList &operator=(const PathList &o)
    {
        if (d == o.d)
            return *this;
        Block *old = d;
        d = nullptr;
        ShareFrom(o);
        pool = o.pool;
        Release(old);
        return *this;
    }
    PathList &operator=(PathList &&o) noexcept
    {
        if (this != &o) {
            Release(d);
            d = o.d;
            pool = o.pool;
            o.d = nullptr;
        }
        return *this;
    }
    // Replaces the contents; the pool pointer stays.
    PathList &operator=(const QVector<T> &items)
    {
        Writable() = items;
        return *this;
    }

    // --- reading ---
    int size() const { return d ? d->items.size() : 0; }
    int count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    const T &operator[](int i) const { return d->items.at(i); }
    const T &at(int i) const { return d->items.at(i); }
    const T &first() const { return d->items.first(); }
    const T &last() const { return d->items.last(); }
    const T *begin() const { return d ? d->items.constData() : nullptr; }
    const T *end() const { return d ? d->items.constData() + d->items.size() : nullptr; }
    const T *constData() const { return begin(); }
    const QVector<T> &Data() const { return d ? d->items : EmptyItems(); }
    QVector<T> ToVector() const { return Data(); }

    // --- writing (each detaches first) ---
    // Private storage, out of every pool, digest stale.
    void Detach()
    {
        if (!d) {
            d = new Block;
            return;
        }
        if (d->ref.loadRelaxed() > 1) {
            Block *copy = new Block(d->items);
            Release(d);
            d = copy;
            return;
        }
        if (!d->pools.isEmpty())
            d->LeavePools();
        d->digestValid = false;
        d->DropExtremes();
        ++d->writes;
    }
    T &At(int i)
    {
        Detach();
        return d->items[i];
    }
    QVector<T> &Writable()
    {
        Detach();
        return d->items;
    }
    void append(const T &item) { Writable().append(item); }
    void insert(int i, const T &item) { Writable().insert(i, item); }
    void remove(int i) { Writable().remove(i); }
    void remove(int i, int n) { Writable().remove(i, n); }
    void removeLast() { Writable().removeLast(); }
    void resize(int n) { Writable().resize(n); }
    void reserve(int n) { Writable().reserve(n); }
    void squeeze() { Writable().squeeze(); }
    // Drops the storage (releasing its pool entry when this was the last holder).
    void clear()
    {
        Release(d);
        d = nullptr;
    }

    // --- sharing ---
    bool SharesWith(const PathList &o) const { return d == o.d; }
    // Shares o's block as a copy does, but leaves this holder to be counted by the caller
    // (OwedHolders), who must do so before anything else may let the block go: copies of one
    // block made by the thousand on several threads would each count it on the same line.
    // True when a holder is owed; a list with no block or an unsharable one owes none.
    bool ShareUncounted(const PathList &o)
    {
        if (d == o.d)
            return false;
        Block *old = d;
        d = nullptr;
        const bool owed = o.d && !o.d->unsharable;
        if (owed)
            d = o.d;
        else
            ShareFrom(o);
        pool = o.pool;
        Release(old);
        return owed;
    }
    // Shares o's block, the holder counted in owed.
    void ShareOwed(const PathList &o, OwedHolders &owed)
    {
        if (ShareUncounted(o))
            owed.Owe(o.d);
    }
    int HolderCount() const { return d ? d->ref.loadRelaxed() : 0; }
    PathDataCache *Pool() const { return pool; }
    void SetPool(PathDataCache *p) { pool = p; }
    // An unsharable list is copied, never shared, and refuses to be pooled.
    void SetSharable(bool sharable)
    {
        Detach();
        d->unsharable = !sharable;
    }
    bool IsSharable() const { return !d || !d->unsharable; }
    const PathListStorage *Storage() const { return d; }
    // Whether Intern(p, -1) would change nothing: the list names p and p names its block.
    // Only reads, so many lists may be asked at once while none is pooled or released.
    bool InternedIn(const PathDataCache *p) const
    {
        if (!d || pool != p)
            return false;
        for (const PathDataCache *named : d->pools) {
            if (named == p)
                return true;
        }
        return false;
    }

    // MD5 of the contents (empty for an empty list), cached in the block until it changes.
    QByteArray Digest() const
    {
        if (!d)
            return QByteArray();
        if (!d->digestValid) {
            d->digest = PathListDigest(d->items);
            d->digestValid = true;
        }
        return d->digest;
    }

    // Registers the list in the pool under its digest, or takes over the block already pooled
    // for equal contents. An id of 0 or more is recorded for the digest. False, the list
    // keeping its block, when this block or the pooled one is unsharable (or no pool given).
    bool Intern(PathDataCache *p, int id)
    {
        if (!p || (d && d->unsharable))
            return false;
        // A block the pool names already is the pooled one for its contents (a pooled block
        // never changes): nothing to look up.
        if (id < 0 && d && d->pools.contains(p)) {
            pool = p;
            return true;
        }
        const QByteArray digest = Digest();
        // Equal digests are only a hint: a pooled block of other contents (a collision) is
        // never shared, and the list keeps its own block out of the pool.
        const auto *pooled = static_cast<const Block *>(PathListLookup(p, digest));
        if (pooled && pooled != d && !SameItems(pooled->items, Data()))
            return false;
        pool = p;
        PathListStorage *target = nullptr;
        if (!PathListIntern(d, p, id, digest, target))
            return false;
        if (target)
            Adopt(target);
        return true;
    }
    static bool ShareInCache(PathList &list, PathDataCache *p, int id) { return list.Intern(p, id); }

    bool operator==(const PathList &o) const
    {
        if (d == o.d)
            return true;
        const int n = size();
        if (n != o.size())
            return false;
        for (int i = 0; i < n; ++i) {
            if (!SameRecord(at(i), o.at(i)))
                return false;
        }
        return true;
    }
    bool operator!=(const PathList &o) const { return !(*this == o); }

protected:
    friend class PathDataCache;

    struct Block : PathListStorage
    {
        Block() = default;
        explicit Block(const QVector<T> &v) : items(v) {}
        QVector<T> items;
    };

    static bool SameItems(const QVector<T> &a, const QVector<T> &b)
    {
        if (a.size() != b.size())
            return false;
        for (int i = 0; i < a.size(); ++i) {
            if (!SameRecord(a.at(i), b.at(i)))
                return false;
        }
        return true;
    }
    static const QVector<T> &EmptyItems()
    {
        static const QVector<T> empty;
        return empty;
    }
    static void Release(Block *b)
    {
        if (b && !b->ref.deref()) {
            if (!b->pools.isEmpty())
                b->LeavePools();
            delete b;
        }
    }
    void ShareFrom(const PathList &o)
    {
        if (!o.d)
            d = nullptr;
        else if (o.d->unsharable)
            d = new Block(o.d->items);
        else {
            o.d->ref.ref();
            d = o.d;
        }
    }
    // Takes a pooled block over in place of the own one.
    void Adopt(PathListStorage *s)
    {
        Block *b = static_cast<Block *>(s);
        if (b == d)
            return;
        b->ref.ref();
        Release(d);
        d = b;
    }

    Block *d = nullptr;
    PathDataCache *pool = nullptr;
};

