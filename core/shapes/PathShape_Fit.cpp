/*
 * Simplifies a path, either by fitting arcs to its prims or by thinning out short prims and
 * collinear joints. FitArcs builds new lists aside and swaps them in only on success, while
 * ReduceNodes runs three passes in order, each on the result of the one before.
 */
#include "core/shapes/PathShape.h"

#include "core/base/GlobalFlags.h"
#include "core/shapes/PathFitting.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>

bool PathShape::FitArcs(float tol)
{
    if (prims.size() < 3)
        return false;
    const bool closed = IsClosed();
    QVector<Vert> newVerts;
    QVector<Prim> newPrims;
    QVector<int> vertexMap;
    if (!FitArcRuns(verts.Data(), prims.Data(), closed, tol, newVerts, newPrims, &vertexMap))
        return false;
    verts = VertexArray(newVerts);
    prims = PrimitiveArray(newPrims);
    // Fitting can renumber the vertices, so the start is carried over through vertexMap.
    startVertex = MappedVertex(vertexMap, startVertex);
    SetPlacementMarks();
    MarkChanged();
    InvalidateChildren();
    NotifyOwner();
    return true;
}

bool PathShape::ReduceNodes(float tol)
{
    bool changed = false;
    if (prims.size() >= 2) {
        QVector<Prim> p = prims.Data();
        QVector<Vert> v = verts.Data();
        if (RemoveShortPrims(p, v, tol)) {
            prims = p;
            verts = v;
            changed = true;
        }
    }

    // The effect of Rebuild is judged by vertex count alone, so a rebuild that keeps the count is
    // not reported as a change.
    const int vertexCount = verts.size();
    Rebuild();
    if (verts.size() != vertexCount)
        changed = true;

    // Checked again, as the passes above may have left fewer than two prims.
    if (prims.size() >= 2) {
        // A list held by this path alone is merged where it is (a flattened path's always
        // is); a shared one is copied, and only when a joint merges.
        int merged = 0;
        if (prims.HolderCount() == 1) {
            merged = MergeCollinearJoints(prims.Writable(), verts.Data(), startVertex);
        } else {
            QVector<Prim> p = prims.Data();
            merged = MergeCollinearJoints(p, verts.Data(), startVertex);
            if (merged > 0)
                prims = p;
        }
        if (merged > 0) {
            changed = true;
            qCDebug(lcKerfXpert) << "removed" << merged << "linear segs";
        }
    }
    return changed;
}
