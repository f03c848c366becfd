/*
 * Pools vertex and primitive list blocks by content digest, so that lists with equal contents can
 * end up on one block. PathListIntern offers a block to a pool and names the block to use instead
 * when an equal one is already there. Pool and block point at each other without owning: the pool
 * maps digests to raw block pointers, and each block lists the pools that hold it. Both sides must
 * therefore be undone before either is freed. Numbers resolve in two steps, number to digest and
 * digest to block.
 */
#include "core/shapes/PathDataCache.h"

#include "core/shapes/PathBounds.h"
#include "core/shapes/PrimitiveArray.h"
#include "core/shapes/VertexArray.h"

#include <QAtomicInteger>

#include <algorithm>
#include <vector>

quint64 PathListStorage::NewId()
{
    // One counter for the whole process, counted up atomically: two threads never get the same
    // number, and the first is 1.
    static QAtomicInteger<quint64> last{0};
    return ++last;
}

PathListStorage::~PathListStorage()
{
    DropExtremes();
}

void PathListStorage::DropExtremesNow()
{
    // The exchange hands the pointer to one caller only, so two threads dropping at once cannot
    // free the same extremes twice.
    FreePathExtremes(extremes.exchange(nullptr, std::memory_order_relaxed));
}

void PathListStorage::LeavePools()
{
    // Forget leaves this block's pool list alone, which keeps the loop's iteration valid; the list
    // is emptied afterwards.
    for (PathDataCache *p : pools)
        p->Forget(this);
    pools.clear();
}

bool PathListIntern(PathListStorage *own, PathDataCache *pool, int id, const QByteArray &digest,
                    PathListStorage *&target)
{
    target = nullptr;
    PathListStorage *pooled = pool->Lookup(digest);
    // Leaves before the number is recorded, with target null.
    if (pooled && pooled->unsharable)
        return false;
    if (!pooled && own)
        pool->Register(digest, own);
    if (id >= 0)
        pool->RecordId(id, digest);
    // Set only for a different block with the same digest; when own was just registered or is the
    // pooled one, target stays null.
    if (pooled && pooled != own)
        target = pooled;
    return true;
}

PathListStorage *PathListLookup(const PathDataCache *pool, const QByteArray &digest)
{
    return pool->Lookup(digest);
}

PathDataCache::~PathDataCache()
{
    Clear();
}

int PathDataCache::Remove(const QByteArray &digest)
{
    const auto it = byDigest.find(digest);
    if (it == byDigest.end())
        return 0;
    PathListStorage *block = it->second;
    idByBlock.erase(block);
    byDigest.erase(it);
    const auto own = std::find(block->pools.begin(), block->pools.end(), this);
    if (own != block->pools.end())
        block->pools.erase(own);
    return 1;
}

void PathDataCache::ReleasePrimitives(const PrimitiveArray &list)
{
    Remove(list.Digest());
}

void PathDataCache::ReleaseVertices(const VertexArray &list)
{
    Remove(list.Digest());
}

template <class List>
List PathDataCache::FindList(int id) const
{
    List list;
    const auto it = digestById.find(id);
    if (it == digestById.end())
        return list;
    // A number can outlive its block, since Clear and Remove keep digestById; the list then stays
    // empty and without a pool.
    PathListStorage *block = Lookup(it.value());
    if (!block)
        return list;
    auto &base = static_cast<PathList<typename List::Item> &>(list);
    base.pool = const_cast<PathDataCache *>(this);
    base.Adopt(block);
    return list;
}

template <>
VertexArray PathDataCache::FindById<VertexArray>(int id) const
{
    return FindList<VertexArray>(id);
}

template <>
PrimitiveArray PathDataCache::FindById<PrimitiveArray>(int id) const
{
    return FindList<PrimitiveArray>(id);
}

VertexArray PathDataCache::FindVertsById(int id) const
{
    return FindById<VertexArray>(id);
}

PrimitiveArray PathDataCache::FindPrimsById(int id) const
{
    return FindById<PrimitiveArray>(id);
}

int PathDataCache::IdOf(const QByteArray &digest) const
{
    const auto it = byDigest.find(digest);
    if (it == byDigest.end())
        return -1;
    const auto id = idByBlock.find(it->second);
    return id == idByBlock.end() ? 0 : id->second;
}

bool PathDataCache::IsShared(const QByteArray &digest) const
{
    const auto it = byDigest.find(digest);
    return it != byDigest.end() && it->second->ref.loadRelaxed() > 1;
}

void PathDataCache::AssignIds()
{
    idByBlock.clear();
    std::vector<const QByteArray *> digests;
    digests.reserve(byDigest.size());
    for (const auto &entry : byDigest)
        digests.push_back(&entry.first);
    // Hash map order is arbitrary; sorting makes the numbers follow from the contents alone.
    // Digests beginning 0x80 and 0x7f get 1 and 0, as bytes compare unsigned.
    std::sort(digests.begin(), digests.end(),
              [](const QByteArray *a, const QByteArray *b) { return DigestLess()(*a, *b); });
    idByBlock.reserve(digests.size());
    int k = 0;
    for (const QByteArray *d : digests)
        idByBlock[byDigest.at(*d)] = k++;
}

void PathDataCache::RecordId(int id, const QByteArray &digest)
{
    if (id >= 0)
        digestById.insert(id, digest);
}

void PathDataCache::Clear()
{
    // Each block must drop its pointer to this pool, or its later LeavePools would call Forget on
    // a destroyed one.
    for (const auto &entry : byDigest) {
        auto &pools = entry.second->pools;
        const auto own = std::find(pools.begin(), pools.end(), this);
        if (own != pools.end())
            pools.erase(own);
    }
    byDigest.clear();
    idByBlock.clear();
    written.clear();
}

PathListStorage *PathDataCache::Lookup(const QByteArray &digest) const
{
    const auto it = byDigest.find(digest);
    return it == byDigest.end() ? nullptr : it->second;
}

void PathDataCache::Register(const QByteArray &digest, PathListStorage *block)
{
    // Replaces any block already under the digest; the replaced one still lists this pool.
    byDigest[digest] = block;
    if (std::find(block->pools.begin(), block->pools.end(), this) == block->pools.end())
        block->pools.append(this);
}

void PathDataCache::Forget(PathListStorage *block)
{
    idByBlock.erase(block);
    if (block->digestValid) {
        const auto it = byDigest.find(block->digest);
        // The digest may by now name another block with equal contents, whose entry must stay.
        if (it != byDigest.end() && it->second == block) {
            byDigest.erase(it);
            return;
        }
    }
    // Without a valid digest, or when it leads elsewhere, the entry can only be found by its
    // block, at the cost of a full walk.
    for (auto it = byDigest.begin(); it != byDigest.end(); ++it) {
        if (it->second == block) {
            byDigest.erase(it);
            return;
        }
    }
}
