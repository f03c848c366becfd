#include "core/undo/UndoPathEdit.h"

#include "core/base/LaserEvent.h"
#include "core/shapes/PathShape.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

void Refuse(const char *command) { qWarning("%s: stale path index, edit refused", command); }

bool SimpleChain(const PathShape *s)
{
    for (int i = 0; i < s->prims.size(); ++i)
        if (s->prims[i].start != i || s->prims[i].end != i + 1)
            return false;
    return true;
}

bool SimpleLoop(const PathShape *s, int n)
{
    for (int i = 0; i < s->prims.size(); ++i)
        if (s->prims[i].start != i || s->prims[i].end != (i + 1) % n)
            return false;
    return true;
}

} // namespace

// --- UndoDeleteVertex ---

UndoDeleteVertex::UndoDeleteVertex(PathShape *path, int v, int formerStartV)
    : shape(path)
{
    deletion.vertex = v;
    deletion.startVertex = formerStartV;
    if (!path || v < 0 || v >= path->verts.size() || !path->HasValidIndices()) {
        refused = true;
        Refuse("Delete Vertex");
        return;
    }
    Redo();
}

QString UndoDeleteVertex::Name() const { return QStringLiteral("Delete Vertex"); }

void UndoDeleteVertex::Redo()
{
    if (refused)
        return;
    deletion.prims.resize(0);
    if (!shape->DeleteVertex(deletion.vertex, deletion.inPrim, deletion.outPrim, deletion.saved,
                             deletion.prims)) {
        // A branch vertex: nothing was changed, so Undo has nothing to restore.
        refused = true;
        Refuse("Delete Vertex");
        return;
    }
    shape->startVertex = -1;
    SendLaserEvent(LE_GeometryEdited);
}

void UndoDeleteVertex::Undo()
{
    if (refused)
        return;
    shape->RestoreVertex(deletion);
    SendLaserEvent(LE_GeometryEdited);
}

// --- UndoDeletePrim ---

UndoDeletePrim::UndoDeletePrim(PathShape *path, int k, int formerStartV)
    : shape(path), prim(k), startV(formerStartV)
{
    if (!path || k < 0 || k >= path->prims.size() || !path->HasValidIndices()) {
        refused = true;
        Refuse("Delete Line");
        return;
    }
    wasClosed = path->IsClosed();
    Classify();
    Redo();
}

QString UndoDeletePrim::Name() const { return QStringLiteral("Delete Line"); }

void UndoDeletePrim::Classify()
{
    deletedPrim = shape->prims[prim];
    simple = true;
    const int a = deletedPrim.start, b = deletedPrim.end;
    if (!wasClosed) {
        if (!SimpleChain(shape)) {
            simple = false;
        } else {
            bool aUsed = false, bUsed = false;
            for (int i = 0; i < shape->prims.size(); ++i) {
                if (i == prim)
                    continue;
                const Prim &p = shape->prims[i];
                aUsed = aUsed || p.start == a || p.end == a;
                bUsed = bUsed || p.start == b || p.end == b;
            }
            if (!aUsed)
                deleteVertex = a;
            else if (!bUsed)
                deleteVertex = b;
        }
    } else if (SimpleLoop(shape, shape->verts.size())) {
        vertexRotation = -b;
    } else {
        simple = false;
    }
    if (!simple) {
        savedVerts = shape->verts;
        savedPrims = shape->prims;
    }
}

void UndoDeletePrim::RotateVertexNumbers(int d)
{
    const int n = shape->verts.size();
    if (d == 0 || n == 0)
        return;
    const QVector<Vert> copy = shape->verts.Data();
    QVector<Vert> &vs = shape->verts.Writable();
    for (int i = 0; i < n; ++i)
        vs[(i + d + n) % n] = copy[i];
    for (Prim &p : shape->prims.Writable()) {
        p.start = (p.start + d + n) % n;
        p.end = (p.end + d + n) % n;
    }
}

void UndoDeletePrim::Redo()
{
    if (refused)
        return;
    shape->prims.remove(prim);
    const int left = shape->prims.size();
    primRotation = 0;
    if (prim != 0 && prim != left) {
        shape->SetStartPrim(prim);
        primRotation = left - prim;
    }
    if (deleteVertex != -1) {
        savedVert = shape->verts[deleteVertex];
        shape->verts.remove(deleteVertex);
        for (Prim &p : shape->prims.Writable()) {
            if (p.start > deleteVertex)
                --p.start;
            if (p.end > deleteVertex)
                --p.end;
        }
        shape->InvalidateAll();
    }
    if (simple)
        RotateVertexNumbers(vertexRotation);
    else
        shape->Rebuild();
    shape->startVertex = -1;
    shape->MarkOutlineDirty();
    if (deleteVertex != -1)
        SendLaserEvent(LE_SelectionGeometryChanged);
    SendLaserEvent(LE_GeometryEdited);
}

void UndoDeletePrim::Undo()
{
    if (refused)
        return;
    if (simple) {
        if (deleteVertex != -1) {
            for (Prim &p : shape->prims.Writable()) {
                if (p.start >= deleteVertex)
                    ++p.start;
                if (p.end >= deleteVertex)
                    ++p.end;
            }
            shape->verts.insert(deleteVertex, savedVert);
            shape->InvalidateAll();
        }
        if (primRotation != 0)
            shape->SetStartPrim(primRotation);
        if (vertexRotation != 0)
            RotateVertexNumbers(-vertexRotation);
        shape->prims.insert(prim, deletedPrim);
    } else {
        shape->verts = savedVerts;
        shape->prims = savedPrims;
    }
    shape->startVertex = startV;
    shape->MarkOutlineDirty();
    if (deleteVertex != -1)
        SendLaserEvent(LE_SelectionGeometryChanged);
    SendLaserEvent(LE_GeometryEdited);
}

// --- UndoBreakPath ---

UndoBreakPath::UndoBreakPath(PathShape *path, int v) : shape(path), vertex(v)
{
    if (!path || path->prims.isEmpty() || v < 0 || v >= path->verts.size() ||
        !path->HasValidIndices()) {
        refused = true;
        Refuse("Break path");
        return;
    }
    const int p = path->prims.size();
    for (int i = 0; i < p && loop; ++i)
        loop = path->prims[i].start == i && path->prims[i].end == (i + 1) % p;
    // The loop form maps vertex i to prim i, so it needs one vertex per prim.
    loop = loop && path->verts.size() == p;
    if (!loop) {
        savedVerts = path->verts;
        savedPrims = path->prims;
    }
    Redo();
}

QString UndoBreakPath::Name() const { return QStringLiteral("Break path"); }

void UndoBreakPath::Redo()
{
    if (refused)
        return;
    const int k = vertex;
    if (loop) {
        const int n = shape->verts.size(), p = shape->prims.size();
        QVector<Vert> vs;
        vs.reserve(n + 1);
        for (int i = 0; i < n; ++i)
            vs.append(shape->verts[(i + k) % n]);
        vs.append(vs.first());
        QVector<Prim> ps;
        ps.reserve(p);
        for (int i = 0; i < p; ++i)
            ps.append(Prim{shape->prims[(i + k) % p].kind, i, i + 1});
        shape->verts = VertexArray(vs);
        shape->prims = PrimitiveArray(ps);
    } else {
        for (int i = 0; i < shape->prims.size(); ++i) {
            const Prim &q = shape->prims[i];
            if (q.start == k || q.end == k) {
                const int added = shape->verts.size();
                Prim &w = shape->prims.At(i);
                if (w.start == k)
                    w.start = added;
                else
                    w.end = added;
                shape->verts.append(Vert(shape->verts[k]));
                break;
            }
        }
        // Compact: vertices numbered in order of first use, unused ones dropped.
        QVector<int> map(shape->verts.size(), -1);
        QVector<Vert> vs;
        for (Prim &q : shape->prims.Writable()) {
            for (int *x : {&q.start, &q.end}) {
                if (map[*x] < 0) {
                    map[*x] = vs.size();
                    vs.append(shape->verts[*x]);
                }
                *x = map[*x];
            }
        }
        shape->verts = vs;
    }
    shape->MarkOutlineDirty();
    SendLaserEvent(LE_GeometryEdited);
}

void UndoBreakPath::Undo()
{
    if (refused)
        return;
    if (loop) {
        const int k = vertex;
        shape->verts.removeLast();
        const int n = shape->verts.size(), p = shape->prims.size();
        const QVector<Vert> c = shape->verts.Data();
        QVector<Vert> &vs = shape->verts.Writable();
        for (int i = 0; i < n; ++i)
            vs[(i + k) % n] = c[i];
        const QVector<Prim> q = shape->prims.Data();
        QVector<Prim> &ps = shape->prims.Writable();
        for (int j = 0; j < p; ++j)
            ps[(j + k) % p] = Prim{q[j].kind, (j + k) % p, (j + k + 1) % p};
    } else {
        shape->verts = savedVerts;
        shape->prims = savedPrims;
    }
    shape->MarkOutlineDirty();
    SendLaserEvent(LE_GeometryEdited);
}

// --- UndoClosePath ---

UndoClosePath::UndoClosePath(PathShape *path, float tol) : shape(path), tolerance(tol)
{
    if (!path || !path->HasValidIndices()) {
        refused = true;
        Refuse("Close path");
        return;
    }
    CloseGaps();
}

QString UndoClosePath::Name() const { return QStringLiteral("Close path"); }

void UndoClosePath::CloseGaps()
{
    if (shape->prims.size() < 2)
        return;
    const XForm t = shape->FullTransform();
    auto gap = [&](int x, int y) {
        return Point2::Length(t.Map(shape->verts[x].pos) - t.Map(shape->verts[y].pos));
    };
    int s = shape->prims[0].start;
    for (int j = 1; j - 1 < shape->prims.size(); ++j) {
        const int p = shape->prims.size();
        const int f = j % p;
        const int e = shape->prims[j - 1].end, g = shape->prims[f].start;
        if (e == g)
            continue;
        if (e == s) {
            s = g;
            continue;
        }
        const float G = gap(e, g), H = gap(e, s);
        int target = -1;
        if (G < 0.001f)
            target = g;
        else if (H < 0.001f)
            target = s;
        if (target >= 0) {
            welded = true;
            savedEndVert = shape->verts[e];
            savedTargetVert = shape->verts[target];
            savedPrim = shape->prims[j - 1];
            weldedPrim = savedPrim;
            weldedPrim.end = target;
            removedVertex = e;
            weldPrim = j - 1;
            primsBeforeWeld = shape->prims;
            Weld();
            return;
        }
        int to = -1;
        if (G <= tolerance)
            to = g;
        else if (H <= tolerance)
            to = s;
        if (to >= 0) {
            const InsertedLine line{Prim{PRIM_LINE, e, to}, j};
            shape->prims.insert(j, line.prim);
            lines.append(line);
            shape->MarkOutlineDirty();
        }
    }
    if (!lines.isEmpty())
        SendLaserEvent(LE_GeometryEdited);
}

void UndoClosePath::Weld()
{
    shape->prims.At(weldPrim) = weldedPrim;
    shape->verts.At(weldedPrim.end).in = savedEndVert.in;
    for (Prim &p : shape->prims.Writable()) {
        // A branch at the removed vertex is joined to the target, not to its successor.
        if (p.start == removedVertex)
            p.start = weldedPrim.end;
        if (p.end == removedVertex)
            p.end = weldedPrim.end;
        if (p.start > removedVertex)
            --p.start;
        if (p.end > removedVertex)
            --p.end;
    }
    shape->verts.remove(removedVertex);
    shape->MarkOutlineDirty();
    SendLaserEvent(LE_GeometryEdited);
}

void UndoClosePath::Redo()
{
    if (refused)
        return;
    for (const InsertedLine &line : lines)
        shape->prims.insert(line.position, line.prim);
    if (welded)
        Weld();
    shape->MarkOutlineDirty();
    SendLaserEvent(LE_GeometryEdited);
}

void UndoClosePath::Undo()
{
    if (refused)
        return;
    if (welded) {
        shape->verts.insert(removedVertex, savedEndVert);
        shape->verts.At(weldedPrim.end) = savedTargetVert;
        shape->prims = primsBeforeWeld;
    }
    for (int i = lines.size() - 1; i >= 0; --i)
        shape->prims.remove(lines[i].position);
    shape->MarkOutlineDirty();
    SendLaserEvent(LE_GeometryEdited);
}

// --- UndoReversePath ---

UndoReversePath::UndoReversePath(PathShape *path) : shape(path)
{
    if (!path || !path->HasValidIndices()) {
        refused = true;
        Refuse("Reverse path");
        return;
    }
    Apply();
}

QString UndoReversePath::Name() const
{
    return QCoreApplication::translate("UndoReversePath", "Reverse path",
                                       "undo name for 'Reverse path'");
}

void UndoReversePath::Apply()
{
    if (refused)
        return;
    QVector<Vert> &vs = shape->verts.Writable();
    for (Vert &v : vs)
        std::swap(v.out, v.in);
    std::reverse(vs.begin(), vs.end());
    const int n = vs.size();
    QVector<Prim> &ps = shape->prims.Writable();
    std::reverse(ps.begin(), ps.end());
    for (Prim &p : ps) {
        std::swap(p.start, p.end);
        p.start = n - 1 - p.start;
        p.end = n - 1 - p.end;
    }
    SendLaserEvent(LE_GeometryEdited);
}
