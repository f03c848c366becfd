/*
 * Repeats a list of shapes it does not own over a grid, with a builder that supplies the cell
 * transforms and, on request, real copies. SourcesChanged and NotifyOwner set copiesDirty; methods
 * that need cells call Rebuild, which feeds the builder again only when that flag is set or it is
 * forced. Bounds come from the sources' rectangles mapped by the cells, so they need no copies. A
 * source is tied to the array from two sides, the sources list and the shape's own arrayUser, and
 * AddSource fills only the first.
 */
#include "core/shapes/ArrayShape.h"

#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/TextShape.h"

namespace {

// The rectangle spanned by r's four corners under t.
Rect2 MapRect(const XForm &t, const Rect2 &r)
{
    // Under a rotation any corner can become the extreme one. For the unit square turned by 45
    // degrees, (0,0) and (1,1) alone would span no width, while all four corners give 1.41.
    Rect2 out = Rect2::FromPoint(t.Map({r.x, r.y}));
    Rect2::Include(out, t.Map({r.Right(), r.y}));
    Rect2::Include(out, t.Map({r.x, r.Top()}));
    Rect2::Include(out, t.Map({r.Right(), r.Top()}));
    return out;
}

// Extends r by the start rectangle mapped by every cell except the first.
void ExtendByCells(Rect2 &r, const XFormGrid &cells)
{
    // The start is kept apart because r grows in the loop. With a start of 0..10 and shifts of 20
    // and 40 the result is 0..50; mapping the grown r would give 0..70.
    const Rect2 start = r;
    for (size_t j = 0; j < cells.size(); ++j) {
        for (size_t k = 0; k < cells[j].size(); ++k) {
            if (j == 0 && k == 0)
                continue;
            Rect2::Unite(r, MapRect(cells[j][k], start));
        }
    }
}

// Whether target's bounds are read when shape's are: shape is target, or holds it as a
// group member or array source, at any depth.
bool Reaches(const Shape *shape, const Shape *target, int depth = 0)
{
    if (shape == target)
        return true;
    if (depth > 10000)
        return true; // deeper than any real design: treat as a cycle
    if (shape->Type() == Shape::Type_Group) {
        for (MinNode *n = static_cast<const GroupShape *>(shape)->children.head; n; n = n->next) {
            if (Reaches(static_cast<const Shape *>(n), target, depth + 1))
                return true;
        }
    } else if (shape->Type() == Shape::Type_Array) {
        for (const Shape *s : static_cast<const ArrayShape *>(shape)->sources) {
            if (Reaches(s, target, depth + 1))
                return true;
        }
    }
    return false;
}

} // namespace

ArrayShape::ArrayShape() = default;

ArrayShape::~ArrayShape() = default; // the builder deletes its copies

bool ArrayShape::IsClosed()
{
    if (!(stateFlags & State_ClosedDirty))
        return stateFlags & State_Closed;
    // An array without sources counts as closed; the first open source ends the loop.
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
    copy->builder = GridArrayBuilder::CopySettings(builder);
    copy->Rebuild(true);
    return copy;
}

ArrayShape *ArrayShape::CloneArray() const
{
    auto *copy = new ArrayShape;
    copy->CopyBaseFrom(*this);
    copy->mirrorX = mirrorX;
    copy->mirrorY = mirrorY;
    copy->builder = GridArrayBuilder::CopySettings(builder);
    return copy;
}

void ArrayShape::Rebuild(bool force)
{
    if (!force && !copiesDirty)
        return;
    builder.ClearCopies();
    builder.sources.clear();
    // Carried-along shapes stay in the list, and so count for the bounds, but the builder does not
    // get them.
    for (Shape *s : qAsConst(sources)) {
        if (!(s->sourceFlags & Source_CarriedAlong))
            builder.sources.push_back(s);
    }
    // The mirror flags are handed to the builder and read back after Generate, so a change made
    // there reaches the array.
    builder.seenMirrorX = mirrorX;
    builder.seenMirrorY = mirrorY;
    builder.Generate();
    mirrorX = builder.seenMirrorX;
    mirrorY = builder.seenMirrorY;
    copiesDirty = false;
}

XFormGrid ArrayShape::CellTransforms()
{
    Rebuild(false);
    return builder.cellTransforms;
}

std::vector<Shape *> ArrayShape::TakeGeneratedShapes()
{
    // Rebuild drops the builder's copies, so it has to come before Build and must not run between
    // Build and TakeCopies.
    Rebuild(true);
    if (!builder.Build(selectedSourcesOnly))
        return {};
    return builder.TakeCopies();
}

void ArrayShape::UpdateBounds()
{
    Rebuild(false);
    bounds = Rect2();
    if (sources.isEmpty())
        return;
    bounds = sources.first()->Bounds();
    controlBounds = sources.first()->ControlBounds();
    for (Shape *s : qAsConst(sources)) {
        Rect2::Unite(bounds, s->Bounds());
        Rect2::Unite(controlBounds, s->ControlBounds());
    }
    // The cells map the united rectangle, not each source, so under a rotation the bounds can be
    // larger than the shapes need.
    ExtendByCells(bounds, builder.cellTransforms);
    ExtendByCells(controlBounds, builder.cellTransforms);
}

void ArrayShape::AddOutputBounds(const XForm &extra, Rect2 &rect, bool &found,
                                 bool ignoreOutput, bool ignoreFrame)
{
    if (sources.isEmpty())
        return;
    // Collected apart from rect, since ExtendByCells would otherwise also repeat what earlier
    // shapes put there.
    Rect2 local;
    bool localFound = false;
    for (Shape *s : qAsConst(sources)) {
        if (selectedSourcesOnly && !s->IsSelected())
            continue;
        s->AddOutputBounds(extra, local, localFound, ignoreOutput, ignoreFrame);
    }
    if (!localFound)
        return;
    Rebuild(false);
    ExtendByCells(local, builder.cellTransforms);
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
    // NotifyOwner has set this already, but a Rebuild during the notification would clear it
    // again.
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
    // AddSource checks the linked shape for cycles and follows its links in turn. Shapes that link
    // each other come to an end because each is in the list before its links are followed. The
    // outer call does the notifying.
    if (linked)
        AddSource(linked, false, true);
}

bool ArrayShape::CanRepeat(const Shape *shape) const
{
    return shape && !Reaches(shape, this);
}

void ArrayShape::AddSource(Shape *shape, bool notify, bool carriedAlong)
{
    if (!shape)
        return;
    if (!HasSource(shape) && !CanRepeat(shape))
        return;
    if (HasSource(shape)) {
        // Being added in its own right wins over being carried along, and not the other way round:
        // a full source met again as some bitmap's mask stays a full source.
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
        if (!CanRepeat(shape))
            continue;
        shape->sourceFlags &= quint8(~Source_CarriedAlong);
        if (!HasSource(shape)) {
            sources.append(shape);
            AddLinkedOf(shape);
        }
    }
    // One notification serves the whole batch. The claim then covers the entire list, linked
    // shapes and earlier sources included.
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
        // Only the back pointers are cleared; the list keeps its entries, so ClaimSources can take
        // the same shapes again.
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
    // A shape that was not in the list changes nothing, and the answer still tells only whether
    // sources remain.
    return !sources.isEmpty();
}

bool ArrayShape::ReplaceSource(Shape *oldShape, Shape *newShape, bool notify)
{
    const int at = sources.indexOf(oldShape);
    // Both tests come before the first write, so a refused replacement leaves the list and both
    // shapes as they were.
    if (at < 0 || !CanRepeat(newShape))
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
