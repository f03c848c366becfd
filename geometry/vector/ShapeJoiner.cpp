/*
 * Joins open paths end to end wherever two ends of the same cut setting lie within the tolerance,
 * growing each path until no partner is left. Run clears the last outcome, Join filters the input
 * and drives JoinPass over it, and Apply commits what came out. Meanwhile created owns the new
 * paths, createdAt gives their index in it, and consumed lists the inputs they replace. Inputs are
 * given up only in Apply, so a run that stops early just drops what it made.
 */
#include "geometry/vector/ShapeJoiner.h"

#include "core/base/ProgressSink.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapeGrid.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "geometry/vector/OverlapFinder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// One open end of a path in document space, with a point just inside giving its direction.
struct PathEnd
{
    Point2 point;
    Point2 reference;
};

// False for a path without primitives or one where FindOpenStart finds no open start; end and
// start are then left unset. Both ends are mapped through the full transform, so paths with
// different transforms can be compared by distance.
bool OpenEnds(PathShape *path, PathEnd &end, PathEnd &start)
{
    int first = 0, previous = 0;
    if (path->prims.isEmpty() || !path->FindOpenStart(first, previous))
        return false;
    const XForm t = path->FullTransform();
    const Prim &last = path->prims[previous];
    end.point = t.Map(path->verts[last.end].pos);
    // A straight last primitive takes its direction from its other vertex, any other kind from the
    // in handle of its end vertex.
    end.reference = t.Map(last.kind == PRIM_LINE ? path->verts[last.start].pos
                                                 : path->verts[last.end].in);
    const Prim &head = path->prims[first];
    start.point = t.Map(path->verts[head.start].pos);
    start.reference = t.Map(head.kind == PRIM_LINE ? path->verts[head.end].pos
                                                   : path->verts[head.end].in);
    return true;
}

// Takes its argument by value because Normalize works in place; the caller's vector stays as it
// was.
Point2 Unit(Point2 v)
{
    Point2::Normalize(v);
    return v;
}

void CollectLeaves(Shape *shape, QVector<Shape *> &out)
{
    if (!shape)
        return;
    if (shape->IsGroup()) {
        auto *group = static_cast<GroupShape *>(shape);
        for (MinNode *n = group->children.head; n; n = n->next)
            CollectLeaves(static_cast<Shape *>(n), out);
        return;
    }
    out.append(shape);
}

bool Joinable(Shape *shape)
{
    return shape && shape->Type() == Shape::Type_Path;
}

} // namespace

ShapeJoiner::ShapeJoiner() = default;

ShapeJoiner::~ShapeJoiner()
{
    DeleteCreated();
}

QString ShapeJoiner::UndoName()
{
    return QStringLiteral("Join shapes");
}

void ShapeJoiner::DeleteCreated()
{
    for (Shape *s : created)
        delete s;
    created.clear();
    createdAt.clear();
}

// A shape made by this run is an intermediate and goes to the graveyard; any other is an input and
// waits in consumed for Apply. The slot in created is nulled, not erased, since erasing would
// shift the indices createdAt holds for later shapes.
void ShapeJoiner::Discard(Shape *shape, std::vector<std::unique_ptr<Shape>> &graveyard)
{
    auto it = createdAt.find(shape);
    if (it != createdAt.end()) {
        created[size_t(it.value())] = nullptr;
        createdAt.erase(it);
        graveyard.emplace_back(shape);
    } else {
        consumed.append(shape);
    }
}

bool ShapeJoiner::Run()
{
    error.clear();
    result.clear();
    consumed.clear();
    arrayOwner = nullptr;
    joinedCount = 0;
    createdCount = 0;
    DeleteCreated();
    if (progress)
        progress->SetLabelText(QCoreApplication::translate("JoinShapes", "Join Lines"));
    QVector<Shape *> out;
    if (!Join(out)) {
        // Cancelled: the inputs and the project are as they were.
        DeleteCreated();
        // Only the list is emptied: the shapes in it are inputs, which the joiner does not own at
        // this point.
        consumed.clear();
        return false;
    }
    Apply(out);
    return true;
}

// Four lines chained into one path give joinedCount 4 and createdCount 1, as intermediates were
// nulled in created and are not counted.
void ShapeJoiner::Apply(const QVector<Shape *> &out)
{
    QVector<Shape *> made;
    for (Shape *s : created) {
        if (s)
            made.append(s);
    }
    joinedCount = consumed.size();
    createdCount = made.size();
    if (undoable) {
        // Nothing joined leaves nothing to undo.
        if (!made.isEmpty()) {
            QVector<Shape *> chosen;
            // The list has null slots where a partner was absorbed. Paths that found no partner
            // are still in it, so they are selected along with the new ones.
            for (Shape *s : out) {
                if (s)
                    chosen.append(s);
            }
            UndoStack &stack = undoStack ? *undoStack : ProgramUndoStack();
            UndoGroupScope group(stack, UndoName());
            stack.Push(new UndoChangeSelection(chosen));
            stack.Push(new UndoAddNewShapes(made, arrayOwner));
            if (!consumed.isEmpty())
                stack.Push(new UndoDeleteShapes(consumed, false));
        }
    } else {
        // Without undo the caller gets the final list, null slots included, and the joined inputs
        // are deleted, so pointers to them are dead after Run.
        result = out;
        qDeleteAll(consumed);
    }
    // The new shapes belong to the undo stack or the caller by now; left in created, the
    // destructor would delete them again.
    created.clear();
    createdAt.clear();
    consumed.clear();
}

bool ShapeJoiner::Join(QVector<Shape *> &finalList)
{
    // Written as a negated comparison so that NaN is refused as well as zero and negative values.
    if (!(tolerance > 0.0f) || !std::isfinite(tolerance)) {
        error = QCoreApplication::translate("JoinShapes",
                                            "The join tolerance must be greater than zero.");
        return false;
    }
    // A locked shape cannot be deleted, so joining it would leave it cut twice; a shape
    // listed twice is taken once.
    QVector<Shape *> list;
    QSet<Shape *> listed;
    for (Shape *s : input) {
        if (Joinable(s) && !(undoable && s->IsLocked()) && !listed.contains(s)) {
            listed.insert(s);
            list.append(s);
        }
    }

    OverlapFinder finder;
    for (Shape *s : list)
        CollectLeaves(s, finder.shapes);
    QVector<Shape *> twins;
    // The lists run in parallel: twins[i] is the counterpart of duplicates[i], and one twin can
    // appear several times.
    finder.FindDuplicates(0.025f, &twins);
    QVector<Shape *> duplicates = finder.duplicates;

    if (undoable) {
        // The new paths get an array owner only if all shapes that have one agree; shapes without
        // one don't count. The break matters: with owners A, B, B the loop would otherwise clear A
        // and then settle on B.
        for (Shape *s : list) {
            if (!s->arrayUser)
                continue;
            if (!arrayOwner) {
                arrayOwner = s->arrayUser;
            } else if (s->arrayUser != arrayOwner) {
                arrayOwner = nullptr;
                break;
            }
        }
    }

    auto cancelled = [this]() {
        error = QCoreApplication::translate("JoinShapes", "Cancelled.");
        return false;
    };

    QVector<Shape *> work;
    int offset = 0;
    // Coincident copies would be each other's nearest partners, so they are first joined in
    // separate passes, each taking at most one duplicate per twin. For a line t with copies d1 and
    // d2, the passes hold d1, then d2, then t. The results and all remaining shapes meet in the
    // final pass.
    if (!duplicates.isEmpty()) {
        QSet<Shape *> handled;
        while (true) {
            QSet<Shape *> seen;
            QVector<Shape *> batch;
            for (int i = 0; i < duplicates.size(); ++i) {
                Shape *d = duplicates[i];
                if (!d || seen.contains(twins[i]))
                    continue;
                batch.append(d);
                handled.insert(d);
                // Null marks the entry as taken, so the next round sees only the copies held back
                // by seen.
                duplicates[i] = nullptr;
                seen.insert(twins[i]);
            }
            if (batch.isEmpty())
                break;
            QVector<Shape *> out;
            if (!JoinPass(batch, offset, out))
                return cancelled();
            for (Shape *s : out) {
                if (s)
                    work.append(s);
            }
            // Also counts the duplicates taken so far, so reaching the list's size means none is
            // left.
            offset += batch.size();
            if (offset >= duplicates.size())
                break;
        }
        QVector<Shape *> distinct;
        QSet<Shape *> listed;
        for (Shape *t : twins) {
            if (!listed.contains(t)) {
                listed.insert(t);
                distinct.append(t);
                handled.insert(t);
            }
        }
        if (!distinct.isEmpty()) {
            QVector<Shape *> out;
            if (!JoinPass(distinct, offset, out))
                return cancelled();
            for (Shape *s : out) {
                if (s)
                    work.append(s);
            }
        }
        for (Shape *s : list) {
            if (!handled.contains(s))
                work.append(s);
        }
    } else {
        work = list;
    }

    if (!JoinPass(work, 0, finalList))
        return cancelled();
    return true;
}

// Greedy: each open path takes its nearest partner, the joined path replaces it in its slot, and
// the partner's slot becomes null. With A, B, C in a chain, slot 0 becomes AB, then ABC, and slots
// 1 and 2 end up null. False only when cancelled.
bool ShapeJoiner::JoinPass(const QVector<Shape *> &list, int progressOffset,
                           QVector<Shape *> &out)
{
    ShapeGrid grid;
    grid.BuildQuiet(list, ShapeGridMode::EndPoints);
    // Intermediate paths die with the pass, so no new path reuses the address of one the
    // grid still lists (its registration order decides ties).
    std::vector<std::unique_ptr<Shape>> graveyard;
    out = list;
    QVector<bool> closed(list.size());
    // Registration order of the live shapes: the grid returns candidates in this order,
    // and the unindexed walk follows it too, so both pick the same partner on ties.
    std::vector<Shape *> live;
    QHash<Shape *, int> slotOf;
    for (int k = 0; k < list.size(); ++k) {
        closed[k] = list[k]->IsClosed();
        slotOf.insert(list[k], k);
        live.push_back(list[k]);
    }
    QElapsedTimer timer;
    timer.start();
    // Lies far enough back that the first check passes (0 + 1000 > 200), so even a short pass
    // reports progress and notices a cancel once.
    qint64 lastUpdate = -1000;
    QVector<Shape *> near;
    for (int k = 0; k < out.size(); ++k) {
        Shape *shape = out[k];
        if (!shape || closed[k])
            continue;
        auto *path = static_cast<PathShape *>(shape->OutlinePath());
        if (!path || path->prims.isEmpty())
            continue;
        if (progress && timer.elapsed() - lastUpdate > 200) {
            lastUpdate = timer.elapsed();
            progress->SetValue(progressOffset + k);
            if (progress->WasCancelled())
                return false;
        }
        PathEnd ends[2];
        if (!OpenEnds(path, ends[0], ends[1]))
            continue;

        // Starting at the tolerance, together with the huge bend, lets an end exactly at the
        // tolerance still qualify.
        float bestDist = tolerance;
        float bestBend = 1e23f;
        Shape *best = nullptr;
        for (const PathEnd &mine : ends) {
            near.clear();
            if (useIndex) {
                grid.QueryNear(mine.point, tolerance, near);
            } else {
                for (Shape *s : live)
                    near.append(s);
            }
            // Points outwards, the way this path would run on past its end.
            const Point2 u = Unit(mine.point - mine.reference);
            for (Shape *candidate : near) {
                // Ends lie on the bounds: a candidate whose bounds are out of reach has none near.
                if (candidate == shape ||
                    !Rect2::ContainsWithin(candidate->Bounds(), mine.point, tolerance) ||
                    !slotOf.contains(candidate))
                    continue;
                PathShape *other = candidate->OutlinePath();
                if (!other || other->prims.isEmpty() || other->cutSetting != path->cutSetting)
                    continue;
                PathEnd theirs[2];
                if (!OpenEnds(other, theirs[0], theirs[1]))
                    continue;
                for (const PathEnd &e : theirs) {
                    const float d = Point2::Length(mine.point - e.point);
                    if (!(d <= bestDist))
                        continue;
                    const Point2 v = Unit(e.reference - e.point);
                    // One minus the cosine of the turn: 0 when the other path runs straight on, 1
                    // at a right angle, 2 when it doubles back.
                    const float bend = 1.0f - (u.x * v.x + u.y * v.y);
                    // Distance decides first; the bend counts only between ends equally far away.
                    // On a full tie the earlier candidate stays.
                    if (d < bestDist || bend < bestBend) {
                        best = candidate;
                        bestDist = d;
                        bestBend = bend;
                    }
                }
            }
        }
        if (!best)
            continue;
        PathShape *joined =
            JoinNearestPathEnds(path, static_cast<PathShape *>(best->OutlinePath()), bestDist,
                                0.0025f);
        if (!joined)
            continue;
        // Consumed shapes stay registered in the grid (the slot map tells the live ones):
        // unregistering a long chain on every join would cost its whole extent each time.
        if (!useIndex) {
            live.erase(std::find(live.begin(), live.end(), best));
            live.erase(std::find(live.begin(), live.end(), shape));
        }
        // Must come before the push_back, as the current size is the index the new path is about
        // to get.
        createdAt.insert(joined, int(created.size()));
        created.push_back(joined);
        // The partner may sit before k, as a path that found nothing on its own turn can still be
        // picked by a later one.
        const int bestSlot = slotOf.value(best, -1);
        if (bestSlot >= 0)
            out[bestSlot] = nullptr;
        out[k] = nullptr;
        slotOf.remove(best);
        slotOf.remove(shape);
        Discard(best, graveyard);
        Discard(shape, graveyard);
        out[k] = joined;
        slotOf.insert(joined, k);
        closed[k] = joined->IsClosed();
        grid.Insert(joined, ShapeGridMode::EndPoints);
        if (!useIndex)
            live.push_back(joined);
        // Ends because each join leaves one live shape fewer, and a path that has closed is
        // skipped on the next round.
        --k; // work on the grown path again
    }
    return true;
}
