/*
 * Records the ties between shapes, cuts them and joins them again, so that undo commands can move
 * shapes about. The ties are links from a text or bitmap to its partner, and the memberships of
 * shapes in arrays. The collecting and snapshot functions change nothing; their records are then
 * handed to the functions that cut or restore. Records hold raw pointers, so the shapes must stay
 * alive as long as the records do.
 */
#include "core/undo/UndoLinks_p.h"

#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/ShapeCloner.h"
#include "core/shapes/TextShape.h"
#include "core/undo/UndoSupport_p.h"

namespace undo_p {

namespace {

// The root counts as part of its own subtree, and a null shape is in none.
bool InSubtree(const Shape *root, const Shape *s)
{
    for (; s; s = s->parent)
        if (s == root)
            return true;
    return false;
}

template <typename F>
void ForEachDeep(Shape *s, F &&f)
{
    f(s);
    if (s->IsGroup())
        for (MinNode *n = static_cast<GroupShape *>(s)->children.head; n; n = n->next)
            ForEachDeep(static_cast<Shape *>(n), f);
}

} // namespace

QVector<LinkPair> CollectLinks(Shape *root)
{
    QVector<LinkPair> out;
    ForEachDeep(root, [&](Shape *s) {
        if (Shape *partner = ShapeCloner::LinkPartner(s))
            out.append(LinkPair{s, partner, InSubtree(root, partner)});
        // Catches links whose holder lies outside the subtree. Links wholly inside were already
        // found from the holder, so they are listed once. The partner test drops an owner that no
        // longer points back to this shape.
        if ((s->editFlags & Shape::Edit_Linked) && s->owner && !InSubtree(root, s->owner)
            && ShapeCloner::LinkPartner(s->owner) == s)
            out.append(LinkPair{s->owner, s, false});
    });
    return out;
}

void Unlink(const LinkPair &p)
{
    // For an inside link this is all: both ends travel together, so their pointers and flags stay
    // as they are.
    RemoveLink(p.target);
    if (p.inside)
        return;
    if (p.holder->Type() == Shape::Type_Text)
        static_cast<TextShape *>(p.holder)->followedPath = nullptr;
    else if (p.holder->Type() == Shape::Type_Bitmap)
        static_cast<BitmapShape *>(p.holder)->ClearMask();
    p.holder->editFlags &= quint8(~Shape::Edit_HasLinked);
    p.target->owner = nullptr;
    p.target->editFlags &= quint8(~Shape::Edit_Linked);
    p.holder->MarkOutlineDirty();
}

void Relink(const LinkPair &p)
{
    if (!p.inside) {
        if (p.holder->Type() == Shape::Type_Text) {
            static_cast<TextShape *>(p.holder)->followedPath = p.target;
        } else if (p.holder->Type() == Shape::Type_Bitmap) {
            static_cast<BitmapShape *>(p.holder)->mask = p.target;
            p.holder->InvalidateAll();
        }
        p.holder->editFlags |= Shape::Edit_HasLinked;
        p.target->owner = p.holder;
        p.target->editFlags |= Shape::Edit_Linked;
        p.holder->MarkOutlineDirty();
    }
    AddLink(p.holder, p.target);
}

// Lists shapes below the root whose array lies outside the subtree. The root's own membership is
// left to the caller, and LeaveArray fills in the remaining fields.
QVector<ArrayMembership> CollectNestedMemberships(Shape *root)
{
    QVector<ArrayMembership> out;
    ForEachDeep(root, [&](Shape *s) {
        if (s != root && s->arrayUser && !InSubtree(root, s->arrayUser))
            out.append(ArrayMembership{s, s->arrayUser, 0, false, nullptr, false});
    });
    return out;
}

void LeaveArray(ArrayMembership &m)
{
    m.arrayRemoved = false;
    // The place must be read before RemoveSource changes the list. A shape that is not among the
    // sources gives -1 and only loses its pointer to the array.
    m.index = m.array->sources.indexOf(m.shape);
    m.carriedAlong = m.shape->sourceFlags & Shape::Source_CarriedAlong;
    m.shape->arrayUser = nullptr;
    if (m.index < 0)
        return;
    if (!m.array->RemoveSource(m.shape, true) && InDocument(m.array)) {
        m.arrayRemoved = true;
        // Read while the array is still in the list, as RejoinArray needs it to insert the array
        // at its old place.
        m.arrayPred = Prev(m.array);
        RemoveShape(m.array, true);
    }
}

void RejoinArray(ArrayMembership &m)
{
    if (m.arrayRemoved) {
        InsertShape(m.array, true, m.arrayPred);
        m.arrayRemoved = false;
    }
    if (m.index >= 0 && !m.array->HasSource(m.shape)) {
        m.array->AddSource(m.shape, true, m.carriedAlong);
        // Back at its old place among the sources, so the copies come out as before.
        QVector<Shape *> &src = m.array->sources;
        const int at = src.indexOf(m.shape);
        // If B of A, B, C comes back last, as A, C, B, the move from 2 to 1 restores the order.
        if (at >= 0 && m.index < src.size() && at != m.index)
            src.move(at, m.index);
    }
    m.shape->arrayUser = m.array;
}

bool InDocument(const Shape *s)
{
    const Project *p = Doc();
    // A shape that is alone in the list has neither neighbour, hence the test against the head.
    return s && !s->parent && p && (s->prev || s->next || p->shapes.head == s);
}

} // namespace undo_p

void undo_p::RestoreSourceIndex(ArrayShape *array, Shape *shape, int index)
{
    QVector<Shape *> &src = array->sources;
    const int at = src.indexOf(shape);
    if (at >= 0 && index >= 0 && index < src.size() && at != index)
        src.move(at, index);
}

undo_p::ReleasedArray undo_p::SnapshotArray(ArrayShape *array)
{
    ReleasedArray r{array, array->sources, {}, {}, {}};
    for (Shape *s : array->sources)
        r.users.append(s->arrayUser);
    // Linked shapes are noted across the whole document, because RestoreArray must know the former
    // array user of one that joins the array later.
    if (Project *doc = Doc())
        for (MinNode *n = doc->shapes.head; n; n = n->next)
            ForEachDeep(static_cast<Shape *>(n), [&](Shape *s) {
                if (s->editFlags & Shape::Edit_Linked) {
                    r.linked.append(s);
                    r.linkedUsers.append(s->arrayUser);
                }
            });
    return r;
}

void undo_p::RestoreArray(const ReleasedArray &r)
{
    // Sources taken since (a text's path comes along with the text) get their own array
    // user back.
    for (Shape *s : r.array->sources)
        if (s->arrayUser == r.array && !r.sources.contains(s)) {
            const int at = r.linked.indexOf(s);
            s->arrayUser = at >= 0 ? r.linkedUsers[at] : nullptr;
            s->InvalidateAll();
        }
    // Must follow the loop above, which finds the later arrivals in the current list.
    r.array->sources = r.sources;
    for (int k = 0; k < r.sources.size(); ++k) {
        r.sources[k]->arrayUser = r.users.value(k);
        r.sources[k]->InvalidateAll();
    }
    r.array->copiesDirty = true;
    r.array->InvalidateAll();
}

QVector<undo_p::ReleasedArray> undo_p::SnapshotArrays(const QVector<ArrayShape *> &arrays)
{
    QVector<ReleasedArray> out;
    QVector<ArrayShape *> seen;
    for (ArrayShape *a : arrays) {
        if (!a || seen.contains(a))
            continue;
        seen.append(a);
        out.append(SnapshotArray(a));
    }
    return out;
}
