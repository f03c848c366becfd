#include "core/document/Project.h"

#include "core/shapes/PathShape.h"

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

void Project::UpdatePathShapeRefs()
{
    if (!poolSharing)
        return;
    for (Shape *shape : LeafShapes(false)) {
        if (shape->Type() == Shape::Type_Path)
            PoolPathLists(static_cast<PathShape *>(shape));
    }
}

void Project::PoolPathLists(PathShape *path)
{
    if (!poolSharing || !path)
        return;
    path->prims.Intern(&primPool, -1);
    path->verts.Intern(&vertPool, -1);
}
