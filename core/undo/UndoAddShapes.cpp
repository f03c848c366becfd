#include "core/undo/UndoAddShapes.h"

#include "core/base/PointerSet.h"
#include "core/document/CutSetting.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapeList.h"
#include "core/shapes/ShapePrefetch.h"
#include "core/shapes/TextShape.h"
#include "core/undo/UndoPathsInThreads.h"
#include "core/undo/UndoSupport_p.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

using namespace undo_p;

// --- add new --------------------------------------------------------------------------------

UndoAddNewShapes::UndoAddNewShapes(const QVector<Shape *> &list, ArrayShape *array)
    : shapes(list), targetArray(array)
{
    shapes.removeAll(nullptr);
    Redo();
}

UndoAddNewShapes::UndoAddNewShapes(Shape *shape, ArrayShape *array)
    : UndoAddNewShapes(QVector<Shape *>{shape}, array)
{
}

UndoAddNewShapes::~UndoAddNewShapes()
{
    if (owned)
        DeleteShapes(shapes.constData(), size_t(shapes.size()));
}

QString UndoAddNewShapes::Name() const
{
    return QCoreApplication::translate("UndoAddNewShapes", "Add new shapes",
                                       "undo name for 'Add new shapes'");
}

void UndoAddNewShapes::Redo()
{
    QVector<ArrayShape *> arrays;
    for (Shape *s : shapes) {
        if (!targetArray && s->arrayUser) {
            s->arrayUser->AddSource(s, true, false);
            if (!arrays.contains(s->arrayUser))
                arrays.append(s->arrayUser);
        }
        AddShape(s, true);
    }
    if (targetArray) {
        targetArray->AddSources(shapes);
        targetArray->ClaimSources();
    } else {
        for (ArrayShape *a : arrays)
            a->ClaimSources();
    }
    owned = false;
    Send(LE_ShapesChanged, LE_LayersInUseChanged);
}

namespace {

// Shapes that leave the document leave the selection too: the step may delete them later
// (a new step drops the redo list), and the selection must never list freed shapes.
void DropFromSelection(const QVector<Shape *> &gone)
{
    ShapeList *selection = SelectionList();
    if (!selection || selection->Shapes().isEmpty())
        return;
    // The usual case, the shapes the step added and selected, is seen without a set.
    if (selection->Shapes() == gone) {
        SetSelection({});
        return;
    }
    PointerSet removed(size_t(gone.size()));
    for (Shape *s : gone)
        removed.Insert(s);
    auto inRemoved = [&removed](const Shape *s) {
        for (; s; s = s->parent)
            if (removed.Contains(s))
                return true;
        return false;
    };
    QVector<Shape *> kept;
    for (Shape *s : selection->Shapes())
        if (!inRemoved(s))
            kept.append(s);
    if (kept.size() != selection->Shapes().size())
        SetSelection(kept);
}

} // namespace

void UndoAddNewShapes::Undo()
{
    for (Shape *s : shapes) {
        if (targetArray) {
            targetArray->RemoveSource(s, true);
            s->arrayUser = nullptr;
        } else if (s->arrayUser) {
            s->arrayUser->RemoveSource(s, true); // keeps its array user for Redo
        }
        RemoveShape(s, true);
    }
    DropFromSelection(shapes);
    owned = true;
    Send(LE_ShapesChanged, LE_LayersInUseChanged);
}

// --- import ---------------------------------------------------------------------------------

namespace {

void CollectLinkPairs(Shape *s, QVector<std::pair<Shape *, Shape *>> &out)
{
    if ((s->editFlags & Shape::Edit_Linked) && s->owner)
        out.append(std::make_pair(s->owner, s));
    if (s->IsGroup())
        for (MinNode *n = static_cast<GroupShape *>(s)->children.head; n; n = n->next)
            CollectLinkPairs(static_cast<Shape *>(n), out);
}

// A list this long is added in threads; the walks wait for memory more than for arithmetic,
// so more threads than usual pay.
constexpr int ThreadedAddSize = 4096;
constexpr size_t AddBlock = 512;
constexpr unsigned AddThreads = 12;

// What the shapes of one block bring to the document: the uses of each setting (few
// differ), whether the changed mark of each is set, and their link pairs in order.
struct AddedBlock
{
    struct Setting
    {
        CutSetting *setting;
        int uses;
        bool changed;
    };
    std::vector<Setting> settings;
    QVector<std::pair<Shape *, Shape *>> links;
    bool refused = false;

    Setting &Of(CutSetting *setting)
    {
        if (settings.empty() || settings.back().setting != setting) {
            auto found = std::find_if(settings.begin(), settings.end(),
                                      [setting](const Setting &e) { return e.setting == setting; });
            if (found == settings.end()) {
                settings.push_back({setting, 0, false});
                return settings.back();
            }
            std::iter_swap(found, settings.end() - 1);
        }
        return settings.back();
    }
    // The counts UpdateRefCounts(+1) moves on.
    void CountUses(const Shape *s)
    {
        if (s->IsGroup()) {
            for (MinNode *n = static_cast<const GroupShape *>(s)->children.head; n; n = n->next)
                CountUses(static_cast<const Shape *>(n));
            return;
        }
        if (s->cutSetting)
            ++Of(s->cutSetting).uses;
    }
};

// The loop of AddShape (with CollectLinkPairs into links when not null) done in threads for
// a long list, to the same end: the shapes linked after the last one in their order, the use
// counts and changed marks of their settings, and the document modified. False, with nothing
// done, for a short list or when the loop would refuse some shape: one linked in a list or a
// group already, or one named twice.
bool AddAllInThreads(const QVector<Shape *> &shapes, QVector<std::pair<Shape *, Shape *>> *links)
{
    Project *project = Doc();
    const size_t n = size_t(shapes.size());
    if (!project || n < size_t(ThreadedAddSize))
        return false;
    MinList &list = project->shapes;
    MinNode *const head = list.head, *const tail = list.tail;
    if (tail && static_cast<Shape *>(tail)->parent)
        return false;
    const size_t blocks = (n + AddBlock - 1) / AddBlock;
    std::vector<AddedBlock> added(blocks);
    Shape *const *entries = shapes.constData();
    // Each block's shapes are read and counted into its own entry. Nothing is written to a
    // shape but its walk mark, set with one atomic exchange: whoever finds it set has a shape
    // named twice.
    const auto check = [&](size_t b) {
        AddedBlock &mine = added[b];
        const size_t end = std::min(n, (b + 1) * AddBlock);
        for (size_t i = b * AddBlock; i < end; ++i) {
            PrefetchShapeAhead(entries, int(end), int(i));
            Shape *s = entries[i];
            if (!s || __atomic_exchange_n(&s->walkMark, quint8(1), __ATOMIC_RELAXED) || s->parent
                || s->next || s->prev || s == head) {
                mine.refused = true;
                return;
            }
            Q_ASSERT_X(PathIndicesValid(s), "UndoImportShape",
                       "a path whose prims name vertices it does not have");
            if (links)
                CollectLinkPairs(s, mine.links);
            mine.CountUses(s);
            if (s->cutSetting)
                mine.Of(s->cutSetting).changed = true;
        }
    };
    if (!RunInThreadedBlocks(blocks, ThreadedAddSize / AddBlock / 2, check, 1, AddThreads))
        return false;
    if (std::any_of(added.begin(), added.end(), [](const AddedBlock &b) { return b.refused; })) {
        undo_threads::ClearMarks(shapes);
        return false;
    }
    // Every shape is named once, so it lies in one block alone, and is linked nowhere: each
    // block's thread writes the links and mark of its own shapes, which no other thread reads
    // or writes (the walks of group members are over).
    const auto chain = [&](size_t b) {
        const size_t end = std::min(n, (b + 1) * AddBlock);
        for (size_t i = b * AddBlock; i < end; ++i) {
            PrefetchShapeAhead(entries, int(end), int(i));
            Shape *s = entries[i];
            s->prev = i ? entries[i - 1] : tail;
            s->next = i + 1 < n ? entries[i + 1] : nullptr;
            s->walkMark = 0;
        }
    };
    if (!RunInThreadedBlocks(blocks, ThreadedAddSize / AddBlock / 2, chain, 1, AddThreads))
        for (size_t b = 0; b < blocks; ++b)
            chain(b);
    list.AppendRun(entries[0], entries[n - 1], int(n));
    ++Shape::editSerial;
    for (const AddedBlock &b : added) {
        for (const AddedBlock::Setting &e : b.settings) {
            Shape::AddUses(e.setting, e.uses);
            if (e.changed)
                e.setting->changed = true;
        }
        if (links)
            *links += b.links;
    }
    project->modified = true;
    return true;
}

} // namespace

UndoImportShape::UndoImportShape(const QVector<Shape *> &list, const QString &text,
                                 ArrayShape *array)
    : shapes(list), name(text), targetArray(array)
{
    shapes.removeAll(nullptr);
    Enter(true);
}

UndoImportShape::UndoImportShape(Shape *shape, const QString &text, ArrayShape *array)
    : UndoImportShape(QVector<Shape *>{shape}, text, array)
{
}

UndoImportShape::~UndoImportShape()
{
    if (owned)
        DeleteShapes(shapes.constData(), size_t(shapes.size()));
}

void UndoImportShape::Redo()
{
    Enter(false);
}

void UndoImportShape::Enter(bool gatherLinks)
{
    const int count = shapes.size();
    if (!AddAllInThreads(shapes, gatherLinks ? &linkPairs : nullptr)) {
        for (int i = 0; i < count; ++i) {
            PrefetchShapeAhead(shapes.constData(), count, i);
            Shape *s = shapes.at(i);
            if (gatherLinks)
                CollectLinkPairs(s, linkPairs);
            AddShape(s, true);
        }
    }
    if (targetArray) {
        targetArray->AddSources(shapes);
        targetArray->ClaimSources();
    }
    for (const auto &pair : linkPairs)
        AddLink(pair.first, pair.second);
    owned = false;
    Send(LE_ShapesChanged, LE_LayersInUseChanged);
}

void UndoImportShape::Undo()
{
    for (const auto &pair : linkPairs)
        RemoveLink(pair.second);
    const int count = shapes.size();
    for (int i = 0; i < count; ++i) {
        PrefetchShapeAhead(shapes.constData(), count, i);
        Shape *s = shapes.at(i);
        if (targetArray) {
            targetArray->RemoveSource(s, true);
            s->arrayUser = nullptr;
        }
        RemoveShape(s, true);
    }
    DropFromSelection(shapes);
    owned = true;
    Send(LE_ShapesChanged, LE_LayersInUseChanged);
}

// --- duplicate and paste --------------------------------------------------------------------

UndoDuplicateShapes::UndoDuplicateShapes(const QVector<Shape *> &shapes)
{
    selectionBefore = Selection();
    CloneAndAdd(shapes, Point2{0, 0});
    Send(LE_GeometryEdited);
}

UndoDuplicateShapes::~UndoDuplicateShapes()
{
    if (owned)
        DeleteShapes(cloner.clones.data(), cloner.clones.size());
}

void UndoDuplicateShapes::CloneAndAdd(const QVector<Shape *> &shapes, const Point2 &offset)
{
    cloner.project = Doc();
    cloner.Clone(std::vector<Shape *>(shapes.begin(), shapes.end()), 0);
    const bool move = offset.x != 0.0f || offset.y != 0.0f;
    for (Shape *c : cloner.clones) {
        c->SetLocked(false);
        if (move)
            c->Translate(offset);
    }
    cloner.RelinkClones();
    Enter();
}

void UndoDuplicateShapes::RegisterLinks()
{
    for (size_t i = 0; i < cloner.linkHolders.size() && i < cloner.linkTargets.size(); ++i)
        AddLink(cloner.linkHolders[i], cloner.linkTargets[i]);
}

void UndoDuplicateShapes::UnregisterLinks()
{
    for (Shape *t : cloner.linkTargets)
        RemoveLink(t);
}

void UndoDuplicateShapes::Enter()
{
    for (Shape *c : cloner.clones)
        AddShape(c, true);
    RegisterLinks();
    owned = false;
    SetSelection(QVector<Shape *>(cloner.clones.begin(), cloner.clones.end()));
}

void UndoDuplicateShapes::Leave()
{
    UnregisterLinks();
    for (Shape *c : cloner.clones)
        RemoveShape(c, true);
    owned = true;
    SetSelection(selectionBefore);
}

QString UndoDuplicateShapes::Name() const
{
    return QStringLiteral("Duplicate selection");
}

void UndoDuplicateShapes::Undo()
{
    Leave();
    Send(LE_GeometryEdited);
}

void UndoDuplicateShapes::Redo()
{
    Enter();
    Send(LE_GeometryEdited);
}

UndoPasteShapes::UndoPasteShapes(const QVector<Shape *> &shapes, const Point2 &offset)
{
    selectionBefore = Selection();
    CloneAndAdd(shapes, offset);
    Send(LE_LayersInUseChanged, LE_ShapesChanged);
}

QString UndoPasteShapes::Name() const
{
    return QStringLiteral("Paste selection");
}

void UndoPasteShapes::Undo()
{
    Leave();
    Send(LE_LayersInUseChanged, LE_ShapesChanged);
}

void UndoPasteShapes::Redo()
{
    Enter();
    Send(LE_LayersInUseChanged, LE_ShapesChanged);
}

// --- replace --------------------------------------------------------------------------------

namespace {

void SetPartner(Shape *holder, Shape *target)
{
    if (holder->Type() == Shape::Type_Text)
        static_cast<TextShape *>(holder)->followedPath = target;
    else if (holder->Type() == Shape::Type_Bitmap)
        static_cast<BitmapShape *>(holder)->mask = target;
}

// The replacement takes over the links of the shape it replaces, so that no text or bitmap
// keeps pointing at a shape that left the document.
void TransferLinks(Shape *from, Shape *to)
{
    if ((from->editFlags & Shape::Edit_Linked) && from->owner
        && ShapeCloner::LinkPartner(from->owner) == from) {
        Shape *holder = from->owner;
        RemoveLink(from);
        SetPartner(holder, to);
        to->owner = holder;
        to->editFlags |= Shape::Edit_Linked;
        from->owner = nullptr;
        from->editFlags &= quint8(~Shape::Edit_Linked);
        AddLink(holder, to);
        holder->MarkOutlineDirty();
    }
    if (Shape *target = ShapeCloner::LinkPartner(from)) {
        if (from->Type() != to->Type())
            return;
        RemoveLink(target);
        SetPartner(from, nullptr);
        from->editFlags &= quint8(~Shape::Edit_HasLinked);
        SetPartner(to, target);
        to->editFlags |= Shape::Edit_HasLinked;
        target->owner = to;
        AddLink(to, target);
        to->MarkOutlineDirty();
    }
}

} // namespace

UndoReplaceShapes::UndoReplaceShapes(const QVector<Shape *> &olds, const QVector<Shape *> &news,
                                     const QString &text)
    : name(text)
{
    // Pairs are taken once each, so a shape listed twice is neither swapped twice nor
    // deleted twice.
    const int n = qMin(olds.size(), news.size());
    for (int i = 0; i < n; ++i) {
        if (!olds[i] || !news[i] || olds[i] == news[i] || oldShapes.contains(olds[i])
            || newShapes.contains(news[i]) || oldShapes.contains(news[i])
            || newShapes.contains(olds[i]))
            continue;
        // A replacement already in the document would be refused after its partner left.
        if (news[i]->parent || (Doc() && Doc()->ContainsShape(news[i])))
            continue;
        oldShapes.append(olds[i]);
        newShapes.append(news[i]);
    }
    Redo();
}

UndoReplaceShapes::~UndoReplaceShapes()
{
    qDeleteAll(oldOut ? oldShapes : newShapes);
}

void UndoReplaceShapes::Swap(const QVector<Shape *> &a, const QVector<Shape *> &b)
{
    ShapeList *selection = SelectionList();
    for (int i = 0; i < a.size(); ++i) {
        // Counted both ways, so a copy moved to another layer keeps the use counts right.
        // In before out: a layer that keeps its shapes never reads as unused (which would
        // drop it from the cut order).
        InsertShape(b[i], true, a[i]);
        RemoveShape(a[i], true);
        if (selection && a[i]->IsSelected()) {
            ShapeVectorReplace(selection->shapes, a[i], b[i]);
            a[i]->SetSelected(false);
            b[i]->SetSelected(true);
        }
        TransferLinks(a[i], b[i]);
        if (a[i]->arrayUser) {
            ArrayShape *array = a[i]->arrayUser;
            array->ReplaceSource(a[i], b[i], true);
            b[i]->arrayUser = array;
            a[i]->arrayUser = nullptr;
        }
    }
}

void UndoReplaceShapes::Redo()
{
    priorities.Capture();
    Swap(oldShapes, newShapes);
    oldOut = true;
}

void UndoReplaceShapes::Undo()
{
    Swap(newShapes, oldShapes);
    priorities.Restore(); // of layers the replacements left empty
    oldOut = false;
}
