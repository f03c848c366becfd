/*
 * Undo steps for the selection, locks, single values, draw order and the settings of a few shape
 * kinds. Each constructor notes the old state and makes the change at once, so a step is in force
 * as soon as it exists. Later undos and redos write the old or the new state and then send events
 * so that listeners catch up. The steps hold plain pointers to shapes and use them without a
 * check, so those shapes must outlive them.
 */
#include "core/undo/UndoSelection.h"

#include "core/shapes/GroupShape.h"
#include "core/shapes/PolygonShape.h"
#include "core/shapes/QrCodeShape.h"
#include "core/shapes/RectShape.h"
#include "core/shapes/ShapeList.h"
#include "core/shapes/ShapePrefetch.h"
#include "core/undo/UndoSupport_p.h"

#include <cmath>

using namespace undo_p;

// --- selection ------------------------------------------------------------------------------

UndoChangeSelection::UndoChangeSelection(const QVector<Shape *> &selection)
    : newSelection(selection), oldSelection(Selection())
{
    // oldSelection was read in the initialiser list, before this call replaces the selection.
    SetSelection(newSelection);
}

UndoChangeSelection::UndoChangeSelection(const ShapeList &selection)
    : UndoChangeSelection(selection.Shapes())
{
}

UndoChangeSelection::UndoChangeSelection(Shape *shape)
    : UndoChangeSelection(QVector<Shape *>{shape})
{
}

QString UndoChangeSelection::Name() const
{
    if (newSelection.isEmpty())
        return QStringLiteral("Clear selection");
    return newSelection.size() == 1 ? QStringLiteral("Select object")
                                    : QStringLiteral("Select objects");
}

void UndoChangeSelection::Undo()
{
    SetSelection(oldSelection);
}

void UndoChangeSelection::Redo()
{
    SetSelection(newSelection);
}

// --- locks ----------------------------------------------------------------------------------

UndoChangeShapeLocks::UndoChangeShapeLocks(const QVector<Shape *> &list, bool on) : lock(on)
{
    // One pass that takes each shape whose flag differs and sets it (a shape given twice is
    // taken once): what the redo does after.
    const int n = list.size();
    for (int i = 0; i < n; ++i) {
        PrefetchShapeAhead(list.constData(), n, i);
        Shape *s = list.at(i);
        if (s && s->IsLocked() != lock) {
            shapes.append(s);
            // Read before the flag is set. As only shapes whose flag differs are taken, this is
            // the opposite of lock for each of them.
            wasLocked.append(s->IsLocked());
            s->SetLocked(lock);
        }
    }
    Send(LE_ShapePropertiesChanged, LE_ShapesChanged);
}

QString UndoChangeShapeLocks::Name() const
{
    return lock ? QStringLiteral("Lock Shapes") : QStringLiteral("Unlock Shapes");
}

void UndoChangeShapeLocks::Undo()
{
    const int n = shapes.size();
    for (int i = 0; i < n; ++i) {
        PrefetchShapeAhead(shapes.constData(), n, i);
        // No null check is needed, as the constructor took no null entries.
        shapes[i]->SetLocked(wasLocked[i]);
    }
    Send(LE_ShapePropertiesChanged, LE_ShapesChanged);
}

void UndoChangeShapeLocks::Redo()
{
    const int n = shapes.size();
    for (int i = 0; i < n; ++i) {
        PrefetchShapeAhead(shapes.constData(), n, i);
        shapes[i]->SetLocked(lock);
    }
    Send(LE_ShapePropertiesChanged, LE_ShapesChanged);
}

// --- properties -----------------------------------------------------------------------------

UndoChangeShapeProperties::UndoChangeShapeProperties(Shape *shape, qint32 idx,
                                                     const TaggedValue &value, bool withEvents)
    : index(idx), notify(withEvents), newValue(value)
{
    // Kinds 0 and 1 are written as integers, and anything else becomes 2, a float: kind 7 turns
    // into 2. This must come before CollectShapes, which copies the kind into the old values so
    // that Write reads the union member that was filled.
    if (newValue.kind != 0 && newValue.kind != 1)
        newValue.kind = 2;
    // Without a shape the lists stay empty, and Redo does no more than send the events if asked.
    if (shape)
        CollectShapes(shape);
    Redo();
}

QString UndoChangeShapeProperties::Name() const
{
    return QStringLiteral("Edit Value");
}

// Notes the shape's value and then, for a group, those of its children at every depth: a group of
// two paths gives three entries. shapes and oldValues grow together, so one index serves both. A
// getter that leaves its argument alone gives an old value of 0.
void UndoChangeShapeProperties::CollectShapes(Shape *shape)
{
    TaggedValue old;
    old.kind = newValue.kind;
    if (old.kind == 2) {
        float f = 0.0f;
        shape->GetFloatProperty(index, f);
        old.value.f = f;
    } else {
        int i = 0;
        shape->GetIntProperty(index, i);
        old.value.i = i;
    }
    shapes.append(shape);
    oldValues.append(old);
    if (shape->IsGroup())
        for (MinNode *n = static_cast<GroupShape *>(shape)->children.head; n; n = n->next)
            CollectShapes(static_cast<Shape *>(n));
}

void UndoChangeShapeProperties::Write(Shape *shape, const TaggedValue &value)
{
    if (value.kind == 2)
        shape->SetFloatProperty(index, value.value.f);
    else
        shape->SetIntProperty(index, value.value.i);
}

void UndoChangeShapeProperties::Redo()
{
    for (Shape *s : shapes)
        Write(s, newValue);
    if (notify)
        Send(LE_ShapePropertiesChanged, LE_ShapesChanged);
}

void UndoChangeShapeProperties::Undo()
{
    // The order is that of collecting, so each child's own old value is written after its group's.
    for (int i = 0; i < shapes.size(); ++i)
        Write(shapes[i], oldValues[i]);
    if (notify)
        Send(LE_ShapePropertiesChanged, LE_ShapesChanged);
}

// --- draw order -----------------------------------------------------------------------------

UndoChangeDrawOrder::UndoChangeDrawOrder(const QVector<Shape *> &list, bool fwd, bool end)
    : forward(fwd), toEnd(end)
{
    // A shape with no neighbour on the side it would move to is left out: moving A, B, C forward
    // takes only A and B.
    for (Shape *s : list)
        if (s && (forward ? s->next : s->prev))
            shapes.append(s);
    Redo();
}

QString UndoChangeDrawOrder::Name() const
{
    return forward ? QStringLiteral("Move selection forward")
                   : QStringLiteral("Move selection back");
}

void UndoChangeDrawOrder::Redo()
{
    Project *p = Doc();
    anchors.resize(0);
    for (Shape *s : shapes) {
        // The neighbour is read just before this shape moves, after the moves of the shapes ahead
        // of it in the list. It is therefore right only if the undo goes through the moves
        // backwards. One anchor is noted for each shape even without a project, to keep the lists
        // level.
        Shape *prev = Prev(s);
        anchors.append(prev);
        if (!p)
            continue;
        if (toEnd) {
            p->RemoveShape(s, false);
            // InsertShape puts the shape after the one given, or first when given null. LastShape
            // is asked after the removal, so it cannot be the shape itself.
            p->InsertShape(s, false, forward ? p->LastShape() : nullptr);
        } else if (forward) {
            // The neighbour must be found while the shape is still in the list. In A, B, C, moving
            // A puts it after B: B, A, C.
            if (Shape *n = Next(s)) {
                p->RemoveShape(s, false);
                p->InsertShape(s, false, n);
            }
        } else if (prev) {
            p->RemoveShape(s, false);
            // One step back means going after the neighbour before the previous one. In A, B, C,
            // moving C puts it after A, giving A, C, B; moving B finds nothing before A and puts B
            // first.
            p->InsertShape(s, false, Prev(prev) ? Prev(prev) : nullptr);
        }
    }
    Send(LE_GeometryEdited);
}

void UndoChangeDrawOrder::Undo()
{
    // Each move is undone by putting the shape back after the neighbour it had, newest move
    // first, which restores the order of every moved shape.
    if (Project *p = Doc()) {
        for (int i = qMin(shapes.size(), anchors.size()) - 1; i >= 0; --i) {
            p->RemoveShape(shapes[i], false);
            // A null anchor means the shape was the first, and it becomes the first again.
            p->InsertShape(shapes[i], false, anchors[i]);
        }
    }
    Send(LE_GeometryEdited);
}

// --- events ---------------------------------------------------------------------------------

UndoShapeLEEvents::UndoShapeLEEvents()
{
    Redo();
}

void UndoShapeLEEvents::Undo()
{
    Redo();
}

// The step holds no state: undo and redo send the same events, so listeners refresh in either
// direction.
void UndoShapeLEEvents::Redo()
{
    Send(LE_ShapePropertiesChanged, LE_ShapesChanged);
}

// --- QR code --------------------------------------------------------------------------------

UndoChangeQrSettings::UndoChangeQrSettings(QrCodeShape *qr, const QByteArray &content,
                                           bool variable, qint32 offset, qint32 correction)
    : shape(qr), oldContent(qr->payload), newContent(content), oldVariable(qr->variable),
      newVariable(variable), oldOffset(qr->variableOffset), newOffset(offset),
      oldCorrection(qr->errorCorrection), newCorrection(correction)
{
    // The old settings were copied from the shape in the initialiser list, before this overwrites
    // them.
    Redo();
}

QString UndoChangeQrSettings::Name() const
{
    return QStringLiteral("Edit QrCode Settings");
}

// Writes all four settings whichever of them differ, and sends one event after the last, so
// listeners do not see a half-changed code.
void UndoChangeQrSettings::Apply(const QByteArray &content, bool variable, qint32 offset,
                                 qint32 correction)
{
    shape->SetPayload(content);
    shape->MarkOutlineDirty();
    shape->InvalidateAll();
    shape->SetVariable(variable);
    shape->MarkOutlineDirty();
    shape->InvalidateAll();
    // This is a plain field, so the two calls after it are what marks the shape as changed.
    shape->variableOffset = offset;
    shape->MarkOutlineDirty();
    shape->InvalidateAll();
    shape->SetErrorCorrection(correction);
    shape->InvalidateAll();
    shape->MarkOutlineDirty();
    Send(LE_GeometryEdited);
}

void UndoChangeQrSettings::Undo()
{
    Apply(oldContent, oldVariable, oldOffset, oldCorrection);
}

void UndoChangeQrSettings::Redo()
{
    Apply(newContent, newVariable, newOffset, newCorrection);
}

// --- polygon sides and corner radius --------------------------------------------------------

UndoChangePolygonSides::UndoChangePolygonSides(PolygonShape *polygon, qint32 sides)
{
    shape = polygon;
    // Read before Apply overwrites it.
    oldValue.i = polygon->sides;
    newValue.i = sides;
    Apply(newValue.i);
}

QString UndoChangePolygonSides::Name() const
{
    return QStringLiteral("Set polygon sides");
}

void UndoChangePolygonSides::SendEvents()
{
    // The shape is marked before the events go out, so whoever reads it on receiving them finds it
    // already marked.
    shape->InvalidateAll();
    shape->MarkOutlineDirty();
    SendLaserEvent(LE_GeometryEdited);
    SendLaserEvent(LE_ShapePropertiesChanged);
    SendLaserEvent(LE_SelectionGeometryChanged);
}

void UndoChangePolygonSides::Apply(qint32 raw)
{
    static_cast<PolygonShape *>(shape)->sides = raw;
    SendEvents();
}

bool UndoChangePolygonSides::MergeWith(UndoNode *previous)
{
    // Same kind of handle on the same shape only: a stray merge would restore a value of
    // another shape.
    if (!previous || previous->TypeId() != 8)
        return false;
    // The cast relies on the type check just above it.
    auto *prev = static_cast<UndoChangePolygonSides *>(previous);
    if (prev->shape != shape || prev->shape->Type() != shape->Type())
        return false;
    // This step takes over the older starting value: 5 to 6 followed by 6 to 7 becomes one step
    // from 5 to 7. newValue is already the latest and stays.
    oldValue = prev->oldValue;
    return true;
}

UndoChangeRectCornerRadius::UndoChangeRectCornerRadius(RectShape *rect, float radius)
{
    shape = rect;
    oldValue.f = rect->cornerRadius;
    newValue.f = radius;
    // Apply takes an integer, so the float's bits are passed through the union and not its value:
    // 1.0 travels as 1065353216, and a radius of 2.5 is not cut to 2.
    Apply(newValue.i);
}

QString UndoChangeRectCornerRadius::Name() const
{
    // The name follows the new radius: going from 3 to 0 is a clearing.
    return newValue.f != 0.0f ? QStringLiteral("Set corner radius")
                              : QStringLiteral("Clear corner radius");
}

void UndoChangeRectCornerRadius::Apply(qint32 raw)
{
    // Turns the bits back into the float they came from; a plain conversion of raw would give a
    // huge radius.
    Raw r;
    r.i = raw;
    static_cast<RectShape *>(shape)->cornerRadius = r.f;
    SendEvents();
}
