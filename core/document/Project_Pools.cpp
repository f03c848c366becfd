#include "core/document/Project.h"

#include "core/base/ThreadedBlocks.h"
#include "core/shapes/PathShape.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

void Project::SetPoolSharing(bool on)
{
    poolSharing = on;
    if (on) {
        UpdatePathShapeRefs();
    } else {
        vertPool.Clear();
        primPool.Clear();
    }
}

namespace {

// A quick hash of a list's bytes, eight at a time.
template <class T>
quint64 BytesKey(const QVector<T> &items)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(items.constData());
    const size_t n = size_t(items.size()) * sizeof(T);
    quint64 h = 0x9E3779B97F4A7C15ull ^ n;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, bytes + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    for (; i < n; ++i)
        h = (h ^ bytes[i]) * 0x100000001B3ull;
    return h;
}

template <class T>
bool SameBytes(const QVector<T> &a, const QVector<T> &b)
{
    return a.size() == b.size()
           && std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(T)) == 0;
}

// Digests of the lists' blocks, each block once, on a few threads when there are many: the
// pooling below then only looks them up. Blocks of the same bytes (many paths of one
// layout have equal primitive lists) take the digest of the first one: equal bytes give
// equal digests.
template <class List>
void PrepareDigests(const std::vector<const List *> &lists)
{
    std::vector<const List *> unique;
    unique.reserve(lists.size());
    std::unordered_set<const PathListStorage *> seen;
    for (const List *list : lists) {
        // A block with its digest worked out (every pooled one) needs nothing here.
        const PathListStorage *block = list->Storage();
        if (block && !block->digestValid && seen.insert(block).second)
            unique.push_back(list);
    }
    std::vector<quint64> keys(unique.size());
    const auto key = [&](size_t i) { keys[i] = BytesKey(unique[i]->Data()); };
    if (!RunInThreadedBlocks(unique.size(), 256, key))
        return; // few: digested as they are pooled
    // Each list led by the first one of its key; a leader leads itself.
    std::unordered_map<quint64, size_t> firstOfKey;
    firstOfKey.reserve(unique.size());
    std::vector<size_t> leader(unique.size());
    for (size_t i = 0; i < unique.size(); ++i)
        leader[i] = firstOfKey.emplace(keys[i], i).first->second;
    const auto digestLeaders = [&](size_t i) {
        if (leader[i] == i)
            unique[i]->Digest();
    };
    if (!RunInThreadedBlocks(unique.size(), 256, digestLeaders))
        for (size_t i = 0; i < unique.size(); ++i)
            digestLeaders(i);
    const auto digestFollowers = [&](size_t i) {
        const size_t l = leader[i];
        if (l == i)
            return;
        if (!SameBytes(unique[i]->Data(), unique[l]->Data())) {
            unique[i]->Digest();
            return;
        }
        const PathListStorage *block = unique[i]->Storage();
        block->digest = unique[l]->Storage()->digest;
        block->digestValid = true;
    };
    if (!RunInThreadedBlocks(unique.size(), 256, digestFollowers))
        for (size_t i = 0; i < unique.size(); ++i)
            digestFollowers(i);
}

} // namespace

void Project::UpdatePathShapeRefs()
{
    if (!poolSharing)
        return;
    std::vector<PathShape *> paths;
    for (Shape *shape : LeafShapes(false)) {
        if (shape->Type() == Shape::Type_Path)
            paths.push_back(static_cast<PathShape *>(shape));
    }
    PrepareToPool(paths);
    for (PathShape *path : paths)
        PoolPathLists(path);
}

void Project::PrepareToPool(const std::vector<PathShape *> &paths) const
{
    if (!poolSharing)
        return;
    std::vector<const VertexArray *> verts;
    std::vector<const PrimitiveArray *> prims;
    verts.reserve(paths.size());
    prims.reserve(paths.size());
    for (const PathShape *path : paths) {
        verts.push_back(&path->verts);
        prims.push_back(&path->prims);
    }
    PrepareDigests(verts);
    PrepareDigests(prims);
}

void Project::PoolPathLists(PathShape *path)
{
    if (!poolSharing || !path)
        return;
    path->prims.Intern(&primPool, -1);
    path->verts.Intern(&vertPool, -1);
}

bool Project::PathListsPooled(const PathShape &path) const
{
    return !poolSharing || (path.prims.InternedIn(&primPool) && path.verts.InternedIn(&vertPool));
}
