/*
 * Rounds a path corner with cubic pieces, or turns a rounded run back into a sharp corner. The
 * fillet command edits the vertex and primitive lists in place and undoes this by reversing the
 * index arithmetic, so it depends on the path being exactly as the other direction left it. The
 * removal command computes its result once and then swaps whole before and after lists. Both check
 * their indices on construction, and a refused command leaves the path alone in Undo and Redo.
 */
#include "core/undo/UndoCorners.h"

#include "core/base/LaserEvent.h"
#include "core/geometry/LineIntersect.h"
#include "core/geometry/XForm.h"
#include "core/shapes/PathShape.h"

namespace {

// Stored in a handle field on a side of a vertex that has no curve control point.
const Point2 kNoHandle(1.0f, 0.0f);

// Points are row vectors, so m21 feeds y into x. With m11 = 2, m22 = 1, dx = 5 and the rest zero,
// (3, 4) becomes (11, 4).
Point2D MapD(const XFormD &t, const Point2D &p)
{
    return {t.m11 * p.x + t.m21 * p.y + t.dx, t.m12 * p.x + t.m22 * p.y + t.dy};
}

} // namespace

// --- UndoFilletCorner ---

UndoFilletCorner::UndoFilletCorner(PathShape *path, int a, const QVector<Point2> &pts)
    : primA(a), shape(path), points(pts)
{
    const int p = path ? path->prims.size() : 0;
    refused = !path || a < 0 || a >= p || pts.size() < 4 || pts.size() % 4 != 0 ||
              !path->HasValidIndices();
    if (!refused) {
        // The last primitive's neighbour is the first one. On a path with a single primitive this
        // gives a itself, which is refused below.
        primB = (a + 1) % p;
        corner = path->prims[a].end;
        refused = primB == a || path->prims[primB].start != corner;
    }
    if (refused) {
        qWarning("Radius corner: stale path index, edit refused");
        return;
    }
    pieces = pts.size() / 4;
    savedCorner = path->verts[corner];
    savedPrimA = path->prims[primA];
    savedPrimB = path->prims[primB];
    Redo();
}

QString UndoFilletCorner::Name() const { return QStringLiteral("Radius corner"); }

void UndoFilletCorner::Redo()
{
    if (refused)
        return;
    const int c = corner, n = pieces;
    QVector<Prim> &ps = shape->prims.Writable();
    for (Prim &q : ps) {
        if (q.start > c)
            q.start += n;
        if (q.end > c)
            q.end += n;
    }
    // Both lines are patched before the cubics go in, because inserting at primB shifts primB, and
    // primA too when the corner wraps round to primitive 0.
    ps[primA].end = c;
    ps[primB].start = c + n;
    QVector<Vert> &vs = shape->verts.Writable();
    for (int q = 0; q < n; ++q) {
        const int l = c + 1 + q, m = primB + q;
        if (q == 0) {
            Vert &start = vs[c];
            start.pos = points[0];
            start.out = start.in = kNoHandle;
            start.flag = 0;
        }
        // A piece's first control is the outgoing handle of the vertex before it, its second the
        // incoming handle of the new vertex. A later piece starts at the previous end, so its own
        // start point is not read.
        vs[l - 1].out = points[4 * q + 1];
        if (q > 0)
            vs[l - 1].flag = 1;
        Vert v;
        v.pos = points[4 * q + 3];
        v.out = kNoHandle;
        v.in = points[4 * q + 2];
        vs.insert(l, v);
        ps.insert(m, Prim{PRIM_CUBIC, l - 1, l});
    }
    shape->UpdateBounds();
    SendLaserEvent(LE_GeometryEdited);
}

void UndoFilletCorner::Undo()
{
    if (refused)
        return;
    const int c = corner, n = pieces;
    QVector<Prim> &ps = shape->prims.Writable();
    ps.remove(primB, n);
    QVector<Vert> &vs = shape->verts.Writable();
    // The arc occupies c to c + n. Removing n of these slides the last one to c, where the saved
    // corner overwrites it.
    vs.remove(c, n);
    vs[c] = savedCorner;
    for (Prim &q : ps) {
        if (q.start > c)
            q.start -= n;
        if (q.end > c)
            q.end -= n;
    }
    // The saved primitives use the old numbering, so they go back only after the shift.
    ps[primA] = savedPrimA;
    ps[primB] = savedPrimB;
    shape->UpdateBounds();
    SendLaserEvent(LE_GeometryEdited);
}

// --- UndoRemoveFillet ---

UndoRemoveFillet::UndoRemoveFillet(PathShape *path, int a, int b) : shape(path)
{
    const int p = path ? path->prims.size() : 0;
    if (!path || a < 0 || a >= p || b < 0 || b >= p || a == b || !path->HasValidIndices()) {
        refused = true;
        qWarning("Remove Radiused Corner: stale path index, edit refused");
        return;
    }
    ComputeCorner(a, b);
    // ComputeCorner has already worked on the live shape; installing its result adds the
    // invalidation and the event.
    Install(afterVerts, afterPrims);
}

QString UndoRemoveFillet::Name() const { return QStringLiteral("Remove Radiused Corner"); }

void UndoRemoveFillet::ComputeCorner(int a, int b)
{
    beforeVerts = shape->verts;
    beforePrims = shape->prims;
    // The after state starts equal to the before state, so parallel lines, which return early
    // below, make a command that changes nothing.
    afterVerts = shape->verts;
    afterPrims = shape->prims;
    const int p = shape->prims.size();
    const XForm f = shape->FullTransform();
    const XFormD t{f.m11, f.m12, f.m21, f.m22, f.dx, f.dy};
    // The lines are intersected in document coordinates, in double precision, and the meeting
    // point is mapped back to path coordinates.
    auto doc = [&](int v) { return MapD(t, Point2D(shape->verts[v].pos)); };
    const Prim pa = shape->prims[a], pb = shape->prims[b];
    Point2D x;
    if (!LineIntersectionD(doc(pa.start), doc(pa.end), doc(pb.start), doc(pb.end), x))
        return;
    const Point2D local = MapD(XFormD::Inverse(t), x);
    const int v = pa.end;
    Vert &corner = shape->verts.At(v);
    corner.pos = Point2(float(local.x), float(local.y));
    corner.out = corner.in = kNoHandle;
    corner.flag = 0;
    shape->prims.At(b).start = v;
    QVector<bool> removed(p, false);
    // Marks the primitives strictly between a and b, walking forward and wrapping: with p = 6, a =
    // 4 and b = 1 these are 5 and 0.
    for (int i = (a + 1) % p; i != b; i = (i + 1) % p)
        removed[i] = true;
    QVector<Prim> kept;
    for (int i = 0; i < p; ++i)
        if (!removed[i])
            kept.append(shape->prims[i]);
    shape->prims = kept;
    shape->Rebuild();
    // Taken after Rebuild, so Redo installs the rebuilt lists without computing the corner again.
    afterVerts = shape->verts;
    afterPrims = shape->prims;
}

void UndoRemoveFillet::Install(const VertexArray &verts, const PrimitiveArray &prims)
{
    shape->verts = verts;
    shape->prims = prims;
    shape->InvalidateAll();
    SendLaserEvent(LE_GeometryEdited);
}

void UndoRemoveFillet::Redo()
{
    if (!refused)
        Install(afterVerts, afterPrims);
}

void UndoRemoveFillet::Undo()
{
    if (!refused)
        Install(beforeVerts, beforePrims);
}
