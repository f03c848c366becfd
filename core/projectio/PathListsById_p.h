#pragma once

// Internal: how the path readers share vertex and prim lists between paths of one project,
// through the project's pools or its id tables.

#include "core/document/Project.h"
#include "core/shapes/PathShape.h"

namespace pathlists {

// Gives path the vertex list stored under id, when there is one.
inline void AdoptVerts(Project &project, int id, PathShape &path)
{
    if (project.PoolSharing()) {
        path.verts = project.vertPool.FindVertsById(id);
    } else {
        const auto it = project.vertListsById.find(id);
        if (it != project.vertListsById.end())
            path.verts = it->second;
    }
}

// Records path's vertex list under id for later paths naming it.
inline void StoreVerts(Project &project, int id, PathShape &path)
{
    if (project.PoolSharing())
        path.verts.Intern(&project.vertPool, id);
    else if (id >= 0)
        project.vertListsById[id] = path.verts;
}

// Records path's prim list under id for later paths naming it.
inline void StorePrims(Project &project, int id, PathShape &path)
{
    if (project.PoolSharing())
        path.prims.Intern(&project.primPool, id);
    else if (id >= 0)
        project.primListsById[id] = path.prims;
}

} // namespace pathlists
