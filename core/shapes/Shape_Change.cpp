#include "core/shapes/Shape.h"

#include "core/document/CutSetting.h"
#include "core/shapes/ArrayShape.h"

// The change protocol: data changed, marks set, then MarkChanged, InvalidateChildren
// (placement only) and NotifyOwner. Nothing here tells the parent group.

void Shape::InvalidateChildren() {}

void Shape::PlacementChanged()
{
    SetPlacementMarks();
    MarkChanged();
    InvalidateChildren();
    NotifyOwner();
}

void Shape::InvalidateAll()
{
    PlacementChanged();
}

void Shape::MarkOutlineDirty()
{
    SetFormMarks();
    MarkChanged();
    NotifyOwner();
}

void Shape::PropertyChanged()
{
    SetFormMarks();
    MarkChanged();
    NotifyOwner();
    stateFlags |= State_BoundsDirty;
    ++editSerial;
}

void Shape::SetXForm(const XForm &xf)
{
    xform = xf;
    PlacementChanged();
}

void Shape::Translate(const Point2 &offset)
{
    XForm::Translate(xform, offset);
    ++editSerial;
    // Bounds follow at once so that readers during a drag see the moved rectangle.
    bounds.x += offset.x;
    bounds.y += offset.y;
    PlacementChanged();
}

void Shape::MarkChanged()
{
    editFlags |= Edit_Changed;
    if (cutSetting)
        cutSetting->changed = true;
}

void Shape::ClearChanged()
{
    editFlags &= quint8(~Edit_Changed);
    if (cutSetting)
        cutSetting->changed = false;
}

void Shape::NotifyOwner()
{
    if (arrayUser) {
        Shape *array = arrayUser;
        array->SetPlacementMarks();
        array->MarkChanged();
        array->InvalidateChildren();
        array->NotifyOwner();
    }
    if ((editFlags & Edit_Linked) && owner && !(owner->stateFlags & State_OutlineDirty)) {
        // Setting the form marks first makes the owner's outline dirty, which also stops
        // a cycle of linked shapes from notifying each other again.
        owner->SetFormMarks();
        owner->MarkChanged();
        owner->NotifyOwner();
        owner->SetPlacementMarks();
        owner->MarkChanged();
        owner->InvalidateChildren();
        owner->NotifyOwner();
    }
}
