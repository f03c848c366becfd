#include "core/shapes/ShapeList.h"

#include "core/base/ThreadedBlocks.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/OwingRuns.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapePrefetch.h"

#include <QSet>

#include <set>
#include <vector>

#include <cmath>

ShapeList::ShapeList(int k) : kind(k) {}

ShapeList::~ShapeList()
{
    Clear();
}

quint64 ShapeList::editSerial = 0;

bool ShapeList::Add(Shape *shape)
{
    if (!shape || shapes.contains(shape))
        return false;
    ++editSerial;
    shapes.append(shape);
    if (kind == Selection)
        shape->SetSelected(true);
    return true;
}

bool ShapeList::Remove(Shape *shape)
{
    const int at = shapes.indexOf(shape);
    if (at < 0)
        return false;
    ++editSerial;
    shapes.remove(at);
    if (kind == Owning)
        delete shape;
    else if (shape) // the vector helpers may have put a null in
        shape->SetSelected(false);
    return true;
}

void ShapeList::Clear()
{
    // Swap out first so that a destructor that looks at this list sees it empty.
    ++editSerial;
    QVector<Shape *> old;
    old.swap(shapes);
    for (Shape *s : qAsConst(old)) {
        if (kind == Owning)
            delete s;
        else if (s)
            s->SetSelected(false);
    }
}

void ShapeList::SetShapes(const QVector<Shape *> &list)
{
    if (kind == Selection) {
        SetSelectedShapes(list, false);
        return;
    }
    // Each shape is taken once: an owning list would delete a duplicate twice. The new
    // contents are gathered first, since `list` may be this list's own vector.
    QSet<Shape *> taken;
    taken.reserve(list.size());
    QVector<Shape *> fresh;
    fresh.reserve(list.size());
    for (Shape *s : list) {
        if (!s || taken.contains(s))
            continue;
        taken.insert(s);
        fresh.append(s);
    }
    ++editSerial;
    QVector<Shape *> old;
    old.swap(shapes);
    for (Shape *s : qAsConst(old)) {
        // An owning list keeps, rather than deletes, a shape it is given again.
        if (!taken.contains(s))
            delete s;
    }
    shapes = fresh;
}

void ShapeList::SetShapesWithFacts(const QVector<Shape *> &list)
{
    if (kind == Selection)
        SetSelectedShapes(list, true);
    else
        SetShapes(list);
}

namespace {

// Lists this long are walked in threads: each shape's flags, bounds and facts are read where
// it lies, and only compact results are read in order afterwards.
constexpr size_t ThreadedListSize = 32768;

// What the threaded walk found of an entry.
enum EntryMarks : quint8 {
    Entry_Shape = 0x01,      // not null
    Entry_Flagged = 0x02,    // already selected when it was taken
    Entry_Bounds = 0x04,     // its current bounds are in the rectangle list
    Entry_PathFacts = 0x08,  // a path with a known closed state: the facts below are its own
    Entry_Locked = 0x10,
    Entry_OpenPath = 0x20,
};

// Clears the selected flag of the shapes (a shape listed twice is cleared by either thread);
// false, having done nothing, for a short list.
bool DeselectInThreads(const QVector<Shape *> &list)
{
    Shape *const *entries = list.constData();
    return size_t(list.size()) >= ThreadedListSize
           && RunInThreadedBlocks(size_t(list.size()), 4096, [&](size_t i) {
                  if (Shape *s = entries[i])
                      __atomic_fetch_and(&s->editFlags, quint8(~Shape::Edit_Selected), __ATOMIC_RELAXED);
              }, 512);
}

} // namespace

bool ShapeList::SelectLongList(const QVector<Shape *> &given, bool withFacts)
{
    const size_t count = size_t(given.size());
    if (count < ThreadedListSize)
        return false;
    Shape *const *entries = given.constData();
    // Kept from call to call: fresh lists would fault their pages in each time.
    thread_local std::vector<Rect2> rects;
    thread_local std::vector<quint8> marks;
    thread_local std::vector<const ArrayShape *> users;
    rects.resize(count);
    marks.resize(count);
    users.resize(count);
    // The threads write through these: a thread's own thread_local lists are not these.
    Rect2 *const rectAt = rects.data();
    quint8 *const markAt = marks.data();
    const ArrayShape **const userAt = users.data();
    constexpr quint8 stale = Shape::State_BoundsDirty | Shape::State_ControlBoundsDirty;
    // The flag is set with one atomic step: of a shape listed twice, one thread finds it set.
    if (!RunInThreadedBlocks(count, 4096, [&](size_t i) {
            PrefetchShapeAhead(entries, int(count), int(i));
            Shape *s = entries[i];
            if (!s) {
                markAt[i] = 0;
                return;
            }
            quint8 m = Entry_Shape;
            const quint8 edit =
                __atomic_fetch_or(&s->editFlags, quint8(Shape::Edit_Selected), __ATOMIC_RELAXED);
            if (edit & Shape::Edit_Selected)
                m |= Entry_Flagged;
            const quint8 state = s->stateFlags;
            if (!(state & stale)) {
                rectAt[i] = s->bounds;
                m |= Entry_Bounds;
            }
            userAt[i] = s->arrayUser;
            if (withFacts && !(state & Shape::State_ClosedDirty) && s->Type() == Shape::Type_Path) {
                m |= Entry_PathFacts;
                if (edit & Shape::Edit_Locked)
                    m |= Entry_Locked;
                else if (!(state & Shape::State_Closed))
                    m |= Entry_OpenPath;
            }
            markAt[i] = m;
        }, 512))
        return false;
    bool flagged = false, nulls = false;
    for (size_t i = 0; i < count; ++i) {
        flagged = flagged || (marks[i] & Entry_Flagged);
        nulls = nulls || !(marks[i] & Entry_Shape);
    }
    if (flagged) {
        SelectAgain(given);
        return true;
    }
    // In order, as the plain walk: the union of the bounds, the stale ones worked out here,
    // and the facts of the shapes the threads left.
    QVector<Shape *> fresh;
    if (nulls)
        fresh.reserve(given.size());
    Rect2 bounds;
    bool found = false, first = true;
    ShapeListFacts f;
    const ArrayShape *firstArray = nullptr;
    std::set<const ArrayShape *> arrays;
    for (size_t i = 0; i < count; ++i) {
        const quint8 m = marks[i];
        if (!(m & Entry_Shape))
            continue;
        Shape *s = entries[i];
        if (first) {
            firstArray = users[i];
            f.sameArray = firstArray != nullptr;
            first = false;
        }
        if (nulls)
            fresh.append(s);
        UniteShapeBounds(bounds, found, (m & Entry_Bounds) ? rects[i] : s->Bounds());
        if (!withFacts)
            continue;
        if (users[i])
            arrays.insert(users[i]);
        if (users[i] != firstArray)
            f.sameArray = false;
        if (m & Entry_PathFacts) {
            const bool locked = m & Entry_Locked;
            f.locked += locked;
            f.movable += !locked;
            f.unlockedOpenPaths += bool(m & Entry_OpenPath);
            continue;
        }
        AddFacts(s, f);
    }
    if (nulls)
        shapes.swap(fresh);
    else
        shapes = given;
    PutBackBounds(bounds, found);
    if (withFacts)
        KeepFacts(f, arrays.size());
    return true;
}

void ShapeList::KeepFacts(ShapeListFacts &f, size_t arrays)
{
    f.arrays = int(arrays);
    facts = f;
    factsSerial = editSerial;
    factsData = shapes.constData();
}

void ShapeList::AddFacts(Shape *s, ShapeListFacts &f)
{
    const int type = s->Type();
    const bool locked = s->IsLocked();
    const bool bitmap = type == Shape::Type_Bitmap, group = type == Shape::Type_Group;
    const bool textOnPath = type == Shape::Type_Text && (s->editFlags & Shape::Edit_HasLinked);
    f.locked += locked;
    f.movable += !locked && !textOnPath;
    f.bitmaps += bitmap;
    f.groups += group;
    f.unlockedGroups += group && !locked;
    f.convertible += !locked && !group && !bitmap && type != Shape::Type_Path;
    if (!locked && type == Shape::Type_Path && !s->IsClosed())
        ++f.unlockedOpenPaths;
    f.allWeldable = f.allWeldable && !bitmap && !group && s->OutlinePath() != nullptr;
}

// Every given shape's flag cleared, then each taken once, in order.
void ShapeList::SelectAgain(const QVector<Shape *> &given)
{
    for (Shape *s : given)
        if (s)
            s->SetSelected(false);
    QVector<Shape *> fresh;
    fresh.reserve(given.size());
    for (Shape *s : given) {
        if (!s || s->IsSelected())
            continue;
        s->SetSelected(true);
        fresh.append(s);
    }
    shapes.swap(fresh);
}

void ShapeList::SetSelectedShapes(const QVector<Shape *> &list, bool withFacts)
{
    const QVector<Shape *> given = list; // `list` may be this list's own vector
    ++editSerial;
    const int had = shapes.size();
    if (!DeselectInThreads(shapes)) {
        for (int i = 0; i < had; ++i) {
            PrefetchShapeAhead(shapes.constData(), had, i);
            if (Shape *s = shapes.at(i))
                s->SetSelected(false);
        }
    }
    factsSerial = 0;
    if (SelectLongList(given, withFacts))
        return;
    // The selected flag marks a shape as taken, with no set of pointers. A given shape that
    // has it already is given twice or carries it from elsewhere (a copy does): then every
    // given shape's flag is cleared and the shapes are taken again. The walk gathers the
    // list's bounds as well, and its facts when asked: the handles and the action states
    // read them next.
    QVector<Shape *> fresh;
    fresh.reserve(given.size());
    bool flagged = false;
    Rect2 bounds;
    bool found = false;
    ShapeListFacts f;
    const ArrayShape *firstArray = nullptr;
    std::set<const ArrayShape *> arrays;
    const int count = given.size();
    for (int i = 0; i < count; ++i) {
        PrefetchShapeAhead(given.constData(), count, i);
        Shape *s = given.at(i);
        if (!s)
            continue;
        if (s->IsSelected()) {
            flagged = true;
            break;
        }
        s->SetSelected(true);
        if (fresh.isEmpty()) {
            firstArray = s->arrayUser;
            f.sameArray = firstArray != nullptr;
        }
        fresh.append(s);
        const Rect2 &b = s->Bounds();
        UniteShapeBounds(bounds, found, b);
        if (!withFacts)
            continue;
        if (s->arrayUser)
            arrays.insert(s->arrayUser);
        if (s->arrayUser != firstArray)
            f.sameArray = false;
        AddFacts(s, f);
    }
    if (!flagged) {
        shapes.swap(fresh);
        PutBackBounds(bounds, found);
        if (withFacts)
            KeepFacts(f, arrays.size());
        return;
    }
    SelectAgain(given);
}

const ShapeListFacts *ShapeList::Facts() const
{
    if (factsSerial == 0 || factsSerial != editSerial || factsData != shapes.constData())
        return nullptr;
    return &facts;
}

bool ShapeList::KeptBoundsCurrent() const
{
    return keptCount == shapes.size() && keptData == shapes.constData()
           && keptShapeSerial == Shape::editSerial && keptListSerial == editSerial;
}

bool ShapeList::Bounds(Rect2 &out) const
{
    if (!KeptBoundsCurrent()) {
        Rect2 bounds;
        const bool found = ShapesBounds(shapes, bounds);
        PutBackBounds(bounds, found); // after: bounds brought up to date may count
    }
    if (keptFound)
        out = keptBounds;
    return keptFound;
}

bool ShapeList::CurrentBounds(Rect2 &out, bool &found) const
{
    if (!KeptBoundsCurrent())
        return false;
    out = keptBounds;
    found = keptFound;
    return true;
}

void ShapeList::PutBackBounds(const Rect2 &bounds, bool found) const
{
    keptBounds = bounds;
    keptFound = found;
    keptData = shapes.constData();
    keptCount = shapes.size();
    keptShapeSerial = Shape::editSerial;
    keptListSerial = editSerial;
}

bool ShapeVectorInsert(QVector<Shape *> &list, int index, Shape *shape)
{
    if (index < 0 || index > list.size())
        return false;
    list.insert(index, shape);
    ++ShapeList::editSerial;
    if (shape)
        shape->SetSelected(true);
    return true;
}

bool ShapeVectorRemoveAt(QVector<Shape *> &list, int index)
{
    if (index < 0 || index >= list.size())
        return false;
    if (Shape *s = list.at(index))
        s->SetSelected(false);
    list.remove(index);
    ++ShapeList::editSerial;
    return true;
}

void ShapeVectorReplace(QVector<Shape *> &list, Shape *oldShape, Shape *newShape)
{
    const int at = list.indexOf(oldShape);
    if (at < 0)
        return;
    list[at] = newShape;
    ++ShapeList::editSerial;
    if (oldShape)
        oldShape->SetSelected(false);
    if (newShape)
        newShape->SetSelected(true);
}

void DeleteShapes(Shape *const *shapes, size_t count)
{
    // Two steps: a shape's lines far ahead, its lists' blocks (whose holders it counts down)
    // nearer, read only once the step before has had time to bring the shape.
    constexpr size_t far = 40, near = 16;
    for (size_t i = 0; i < count; ++i) {
        if (i + far < count)
            if (const Shape *s = shapes[i + far]) {
                const quintptr at = quintptr(s);
                Prefetch(reinterpret_cast<const void *>(at - 16)); // the allocator's header
                for (quintptr line = 0; line < sizeof(PathShape); line += 64)
                    Prefetch(reinterpret_cast<const void *>(at + line));
            }
        if (i + near < count)
            if (const Shape *s = shapes[i + near]; s && s->Type() == Shape::Type_Path) {
                Prefetch(static_cast<const PathShape *>(s)->verts.Storage());
                Prefetch(static_cast<const PathShape *>(s)->prims.Storage());
            }
        delete shapes[i];
    }
}

bool ClonePathsOnThreads(Shape *const *shapes, size_t count, Shape **made,
                         const std::function<void(size_t)> &each)
{
    return RunInOwingRuns(count, 1024, 256, false, [&](size_t i, OwedHolders &owed) {
        const Shape *s = shapes[i];
        if (s->Type() != Shape::Type_Path)
            return;
        made[i] = static_cast<const PathShape *>(s)->CloneOwingPrims(owed);
        if (each)
            each(i);
    });
}

Rect2 ShapesBounds(const QVector<Shape *> &list)
{
    Rect2 r;
    ShapesBounds(list, r);
    return r;
}

bool ShapesBounds(const QVector<Shape *> &list, Rect2 &out)
{
    bool found = false;
    const int n = list.size();
    const Shape *const *entries = list.constData();
    for (int i = 0; i < n; ++i) {
        PrefetchShapeAhead(entries, n, i);
        Shape *s = list.at(i);
        if (!s)
            continue;
        const Rect2 &b = s->Bounds();
        UniteShapeBounds(out, found, b);
    }
    return found;
}

bool HasFiniteCoordinates(Shape *s)
{
    if (!s || s->IsArray())
        return true;
    if (s->IsGroup()) {
        for (Shape *c = static_cast<GroupShape *>(s)->FirstChild(); c; c = GroupShape::NextSibling(c))
            if (!HasFiniteCoordinates(c))
                return false;
        return true;
    }
    PathShape *path = s->OutlinePath();
    if (!path)
        return true;
    const XForm t = path->FullTransform();
    auto finite = [&](const Point2 &p) {
        const Point2 m = t.Map(p);
        return std::isfinite(m.x) && std::isfinite(m.y);
    };
    for (const Vert &v : path->verts)
        if (!finite(v.pos) || !finite(v.in) || !finite(v.out))
            return false;
    return true;
}
