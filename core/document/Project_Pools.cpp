#include "core/document/Project.h"

#include "core/base/ThreadedBlocks.h"
#include "core/shapes/PathShape.h"

#include <algorithm>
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

// Digests of the lists' blocks, each block once, on a few threads when there are many: the
// pooling below then only looks them up.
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
    RunInThreadedBlocks(unique.size(), 256, [&](size_t i) { unique[i]->Digest(); });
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
