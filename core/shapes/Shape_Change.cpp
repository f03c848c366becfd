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

bool Shape::BoundsFollowTranslation() const
{
    // Groups, arrays and texts derive their bounds from other shapes; linked shapes from
    // their partners.
    if (parent || (stateFlags & (State_BoundsDirty | State_ControlBoundsDirty))
        || (editFlags & Edit_HasLinked))
        return false;
    const int type = Type();
    return type != Type_Group && type != Type_Array && type != Type_Text;
}

void Shape::ShiftBounds(const Point2 &offset)
{
    bounds.x += offset.x;
    bounds.y += offset.y;
    controlBounds.x += offset.x;
    controlBounds.y += offset.y;
    stateFlags &= quint8(~(State_BoundsDirty | State_ControlBoundsDirty));
}

void Shape::SetXForm(const XForm &xf)
{
    // A move alone shifts the bounds instead of walking the geometry again; setting the same
    // transform again still recomputes them.
    const Point2 offset(xf.dx - xform.dx, xf.dy - xform.dy);
    const bool shift = xf.m11 == xform.m11 && xf.m12 == xform.m12 && xf.m21 == xform.m21
                       && xf.m22 == xform.m22 && (offset.x != 0.0f || offset.y != 0.0f)
                       && BoundsFollowTranslation();
    xform = xf;
    PlacementChanged();
    if (shift)
        ShiftBounds(offset);
}

void Shape::Translate(const Point2 &offset)
{
    const bool shift = (offset.x != 0.0f || offset.y != 0.0f) && BoundsFollowTranslation();
    XForm::Translate(xform, offset);
    ++editSerial;
    // Bounds follow at once so that readers during a drag see the moved rectangle.
    bounds.x += offset.x;
    bounds.y += offset.y;
    PlacementChanged();
    if (shift) {
        controlBounds.x += offset.x;
        controlBounds.y += offset.y;
        stateFlags &= quint8(~(State_BoundsDirty | State_ControlBoundsDirty));
    }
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
