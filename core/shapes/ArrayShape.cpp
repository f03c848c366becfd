#include "core/shapes/ArrayShape.h"

#include "core/shapes/BitmapShape.h"
#include "core/shapes/TextShape.h"

ArrayShape::ArrayShape() = default;

ArrayShape::~ArrayShape() = default;

bool ArrayShape::IsClosed()
{
    if (!(stateFlags & State_ClosedDirty))
        return stateFlags & State_Closed;
    bool closed = true;
    for (int i = 0; i < sources.size() && closed; ++i)
        closed = sources[i]->IsClosed();
    if (closed)
        stateFlags |= State_Closed;
    else
        stateFlags &= quint8(~State_Closed);
    stateFlags &= quint8(~State_ClosedDirty);
    return closed;
}

Shape *ArrayShape::Clone() const
{
    auto *copy = new ArrayShape;
    copy->CopyBaseFrom(*this);
    copy->mirrorX = mirrorX;
    copy->mirrorY = mirrorY;
    copy->sources = sources; // the same shapes; the copy claims them when it is used
    return copy;
}

void ArrayShape::UpdateBounds()
{
    bounds = Rect2();
    if (sources.isEmpty())
        return;
    bounds = sources.first()->Bounds();
    controlBounds = sources.first()->ControlBounds();
    for (Shape *s : qAsConst(sources)) {
        Rect2::Unite(bounds, s->Bounds());
        Rect2::Unite(controlBounds, s->ControlBounds());
    }
}

void ArrayShape::AddOutputBounds(const XForm &extra, Rect2 &rect, bool &found,
                                 bool ignoreOutput, bool ignoreFrame)
{
    if (sources.isEmpty())
        return;
    Rect2 local;
    bool localFound = false;
    for (Shape *s : qAsConst(sources)) {
        if (selectedSourcesOnly && !s->IsSelected())
            continue;
        s->AddOutputBounds(extra, local, localFound, ignoreOutput, ignoreFrame);
    }
    if (!localFound)
        return;
    if (found) {
        Rect2::Unite(rect, local);
    } else {
        rect = local;
        found = true;
    }
}

bool ArrayShape::IsOutputEnabled() const
{
    for (Shape *s : sources) {
        if (s->IsOutputEnabled())
            return true;
    }
    return false;
}

void ArrayShape::NotifyOwner()
{
    copiesDirty = true;
    Shape::NotifyOwner();
}

void ArrayShape::SourcesChanged()
{
    SetPlacementMarks();
    MarkChanged();
    InvalidateChildren();
    NotifyOwner();
    copiesDirty = true;
}

void ArrayShape::AddLinkedOf(Shape *shape)
{
    if (!(shape->editFlags & Edit_HasLinked))
        return;
    Shape *linked = nullptr;
    if (shape->Type() == Type_Text)
        linked = static_cast<TextShape *>(shape)->followedPath;
    else if (shape->Type() == Type_Bitmap)
        linked = static_cast<BitmapShape *>(shape)->mask;
    if (linked)
        AddSource(linked, false, true);
}

void ArrayShape::AddSource(Shape *shape, bool notify, bool carriedAlong)
{
    if (!shape)
        return;
    if (HasSource(shape)) {
        if (!carriedAlong)
            shape->sourceFlags &= quint8(~Source_CarriedAlong);
        return;
    }
    if (carriedAlong)
        shape->sourceFlags |= Source_CarriedAlong;
    else
        shape->sourceFlags &= quint8(~Source_CarriedAlong);
    sources.append(shape);
    AddLinkedOf(shape);
    if (notify)
        SourcesChanged();
}

void ArrayShape::AddSources(const QVector<Shape *> &shapes)
{
    for (Shape *shape : shapes) {
        if (!shape)
            continue;
        shape->sourceFlags &= quint8(~Source_CarriedAlong);
        if (!HasSource(shape)) {
            sources.append(shape);
            AddLinkedOf(shape);
        }
    }
    SourcesChanged();
    ClaimSources();
}

void ArrayShape::ClaimSources()
{
    for (Shape *s : qAsConst(sources)) {
        s->SetPlacementMarks();
        s->arrayUser = this;
        s->MarkChanged();
        s->InvalidateChildren();
        s->NotifyOwner();
    }
}

void ArrayShape::ReleaseSources()
{
    for (Shape *s : qAsConst(sources)) {
        s->SetPlacementMarks();
        s->arrayUser = nullptr;
        s->MarkChanged();
        s->InvalidateChildren();
        s->NotifyOwner();
    }
}

bool ArrayShape::RemoveSource(Shape *shape, bool notify)
{
    const int at = sources.indexOf(shape);
    if (at >= 0) {
        sources.remove(at);
        shape->SetPlacementMarks();
        shape->MarkChanged();
        shape->InvalidateChildren();
        shape->NotifyOwner();
        if (notify)
            SourcesChanged();
    }
    return !sources.isEmpty();
}

bool ArrayShape::ReplaceSource(Shape *oldShape, Shape *newShape, bool notify)
{
    const int at = sources.indexOf(oldShape);
    if (at < 0 || !newShape)
        return false;
    sources[at] = newShape;
    oldShape->arrayUser = nullptr;
    newShape->SetPlacementMarks();
    newShape->arrayUser = this;
    newShape->MarkChanged();
    newShape->InvalidateChildren();
    newShape->NotifyOwner();
    if (notify)
        SourcesChanged();
    return true;
}
