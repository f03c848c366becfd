/*
 * Moves, aligns, rotates, shears, mirrors, positions and bakes shapes as undoable steps. The steps
 * mostly keep whole transforms from before the change, so undo puts back exact values and does not
 * compute an inverse. Large lists may be handled by worker threads, with a plain loop as the other
 * way to the same result. Moves are also recorded in a shared log, which callers read to learn
 * what shifted and by how much. The spare lists and that log are touched on the calling thread,
 * outside the threaded work.
 */
#include "core/undo/UndoTransform.h"

#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapePrefetch.h"
#include "core/undo/UndoClock.h"
#include "core/undo/UndoPathsInThreads.h"
#include "core/undo/UndoShapeSet.h"
#include "core/undo/UndoSpareLists.h"
#include "core/undo/UndoSupport_p.h"

#include <QCoreApplication>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using namespace undo_p;

// --- move -----------------------------------------------------------------------------------

namespace {

// Transform lists of moves merged into the next step, kept for the step after: a drag of
// many shapes would otherwise allocate, and fault in, two new lists at every step.
std::vector<QVector<XForm>> spareXFormLists;
// Two, because one merge frees two lists, a before and an after, and the next step takes two.
constexpr size_t MaxSpareXFormLists = 2;

// An empty list with room for size transforms. A kept list far larger than that is let go
// rather than held by a small step in the undo history.
QVector<XForm> TakeXFormList(int size)
{
    QVector<XForm> list;
    if (!spareXFormLists.empty()) {
        // For 100 shapes a spare list with room for up to 264 is used. A larger one is still
        // popped below, and so freed.
        if (spareXFormLists.back().capacity() <= 2 * size + 64)
            list.swap(spareXFormLists.back());
        spareXFormLists.pop_back();
    }
    list.reserve(size);
    return list;
}

// moves counts each recorded move. total adds up the offsets of the current run, which is a series
// of moves of the same shapes, and sameSince is the value of moves at the run's first.
ShapeMoveLog moveLog;

// A move of shapes by an offset; all: every one of them moved.
void NoteMove(const QVector<Shape *> &shapes, const Point2 &by, bool all)
{
    ++moveLog.moves;
    // The pointer comparison settles the usual case of a shared list without reading it; the full
    // comparison is for equal lists stored apart. Moves of (5, 0) and (3, 0) on the same shapes
    // leave a total of (8, 0).
    const bool same = all && !moveLog.shapes.isEmpty()
                      && (moveLog.shapes.constData() == shapes.constData() || moveLog.shapes == shapes);
    if (!same) {
        moveLog.sameSince = moveLog.moves;
        moveLog.total = Point2(0.0f, 0.0f);
        // When some shape stayed put, the log's list is left empty, which ends the run: the next
        // move finds nothing to match.
        moveLog.shapes = all ? shapes : QVector<Shape *>();
    }
    moveLog.total.x += by.x;
    moveLog.total.y += by.y;
}

// NoteMove of a list of the one shape, without making a list for it.
void NoteMoveOf(Shape *shape, const Point2 &by, bool moved)
{
    // Counts and resets just as NoteMove does; a move with moved false also ends the run.
    ++moveLog.moves;
    const bool same = moved && moveLog.shapes.size() == 1 && moveLog.shapes.at(0) == shape;
    if (!same) {
        moveLog.sameSince = moveLog.moves;
        moveLog.total = Point2(0.0f, 0.0f);
        // The log's own list is reused: a step for each of many shapes makes no list each.
        moveLog.shapes.resize(moved ? 1 : 0);
        if (moved)
            moveLog.shapes[0] = shape;
    }
    moveLog.total.x += by.x;
    moveLog.total.y += by.y;
}

bool MovableShape(const Shape *s)
{
    return IsMovable(s);
}

void GiveBackXFormList(QVector<XForm> &list)
{
    QVector<XForm> kept;
    // The swap empties the caller's list, whether or not its storage is kept.
    kept.swap(list);
    // A shared list is still read elsewhere; clearing it would copy it first.
    if (!kept.isDetached() || kept.capacity() == 0 || spareXFormLists.size() >= MaxSpareXFormLists)
        return;
    kept.clear();
    spareXFormLists.push_back(std::move(kept));
}

} // namespace

// Returns the live log and not a copy, so a caller that wants to compare two moments must save the
// values it needs.
const ShapeMoveLog &ShapeMoves()
{
    return moveLog;
}

UndoMoveShapes::UndoMoveShapes(const QVector<Shape *> &list, const Point2 &by)
    : shapes(list), offset(by), stamp(UndoClockNow())
{
    // One pass over the shapes, each touched once: its transform before, the move, and its
    // transform after. A shape listed twice has the transform of its first move's start at
    // its first entry, which undo, putting the list back last entry first, leaves it with.
    const int n = shapes.size();
    before = TakeXFormList(n);
    after = TakeXFormList(n);
    // When this returns false it has moved nothing and left both lists empty, so the loop below
    // starts from a clean state.
    if (MoveInThreads()) {
        NoteMove(shapes, offset, before.size() == n);
        Send(LE_SelectionGeometryChanged, LE_GeometryEdited);
        return;
    }
    const Shape *const *entries = shapes.constData();
    for (int i = 0; i < n; ++i) {
        PrefetchShapeAhead(entries, n, i);
        Shape *s = shapes.at(i);
        // A shape that can't move gets no entry, so the lists are packed: for A, B, C with B
        // fixed, entry 1 belongs to C. Each later walk has to count movable shapes in the same
        // way.
        if (!IsMovable(s))
            continue;
        before.append(s->xform);
        s->Translate(offset);
        after.append(s->xform);
    }
    NoteMove(shapes, offset, before.size() == n);
    Send(LE_SelectionGeometryChanged, LE_GeometryEdited);
}

UndoMoveShapes::UndoMoveShapes(Shape *shape, const Point2 &by)
    : UndoMoveShapes(QVector<Shape *>{shape}, by)
{
}

// Takes over a move that has already happened, so the shape is not moved and the log not told
// again. An unmoved shape leaves both lists empty.
UndoMoveShapes::UndoMoveShapes(const UndoMoveShape &made)
    : shapes{made.shape}, offset(made.offset), stamp(UndoClockNow())
{
    if (made.moved) {
        before.append(made.before);
        after.append(made.after);
    }
}

QString UndoMoveShapes::Name() const
{
    return QStringLiteral("Move selection");
}

void UndoMoveShapes::Apply(const Point2 &by)
{
    int moved = 0;
    for (Shape *s : shapes)
        if (IsMovable(s)) {
            s->Translate(by);
            ++moved;
        }
    NoteMove(shapes, by, moved == shapes.size());
    Send(LE_SelectionGeometryChanged, LE_GeometryEdited);
}

// Returns true when the whole move is done. The workers must not meet one shape twice, hence the
// choice between Share and ShareOnce.
bool UndoMoveShapes::MoveInThreads()
{
    // The selection's own list names each shape once; any other is marked to make sure.
    const bool once = undo_threads::SharesOut(shapes);
    if (!(once ? undo_threads::Share(shapes, plan, MovableShape, undo_threads::AloneInThread)
               : undo_threads::ShareOnce(shapes, plan, MovableShape, undo_threads::AloneInThread)))
        return false;
    // Tells SetAll that the plan is valid, so undo and redo can use the threads too.
    planned = true;
    before.resize(plan.movable);
    after.resize(plan.movable);
    // The raw pointers are taken before the workers start, because data() on a Qt list may detach
    // it. Each worker then writes only slot k of its own shape.
    XForm *was = before.data();
    XForm *now = after.data();
    const Point2 by = offset;
    undo_threads::RunPlan(shapes, plan, [&](Shape *s, int k, undo_threads::Layers &layers, bool &) {
        if (!IsMovable(s))
            return false;
        was[k] = s->xform;
        undo_threads::TranslateAlone(s, by, layers);
        now[k] = s->xform;
        return true;
    });
    return true;
}

void UndoMoveShapes::SetAll(const QVector<XForm> &list, bool backwards)
{
    const int n = list.size();
    const XForm *xf = list.constData();
    const int count = shapes.size();
    const Shape *const *entries = shapes.constData();
    // The count is checked too, as the plan's slots index straight into the list.
    if (planned && n == plan.movable) {
        // Each shape named once: the order makes no difference.
        undo_threads::RunPlan(shapes, plan, [&](Shape *s, int k, undo_threads::Layers &layers, bool &) {
            if (!IsMovable(s))
                return false;
            undo_threads::SetXFormAlone(s, xf[k], layers);
            return true;
        });
    } else if (!backwards) {
        int k = 0;
        // Stopping at k == n keeps the walk inside the list even if more shapes are movable than
        // have entries.
        for (int i = 0; i < count && k < n; ++i) {
            PrefetchShapeAhead(entries, count, i);
            Shape *s = shapes.at(i);
            if (IsMovable(s))
                s->SetXForm(xf[k++]);
        }
    } else {
        // The shapes movable now are those the move moved (locks change through undo only).
        int k = n;
        // Runs from the last entry so that the first one wins. A shape at x 0 listed twice and
        // moved by 5 has before values 0 and 5; writing 5 and then 0 leaves it at 0.
        for (int i = count - 1; i >= 0 && k > 0; --i) {
            if (i >= ShapePrefetchDistance)
                PrefetchShape(entries[i - ShapePrefetchDistance]);
            Shape *s = shapes.at(i);
            if (IsMovable(s))
                s->SetXForm(xf[--k]);
        }
    }
    // Undo is logged as a move by the opposite offset, so undoing a move just made brings the
    // run's total back to zero.
    NoteMove(shapes, backwards ? Point2(-offset.x, -offset.y) : offset, n == count);
    Send(LE_SelectionGeometryChanged, LE_GeometryEdited);
}

void UndoMoveShapes::Undo()
{
    SetAll(before, true);
}

void UndoMoveShapes::Redo()
{
    SetAll(after, false);
}

// Called on the newer step. It keeps its own after list, which is already the end of the run, and
// takes the start of the run from previous.
bool UndoMoveShapes::MergeWith(UndoNode *previous)
{
    if (!previous || previous->TypeId() != 1)
        return false;
    auto *prev = static_cast<UndoMoveShapes *>(previous);
    // Unsigned subtraction gives the right gap even when the clock wraps: from 4294967290 to 10
    // the result is 16.
    const qint32 diff = qint32(quint32(stamp) - quint32(prev->stamp));
    // A gap of 300 still merges, 301 does not. The merged step keeps the newer stamp, so a long
    // drag stays one step as long as each pause is short.
    if (diff > 300)
        return false;
    if (!SameShapeSet(shapes, prev->shapes))
        return false;
    // The offset has to grow with the merge because SetAll logs it: 5 and then 3 must be undone as
    // -8.
    offset.x += prev->offset.x;
    offset.y += prev->offset.y;
    // The run restores the transforms from before its first move.
    // prev is deleted after the merge: its lists go back for the next step.
    if (prev->shapes == shapes) {
        // Equal lists have entries in the same order, so the two before lists can simply change
        // places.
        GiveBackXFormList(before);
        before.swap(prev->before);
    } else {
        // The same shapes in another order need a lookup by shape. emplace ignores a repeated key,
        // so a shape listed twice keeps the transform from its first entry, the true start.
        std::unordered_map<const Shape *, XForm> first;
        int k = 0;
        for (Shape *s : prev->shapes)
            if (IsMovable(s) && k < prev->before.size())
                first.emplace(s, prev->before[k++]);
        k = 0;
        // k moves on for each movable shape, found or not, to stay in step with the packed list.
        for (Shape *s : shapes) {
            if (!IsMovable(s) || k >= before.size())
                continue;
            const auto it = first.find(s);
            if (it != first.end())
                before[k] = it->second;
            ++k;
        }
        GiveBackXFormList(prev->before);
    }
    GiveBackXFormList(prev->after);
    return true;
}

// before and after are set only when the shape moved; moved records that for undo, redo and the
// steps that take this one over.
UndoMoveShape::UndoMoveShape(Shape *s, const Point2 &by) : shape(s), offset(by)
{
    moved = IsMovable(shape);
    if (moved) {
        before = shape->xform;
        shape->Translate(offset);
        after = shape->xform;
    }
    NoteMoveOf(shape, offset, moved);
    Send(LE_SelectionGeometryChanged, LE_GeometryEdited);
}

QString UndoMoveShape::Name() const
{
    return QStringLiteral("Move selection");
}

void UndoMoveShape::Undo()
{
    // Both tests are needed: moved says that before holds a real transform, and IsMovable that the
    // shape may be changed now.
    if (moved && IsMovable(shape))
        shape->SetXForm(before);
    NoteMoveOf(shape, Point2(-offset.x, -offset.y), moved);
    Send(LE_SelectionGeometryChanged, LE_GeometryEdited);
}

void UndoMoveShape::Redo()
{
    if (moved && IsMovable(shape))
        shape->SetXForm(after);
    NoteMoveOf(shape, offset, moved);
    Send(LE_SelectionGeometryChanged, LE_GeometryEdited);
}

// --- align ----------------------------------------------------------------------------------

UndoAlignShapes::UndoAlignShapes(const QString &text) : name(text) {}

// Records a move that has already been made and logged, so nothing is moved, noted or sent here.
void UndoAlignShapes::TakeMove(const UndoMoveShape &made)
{
    shapes.append(made.shape);
    offsets.append(made.offset);
    before.append(made.before);
    after.append(made.after);
    moved.append(made.moved);
}

// Applies the move at once but sends no notice. A caller makes its moves first and then calls
// SendMoved once for the lot.
void UndoAlignShapes::Move(Shape *shape, const Point2 &offset)
{
    const bool movable = IsMovable(shape);
    shapes.append(shape);
    offsets.append(offset);
    if (movable) {
        before.append(shape->xform);
        shape->Translate(offset);
        after.append(shape->xform);
    } else {
        // Unlike the packed lists of UndoMoveShapes, these five lists have an entry for each
        // shape, so a fixed shape gets a placeholder and one index works for all.
        before.append(XForm());
        after.append(XForm());
    }
    moved.append(movable);
    NoteMoveOf(shape, offset, movable);
}

void UndoAlignShapes::Reserve(int n)
{
    shapes.reserve(n);
    offsets.reserve(n);
    before.reserve(n);
    after.reserve(n);
    moved.reserve(n);
}

void UndoAlignShapes::SendMoved()
{
    // The moves shifted the shapes' bounds with them: read in threads, the selection's
    // bounds are ready for the handles that the notice rebuilds.
    KeepFreshSelectionBounds();
    Send(LE_SelectionGeometryChanged, LE_GeometryEdited);
}

// Measures in a first pass and moves in a second, so each offset is worked out while the shapes
// still stand where they were. A false result means nothing was moved or recorded. offsetOf is
// called from several threads and must not change anything they share.
bool UndoAlignShapes::MoveInThreads(const QVector<Shape *> &list,
                                    const std::function<Point2(Shape *)> &offsetOf, bool skipZeroY)
{
    // Requires an empty step, because the slots are counted from 0 and sharedOut speaks for the
    // whole list.
    if (!shapes.isEmpty() || !undo_threads::SharesOut(list))
        return false;
    // The offsets first, and how many moves each block makes.
    const size_t n = size_t(list.size());
    // Rounds up, so a last part block counts: 250 shapes at 100 to a block would make 3.
    const size_t blocks = (n + undo_threads::Plan::Block - 1) / undo_threads::Plan::Block;
    std::vector<Point2> by(n);
    // Bytes and not bool, since std::vector<bool> packs its entries into shared words and two
    // threads writing neighbours would clash.
    std::vector<quint8> kept(n);
    // One longer than the number of blocks: block b puts its count at b + 1, leaving slot 0 at
    // zero for the running sum.
    std::vector<int> first(blocks + 1, 0);
    std::vector<quint8> alone(blocks, 1);
    Shape *const *entries = list.constData();
    const auto measure = [&](size_t b) {
        const size_t end = std::min(n, (b + 1) * undo_threads::Plan::Block);
        int count = 0;
        for (size_t i = b * undo_threads::Plan::Block; i < end; ++i) {
            PrefetchShapeAhead(entries, int(end), int(i));
            Shape *s = entries[i];
            if (!s || s->IsLocked() || !undo_threads::AloneInThread(s)) {
                // One unsuitable shape is enough to refuse the whole list, so its block stops
                // here; nothing has been moved yet.
                alone[b] = 0;
                return;
            }
            by[i] = offsetOf(s);
            // With skipZeroY only y is tested, so an offset of (3, 0) is dropped as well.
            kept[i] = !(skipZeroY && by[i].y == 0.0f);
            count += kept[i];
        }
        first[b + 1] = count;
    };
    if (!RunInThreadedBlocks(blocks, 4, measure, 1))
        return false;
    for (size_t b = 0; b < blocks; ++b) {
        if (!alone[b])
            return false;
        // Turns counts into first slots: blocks with 3, 0 and 2 moves give 0, 3, 3, 5, so the
        // third block writes slots 3 and 4 and the total is 5.
        first[b + 1] += first[b];
    }
    const int total = first[blocks];
    // The log calls below read slots total - 2 and total - 1, so at least two moves are needed.
    if (total < 2)
        return false;
    // The lists grow only after the last test that can refuse, so a false result leaves the step
    // empty.
    shapes.resize(total);
    offsets.resize(total);
    before.resize(total);
    after.resize(total);
    moved.resize(total);
    Shape **shapeAt = shapes.data();
    Point2 *offsetAt = offsets.data();
    XForm *beforeAt = before.data();
    XForm *afterAt = after.data();
    bool *movedAt = moved.data();
    // Each block notes its layers in an entry of its own; they are brought together after the
    // threads are done.
    std::vector<undo_threads::Layers> layers(blocks);
    const auto move = [&](size_t b) {
        const size_t end = std::min(n, (b + 1) * undo_threads::Plan::Block);
        int k = first[b];
        for (size_t i = b * undo_threads::Plan::Block; i < end; ++i) {
            if (!kept[i])
                continue;
            Shape *s = entries[i];
            shapeAt[k] = s;
            offsetAt[k] = by[i];
            beforeAt[k] = s->xform;
            undo_threads::TranslateAlone(s, by[i], layers[b]);
            afterAt[k] = s->xform;
            movedAt[k] = true;
            ++k;
        }
    };
    // If the threads are not used, the same blocks run here one after another. Each fills its own
    // range of slots, so the result is the same.
    if (!RunInThreadedBlocks(blocks, 1, move, 1, 12))
        for (size_t b = 0; b < blocks; ++b)
            move(b);
    undo_threads::MarkLayersChanged(layers);
    // Of a run of moves of distinct shapes the log keeps the count and the last move.
    moveLog.moves += quint64(total - 2);
    // The last move but one is noted too, as it ends whatever run the log was in. With the final
    // move alone, a log that already held that shape would wrongly carry its old run on.
    NoteMoveOf(shapeAt[total - 2], offsetAt[total - 2], true);
    NoteMoveOf(shapeAt[total - 1], offsetAt[total - 1], true);
    sharedOut = true;
    return true;
}

// Leaves the log two moves short; the caller must note the last two itself, in the order of its
// direction.
void UndoAlignShapes::SetInThreads(const QVector<XForm> &xforms)
{
    const int n = shapes.size();
    const Shape *const *entries = shapes.constData();
    undo_threads::RunSteps(size_t(n), [&](size_t i, undo_threads::Layers &layers) {
        PrefetchShapeAhead(entries, n, int(i));
        Shape *s = shapes.at(int(i));
        if (!moved.at(int(i)) || !IsMovable(s))
            return false;
        undo_threads::SetXFormAlone(s, xforms.at(int(i)), layers);
        return true;
    });
    moveLog.moves += quint64(n - 2);
}

// The group of steps undid its newest first.
void UndoAlignShapes::Undo()
{
    const int n = shapes.size();
    const Shape *const *entries = shapes.constData();
    if (sharedOut) {
        // Each shape named once: the order of the moves shows in the log alone.
        SetInThreads(before);
        // Stands for a walk from last to first, whose final two moves are those of entries 1 and
        // 0.
        for (int i : {1, 0})
            NoteMoveOf(shapes.at(i), Point2(-offsets.at(i).x, -offsets.at(i).y), moved.at(i));
        SendMoved();
        return;
    }
    // Backwards for the same reason as in UndoMoveShapes: a shape listed twice must end at the
    // transform of its first entry.
    for (int i = n - 1; i >= 0; --i) {
        if (i >= ShapePrefetchDistance)
            PrefetchShape(entries[i - ShapePrefetchDistance]);
        Shape *s = shapes.at(i);
        const bool m = moved.at(i);
        if (m && IsMovable(s))
            s->SetXForm(before.at(i));
        const Point2 &by = offsets.at(i);
        // Noted for a fixed shape as well, so the count grows by one for each entry, as it did
        // when the step was made.
        NoteMoveOf(s, Point2(-by.x, -by.y), m);
    }
    SendMoved();
}

void UndoAlignShapes::Redo()
{
    const int n = shapes.size();
    const Shape *const *entries = shapes.constData();
    if (sharedOut) {
        SetInThreads(after);
        // Forwards this time, so the log ends on the last entry, as after the first run.
        for (int i : {n - 2, n - 1})
            NoteMoveOf(shapes.at(i), offsets.at(i), moved.at(i));
        SendMoved();
        return;
    }
    for (int i = 0; i < n; ++i) {
        PrefetchShapeAhead(entries, n, i);
        Shape *s = shapes.at(i);
        const bool m = moved.at(i);
        if (m && IsMovable(s))
            s->SetXForm(after.at(i));
        NoteMoveOf(s, offsets.at(i), m);
    }
    SendMoved();
}

// --- rotate ---------------------------------------------------------------------------------

namespace {

// Shifts the centre to the origin, turns, and shifts back. With centre (10, 0) and a turn that
// takes (2, 0) to (0, 2), a shape at (12, 0) goes to (10, 2).
XForm Turned(const XForm &xf, const XForm &turn, const Point2 &centre)
{
    XForm t = xf;
    XForm::Translate(t, {-centre.x, -centre.y});
    t = XForm::Multiply(t, turn);
    XForm::Translate(t, centre);
    return t;
}

bool Movable(const Shape *s)
{
    return IsMovable(s);
}

} // namespace

// sharesOut is worked out from the member shapes, so shapes has to be declared before it in the
// class.
UndoRotateShapes::UndoRotateShapes(const QVector<Shape *> &list, float a, const Point2 &c)
    : centre(c), angle(a), shapes(list), sharesOut(undo_threads::SharesOut(shapes))
{
    Redo();
}

UndoRotateShapes::~UndoRotateShapes()
{
    // Hands the three lists on so that the next rotation can use their storage.
    UndoSpareLists<XForm>::GiveBack(keptXForms);
    UndoSpareLists<KeptBounds>::GiveBack(keptBounds);
    UndoSpareLists<KeptBounds>::GiveBack(doneBounds);
}

QString UndoRotateShapes::Name() const
{
    return QStringLiteral("Rotate Selection");
}

void UndoRotateShapes::Redo()
{
    // Has to be asked before KeepSelectionBounds and before a shape turns, while the state that
    // undo left is still in place.
    const bool back = SelectionBoundsStillKept(selectionAfter);
    KeepSelectionBounds(selectionBefore);
    // The turn worked out once: Rotate multiplies by this same matrix.
    XForm turn;
    XForm::SetRotation(turn, angle);
    const int n = shapes.size();
    const Shape *const *entries = shapes.constData();
    // True on the first run. After an undo the lists are empty but still have their room, so a
    // redo takes no new ones.
    if (keptXForms.capacity() < n)
        keptXForms = UndoSpareLists<XForm>::Take(n);
    if (keptBounds.capacity() < n)
        keptBounds = UndoSpareLists<KeptBounds>::Take(n);
    bool exact = true; // every shape turned a path with its bounds kept
    // Which shapes are movable and alone changes through steps of the history only: the
    // plan holds while this step is in it.
    if (sharesOut && !planned)
        planned = undo_threads::Share(shapes, plan, Movable, undo_threads::AloneInThread);
    if (planned) {
        // Each shape as below, its bounds worked out while it is at hand.
        keptXForms.resize(plan.movable);
        keptBounds.resize(plan.movable);
        XForm *xforms = keptXForms.data();
        KeptBounds *bounds = keptBounds.data();
        // Filled by Undo with the bounds of the turned shapes, so a redo can put them back. On the
        // first run the list is empty and the workers get null.
        const KeptBounds *done = doneBounds.constData();
        const int doneCount = doneBounds.size();
        // The selection's bounds noted on the way, for its union below.
        const SelectionBoundsNotes notes = NoteSelectionBounds(n);
        plan.boundsAt = notes.rects;
        plan.currentAt = notes.current;
        plan.readsPaths = true;
        exact = undo_threads::RunPlan(shapes, plan, [&](Shape *s, int k, undo_threads::Layers &layers, bool &ok) {
            if (!IsMovable(s)) {
                undo_threads::RefreshPath(s);
                return false;
            }
            undo_threads::StepKeeping(s, Turned(s->xform, turn, centre), xforms[k], bounds[k],
                                      k < doneCount ? done + k : nullptr, layers, ok);
            return true;
        });
        // The pointers belong to the notes of this run only, and the same plan is used again by
        // Undo, so they are cleared at once.
        plan.boundsAt = nullptr;
        plan.currentAt = nullptr;
        plan.readsPaths = false;
    } else {
        for (int i = 0; i < n; ++i) {
            PrefetchShapeAhead(entries, n, i);
            Shape *s = shapes.at(i);
            if (!IsMovable(s))
                continue;
            // The transform and bounds must be read before SetXForm changes them. These appends
            // rely on Undo having emptied the lists, or the slots would no longer match the
            // shapes.
            keptXForms.append(s->xform);
            keptBounds.append(KeepBounds(s));
            // Stays true only while each turned shape is a path whose kept bounds were current;
            // FinishSelectionBounds is told the outcome.
            exact = exact && keptBounds.last().path && keptBounds.last().current;
            s->SetXForm(Turned(s->xform, turn, centre));
            KeepLoopState(s, keptBounds.last());
            // The size after the append is this shape's slot plus one, so the test asks whether
            // undo kept bounds for that slot.
            if (keptXForms.size() <= doneBounds.size())
                PutBackBounds(s, doneBounds[keptXForms.size() - 1]);
        }
        RefreshShapeBounds(shapes);
    }
    // Used up by this run; the next undo fills it again.
    doneBounds.resize(0);
    FinishSelectionBounds(selectionBefore, exact, back, selectionAfter, planned ? &shapes : nullptr);
    Send(LE_GeometryEdited, LE_SelectionGeometryChanged);
}

void UndoRotateShapes::Undo()
{
    const bool back = SelectionBoundsStillKept(selectionBefore);
    KeepSelectionBounds(selectionAfter);
    doneBounds.resize(0);
    if (doneBounds.capacity() < keptXForms.size())
        doneBounds = UndoSpareLists<KeptBounds>::Take(keptXForms.size());
    const int n = shapes.size();
    const Shape *const *entries = shapes.constData();
    bool exact = true;
    // The plan is used only when it has as many slots as there are kept transforms; otherwise the
    // loop below stops by itself when they run out.
    if (planned && plan.movable == keptXForms.size()) {
        doneBounds.resize(plan.movable);
        KeptBounds *done = doneBounds.data();
        const XForm *xforms = keptXForms.constData();
        const KeptBounds *bounds = keptBounds.constData();
        exact = undo_threads::RunPlan(shapes, plan, [&](Shape *s, int k, undo_threads::Layers &layers, bool &ok) {
            if (!IsMovable(s))
                return false;
            undo_threads::StepBack(s, xforms[k], bounds[k], done[k], layers, ok);
            return true;
        });
    } else {
        int k = 0;
        for (int i = 0; i < n; ++i) {
            PrefetchShapeAhead(entries, n, i);
            Shape *s = shapes.at(i);
            if (IsMovable(s) && k < keptXForms.size()) {
                // Keeps the turned shape's bounds for the next redo, and so must come before the
                // old transform is set.
                doneBounds.append(KeepBounds(s));
                exact = exact && doneBounds.last().path && doneBounds.last().current;
                s->SetXForm(keptXForms[k]);
                PutBackBounds(s, keptBounds[k++]);
            }
        }
    }
    // Emptied so that the next Redo starts again at slot 0.
    keptXForms.resize(0);
    keptBounds.resize(0);
    FinishSelectionBounds(selectionAfter, exact, back, selectionBefore);
    Send(LE_GeometryEdited, LE_SelectionGeometryChanged);
}

// --- shear ----------------------------------------------------------------------------------

UndoShearShapes::UndoShearShapes(const QVector<Shape *> &list, float x, float y, const Point2 &c)
    : kx(x), ky(y), centre(c), shapes(list)
{
    Redo();
}

QString UndoShearShapes::Name() const
{
    return QStringLiteral("Shear Selection");
}

// A default transform with its two off-diagonal terms set is the shear. It is applied between a
// shift of the centre to the origin and a shift back, so a point on the centre stays where it is.
void UndoShearShapes::Redo()
{
    XForm h;
    h.m21 = kx;
    h.m12 = ky;
    for (Shape *s : shapes) {
        if (!IsMovable(s))
            continue;
        keptXForms.append(s->xform);
        XForm t = s->xform;
        XForm::Translate(t, {-centre.x, -centre.y});
        t = XForm::Multiply(t, h);
        XForm::Translate(t, centre);
        s->SetXForm(t);
        // The tabs are read under the sheared transform, and Undo sets them before it puts the old
        // transform back. Changing the order in one place would pair the tabs with the wrong
        // transform.
        keptTabs.append(s->EffectiveTabs(false, false));
    }
    Send(LE_ShapePropertiesChanged, LE_SelectionGeometryChanged);
}

void UndoShearShapes::Undo()
{
    int k = 0;
    for (Shape *s : shapes) {
        if (!IsMovable(s) || k >= keptXForms.size())
            continue;
        // Automatic tabs are left alone; only a shape that still has manual tabs gets the kept
        // list.
        if (s->ActiveTabsManual() && !s->EffectiveTabs(false, false).isEmpty())
            s->SetTabs(keptTabs[k], true);
        s->SetXForm(keptXForms[k]);
        ++k;
    }
    // Redo appends to both lists, so they must be empty before it runs again.
    keptXForms.resize(0);
    keptTabs.resize(0);
    Send(LE_ShapePropertiesChanged, LE_SelectionGeometryChanged);
}

// --- mirror ---------------------------------------------------------------------------------

UndoMirrorShapes::UndoMirrorShapes(const QVector<Shape *> &sources, const XForm &mirror)
{
    for (Shape *s : sources) {
        if (!s)
            continue;
        // Works on clones and leaves the sources as they are. The mirror is multiplied on after
        // the copy's own transform, so it acts on the shape as it is placed.
        Shape *copy = s->Clone();
        copy->SetXForm(XForm::Multiply(copy->xform, mirror));
        copies.append(copy);
    }
    Redo();
}

UndoMirrorShapes::~UndoMirrorShapes()
{
    // The copies are deleted only while they are out of the document; once Redo has added them,
    // they are no longer this step's to free.
    if (owned)
        qDeleteAll(copies);
}

QString UndoMirrorShapes::Name() const
{
    return QStringLiteral("Mirror Selection");
}

void UndoMirrorShapes::Redo()
{
    for (Shape *c : copies)
        AddShape(c, true);
    owned = false;
    Send(LE_GeometryEdited);
}

void UndoMirrorShapes::Undo()
{
    for (Shape *c : copies)
        RemoveShape(c, true);
    // Set after the copies have been removed, so from here the destructor frees them unless Redo
    // runs first.
    owned = true;
    Send(LE_GeometryEdited);
}

// --- positions ------------------------------------------------------------------------------

UndoSetShapePositions::UndoSetShapePositions(const QVector<Shape *> &list,
                                             const QVector<Point2> &by)
    : shapes(list), offsets(by)
{
    // With lists of different length, the surplus entries are ignored. There is no IsMovable test
    // here: each shape that isn't null is moved.
    const int n = qMin(shapes.size(), offsets.size());
    for (int i = 0; i < n; ++i) {
        Shape *s = shapes[i];
        // A null shape gets a placeholder, which keeps before, after and shapes on one index.
        before.append(s ? s->xform : XForm());
        if (s)
            s->Translate(offsets[i]);
        after.append(s ? s->xform : XForm());
    }
    Send(LE_SelectionGeometryChanged, LE_GeometryEdited);
}

QString UndoSetShapePositions::Name() const
{
    return QStringLiteral("Set selection positions");
}

void UndoSetShapePositions::Undo()
{
    // Backwards, so a shape listed twice ends at its first entry's old transform.
    for (int i = before.size() - 1; i >= 0; --i)
        if (shapes[i])
            RestoreXForm(shapes[i], before[i]);
    Send(LE_SelectionGeometryChanged, LE_GeometryEdited);
}

void UndoSetShapePositions::Redo()
{
    // Forwards, so the last entry wins. A shape at 0 listed twice with offsets 5 and 3 has after
    // values 5 and 8 and ends at 8.
    for (int i = 0; i < after.size(); ++i)
        if (shapes[i])
            RestoreXForm(shapes[i], after[i]);
    Send(LE_SelectionGeometryChanged, LE_GeometryEdited);
}

// --- transforms -----------------------------------------------------------------------------

UndoSetShapeTransforms::UndoSetShapeTransforms(const QVector<Shape *> &list,
                                               const QVector<XForm> &xforms, const QString &text)
    : shapes(list), newXForms(xforms),
      name(text.isEmpty() ? QStringLiteral("Set shape positions") : text)
{
    // The old transforms are read before the first one is written, so a shape listed twice has the
    // same value at both entries and undo may run in either direction.
    for (Shape *s : shapes)
        oldXForms.append(s ? s->xform : XForm());
    ApplyTransforms(newXForms, false);
}

// kept chooses how a transform is written: RestoreXForm for the old ones on undo, SetXForm for the
// new ones.
void UndoSetShapeTransforms::ApplyTransforms(const QVector<XForm> &list, bool kept)
{
    std::unordered_set<Shape *> tops;
    QVector<Shape *> order;
    const int n = qMin(shapes.size(), list.size());
    for (int i = 0; i < n; ++i) {
        Shape *s = shapes[i];
        if (!s)
            continue;
        if (kept)
            RestoreXForm(s, list[i]);
        else
            s->SetXForm(list[i]);
        // A shape inside groups affects the outermost one, so the walk goes up to the shape
        // without a parent; a shape outside a group is its own top.
        Shape *top = s;
        while (top->parent)
            top = top->parent;
        // insert reports true only the first time, so three shapes of one group invalidate it
        // once. order keeps the sequence of the list, which the set does not.
        if (tops.insert(top).second)
            order.append(top);
    }
    for (Shape *top : order)
        top->InvalidateAll();
    Send(LE_SelectionGeometryChanged, LE_GeometryEdited);
}

void UndoSetShapeTransforms::Undo()
{
    ApplyTransforms(oldXForms, true);
}

void UndoSetShapeTransforms::Redo()
{
    ApplyTransforms(newXForms, false);
}

// --- bake -----------------------------------------------------------------------------------

UndoBakeTransform::UndoBakeTransform(PathShape *shape) : path(shape), keptXForm(shape->xform)
{
    // An identity transform leaves nothing to bake; baked is not set, and undo and redo then
    // return at once.
    if (XForm::IsIdentity(keptXForm))
        return;
    baked = true;
    // Copied before the first bake, which rewrites the path; undo has no other source for the old
    // vertices.
    keptVerts = path->verts;
    Redo();
}

QString UndoBakeTransform::Name() const
{
    return QCoreApplication::translate("UndoBakeTransform", "Bake transform",
                                       "undo name for 'Bake vertex transforms'");
}

void UndoBakeTransform::Redo()
{
    if (!baked)
        return;
    path->BakeTransform(0);
    Send(LE_GeometryEdited);
}

void UndoBakeTransform::Undo()
{
    if (!baked)
        return;
    // Vertices and transform belong together: putting back only one of them would show the path in
    // another place.
    path->verts = keptVerts;
    path->SetXForm(keptXForm);
    Send(LE_GeometryEdited);
}
