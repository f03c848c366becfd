/*
 * Changes the vertices and primitives of a path in place and takes those changes back: new values
 * for existing records, a segment drawn on from the last vertex, a primitive split in two. The
 * constructors check their indices and make the change at once; if a check fails they log a
 * warning and set refused, which turns later undo and redo work into nothing. Value edits trade
 * their stored values with the path's, while the other two steps keep copies of what they
 * overwrite. Indices are stored as plain numbers, so a step fits only the path state it was made
 * on or left behind.
 */
#include "core/undo/UndoVertexEdit.h"

#include "core/base/LaserEvent.h"
#include "core/geometry/CubicBezier.h"
#include "core/shapes/PathShape.h"
#include "core/undo/UndoClock.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

const Point2 kNoHandle(1.0f, 0.0f);

bool VertOk(const PathShape *s, int i) { return s && i >= 0 && i < s->verts.size(); }
bool PrimOk(const PathShape *s, int i)
{
    // The primitive's own index is tested first, since the later tests read prims[i].
    return s && i >= 0 && i < s->prims.size() && VertOk(s, s->prims[i].start) &&
           VertOk(s, s->prims[i].end);
}

void Refuse(const char *command)
{
    qWarning("%s: stale path index, edit refused", command);
}

// Exchanges each edit's value with the record it names (slot(e)), in list order or, backward,
// from the last edit, then tells the views.
template <class Edits, class Slot>
void SwapEdits(Edits &edits, bool backward, Slot slot)
{
    const int n = edits.size();
    for (int i = 0; i < n; ++i) {
        auto &e = edits[backward ? n - 1 - i : i];
        std::swap(slot(e), e.value);
        e.shape->InvalidateAll();
    }
    SendLaserEvent(LE_GeometryEdited);
}

} // namespace

// --- UndoEditVerts ---

UndoEditVerts::UndoEditVerts(const QVector<VertEdit> &list) : edits(list), stamp(UndoClockNow())
{
    // The whole list is checked before anything is swapped, so one stale index leaves every vertex
    // untouched.
    for (const VertEdit &e : edits)
        if (!VertOk(e.shape, e.index))
            refused = true;
    if (refused) {
        Refuse("Edit Vertices");
        return;
    }
    Swap(false);
}

QString UndoEditVerts::Name() const { return QStringLiteral("Edit Vertices"); }

void UndoEditVerts::Swap(bool backward)
{
    if (!refused)
        SwapEdits(edits, backward,
                  [](VertEdit &e) -> Vert & { return e.shape->verts.At(e.index); });
}

// Called on the newer step, whose change is already in the path. It merges only if both steps name
// the same vertices in the same order.
bool UndoEditVerts::MergeWith(UndoNode *previous)
{
    if (refused || previous->TypeId() != 2)
        return false;
    auto *older = static_cast<UndoEditVerts *>(previous);
    if (older->refused)
        return false;
    // Unsigned subtraction keeps the gap right when the clock wraps: from 2147483647 to
    // -2147483548 it gives 101.
    const qint32 gap = qint32(quint32(stamp) - quint32(older->stamp));
    if (gap > 300 || older->edits.size() != edits.size())
        return false;
    for (int i = 0; i < edits.size(); ++i)
        if (edits[i].shape != older->edits[i].shape || edits[i].index != older->edits[i].index)
            return false;
    // The older step's values are those from before both edits, so one backward swap now undoes
    // the two together. The stamp stays the newer one, so a further edit is timed from here.
    edits = older->edits;
    return true;
}

// --- UndoEditPrims ---

UndoEditPrims::UndoEditPrims(const QVector<PrimEdit> &list) : edits(list)
{
    // Checks the vertices the new value refers to, not those of the primitive being replaced.
    for (const PrimEdit &e : edits) {
        if (!e.shape || e.index < 0 || e.index >= e.shape->prims.size() ||
            !VertOk(e.shape, e.value.start) || !VertOk(e.shape, e.value.end))
            refused = true;
    }
    if (refused) {
        Refuse("Edit Prims");
        return;
    }
    Swap(false);
}

QString UndoEditPrims::Name() const { return QStringLiteral("Edit Prims"); }

void UndoEditPrims::Swap(bool backward)
{
    if (!refused)
        SwapEdits(edits, backward,
                  [](PrimEdit &e) -> Prim & { return e.shape->prims.At(e.index); });
}

// --- UndoAddLinePoint ---

UndoAddLinePoint::UndoAddLinePoint(PathShape *path, const Point2 &pos, const Point2 &out,
                                   const Point2 &in)
    : position(pos), outHandle(out), inHandle(in), withHandles(true), shape(path)
{
    if (!path || path->verts.isEmpty()) {
        refused = true;
        Refuse("Add line");
        return;
    }
    // Taken before Redo, which may append a vertex and so change which one is last.
    lastWasSmooth = path->verts.last().flag != 0;
    Redo();
}

UndoAddLinePoint::UndoAddLinePoint(PathShape *path, const Point2 &pos)
    : position(pos), shape(path)
{
    if (!path || path->verts.isEmpty()) {
        refused = true;
        Refuse("Add line");
        return;
    }
    // A smooth last vertex makes the new segment a cubic, so the missing handles are put on the
    // new point itself.
    if (path->verts.last().flag != 0) {
        lastWasSmooth = true;
        outHandle = inHandle = pos;
    }
    Redo();
}

QString UndoAddLinePoint::Name() const
{
    return QCoreApplication::translate("UndoAddLinePoint", "Add line",
                                       "undo name for 'Add line'");
}

void UndoAddLinePoint::Redo()
{
    if (refused)
        return;
    const int n = shape->verts.size();
    int end;
    const Vert &first = shape->verts[0];
    // An exact hit on the first vertex closes the path: no vertex is added and the segment ends at
    // index 0.
    if (position.x == first.pos.x && position.y == first.pos.y) {
        if (first.flag != 0) {
            // A smooth first vertex makes the closing segment a cubic even if no handles were
            // given.
            withHandles = true;
            if (!lastWasSmooth) {
                Vert &last = shape->verts.At(n - 1);
                savedHandles[0] = last.out.x;
                savedHandles[1] = last.out.y;
                savedHandles[2] = last.in.x;
                savedHandles[3] = last.in.y;
                handlesSaved = true;
                last.out = last.pos;
            }
        } else if (lastWasSmooth) {
            // The closing cubic needs handles at the plain first vertex, so they are collapsed
            // onto its position and the old ones kept for Undo.
            Vert &v0 = shape->verts.At(0);
            savedFirstOut = v0.out;
            savedFirstIn = v0.in;
            firstSaved = true;
            v0.out = v0.pos;
            v0.in = v0.pos;
        }
        end = 0;
    } else {
        Vert v;
        v.pos = position;
        if (withHandles || lastWasSmooth) {
            v.out = outHandle;
            v.in = inHandle;
            v.flag = withHandles ? 1 : 0;
        } else {
            v.out = v.in = kNoHandle;
        }
        // A plain last vertex gets its out handle collapsed onto itself; both handles are saved
        // first, as out x, out y, in x, in y.
        if (!lastWasSmooth && n > 0) {
            Vert &last = shape->verts.At(n - 1);
            savedHandles[0] = last.out.x;
            savedHandles[1] = last.out.y;
            savedHandles[2] = last.in.x;
            savedHandles[3] = last.in.y;
            handlesSaved = true;
            last.out = last.pos;
        }
        shape->verts.append(v);
        end = n;
    }
    Prim p;
    p.kind = (withHandles || lastWasSmooth) ? PRIM_CUBIC : PRIM_LINE;
    p.start = n - 1;
    p.end = end;
    shape->prims.append(p);
    shape->UpdateBounds();
    shape->MarkOutlineDirty();
    SendLaserEvent(LE_GeometryEdited);
}

void UndoAddLinePoint::Undo()
{
    if (refused || shape->prims.isEmpty())
        return;
    // An end of 0 marks a closing segment, which added no vertex; an appended one has index 1 or
    // more, as empty paths are refused. This must be read before the primitive is removed.
    if (shape->prims.last().end != 0)
        shape->verts.removeLast();
    shape->prims.removeLast();
    if (!shape->verts.isEmpty() && handlesSaved) {
        // With the appended vertex gone, the last one is again the vertex whose handles were
        // saved.
        Vert &last = shape->verts.At(shape->verts.size() - 1);
        last.out = Point2(savedHandles[0], savedHandles[1]);
        last.in = Point2(savedHandles[2], savedHandles[3]);
    }
    if (!shape->verts.isEmpty() && firstSaved) {
        Vert &v0 = shape->verts.At(0);
        v0.out = savedFirstOut;
        v0.in = savedFirstIn;
    }
    shape->UpdateBounds();
    shape->MarkOutlineDirty();
    SendLaserEvent(LE_GeometryEdited);
}

// --- UndoSplitPrimitive ---

UndoSplitPrimitive::UndoSplitPrimitive(PathShape *path, int prim, float param)
    : shape(path), primIndex(prim), t(param)
{
    if (!PrimOk(path, prim)) {
        refused = true;
        Refuse("Insert shape vertex");
        return;
    }
    // Both ends are kept whole, because splitting a curve rewrites a handle on each.
    savedPrim = path->prims[prim];
    savedStart = path->verts[savedPrim.start];
    savedEnd = path->verts[savedPrim.end];
    Redo();
}

QString UndoSplitPrimitive::Name() const { return QStringLiteral("Insert shape vertex"); }

void UndoSplitPrimitive::Redo()
{
    if (refused)
        return;
    const int s = savedPrim.start, e = savedPrim.end;
    Vert v;
    if (savedPrim.kind == PRIM_LINE) {
        v = savedStart;
        v.pos = Point2::Lerp(savedStart.pos, savedEnd.pos, t);
    } else {
        // The seven points are two cubics sharing q[3], the new vertex: q[0] to q[3] and q[3] to
        // q[6]. The outer ends stay put, and only the handles facing the split change. They are
        // written before the insertion, while s and e are still valid.
        const auto q = CubicBezier::SplitAt(PrimCubic(savedStart, savedEnd), t);
        shape->verts.At(s).out = q[1];
        shape->verts.At(e).in = q[5];
        v.pos = q[3];
        v.out = q[4];
        v.in = q[2];
        v.flag = 1;
    }
    // The new vertex takes the end vertex's index, pushing that one up. Splitting 2-3 gives 2-3
    // and 3-4, and a following 3-4 becomes 4-5. Splitting a closing 3-0 puts the new vertex at 0
    // and gives 4-0 and 0-1.
    newIndex = e;
    shape->verts.insert(newIndex, v);
    QVector<Prim> &prims = shape->prims.Writable();
    for (Prim &p : prims) {
        if (p.start >= newIndex)
            ++p.start;
        if (p.end >= newIndex)
            ++p.end;
    }
    // Already in the new numbering, so it is inserted after the loop, which would otherwise shift
    // it again.
    Prim second;
    second.kind = savedPrim.kind;
    second.start = newIndex;
    second.end = e + 1;
    prims.insert(primIndex + 1, second);
    prims[primIndex].end = newIndex;
    shape->InvalidateAll();
    SendLaserEvent(LE_GeometryEdited);
}

void UndoSplitPrimitive::Undo()
{
    if (refused)
        return;
    QVector<Prim> &prims = shape->prims.Writable();
    // Only indices above newIndex drop by one. Those equal to it belong to the two halves, of
    // which one is removed and the other overwritten below.
    for (Prim &p : prims) {
        if (p.start > newIndex)
            --p.start;
        if (p.end > newIndex)
            --p.end;
    }
    shape->verts.remove(newIndex);
    prims.remove(primIndex + 1);
    // The saved primitive and vertices use the numbering from before the split, so they go back
    // only after the extra vertex is removed.
    prims[primIndex] = savedPrim;
    shape->verts.At(savedPrim.start) = savedStart;
    shape->verts.At(savedPrim.end) = savedEnd;
    shape->InvalidateAll();
    SendLaserEvent(LE_GeometryEdited);
}
