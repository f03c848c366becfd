#include "core/undo/UndoPathGeometry.h"

#include "core/base/LaserEvent.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"

UndoPathGeometry::UndoPathGeometry(const QVector<PathShape *> &list, const QString &text)
    : paths(list), name(text)
{
    for (const PathShape *p : paths)
        before.append(Take(p));
}

UndoPathGeometry::State UndoPathGeometry::Take(const PathShape *path)
{
    return State{path->prims, path->verts, path->startVertex};
}

void UndoPathGeometry::Capture()
{
    after.clear();
    for (const PathShape *p : paths)
        after.append(Take(p));
}

void UndoPathGeometry::Apply(const QVector<State> &states)
{
    for (int i = 0; i < paths.size() && i < states.size(); ++i) {
        PathShape *p = paths[i];
        p->prims = states[i].prims;
        p->verts = states[i].verts;
        p->startVertex = states[i].startVertex;
        p->Rebuild();
        p->stateFlags |= Shape::State_ClosedDirty | Shape::State_SingleLoopDirty;
        p->SetFormMarks();
        p->SetPlacementMarks();
        p->MarkChanged();
        p->NotifyOwner();
        // The groups above measure their bounds from it.
        for (Shape *g = static_cast<Shape *>(p->parent); g; g = static_cast<Shape *>(g->parent))
            g->SetPlacementMarks();
    }
    SendLaserEvent(LE_GeometryEdited);
}
