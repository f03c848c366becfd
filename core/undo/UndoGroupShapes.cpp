#include "core/undo/UndoGroupShapes.h"

#include "core/base/ThreadedBlocks.h"

#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/ShapeList.h"
#include "core/shapes/ShapePrefetch.h"
#include "core/shapes/TextShape.h"
#include "core/document/Project.h"
#include "core/undo/UndoLinks_p.h"
#include "core/undo/UndoPathsInThreads.h"
#include "core/undo/UndoSupport_p.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_set>
#include <vector>

using namespace undo_p;

namespace {

bool IsTextOnPath(const Shape *s)
{
    return s->Type() == Shape::Type_Text && (s->editFlags & Shape::Edit_HasLinked);
}

// The bounds of shapes that a regrouping moves between lists without moving them in the
// document: a shape whose full transform comes out the same gets its bounds and closed
// state back instead of walking its outline again. Kinds whose bounds come from other
// shapes (groups, arrays, texts, shapes with linked partners) are left to recompute.
class RegroupBounds
{
public:
    struct Entry
    {
        Shape *shape = nullptr;
        XForm full;
        Rect2 bounds, controlBounds;
        quint8 flags = 0;
    };

    // What Put needs later; an entry without a shape when s is not kept.
    static Entry Take(Shape *s)
    {
        if (!s)
            return {};
        const int type = s->Type();
        if (type == Shape::Type_Group || type == Shape::Type_Array || type == Shape::Type_Text
            || (s->editFlags & Shape::Edit_HasLinked)
            || (s->stateFlags & (Shape::State_BoundsDirty | Shape::State_ControlBoundsDirty)))
            return {};
        return {s, FullOf(s), s->bounds, s->controlBounds, s->stateFlags};
    }
    // After the shape's lists and transform changed; false when its bounds must be
    // recomputed.
    static bool Put(const Entry &e)
    {
        if (!e.shape)
            return false;
        const XForm full = FullOf(e.shape);
        constexpr quint8 bits = Shape::State_Closed | Shape::State_ClosedDirty
                                | Shape::State_SingleLoop | Shape::State_SingleLoopDirty
                                | Shape::State_BoundsDirty | Shape::State_ControlBoundsDirty;
        if (std::memcmp(&full, &e.full, sizeof full) != 0)
            return false;
        e.shape->bounds = e.bounds;
        e.shape->controlBounds = e.controlBounds;
        e.shape->stateFlags = quint8((e.shape->stateFlags & ~bits) | (e.flags & bits));
        return true;
    }

    void Reserve(int n) { kept.reserve(size_t(n)); }
    // The bounds of an entry counted in the group's union, in order, after Put gave wasPut
    // elsewhere; false once the union is of no use.
    bool NotePut(const Rect2 &b, const Rect2 &c, bool wasPut)
    {
        Entry e;
        e.bounds = b;
        e.controlBounds = c;
        Count(e, wasPut);
        return putAll;
    }
    // Kept for Restore.
    void Add(const Entry &e) { kept.push_back(e); }
    // Put at once, in order with the others.
    void AddPut(const Entry &e) { Count(e, Put(e)); }
    // Put for every shape Add kept, in order.
    void Restore()
    {
        const size_t n = kept.size();
        for (size_t i = 0; i < n; ++i) {
            if (i + ShapePrefetchDistance < n)
                PrefetchShape(kept[i + ShapePrefetchDistance].shape);
            Count(kept[i], Put(kept[i]));
        }
        kept.clear();
    }
    // A group whose children are exactly the shapes put back, in order, gets the bounds
    // GroupShape::UpdateBounds would give it from theirs, without walking them again.
    void UniteInto(GroupShape *group) const
    {
        if (!putAll || put == 0 || group->children.count != int(put))
            return;
        group->bounds = bounds;
        group->controlBounds = control;
        group->stateFlags &= quint8(~(Shape::State_BoundsDirty | Shape::State_ControlBoundsDirty));
    }

private:
    // Shape::FullTransform, the same products in the same order, without its call at the top
    // level or in a top-level group (all that regrouping moves between).
    static XForm FullOf(const Shape *s)
    {
        const Shape *p = s->parent;
        if (!p)
            return s->xform;
        if (!p->parent)
            return XForm::Multiply(s->xform, p->xform);
        return s->FullTransform();
    }
    // The union as GroupShape::UpdateBounds makes it: the first child's, then each one's.
    void Count(const Entry &e, bool wasPut)
    {
        putAll = putAll && wasPut;
        if (!putAll)
            return;
        if (put++ == 0) {
            bounds = e.bounds;
            control = e.controlBounds;
        }
        Rect2::Unite(bounds, e.bounds);
        Rect2::Unite(control, e.controlBounds);
    }

    std::vector<Entry> kept;
    size_t put = 0;      // shapes put back, while each got its bounds
    bool putAll = true;
    Rect2 bounds, control;
};

// A run of this many shapes or more moves between the document's list and a group's as one
// piece, each shape's own marks and bounds set in threads.
constexpr int RunSize = 20000;

// A path that no array, link or partner ties to other shapes: what it holds is its own.
bool LonePath(const Shape *s)
{
    return s && s->Type() == Shape::Type_Path && !s->arrayUser
           && !(s->editFlags & (Shape::Edit_Linked | Shape::Edit_HasLinked));
}

// Whether the n members are lone paths linked one after the other in their order, each with
// also(m) true; read in threads, false for a short list.
template <class Also>
bool LoneRun(const UndoGroupShapes::Member *members, int n, const Also &also)
{
    if (n < RunSize)
        return false;
    std::atomic<bool> broken{false};
    const bool threaded = RunInThreadedBlocks(size_t(n), 4096, [&](size_t i) {
        if (i + ShapePrefetchDistance < size_t(n))
            PrefetchShape(members[i + ShapePrefetchDistance].shape);
        const UndoGroupShapes::Member &m = members[i];
        if (!LonePath(m.shape) || !also(m) || (i + 1 < size_t(n) && m.shape->next != members[i + 1].shape))
            broken.store(true, std::memory_order_relaxed);
    }, 512);
    return threaded && !broken.load();
}

// Whether the run from first to last holds the ends of list when nothing precedes or follows it.
bool EndsMatch(const MinList &list, const Shape *first, const Shape *last)
{
    return (first->prev || list.head == first) && (last->next || list.tail == last);
}

} // namespace

// --- group ----------------------------------------------------------------------------------

UndoGroupShapes::UndoGroupShapes(const QVector<Shape *> &shapes, Pick pick)
    : group(new GroupShape)
{
    // Each given shape is read once, a long list in threads: its member entry and marks go
    // into lists in its place, and the members are gathered from them in order. Linked
    // partners go before the members; a shape given twice is left to the first Redo, which
    // keeps the first of its entries.
    enum : quint8 { Candidate = 0x01, Kept = 0x02, Linked = 0x04, InArray = 0x08, Chained = 0x10 };
    const bool unlockedOnly = pick == Pick::Unlocked;
    const int n = shapes.size();
    Shape *const *given = shapes.constData();
    members.resize(n);
    thread_local std::vector<quint8> marks; // kept from call to call, as its pages
    marks.resize(size_t(n));
    Member *const entry = members.data();
    quint8 *const markAt = marks.data();
    const auto read = [&](size_t i) {
        PrefetchShapeAhead(given, n, int(i));
        Shape *s = given[i];
        if (!s || (unlockedOnly && s->IsLocked())) {
            markAt[i] = 0;
            return;
        }
        quint8 m = Candidate;
        if (IsTextOnPath(s) || ((s->editFlags & Shape::Edit_Linked) && s->owner))
            m |= Linked;
        if (s->arrayUser)
            m |= InArray;
        if (!s->IsLocked() && InDocument(s))
            m |= Kept;
        // A lone path that the next given shape follows in the document: a run as GroupRun takes it.
        if (LonePath(s) && (int(i) + 1 == n || s->next == given[i + 1]))
            m |= Chained;
        entry[i] = {nullptr, s, s->xform, s->arrayUser, -1};
        markAt[i] = m;
    };
    if (!RunInThreadedBlocks(size_t(n), 4096, read, 512))
        for (int i = 0; i < n; ++i)
            read(size_t(i));
    QVector<Shape *> partners;
    std::unordered_set<ArrayShape *> arrays, keptArrays;
    int count = 0;
    bool chained = true;
    for (int i = 0; i < n; ++i) {
        const quint8 m = markAt[i];
        chained = chained && (m & (Kept | Chained)) == (Kept | Chained);
        if (m & Linked) {
            Shape *s = given[i];
            if (IsTextOnPath(s)) {
                if (Shape *path = static_cast<TextShape *>(s)->followedPath)
                    partners.append(path);
            } else {
                partners.append(s->owner);
            }
        }
        if (m & InArray) {
            arrays.insert(entry[i].arrayUser);
            if ((m & Kept) && keptArrays.insert(entry[i].arrayUser).second)
                memberArrays.append(entry[i].arrayUser);
        }
        if (m & Kept) {
            if (count != i)
                entry[count] = entry[i];
            ++count;
        }
    }
    members.resize(count);
    if (!partners.isEmpty()) {
        QVector<Member> all;
        all.reserve(partners.size() + members.size());
        QVector<ArrayShape *> partnerArrays;
        for (Shape *p : qAsConst(partners)) {
            if (p->IsLocked() || !InDocument(p))
                continue;
            all.append({nullptr, p, p->xform, p->arrayUser, -1});
            if (p->arrayUser)
                partnerArrays.append(p->arrayUser);
        }
        all.append(members);
        members.swap(all);
        memberArrays = partnerArrays + memberArrays;
    }
    // An array grouped with its own sources cannot take the group as a source: the group
    // would repeat itself.
    if (arrays.size() == 1) {
        ArrayShape *array = *arrays.begin();
        const bool listed = shapes.contains(array) && !(unlockedOnly && array->IsLocked());
        if (!InDocument(array) || !(listed || partners.contains(array)))
            commonArray = array;
    }
    // Every given shape a member, each a lone path after the one before: the first Redo
    // need not read them again to take them as a run.
    runRead = chained && partners.isEmpty() && count == n;
    Redo();
    runRead = false;
}

UndoGroupShapes::~UndoGroupShapes()
{
    if (owned)
        delete group;
}

QString UndoGroupShapes::Name() const
{
    return QStringLiteral("Group shapes");
}

void UndoGroupShapes::Redo()
{
    selectionBefore = Selection();
    {
        QVector<ArrayShape *> arrays{commonArray};
        arrays += memberArrays;
        arraysBefore = SnapshotArrays(arrays);
    }
    // Without arrays each member gets the group's invalidation and its bounds back in the
    // pass that moves it: the marks InvalidateAll would give, one walk fewer.
    const bool atOnce = arraysBefore.isEmpty() && !group->children.head;
    RegroupBounds kept;
    if (!atOnce)
        kept.Reserve(members.size());
    if (atOnce && !commonArray && GroupRun()) {
        AddShape(group, false);
        owned = false;
        SetSelection({group});
        Send(LE_GeometryEdited);
        return;
    }
    const bool startedEmpty = !group->children.head;
    // The first run lets go of the later entries of a shape given twice: the first has
    // taken it out of the document.
    const bool sift = !sifted;
    int dropped = 0;
    Member *const list = members.data();
    const int listed = members.size();
    for (int i = 0; i < listed; ++i) {
        if (i + ShapePrefetchDistance < listed)
            PrefetchShape(list[i + ShapePrefetchDistance].shape);
        Member &m = list[i];
        if (sift && !InDocument(m.shape)) {
            m.shape = nullptr;
            ++dropped;
            continue;
        }
        const RegroupBounds::Entry entry = RegroupBounds::Take(m.shape);
        m.pred = Prev(m.shape);
        RemoveShape(m.shape, false);
        const bool added = group->AddChild(m.shape, false);
        if (m.arrayUser) {
            m.sourceIndex = m.arrayUser->sources.indexOf(m.shape);
            m.arrayUser->RemoveSource(m.shape, true);
            m.shape->arrayUser = nullptr;
        }
        if (!atOnce) {
            kept.Add(entry);
        } else if (added) {
            GroupShape::InvalidateChild(m.shape);
            kept.AddPut(entry);
        }
    }
    if (dropped)
        members.erase(std::remove_if(members.begin(), members.end(),
                                     [](const Member &m) { return !m.shape; }),
                      members.end());
    sifted = true;
    // Every member linked, in order: the group keeps the list for its ungroup.
    if (startedEmpty && members.size() >= RunSize && group->children.count == members.size()) {
        Shape **order = group->ListChildren(size_t(members.size()));
        for (int i = 0; i < members.size(); ++i)
            order[i] = members[i].shape;
        group->ChildrenListed();
    }
    if (commonArray) {
        commonArray->AddSource(group, true, false);
        group->arrayUser = commonArray;
        commonArray->InvalidateAll();
        commonArray->Rebuild(true);
    }
    if (atOnce) {
        group->SetPlacementMarks();
        group->MarkChanged();
        group->NotifyOwner();
    } else {
        group->InvalidateAll();
        kept.Restore();
    }
    kept.UniteInto(group);
    AddShape(group, false);
    owned = false;
    SetSelection({group});
    Send(LE_GeometryEdited);
}

// The loop of Redo for members that are a long run of lone paths of the document, in its
// order: the run spliced into the group at once, each member's marks and bounds set as the
// loop sets them, in threads. False, having done nothing, for any other members.
bool UndoGroupShapes::GroupRun()
{
    Project *doc = Doc();
    const int n = members.size();
    Member *const list = members.data();
    if (!doc || n < RunSize || group->children.head || !InDocument(list[0].shape)
        || !(runRead || LoneRun(list, n, [](const Member &m) { return !m.arrayUser; })))
        return false;
    Shape *first = list[0].shape, *last = list[n - 1].shape;
    if (!EndsMatch(doc->shapes, first, last))
        return false;
    // Each member's predecessor as the loop finds it: the ones before it are gone by then.
    Shape *const pred = Prev(first);
    // The bounds each member got back, for the group's union in order; kept from call to
    // call, as their pages.
    thread_local std::vector<Rect2> rects;
    thread_local std::vector<quint8> put;
    rects.resize(2 * static_cast<size_t>(n));
    put.resize(static_cast<size_t>(n));
    Rect2 *rectAt = rects.data();
    quint8 *putAt = put.data();
    GroupShape *const into = group;
    Shape **const order = group->ListChildren(size_t(n));
    undo_threads::RunSteps(size_t(n), [&](size_t i, undo_threads::Layers &layers) {
        if (i + ShapePrefetchDistance < size_t(n))
            PrefetchShape(list[i + ShapePrefetchDistance].shape);
        Member &m = list[i];
        Shape *s = m.shape;
        const RegroupBounds::Entry entry = RegroupBounds::Take(s);
        m.pred = pred;
        order[i] = s;
        s->parent = into;
        // GroupShape::InvalidateChild of a lone path, its layer noted.
        s->stateFlags |= Shape::PlacementMarks | Shape::FormMarks;
        s->editFlags |= Shape::Edit_Changed;
        layers.Add(s->cutSetting);
        putAt[i] = RegroupBounds::Put(entry);
        rectAt[2 * i] = entry.bounds;
        rectAt[2 * i + 1] = entry.controlBounds;
        return true;
    });
    doc->shapes.MoveRun(first, last, n, group->children, nullptr);
    group->ChildrenListed();
    doc->modified = true;
    group->SetPlacementMarks();
    group->MarkChanged();
    group->NotifyOwner();
    RegroupBounds kept;
    for (int i = 0; i < n; ++i)
        if (!kept.NotePut(rectAt[2 * i], rectAt[2 * i + 1], putAt[i] != 0))
            break;
    kept.UniteInto(group);
    sifted = true;
    return true;
}

// The loop of Undo for members that GroupRun moved, all still the group's children in their
// order: spliced back after their predecessor at once, each one's marks, transform and
// bounds set as the loop sets them, in threads. False, having done nothing, otherwise.
bool UndoGroupShapes::UngroupRun()
{
    Project *doc = Doc();
    const int n = members.size();
    const Member *const list = members.data();
    if (!doc || n < RunSize || group->children.count != n || group->children.head != list[0].shape
        || group->children.tail != list[n - 1].shape)
        return false;
    Shape *const pred = list[0].pred;
    if (pred && !InDocument(pred))
        return false;
    const GroupShape *const from = group;
    if (!LoneRun(list, n, [&](const Member &m) { return !m.arrayUser && m.pred == pred && m.shape->parent == from; }))
        return false;
    undo_threads::RunSteps(size_t(n), [&](size_t i, undo_threads::Layers &layers) {
        if (i + ShapePrefetchDistance < size_t(n))
            PrefetchShape(list[i + ShapePrefetchDistance].shape);
        const Member &m = list[i];
        Shape *s = m.shape;
        const RegroupBounds::Entry entry = RegroupBounds::Take(s);
        // GroupShape::RemoveChild, then RestoreXForm, of a lone path, its layer noted.
        s->stateFlags |= Shape::PlacementMarks;
        s->parent = nullptr;
        undo_threads::SetXFormAlone(s, m.xform, layers);
        RegroupBounds::Put(entry);
        return true;
    });
    group->children.MoveRun(list[0].shape, list[n - 1].shape, n, doc->shapes, pred);
    doc->modified = true;
    return true;
}

void UndoGroupShapes::Undo()
{
    // Without arrays nothing after a shape's own step touches its bounds again.
    const bool putAtOnce = arraysBefore.isEmpty();
    RegroupBounds kept;
    if (!putAtOnce)
        kept.Reserve(members.size());
    if (commonArray) {
        group->arrayUser = nullptr;
        commonArray->RemoveSource(group, true);
    }
    RemoveShape(group, false);
    if (putAtOnce && !commonArray && UngroupRun()) {
        owned = true;
        SetSelection(selectionBefore);
        Send(LE_GeometryEdited);
        return;
    }
    for (int i = members.size() - 1; i >= 0; --i) {
        if (i >= ShapePrefetchDistance)
            PrefetchShape(members[i - ShapePrefetchDistance].shape);
        Member &m = members[i];
        const RegroupBounds::Entry entry = RegroupBounds::Take(m.shape);
        group->RemoveChild(m.shape, false);
        RestoreXForm(m.shape, m.xform);
        m.shape->arrayUser = m.arrayUser;
        if (m.arrayUser) {
            m.arrayUser->AddSource(m.shape, true, false);
            RestoreSourceIndex(m.arrayUser, m.shape, m.sourceIndex);
            m.arrayUser->InvalidateAll();
        }
        InsertShape(m.shape, false, m.pred);
        if (putAtOnce)
            RegroupBounds::Put(entry);
        else
            kept.Add(entry);
    }
    for (const ReleasedArray &a : arraysBefore)
        RestoreArray(a);
    kept.Restore();
    owned = true;
    SetSelection(selectionBefore);
    Send(LE_GeometryEdited);
}

// --- ungroup --------------------------------------------------------------------------------

UndoUngroupShapes::UndoUngroupShapes(const QVector<Shape *> &list, bool withSelection)
    : select(withSelection)
{
    for (Shape *s : list) {
        if (!s || !s->IsGroup() || s->IsLocked() || s->parent)
            continue;
        auto *g = static_cast<GroupShape *>(s);
        bool dup = false;
        for (const GroupPlace &p : groups)
            dup = dup || p.group == g;
        if (dup)
            continue;
        groups.append({g, nullptr, -1});
        children.reserve(children.capacity() + g->children.count);
        if ((g->editFlags & Shape::Edit_Linked) && g->owner
            && g->owner->Type() == Shape::Type_Bitmap)
            maskOwners.insert(g, static_cast<BitmapShape *>(g->owner));
    }
    // The children are listed by the first Redo, in the walk that moves them.
    Redo();
}

UndoUngroupShapes::~UndoUngroupShapes()
{
    if (owned)
        for (const GroupPlace &p : groups)
            delete p.group;
}

QString UndoUngroupShapes::Name() const
{
    return QStringLiteral("Ungroup shapes");
}

void UndoUngroupShapes::Redo()
{
    selectionBefore = Selection();
    {
        QVector<ArrayShape *> arrays;
        for (const GroupPlace &p : groups)
            arrays.append(p.group->arrayUser);
        for (const GroupPlace &p : groups)
            arrays.append(p.childrenArray);
        arraysBefore = SnapshotArrays(arrays);
    }
    for (GroupPlace &p : groups) {
        GroupShape *g = p.group;
        if (BitmapShape *b = maskOwners.value(g)) {
            RemoveLink(g);
            b->ClearMask();
            b->editFlags &= quint8(~Shape::Edit_HasLinked);
            g->owner = nullptr;
            g->editFlags &= quint8(~Shape::Edit_Linked);
        }
        if (g->arrayUser) {
            p.sourceIndex = g->arrayUser->sources.indexOf(g);
            g->arrayUser->RemoveSource(g, true);
        }
        p.pred = Prev(g);
        RemoveShape(g, false);
    }
    // Without arrays nothing after a child's own step touches its bounds again.
    const bool putAtOnce = arraysBefore.isEmpty();
    RegroupBounds kept;
    if (!putAtOnce)
        kept.Reserve(children.capacity());
    QVector<Shape *> selection;
    const bool lifted = putAtOnce && LiftRuns(selection);
    if (!lifted)
        selection.reserve(children.capacity());
    const auto lift = [&](const Child &c) {
        const RegroupBounds::Entry entry = RegroupBounds::Take(c.child);
        c.group->RemoveChild(c.child, false);
        if (!IsTextOnPath(c.child))
            c.child->SetXForm(XForm::Multiply(c.xform, c.group->xform));
        if (c.arrayUser)
            c.arrayUser->AddSource(c.child, true, false);
        AddShape(c.child, false);
        if (putAtOnce)
            RegroupBounds::Put(entry);
        else
            kept.Add(entry);
        if (!c.child->IsArray())
            selection.append(c.child);
    };
    if (!lifted && !listed) {
        // Each next child asked for while this one moves: the walk waits less for the list.
        for (GroupPlace &p : groups) {
            GroupShape *g = p.group;
            if (g->children.head)
                p.childrenArray = g->arrayUser;
            for (MinNode *n = g->children.head; n;) {
                MinNode *next = n->next;
                PrefetchShape(static_cast<Shape *>(next));
                auto *c = static_cast<Shape *>(n);
                children.append({c, c->xform, g, g->arrayUser});
                lift(children.last());
                n = next;
            }
        }
        listed = true;
    } else if (!lifted) {
        for (int i = 0; i < children.size(); ++i) {
            if (i + ShapePrefetchDistance < children.size())
                PrefetchShape(children[i + ShapePrefetchDistance].child);
            lift(children[i]);
        }
    }
    for (const GroupPlace &p : groups) {
        p.group->InvalidateAll();
        if (p.group->arrayUser)
            p.group->arrayUser->ClaimSources();
    }
    kept.Restore();
    owned = true;
    if (select) {
        SetSelection(selection);
    } else if (ShapeList *list = SelectionList()) {
        // The dissolved groups are out of the document; the selection lets them go.
        for (const GroupPlace &p : groups)
            list->Remove(p.group);
    }
    Send(LE_GeometryEdited);
}

// The loop of Redo for groups of lone paths whose children are known in their order without
// a walk of their links (listed by the first Redo, or by the group as they were linked last):
// each group's children spliced to the end of the document at once, each child's entry,
// marks, transform and bounds set as the loop sets them, in threads. False, having done
// nothing, for any other groups.
bool UndoUngroupShapes::LiftRuns(QVector<Shape *> &selection)
{
    Project *doc = Doc();
    if (!doc)
        return false;
    // Where each group's children start, then their total; and the group's own list of them.
    std::vector<int> starts;
    std::vector<const Shape *const *> known;
    starts.reserve(size_t(groups.size()) + 1);
    known.reserve(size_t(groups.size()));
    int total = 0;
    for (const GroupPlace &p : groups) {
        const GroupShape *g = p.group;
        if (g->arrayUser || g->parent)
            return false;
        const std::vector<Shape *> *order = g->ListedChildren();
        if (!listed && g->children.head && !order)
            return false;
        starts.push_back(total);
        known.push_back(order ? order->data() : nullptr);
        total += g->children.count;
    }
    starts.push_back(total);
    if (total < RunSize || (listed && total != children.size()))
        return false;
    const int *const startAt = starts.data();
    const GroupPlace *const places = groups.constData();
    if (!listed)
        children.resize(total);
    Child *const list = children.data();
    selection.resize(total);
    Shape **const picked = selection.data();
    // What a block's lift changed of its children beyond their entries, to be put back when
    // another block finds a child that it cannot lift. Kept from call to call, as its pages.
    struct Was
    {
        Rect2 bounds, controlBounds;
        quint8 state, edit;
    };
    thread_local std::vector<Was> was;
    was.resize(size_t(total));
    Was *const wasAt = was.data();
    constexpr size_t Block = undo_threads::Plan::Block;
    const size_t blocks = (size_t(total) + Block - 1) / Block;
    std::vector<undo_threads::Layers> layers(blocks);
    std::vector<quint8> done(blocks, 0);
    quint8 *const doneAt = done.data();
    std::atomic<bool> broken{false};
    // Each block reads its children first: each must be a lone path linked where the list
    // has it (the first Redo writes its entry on the way). Then it lifts them, the lines
    // just read.
    const auto lift = [&](size_t b) {
        const size_t begin = b * Block, end = std::min(size_t(total), begin + Block);
        int k = int(std::upper_bound(starts.begin(), starts.end() - 1, int(begin)) - starts.begin()) - 1;
        for (size_t i = begin; i < end; ++i) {
            while (i >= size_t(startAt[k + 1]))
                ++k;
            GroupShape *const g = places[k].group;
            const size_t first = size_t(startAt[k]), last = size_t(startAt[k + 1]) - 1;
            const auto at = [&](size_t j) -> Shape * {
                return listed ? list[j].child : const_cast<Shape *>(known[k][j - first]);
            };
            if (i + ShapePrefetchDistance <= last)
                PrefetchShape(at(i + ShapePrefetchDistance));
            Shape *const s = at(i);
            const bool fits = listed ? list[i].group == g && !list[i].arrayUser
                                           && std::memcmp(&list[i].xform, &s->xform, sizeof(XForm)) == 0
                                     : true;
            if (!fits || !LonePath(s) || s->parent != g || s->next != (i == last ? nullptr : at(i + 1))
                || (i == first && g->children.head != s) || broken.load(std::memory_order_relaxed)) {
                broken.store(true, std::memory_order_relaxed);
                return;
            }
            if (!listed)
                list[i] = {s, s->xform, g, nullptr};
        }
        undo_threads::Layers &noted = layers[b];
        for (size_t i = begin; i < end; ++i) {
            const Child &c = list[i];
            Shape *s = c.child;
            wasAt[i] = {s->bounds, s->controlBounds, s->stateFlags, s->editFlags};
            const RegroupBounds::Entry entry = RegroupBounds::Take(s);
            // GroupShape::RemoveChild, SetXForm and AddShape of a lone path, its layer noted.
            s->stateFlags |= Shape::PlacementMarks;
            s->parent = nullptr;
            s->editFlags |= Shape::Edit_Changed;
            noted.Add(s->cutSetting);
            undo_threads::SetXFormAlone(s, XForm::Multiply(c.xform, c.group->xform), noted);
            RegroupBounds::Put(entry);
            picked[i] = s;
        }
        doneAt[b] = 1;
    };
    const bool threaded = RunInThreadedBlocks(blocks, 1, lift, 1, 12);
    if (!threaded || broken.load()) {
        for (size_t b = 0; b < blocks; ++b) {
            if (!done[b])
                continue;
            for (size_t i = b * Block, end = std::min(size_t(total), i + Block); i < end; ++i) {
                const Child &c = list[i];
                Shape *s = c.child;
                s->xform = c.xform;
                s->parent = c.group;
                s->bounds = wasAt[i].bounds;
                s->controlBounds = wasAt[i].controlBounds;
                s->stateFlags = wasAt[i].state;
                s->editFlags = wasAt[i].edit;
            }
        }
        if (!listed)
            children.clear();
        selection.clear();
        return false;
    }
    undo_threads::MarkLayersChanged(layers);
    for (const GroupPlace &p : groups) {
        MinList &from = p.group->children;
        if (from.head)
            from.MoveRun(from.head, from.tail, from.count, doc->shapes, doc->shapes.tail);
    }
    doc->modified = true;
    listed = true;
    return true;
}

namespace {

// The loop of Undo, when no array or mask is involved, for children that are long runs of
// lone paths of the document, each group's run linked where the first Redo left it and its
// group empty: each run spliced back into its group at once, each child's marks, transform
// and bounds set as the loop sets them, in threads, and kept given what the loop gives it.
// False, having done nothing, for any other children.
bool RegroupRuns(UndoUngroupShapes &command, RegroupBounds &kept)
{
    Project *doc = Doc();
    const int total = command.children.size();
    if (!doc || total < RunSize)
        return false;
    using Child = UndoUngroupShapes::Child;
    const Child *const list = command.children.constData();
    // Each group's run, in order: where it starts, then the total.
    std::vector<int> starts;
    std::vector<GroupShape *> owners;
    for (int i = 0; i < total; ++i) {
        if (i > 0 && list[i].group == list[i - 1].group)
            continue;
        GroupShape *g = list[i].group;
        if (!g || g->children.head || g->parent || g->arrayUser
            || std::find(owners.begin(), owners.end(), g) != owners.end() || !InDocument(list[i].child))
            return false;
        starts.push_back(i);
        owners.push_back(g);
    }
    starts.push_back(total);
    const size_t runs = owners.size();
    for (size_t k = 0; k < runs; ++k) {
        const Shape *first = list[starts[k]].child, *last = list[starts[k + 1] - 1].child;
        if (!EndsMatch(doc->shapes, first, last))
            return false;
    }
    std::atomic<bool> broken{false};
    const int *const startAt = starts.data();
    const bool threaded = RunInThreadedBlocks(size_t(total), 4096, [&](size_t i) {
        if (i + ShapePrefetchDistance < size_t(total))
            PrefetchShape(list[i + ShapePrefetchDistance].child);
        const Child &c = list[i];
        const Shape *s = c.child;
        const int k = int(std::upper_bound(starts.begin(), starts.end() - 1, int(i)) - starts.begin()) - 1;
        const bool last = int(i) + 1 == startAt[k + 1];
        if (!LonePath(s) || c.arrayUser || s->parent || (!last && s->next != list[i + 1].child))
            broken.store(true, std::memory_order_relaxed);
    }, 512);
    if (!threaded || broken.load())
        return false;
    // The bounds each child got back, for the union in order; kept from call to call, as
    // their pages.
    thread_local std::vector<Rect2> rects;
    thread_local std::vector<quint8> put;
    rects.resize(2 * static_cast<size_t>(total));
    put.resize(static_cast<size_t>(total));
    Rect2 *const rectAt = rects.data();
    quint8 *const putAt = put.data();
    undo_threads::RunSteps(size_t(total), [&](size_t i, undo_threads::Layers &layers) {
        if (i + ShapePrefetchDistance < size_t(total))
            PrefetchShape(list[i + ShapePrefetchDistance].child);
        const Child &c = list[i];
        Shape *s = c.child;
        const RegroupBounds::Entry entry = RegroupBounds::Take(s);
        // RemoveShape, RestoreXForm, GroupShape::AddChild and InvalidateChild of a lone
        // path, its layer noted.
        undo_threads::SetXFormAlone(s, c.xform, layers);
        s->parent = c.group;
        s->stateFlags |= Shape::PlacementMarks | Shape::FormMarks;
        putAt[i] = RegroupBounds::Put(entry);
        rectAt[2 * i] = entry.bounds;
        rectAt[2 * i + 1] = entry.controlBounds;
        return true;
    });
    for (size_t k = 0; k < runs; ++k) {
        const int from = starts[k], to = starts[k + 1];
        doc->shapes.MoveRun(list[from].child, list[to - 1].child, to - from, owners[k]->children, nullptr);
    }
    doc->modified = true;
    for (int i = 0; i < total; ++i)
        if (!kept.NotePut(rectAt[2 * i], rectAt[2 * i + 1], putAt[i] != 0))
            break;
    return true;
}

} // namespace

void UndoUngroupShapes::Undo()
{
    // Without arrays or masks each child gets its group's invalidation and its bounds back
    // in the pass that moves it: the marks InvalidateAll would give, one walk fewer.
    const bool atOnce = arraysBefore.isEmpty() && maskOwners.isEmpty();
    RegroupBounds kept;
    if (!atOnce)
        kept.Reserve(children.size());
    const bool regrouped = atOnce && RegroupRuns(*this, kept);
    for (int i = 0; i < children.size() && !regrouped; ++i) {
        if (i + ShapePrefetchDistance < children.size())
            PrefetchShape(children[i + ShapePrefetchDistance].child);
        const Child &c = children[i];
        const RegroupBounds::Entry entry = RegroupBounds::Take(c.child);
        RemoveShape(c.child, false);
        RestoreXForm(c.child, c.xform);
        const bool added = c.group->AddChild(c.child, false);
        if (c.arrayUser) {
            c.child->arrayUser = nullptr;
            c.arrayUser->RemoveSource(c.child, true);
        }
        if (!atOnce) {
            kept.Add(entry);
        } else if (added) {
            GroupShape::InvalidateChild(c.child);
            kept.AddPut(entry);
        }
    }
    // Each long group's children, linked in their order: the group keeps the list for the
    // next ungroup.
    for (int i = 0; i < children.size();) {
        GroupShape *g = children[i].group;
        int end = i + 1;
        while (end < children.size() && children[end].group == g)
            ++end;
        if (end - i >= RunSize && g->children.count == end - i) {
            Shape **order = g->ListChildren(size_t(end - i));
            for (int j = i; j < end; ++j)
                order[j - i] = children[j].child;
            g->ChildrenListed();
        }
        i = end;
    }
    // Newest first, each group back at its old place in the drawing order.
    for (int i = groups.size() - 1; i >= 0; --i) {
        const GroupPlace &p = groups[i];
        GroupShape *g = p.group;
        if (atOnce) {
            g->SetPlacementMarks();
            g->MarkChanged();
            g->NotifyOwner();
        } else {
            g->InvalidateAll();
        }
        InsertShape(g, false, p.pred);
        if (BitmapShape *b = maskOwners.value(g)) {
            b->mask = g;
            b->editFlags |= Shape::Edit_HasLinked;
            b->InvalidateAll();
            g->owner = b;
            g->editFlags |= Shape::Edit_Linked;
            AddLink(b, g);
        }
        if (g->arrayUser) {
            g->arrayUser->AddSource(g, true, false);
            RestoreSourceIndex(g->arrayUser, g, p.sourceIndex);
        }
    }
    for (const ReleasedArray &a : arraysBefore)
        RestoreArray(a);
    if (!atOnce)
        kept.Restore();
    if (groups.size() == 1)
        kept.UniteInto(groups.first().group);
    owned = false;
    if (select)
        SetSelection(selectionBefore);
    else if (ShapeList *list = SelectionList())
        list->SetShapes(selectionBefore);
    Send(LE_GeometryEdited);
}

// --- lift single shapes ---------------------------------------------------------------------

UndoUngroupSingleShapes::UndoUngroupSingleShapes(const QVector<Shape *> &list)
{
    for (Shape *s : list) {
        if (!s || !s->parent || s->IsLocked() || IsTextOnPath(s))
            continue;
        bool seen = false;
        for (const ShapeRecord &r : shapes)
            seen = seen || r.shape == s;
        if (seen)
            continue;
        GroupShape *g = s->parent;
        bool known = false;
        for (const GroupRecord &gr : groups)
            known = known || gr.group == g;
        if (!known)
            groups.append({g, g->parent, nullptr, false});
        shapes.append({s, s->xform, g, nullptr, g->arrayUser});
    }
    Redo();
}

UndoUngroupSingleShapes::~UndoUngroupSingleShapes()
{
    if (owned)
        for (const GroupRecord &g : groups)
            if (g.removed)
                delete g.group;
}

QString UndoUngroupSingleShapes::Name() const
{
    return QStringLiteral("Ungroup shapes");
}

void UndoUngroupSingleShapes::Redo()
{
    selectionBefore = Selection();
    {
        QVector<ArrayShape *> arrays;
        for (const ShapeRecord &r : shapes)
            arrays.append(r.arrayUser);
        arraysBefore = SnapshotArrays(arrays);
    }
    ShapeList *selection = SelectionList();
    for (ShapeRecord &r : shapes) {
        r.pred = Prev(r.shape);
        const XForm groupFull = r.group->FullTransform();
        r.group->RemoveChild(r.shape, false);
        r.shape->SetXForm(XForm::Multiply(r.xform, groupFull));
        if (r.arrayUser) {
            r.shape->arrayUser = r.arrayUser;
            r.arrayUser->AddSource(r.shape, true, false);
        }
        AddShape(r.shape, false);
    }
    for (GroupRecord &g : groups) {
        if (g.group->children.head) {
            g.removed = false;
            g.group->InvalidateAll();
            continue;
        }
        g.removed = true;
        g.pred = Prev(g.group);
        // Where it is now: a group lifted by this command itself has left its old parent.
        g.parent = g.group->parent;
        if (g.parent)
            g.parent->RemoveChild(g.group, true);
        else
            RemoveShape(g.group, true);
        // A removed group must not stay selected: the command may delete it.
        if (selection && g.group->IsSelected())
            selection->Remove(g.group);
    }
    owned = true;
    Send(LE_GeometryEdited);
}

void UndoUngroupSingleShapes::Undo()
{
    for (int i = groups.size() - 1; i >= 0; --i) {
        GroupRecord &g = groups[i];
        if (g.removed && !g.group->children.head) {
            if (g.parent)
                g.parent->InsertChildAfter(g.group, g.pred, true);
            else
                InsertShape(g.group, true, g.pred);
        }
    }
    for (const GroupRecord &g : groups)
        g.group->InvalidateAll();
    for (int i = shapes.size() - 1; i >= 0; --i) {
        ShapeRecord &r = shapes[i];
        if (r.arrayUser) {
            r.arrayUser->RemoveSource(r.shape, true);
            r.shape->arrayUser = nullptr;
        }
        RemoveShape(r.shape, false);
        RestoreXForm(r.shape, r.xform);
        r.group->InsertChildAfter(r.shape, r.pred, false);
    }
    for (const ReleasedArray &a : arraysBefore)
        RestoreArray(a);
    if (ShapeList *selection = SelectionList())
        selection->SetShapes(selectionBefore);
    owned = false;
    Send(LE_GeometryEdited);
}
