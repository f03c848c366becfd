/*
 * Edits a path's vertex and prim lists, where a prim names its two ends by index into verts.
 * Adding or removing a vertex therefore renumbers the prims and startVertex along with it.
 * DeleteVertex hands out what it removed, in the numbering from before the deletion, and
 * RestoreVertex puts it back, which works only if the lists were not edited in between.
 */
#include "core/shapes/PathShape.h"

#include <utility>

namespace {

// Room for extra more items, at least doubling when the list must grow, so that a path
// built by repeated appends copies each record a bounded number of times.
template <class T>
void ReserveGrowing(QVector<T> &list, int extra)
{
    const int needed = list.size() + extra;
    if (needed > list.capacity())
        list.reserve(qMax(needed, 2 * list.capacity()));
}

} // namespace

void PathShape::AppendFrom(const PathShape &other)
{
    // Copies first: other may be this path.
    const QVector<Vert> otherVerts = other.verts.Data();
    const QVector<Prim> otherPrims = other.prims.Data();
    // Counted before the append, as it is the offset for the other's indices: with 4 verts here, a
    // prim 0-1 arrives as 4-5. Positions are copied as stored, without applying other.xform.
    const int k = verts.size();
    QVector<Vert> &vs = verts.Writable();
    ReserveGrowing(vs, otherVerts.size());
    vs.append(otherVerts);
    QVector<Prim> &ps = prims.Writable();
    ReserveGrowing(ps, otherPrims.size());
    for (Prim p : otherPrims) {
        p.start += k;
        p.end += k;
        ps.append(p);
    }
    stateFlags |= State_BoundsDirty;
}

void PathShape::BakeTransform(int mode)
{
    // Returning here leaves xform as it is, so mode 1 can keep whatever IsLinearIdentity
    // disregards. Past this check both modes bake the whole of xform.
    if (mode == 1 ? XForm::IsLinearIdentity(xform) : XForm::IsIdentity(xform))
        return;
    const XForm xf = xform;
    for (Vert &v : verts.Writable()) {
        v.pos = xf.Map(v.pos);
        v.out = xf.Map(v.out);
        v.in = xf.Map(v.in);
    }
    // Reset last, or the mapped verts would be transformed a second time.
    SetXForm(XForm::Identity);
}

// Vertices keep their indices, so startVertex stays valid; the prims turn round, and 0-1, 1-2
// becomes 2-1, 1-0.
void PathShape::Reverse()
{
    for (Vert &v : verts.Writable())
        std::swap(v.out, v.in);
    QVector<Prim> &ps = prims.Writable();
    std::reverse(ps.begin(), ps.end());
    for (Prim &p : ps)
        std::swap(p.start, p.end);
}

void PathShape::InsertVertex(const Vert &vertex, int index)
{
    verts.insert(index, vertex);
    // The start stays on its vertex, as DeleteVertex keeps it.
    if (startVertex >= index)
        ++startVertex;
    // Looks before calling Writable, as the list may be shared.
    bool shifts = false;
    for (const Prim &p : prims) {
        if (p.start >= index || p.end >= index) {
            shifts = true;
            break;
        }
    }
    if (!shifts)
        return;
    for (Prim &p : prims.Writable()) {
        if (p.start >= index)
            ++p.start;
        if (p.end >= index)
            ++p.end;
    }
}

bool PathShape::DeleteVertex(int v, int &inPrim, int &outPrim, Vert &savedVertex,
                             QVector<Prim> &savedPrims)
{
    inPrim = -1;
    outPrim = -1;
    savedPrims.clear();
    if (v < 0 || v >= verts.size())
        return false;

    // A branch vertex (two prims leaving or two arriving) cannot be removed by joining one
    // pair of prims: the others would be left pointing at a neighbour.
    int starts = 0, ends = 0;
    for (const Prim &p : prims) {
        starts += p.start == v;
        ends += p.end == v;
    }
    if (starts > 1 || ends > 1)
        return false;

    for (int i = 0; i < prims.size() && (inPrim < 0 || outPrim < 0); ++i) {
        if (inPrim < 0 && prims[i].end == v)
            inPrim = i;
        if (outPrim < 0 && prims[i].start == v)
            outPrim = i;
    }
    // A prim that starts and ends at v cannot be joined to itself; it is removed as a single prim
    // below.
    if (outPrim >= 0 && outPrim == inPrim)
        outPrim = -1;

    savedVertex = verts[v];
    if (inPrim >= 0 && outPrim >= 0) {
        const Prim first = prims[inPrim];
        const Prim second = prims[outPrim];
        savedPrims << first << second;
        QVector<Prim> &ps = prims.Writable();
        // inPrim survives and takes over the end of second: deleting vertex 1 of 0-1, 1-2 leaves
        // 0-2, renumbered below to 0-1.
        ps[inPrim].end = second.end;
        if (first.kind != second.kind)
            ps[inPrim].kind = PRIM_LINE;
        ps.remove(outPrim);
    } else if (inPrim >= 0 || outPrim >= 0) {
        const int used = inPrim >= 0 ? inPrim : outPrim;
        savedPrims << prims[used];
        prims.remove(used);
    }
    verts.remove(v);

    if (startVertex > v)
        --startVertex;
    else if (startVertex == v)
        startVertex = -1;

    // No prim refers to v by now, so >= moves only the indices above it.
    bool shifts = false;
    for (const Prim &p : prims) {
        if (p.start >= v || p.end >= v) {
            shifts = true;
            break;
        }
    }
    if (shifts) {
        for (Prim &p : prims.Writable()) {
            if (p.start >= v)
                --p.start;
            if (p.end >= v)
                --p.end;
        }
    }
    InvalidateAll();
    return true;
}

bool PathShape::DeleteVertex(int v, VertexDeletion &record)
{
    record.vertex = v;
    // Read before the deletion moves or clears it.
    record.startVertex = startVertex;
    return DeleteVertex(v, record.inPrim, record.outPrim, record.saved, record.prims);
}

void PathShape::RestoreVertex(int v, int inPrim, int outPrim, const Vert &savedVertex,
                              const QVector<Prim> &savedPrims, int formerStartVertex)
{
    // The renumbering is undone first, because savedPrims already carry the old indices and must
    // not be shifted.
    for (Prim &p : prims.Writable()) {
        if (p.start >= v)
            ++p.start;
        if (p.end >= v)
            ++p.end;
    }
    verts.insert(v, savedVertex);
    if (savedPrims.size() >= 2) {
        QVector<Prim> &ps = prims.Writable();
        // Inserting the second prim first puts inPrim back at its old position even when outPrim
        // was the lower index, as at the joint of a closed triangle: inPrim 2, outPrim 0.
        ps.insert(outPrim, savedPrims[1]);
        ps[inPrim] = savedPrims[0];
    } else if (savedPrims.size() == 1) {
        if (inPrim >= 0)
            prims.insert(inPrim, savedPrims[0]);
        else if (outPrim >= 0)
            prims.insert(outPrim, savedPrims[0]);
    }
    SetPlacementMarks();
    startVertex = formerStartVertex;
    MarkChanged();
    InvalidateChildren();
    NotifyOwner();
}

void PathShape::RestoreVertex(const VertexDeletion &record)
{
    RestoreVertex(record.vertex, record.inPrim, record.outPrim, record.saved, record.prims,
                  record.startVertex);
}

// Splits the list into runs in which each prim starts where the one before it ends, and looks only
// at runs that do not close. With 0-1, 1-2, 3-4, vertex 2 gives prim 1, vertex 3 gives prim 2, and
// vertex 1 gives false with prim left untouched.
bool PathShape::FindOpenEnd(int v, int &prim) const
{
    const int n = prims.size();
    if (n < 2) {
        prim = 0;
        return true;
    }
    for (int b = 0; b < n;) {
        int e = b;
        while (e + 1 < n && prims[e + 1].start == prims[e].end)
            ++e;
        if (prims[e].end != prims[b].start) {
            if (v == prims[b].start) {
                prim = b;
                return true;
            }
            if (v == prims[e].end) {
                prim = e;
                return true;
            }
        }
        b = e + 1;
    }
    return false;
}
