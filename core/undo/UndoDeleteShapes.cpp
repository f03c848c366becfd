#include "core/undo/UndoDeleteShapes.h"

#include "core/base/PointerSet.h"
#include "core/base/ThreadedBlocks.h"
#include "core/document/CutSetting.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/ShapePrefetch.h"
#include "core/shapes/TextShape.h"
#include "core/undo/UndoSupport_p.h"
#include "core/undo/UndoText.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

using namespace undo_p;

namespace {

template <typename F>
void ForEachInTree(Shape *s, F &&f)
{
    f(s);
    if (s->IsGroup())
        for (MinNode *n = static_cast<GroupShape *>(s)->children.head; n; n = n->next)
            ForEachInTree(static_cast<Shape *>(n), f);
}

// A shape outside any group, link or array: nothing to detach or put back.
bool Plain(const Shape *s)
{
    if (s->arrayUser || (s->editFlags & (Shape::Edit_Linked | Shape::Edit_HasLinked)))
        return false;
    const int type = s->Type();
    return type != Shape::Type_Group && type != Shape::Type_Array;
}

// Links and array memberships leave with the shape; an array lets its sources go.
template <class R>
void Detach(R &r)
{
    if (r.links.isEmpty() && r.memberships.isEmpty() && r.arrays.isEmpty() && Plain(r.shape))
        return;
    r.links = CollectLinks(r.shape);
    for (const LinkPair &p : r.links)
        Unlink(p);
    r.memberships.clear();
    if (r.shape->arrayUser && !r.shape->IsArray())
        r.memberships.append(ArrayMembership{r.shape, r.shape->arrayUser, 0, false, nullptr, false});
    r.memberships += CollectNestedMemberships(r.shape);
    for (ArrayMembership &m : r.memberships)
        LeaveArray(m);
    // Arrays, also ones nested in a deleted group, let their sources go: a source must not
    // keep pointing at an array the command may delete.
    r.arrays.clear();
    ForEachInTree(r.shape, [&r](Shape *s) {
        if (!s->IsArray() || static_cast<ArrayShape *>(s)->sources.isEmpty())
            return;
        auto *array = static_cast<ArrayShape *>(s);
        ReleasedArray released{array, array->sources, {}, {}, {}};
        for (Shape *src : array->sources)
            released.users.append(src->arrayUser);
        r.arrays.append(released);
        array->ReleaseSources();
        const QVector<Shape *> sources = array->sources;
        for (Shape *src : sources)
            array->RemoveSource(src, true);
    });
}

template <class R>
void Reattach(R &r)
{
    for (int i = r.memberships.size() - 1; i >= 0; --i)
        RejoinArray(r.memberships[i]);
    for (int i = r.links.size() - 1; i >= 0; --i)
        Relink(r.links[i]);
    for (int i = r.arrays.size() - 1; i >= 0; --i) {
        const ReleasedArray &released = r.arrays[i];
        // Exactly the list and the users it had (adding a text again would bring its path
        // along and claim it).
        released.array->sources = released.sources;
        for (int k = 0; k < released.sources.size(); ++k) {
            released.sources[k]->arrayUser = released.users.value(k);
            released.sources[k]->InvalidateAll();
        }
        released.array->copiesDirty = true;
        released.array->InvalidateAll();
        released.array->Rebuild(true);
    }
}

template <class R>
void DeleteOwnedArrays(const QVector<R> &records)
{
    for (const R &r : records)
        for (const ArrayMembership &m : r.memberships)
            if (m.arrayRemoved)
                delete m.array;
}

// The walks of a run wait for memory more than for arithmetic, so more threads than usual pay.
constexpr size_t RunBlock = 512;
constexpr size_t RunBlocksPerThread = 4;
constexpr unsigned RunThreads = 12;

template <class Work>
void RunBlocks(size_t blocks, const Work &work)
{
    if (!RunInThreadedBlocks(blocks, RunBlocksPerThread, work, 1, RunThreads))
        for (size_t b = 0; b < blocks; ++b)
            work(b);
}

// Calls visit(i) for the places of block b of n, in order, while it answers true; the links
// of the shapes some places on (shapeAt) are asked for ahead: all a run's walks read.
template <class ShapeAt, class Visit>
void VisitBlock(size_t n, size_t b, const ShapeAt &shapeAt, const Visit &visit)
{
    const size_t end = std::min(n, (b + 1) * RunBlock);
    for (size_t i = b * RunBlock; i < end; ++i) {
        if (i + ShapePrefetchDistance < end)
            PrefetchShapeLinks(shapeAt(i + ShapePrefetchDistance));
        if (!visit(i))
            return;
    }
}

// What the shapes of one block of a run give or take of each setting's uses (few differ),
// how many of them the block's thread relinked, and whether one of them keeps the run from
// being taken as one.
struct RunBlockState
{
    std::vector<std::pair<CutSetting *, int>> uses;
    size_t relinked = 0;
    bool refused = false;

    void Count(CutSetting *setting)
    {
        if (!setting)
            return;
        if (uses.empty() || uses.back().first != setting) {
            auto found = std::find_if(uses.begin(), uses.end(),
                                      [setting](const auto &e) { return e.first == setting; });
            if (found == uses.end()) {
                uses.emplace_back(setting, 1);
                return;
            }
            std::iter_swap(found, uses.end() - 1);
        }
        ++uses.back().second;
    }
};

using Record = UndoDeleteShapes::Record;

size_t RunBlocksOf(size_t n) { return (n + RunBlock - 1) / RunBlock; }

bool AnyRefused(const std::vector<RunBlockState> &blocks)
{
    return std::any_of(blocks.begin(), blocks.end(),
                       [](const RunBlockState &b) { return b.refused; });
}

// A record's shape as the run's removal leaves it: unlinked, removed after the run's
// predecessor.
void MarkTakenOut(Record &r, Shape *before)
{
    r.shape->next = nullptr;
    r.shape->prev = nullptr;
    r.pred = before;
    r.removed = true;
}

// The loop of Redo for records that name one run of plain top-level shapes in list order,
// done to the same end: each record's predecessor is the run's (what removing them in order
// leaves), the run leaves the list in one change, the shapes are unlinked and the use counts
// and changed marks of their settings follow. False, with nothing changed, for any other list.
bool TakeOutRun(QVector<Record> &records)
{
    Project *project = Doc();
    const size_t n = size_t(records.size());
    if (!project || n == 0 || n < size_t(std::max(UndoDeleteShapes::runFrom, 1)))
        return false;
    Record *const rec = records.data();
    Shape *const first = rec[0].shape, *const last = rec[n - 1].shape;
    if (!InDocument(first))
        return false;
    Shape *const before = Prev(first);
    const auto shapeAt = [rec](size_t i) { return rec[i].shape; };
    std::vector<RunBlockState> state(RunBlocksOf(n));
    // Read alone first: a shape named twice is in two blocks.
    RunBlocks(state.size(), [&](size_t b) {
        RunBlockState &mine = state[b];
        VisitBlock(n, b, shapeAt, [&](size_t i) {
            const Record &r = rec[i];
            const Shape *s = r.shape;
            if (Prev(s) != (i ? rec[i - 1].shape : before) || s->parent || !Plain(s)
                || !r.links.isEmpty() || !r.memberships.isEmpty() || !r.arrays.isEmpty()) {
                mine.refused = true;
                return false;
            }
            mine.Count(s->cutSetting);
            return true;
        });
    });
    if (AnyRefused(state))
        return false;
    // The records name each shape once: each thread writes its own block's.
    project->shapes.RemoveBetween(before, Next(last), int(n));
    RunBlocks(state.size(), [&](size_t b) {
        VisitBlock(n, b, shapeAt, [&](size_t i) {
            MarkTakenOut(rec[i], before);
            return true;
        });
    });
    ++Shape::editSerial;
    project->modified = true;
    for (const RunBlockState &b : state)
        for (const auto &[setting, uses] : b.uses) {
            Shape::DropUses(setting, uses);
            setting->changed = true;
        }
    return true;
}

// The loop of Undo after TakeOutRun, to the same end: the run back after its predecessor in
// one change, the use counts and changed marks of the settings restored. False, with nothing
// changed, when InsertShape would refuse some shape (linked somewhere, or the predecessor in
// a group).
bool PutBackRun(QVector<Record> &records)
{
    Project *project = Doc();
    const size_t n = size_t(records.size());
    if (!project || n == 0)
        return false;
    Record *const rec = records.data();
    Shape *const before = rec[0].pred;
    if (before && before->parent)
        return false;
    const MinNode *const head = project->shapes.head;
    std::vector<RunBlockState> state(RunBlocksOf(n));
    // The records were one run, each shape named once: each thread reads and chains its own
    // block's shapes alone.
    RunBlocks(state.size(), [&](size_t b) {
        RunBlockState &mine = state[b];
        VisitBlock(n, b, [rec](size_t i) { return rec[i].shape; }, [&](size_t i) {
            Record &r = rec[i];
            Shape *s = r.shape;
            if (!r.removed || r.pred != before || s == before || s->parent || s->next || s->prev
                || s == head) {
                mine.refused = true;
                return false;
            }
            mine.Count(s->cutSetting);
            s->prev = i ? rec[i - 1].shape : nullptr;
            s->next = i + 1 < n ? rec[i + 1].shape : nullptr;
            r.pred = nullptr;
            r.removed = false;
            ++mine.relinked;
            return true;
        });
    });
    if (AnyRefused(state)) {
        // Those relinked go back as they were.
        RunBlocks(state.size(), [&](size_t b) {
            const size_t begin = b * RunBlock, end = begin + state[b].relinked;
            for (size_t i = begin; i < end; ++i)
                MarkTakenOut(rec[i], before);
        });
        return false;
    }
    project->shapes.InsertRun(before, rec[0].shape, rec[n - 1].shape, int(n));
    ++Shape::editSerial;
    project->modified = true;
    for (const RunBlockState &b : state)
        for (const auto &[setting, uses] : b.uses) {
            Shape::AddUses(setting, uses);
            setting->changed = true;
        }
    return true;
}

// The records of a long list without null or locked shapes, filled in threads: each names the
// shape at its place. False, with some records filled, for any other list.
bool NameAllGiven(const QVector<Shape *> &shapes, QVector<Record> &records)
{
    const size_t n = size_t(shapes.size());
    if (n == 0 || n < size_t(std::max(UndoDeleteShapes::runFrom, 1)))
        return false;
    Shape *const *given = shapes.constData();
    Record *const rec = records.data();
    const size_t blocks = RunBlocksOf(n);
    std::vector<char> refused(blocks, 0);
    RunBlocks(blocks, [&](size_t b) {
        VisitBlock(n, b, [given](size_t i) { return given[i]; }, [&](size_t i) {
            Shape *s = given[i];
            if (!s || s->IsLocked()) {
                refused[b] = 1;
                return false;
            }
            rec[i].shape = s;
            return true;
        });
    });
    return std::find(refused.begin(), refused.end(), 1) == refused.end();
}

} // namespace

// --- top-level delete -----------------------------------------------------------------------

int UndoDeleteShapes::runFrom = 8192;

UndoDeleteShapes::UndoDeleteShapes(const QVector<Shape *> &shapes, bool isCut) : cut(isCut)
{
    // Made in place: a record appended is copied, its lists with it. A shape listed twice
    // gets two records; the later one finds it out of the document and is skipped.
    records.resize(shapes.size());
    if (NameAllGiven(shapes, records)) {
        Redo();
        return;
    }
    int count = 0;
    for (Shape *s : shapes) {
        if (!s)
            continue;
        if (s->IsLocked())
            lockedLeft = true;
        else
            records[count++].shape = s;
    }
    records.resize(count);
    Redo();
}

UndoDeleteShapes::UndoDeleteShapes(Shape *shape) : UndoDeleteShapes(QVector<Shape *>{shape}, false)
{
}

UndoDeleteShapes::~UndoDeleteShapes()
{
    if (!owned)
        return;
    // Arrays that lost their last source went out with the shapes; they go with them too.
    DeleteOwnedArrays(records);
    for (const Record &r : records)
        if (r.removed)
            delete r.shape;
}

QString UndoDeleteShapes::Name() const
{
    return cut ? QStringLiteral("Cut selection") : QStringLiteral("Delete selection");
}

void UndoDeleteShapes::Redo()
{
    priorities.Capture();
    selectionBefore = Selection();
    // Gathered, then dropped from the selection in one pass: removing each in turn costs
    // the selection's length per shape. An empty selection (the window's Delete clears it
    // first) needs none of it.
    const bool deselecting = !selectionBefore.isEmpty();
    PointerSet deselect(deselecting ? size_t(records.size()) : 0);
    const int count = records.size();
    oneRun = TakeOutRun(records);
    if (oneRun && deselecting)
        for (const Record &r : qAsConst(records))
            deselect.Insert(r.shape);
    for (int i = oneRun ? count : 0; i < count; ++i) {
        if (i + ShapePrefetchDistance < count)
            PrefetchShape(records[i + ShapePrefetchDistance].shape);
        Record &r = records[i];
        r.removed = false;
        // An array already taken out with its last source is skipped.
        if (!InDocument(r.shape))
            continue;
        Detach(r);
        r.pred = Prev(r.shape);
        RemoveShape(r.shape, true);
        r.removed = true;
        if (deselecting && !r.shape->IsArray())
            deselect.Insert(r.shape);
    }
    QVector<Shape *> selection;
    selection.reserve(selectionBefore.size());
    for (Shape *s : qAsConst(selectionBefore))
        if (!deselect.Contains(s))
            selection.append(s);
    owned = true;
    SetSelection(selection);
    Send(LE_ShapesChanged, LE_LayersInUseChanged);
}

void UndoDeleteShapes::Undo()
{
    const bool putBack = oneRun && PutBackRun(records);
    oneRun = false;
    for (int i = putBack ? -1 : records.size() - 1; i >= 0; --i) {
        if (i >= ShapePrefetchDistance)
            PrefetchShape(records[i - ShapePrefetchDistance].shape);
        Record &r = records[i];
        if (!r.removed)
            continue;
        InsertShape(r.shape, true, r.pred);
        r.pred = nullptr;
        Reattach(r);
        r.removed = false;
    }
    owned = false;
    priorities.Restore();
    // The selection from before the delete, so undo leaves the window as it was.
    SetSelection(selectionBefore);
    Send(LE_ShapesChanged, LE_LayersInUseChanged);
}

bool UndoDeleteShapes::MergeWith(UndoNode *previous)
{
    if (!previous || previous->TypeId() != 5)
        return false;
    auto *edit = static_cast<UndoChangeTextString *>(previous);
    if (!edit->newText.trimmed().isEmpty())
        return false;
    for (const Record &r : records) {
        if (r.shape != edit->shape)
            continue;
        // The shape is out of the document; its text comes back with it.
        edit->Undo();
        return true;
    }
    return false;
}

// --- delete anywhere in the tree ------------------------------------------------------------

namespace {

bool Attached(const Shape *s)
{
    return s->parent ? true : InDocument(s);
}

bool HasOneChild(const GroupShape *g)
{
    return g->children.head && g->children.head == g->children.tail;
}

} // namespace

UndoDeleteListOfShapes::UndoDeleteListOfShapes(const QVector<Shape *> &shapes)
{
    // A shape whose group is deleted too leaves with the group: taking it out on its own as
    // well would lower its layer's use count twice.
    const std::unordered_set<const Shape *> given(shapes.begin(), shapes.end());
    std::unordered_set<const Shape *> taken;
    for (Shape *s : shapes) {
        if (!s || !taken.insert(s).second)
            continue;
        bool inGiven = false;
        for (const Shape *p = s->parent; p && !inGiven; p = p->parent)
            inGiven = given.count(p) != 0;
        if (inGiven)
            continue;
        Record r;
        r.shape = s;
        r.parent = s->parent;
        r.selected = s->IsSelected();
        records.append(r);
    }
    Redo();
}

UndoDeleteListOfShapes::~UndoDeleteListOfShapes()
{
    if (!owned)
        return;
    for (const Record &g : removedGroups)
        delete g.shape;
    DeleteOwnedArrays(records);
    for (const Record &r : records)
        if (r.removed)
            delete r.shape;
}

QString UndoDeleteListOfShapes::Name() const
{
    return QStringLiteral("Delete shapes");
}

void UndoDeleteListOfShapes::Redo()
{
    priorities.Capture();
    selectionBefore = Selection();
    ShapeList *selection = SelectionList();
    QVector<GroupShape *> emptied;
    for (Record &r : records) {
        r.removed = false;
        if (!Attached(r.shape) || r.shape->parent != r.parent)
            continue;
        Detach(r);
        r.pred = Prev(r.shape);
        if (!r.parent) {
            if (selection && r.selected)
                selection->Remove(r.shape);
            RemoveShape(r.shape, true);
        } else {
            r.parent->RemoveChild(r.shape, true);
            r.shape->UpdateRefCounts(-1);
            if (!r.parent->children.head && !emptied.contains(r.parent))
                emptied.append(r.parent);
        }
        r.removed = true;
    }
    removedGroups.clear();
    for (GroupShape *g : emptied) {
        if (g->children.head)
            continue;
        Shape *top = g;
        while (top->parent && HasOneChild(top->parent))
            top = top->parent;
        if (!Attached(top))
            continue; // left with a group that is itself deleted
        Record gr;
        gr.shape = top;
        gr.parent = top->parent;
        gr.pred = Prev(top);
        gr.selected = top->IsSelected();
        if (gr.parent) {
            gr.parent->RemoveChild(top, true);
        } else {
            RemoveShape(top, true);
            if (selection && gr.selected)
                selection->Remove(top);
        }
        gr.removed = true;
        removedGroups.append(gr);
    }
    owned = true;
    Send(LE_ShapesChanged, LE_LayersInUseChanged);
}

void UndoDeleteListOfShapes::Undo()
{
    for (int i = removedGroups.size() - 1; i >= 0; --i) {
        const Record &g = removedGroups[i];
        if (g.parent)
            g.parent->InsertChildAfter(g.shape, g.pred, true);
        else
            InsertShape(g.shape, true, g.pred);
    }
    for (int i = records.size() - 1; i >= 0; --i) {
        Record &r = records[i];
        if (!r.removed)
            continue;
        if (r.parent) {
            r.parent->InsertChildAfter(r.shape, r.pred, true);
            r.shape->UpdateRefCounts(1);
        } else {
            InsertShape(r.shape, true, r.pred);
        }
        Reattach(r);
        r.removed = false;
    }
    // The selection exactly as it was, order included; edited in place without an event.
    if (ShapeList *selection = SelectionList())
        selection->SetShapes(selectionBefore);
    owned = false;
    removedGroups.clear();
    priorities.Restore();
    Send(LE_ShapesChanged, LE_LayersInUseChanged);
}
