#include "core/undo/UndoAddShapes.h"

#include "core/base/PointerSet.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/ShapeList.h"
#include "core/shapes/ShapePrefetch.h"
#include "core/shapes/TextShape.h"
#include "core/undo/UndoSupport_p.h"

#include <QCoreApplication>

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
    for (int i = 0; i < count; ++i) {
        PrefetchShapeAhead(shapes.constData(), count, i);
        Shape *s = shapes.at(i);
        if (gatherLinks)
            CollectLinkPairs(s, linkPairs);
        AddShape(s, true);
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
