/*
 * Answers shape queries for a group by walking its child list and asking the children, and passes
 * changes to the group down to them. Linking goes through CanAdopt, which keeps the tree free of
 * cycles and of shared nodes. After an edit made with notify, ChildrenChanged marks the group,
 * invalidates the children and then tells the owner. The closed state is cached in stateFlags, and
 * Bounds() and ControlBounds() serve as early rejections before a walk.
 */
#include "core/shapes/GroupShape.h"

#include "core/document/CutSetting.h"

namespace {

// The cast is unchecked, so nothing but a Shape may ever be linked into children.
inline Shape *AsShape(MinNode *n)
{
    return static_cast<Shape *>(n);
}

} // namespace

GroupShape::GroupShape() = default;

GroupShape::~GroupShape() = default; // the owning list deletes the children

// State_Closed means something only while State_ClosedDirty is clear. The walk stops at the first
// open child, and an empty group counts as closed.
bool GroupShape::IsClosed()
{
    if (!(stateFlags & State_ClosedDirty))
        return stateFlags & State_Closed;
    bool closed = true;
    for (MinNode *n = children.head; n && closed; n = n->next)
        closed = AsShape(n)->IsClosed();
    if (closed)
        stateFlags |= State_Closed;
    else
        stateFlags &= quint8(~State_Closed);
    stateFlags &= quint8(~State_ClosedDirty);
    return closed;
}

Shape *GroupShape::Clone() const
{
    auto *copy = new GroupShape;
    copy->CopyBaseFrom(*this);
    QVector<Shape *> clones;
    for (MinNode *n = children.head; n; n = n->next)
        clones.append(AsShape(n)->Clone());
    // The clones are linked without notification and the copy is invalidated once, after the last
    // one.
    copy->AddChildren(clones, true);
    return copy;
}

void GroupShape::UpdateBounds()
{
    bounds = Rect2();
    Shape *first = FirstChild();
    if (!first)
        return;
    // Starting from the first child keeps the default rectangle out of the union: children
    // spanning x 10 to 20 and 30 to 40 give 10 to 40. The loop visits the first child again, which
    // changes nothing.
    bounds = first->Bounds();
    controlBounds = first->ControlBounds();
    for (MinNode *n = children.head; n; n = n->next) {
        Shape *child = AsShape(n);
        Rect2::Unite(bounds, child->Bounds());
        Rect2::Unite(controlBounds, child->ControlBounds());
    }
}

void GroupShape::AddOutputBounds(const XForm &extra, Rect2 &rect, bool &found,
                                 bool ignoreOutput, bool ignoreFrame)
{
    for (MinNode *n = children.head; n; n = n->next)
        AsShape(n)->AddOutputBounds(extra, rect, found, ignoreOutput, ignoreFrame);
}

// Each child's bounds are tested before its own, possibly costlier, hit test. One hit child is
// enough, and an empty group is never hit.
bool GroupShape::HitTestRect(const Rect2 &rect, bool includeHidden)
{
    if (!Rect2::Intersects(Bounds(), rect))
        return false;
    for (MinNode *n = children.head; n; n = n->next) {
        Shape *child = AsShape(n);
        if (Rect2::Intersects(child->Bounds(), rect) && child->HitTestRect(rect, includeHidden))
            return true;
    }
    return false;
}

bool GroupShape::HitTestPoint(const Point2 &pt, float tolerance, PathShape **hit,
                              bool includeHidden)
{
    if (!Rect2::ContainsWithin(Bounds(), pt, tolerance))
        return false;
    // Children are tried in list order and the first hit ends the search, so with overlapping
    // children the earlier one wins.
    for (MinNode *n = children.head; n; n = n->next) {
        Shape *child = AsShape(n);
        if (Rect2::ContainsWithin(child->Bounds(), pt, tolerance)
            && child->HitTestPoint(pt, tolerance, hit, includeHidden))
            return true;
    }
    return false;
}

void GroupShape::FindSnapPoints(const Point2 &pt, float tolerance, QVector<SnapPoint> &out,
                                int flags)
{
    if ((flags & Snap_NoGroups) || (IsLocked() && (flags & Snap_SkipLocked)))
        return;
    // Control bounds are used here, not the plain bounds of the hit tests. Every child in reach
    // may add points, as the walk does not stop at the first.
    if (!Rect2::ContainsWithin(ControlBounds(), pt, tolerance))
        return;
    for (MinNode *n = children.head; n; n = n->next) {
        Shape *child = AsShape(n);
        if (Rect2::ContainsWithin(child->ControlBounds(), pt, tolerance))
            child->FindSnapPoints(pt, tolerance, out, flags);
    }
}

// One visible child makes the group visible. An empty group is hidden and, by IsOutputEnabled, has
// no output.
bool GroupShape::IsHidden() const
{
    for (MinNode *n = children.head; n; n = n->next) {
        if (!AsShape(n)->IsHidden())
            return false;
    }
    return true;
}

bool GroupShape::IsOutputEnabled() const
{
    for (MinNode *n = children.head; n; n = n->next) {
        if (AsShape(n)->IsOutputEnabled())
            return true;
    }
    return false;
}

void GroupShape::InvalidateChildren()
{
    for (MinNode *n = children.head; n; n = n->next)
        InvalidateChild(AsShape(n));
}

// Runs two rounds of marking, placement first and then form, each followed by MarkChanged and
// NotifyOwner. The descent into a child group happens in the first round, before the child's own
// form marks.
void GroupShape::InvalidateChild(Shape *child)
{
    child->SetPlacementMarks();
    child->MarkChanged();
    child->InvalidateChildren();
    child->NotifyOwner();
    child->SetFormMarks();
    child->MarkChanged();
    child->NotifyOwner();
}

void GroupShape::SetXForm(const XForm &xf)
{
    // The children are placed inside the group's transform, so whatever they derived from the old
    // one is stale once it is stored.
    Shape::SetXForm(xf);
    InvalidateChildren();
}

void GroupShape::Translate(const Point2 &offset)
{
    Shape::Translate(offset);
    InvalidateChildren();
}

// Child groups are entered whatever their own setting is. Leaves are compared with the setting
// passed in by the outermost group, so those on another setting keep their marks.
void GroupShape::WalkChanged(const GroupShape *group, const CutSetting *setting, bool mark)
{
    for (MinNode *n = group->children.head; n; n = n->next) {
        Shape *child = AsShape(n);
        if (child->Type() == Type_Group) {
            WalkChanged(static_cast<GroupShape *>(child), setting, mark);
        } else if (child->cutSetting == setting) {
            if (mark)
                child->MarkChanged();
            else
                child->ClearChanged();
        }
    }
}

void GroupShape::MarkChanged()
{
    if (cutSetting)
        WalkChanged(this, cutSetting, true);
}

void GroupShape::ClearChanged()
{
    if (cutSetting)
        WalkChanged(this, cutSetting, false);
}

bool GroupShape::IsClosedArea()
{
    for (MinNode *n = children.head; n; n = n->next) {
        if (!AsShape(n)->IsClosedArea())
            return false;
    }
    return true;
}

void GroupShape::ChildrenChanged()
{
    SetPlacementMarks();
    MarkChanged();
    InvalidateChildren();
    NotifyOwner();
}

bool GroupShape::CanAdopt(const Shape *child) const
{
    // A node sits in one list only (a linked neighbour shows it is in one already), and a
    // group inside itself would never end a walk.
    if (!child || child->parent || child->next || child->prev)
        return false;
    // The walk starts at this group, so it refuses the group itself as well as its ancestors. With
    // A holding B holding C, adding A to C climbs C, B, A and stops there.
    for (const Shape *g = this; g; g = g->parent) {
        if (g == child)
            return false;
    }
    return true;
}

bool GroupShape::AddChild(Shape *child, bool notify)
{
    if (!CanAdopt(child))
        return false;
    children.AddTail(child);
    child->parent = this;
    ++editSerial;
    if (notify)
        ChildrenChanged();
    return true;
}

// A refused shape does not stop the rest. A shape listed twice is linked once, since its parent is
// set by then: a, a, b returns 2.
int GroupShape::AddChildren(const QVector<Shape *> &list, bool notify)
{
    // Every notification sets the same marks, so one after the last append leaves the
    // state that one per append would.
    int linked = 0;
    for (Shape *child : list) {
        if (AddChild(child, false))
            ++linked;
    }
    if (notify && linked > 0)
        ChildrenChanged();
    return linked;
}

bool GroupShape::InsertChildAfter(Shape *child, Shape *sibling, bool notify)
{
    // All checks come before any linking, so a refusal leaves the list untouched. A child can't be
    // its own sibling here, as one must have no parent and the other must have this group.
    if (!CanAdopt(child) || (sibling && sibling->parent != this))
        return false;
    children.InsertAfter(sibling, child);
    child->parent = this;
    ++editSerial;
    if (notify)
        ChildrenChanged();
    return true;
}

void GroupShape::RemoveChild(Shape *child, bool notify)
{
    if (!child || child->parent != this)
        return;
    children.Remove(child);
    child->SetPlacementMarks();
    // The parent is cleared before the calls below, so they run on a shape already detached. This
    // group hears of the removal only through ChildrenChanged.
    child->parent = nullptr;
    child->MarkChanged();
    child->InvalidateChildren();
    child->NotifyOwner();
    if (notify)
        ChildrenChanged();
}

// Depth first, in list order: a, (b, c), d gives a, b, c, d. Child groups are not listed
// themselves, and the pointers stay owned by their groups.
std::vector<Shape *> GroupShape::CollectLeaves() const
{
    std::vector<Shape *> leaves;
    for (MinNode *n = children.head; n; n = n->next) {
        Shape *child = AsShape(n);
        if (child->Type() == Type_Group) {
            const std::vector<Shape *> inner = static_cast<GroupShape *>(child)->CollectLeaves();
            leaves.insert(leaves.end(), inner.begin(), inner.end());
        } else {
            leaves.push_back(child);
        }
    }
    return leaves;
}

// Child groups count along with their contents, so a, (b, c), d gives 5.
int GroupShape::CountDeep() const
{
    int count = 0;
    for (MinNode *n = children.head; n; n = n->next) {
        Shape *child = AsShape(n);
        ++count;
        if (child->Type() == Type_Group)
            count += static_cast<GroupShape *>(child)->CountDeep();
    }
    return count;
}

// Compares by identity at every depth. The group does not contain itself, and null is never found.
bool GroupShape::ContainsDeep(const Shape *shape) const
{
    for (MinNode *n = children.head; n; n = n->next) {
        Shape *child = AsShape(n);
        if (child == shape)
            return true;
        if (child->Type() == Type_Group && static_cast<GroupShape *>(child)->ContainsDeep(shape))
            return true;
    }
    return false;
}
