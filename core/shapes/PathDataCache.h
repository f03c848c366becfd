#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <cstring>
#include <map>
#include <unordered_map>

struct PathListStorage;
class PrimitiveArray;
class VertexArray;

// A pool of path lists keyed by the MD5 digest of their contents, so that equal lists of
// different paths share one block. The map holds no reference: a block leaves the pool when
// it is changed (its holder detaches) or freed. The numbers are those of the project files
// ("VertID", "PrimID"): given before a save, recorded while a file is read.
class PathDataCache
{
public:
    PathDataCache() = default;
    PathDataCache(const PathDataCache &) = delete;
    PathDataCache &operator=(const PathDataCache &) = delete;
    ~PathDataCache();

    // Erases every entry under the digest; answers how many were erased.
    int Remove(const QByteArray &digest);
    // Removes the entry for the list's current digest, whichever block it names.
    void ReleasePrimitives(const PrimitiveArray &list);
    void ReleaseVertices(const VertexArray &list);

    // The pooled list recorded for the number, or an empty unpooled list.
    VertexArray FindVertsById(int id) const;
    PrimitiveArray FindPrimsById(int id) const;
    template <class List>
    List FindById(int id) const;
    // -1 when the digest is not pooled; 0 when pooled but never numbered.
    int IdOf(const QByteArray &digest) const;
    // Pooled and held by two or more lists.
    bool IsShared(const QByteArray &digest) const;
    bool Contains(const QByteArray &digest) const { return byDigest.count(digest) != 0; }
    int Count() const { return int(byDigest.size()); }

    bool WasWritten(int id) const { return written.contains(id); }
    void MarkWritten(int id)
    {
        if (id >= 0)
            written.insert(id);
    }
    void ClearWritten() { written.clear(); }
    // Numbers the pooled blocks 0, 1, ... in ascending digest order.
    void AssignIds();
    void RecordId(int id, const QByteArray &digest);
    // The digest recorded for a number while reading; empty when none.
    QByteArray DigestOfId(int id) const { return digestById.value(id); }

    // Empties the pool: storage, numbers and written set (the numbers read stay).
    void Clear();

    // --- used by the lists ---
    PathListStorage *Lookup(const QByteArray &digest) const;
    void Register(const QByteArray &digest, PathListStorage *block);
    // Erases the entry naming the block (the block's own pool list is left to the caller).
    void Forget(PathListStorage *block);

private:
    template <class List>
    List FindList(int id) const;

    // Byte-wise unsigned order, a prefix first.
    struct DigestLess
    {
        bool operator()(const QByteArray &a, const QByteArray &b) const
        {
            const int n = qMin(a.size(), b.size());
            const int c = n ? std::memcmp(a.constData(), b.constData(), size_t(n)) : 0;
            return c != 0 ? c < 0 : a.size() < b.size();
        }
    };
    // Digests are uniform: their first bytes are hash enough.
    struct DigestHash
    {
        size_t operator()(const QByteArray &d) const
        {
            size_t h = 0;
            std::memcpy(&h, d.constData(), size_t(qMin(d.size(), int(sizeof h))));
            return h;
        }
    };

    // Looked up by every path of a save; ordered only when numbered.
    std::unordered_map<QByteArray, PathListStorage *, DigestHash> byDigest;
    std::unordered_map<const PathListStorage *, int> idByBlock;
    QHash<int, QByteArray> digestById;
    QSet<int> written;
};

template <>
VertexArray PathDataCache::FindById<VertexArray>(int id) const;
template <>
PrimitiveArray PathDataCache::FindById<PrimitiveArray>(int id) const;
