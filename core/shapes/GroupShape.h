#pragma once

#include "core/shapes/Shape.h"

#include <vector>

// An ordered, owning list of child shapes, each placed by its own transform inside the
// group's. A child's change never reaches the group; the group is refreshed only when it
// is itself invalidated.
class GroupShape : public Shape
{
public:
    GroupShape();
    ~GroupShape() override;

    int Type() const override { return Type_Group; }
    PathShape *OutlinePath() override { return nullptr; }
    bool IsClosed() override;
    Shape *Clone() const override;
    void UpdateBounds() override;
    void AddOutputBounds(const XForm &extra, Rect2 &rect, bool &found, bool ignoreOutput,
                         bool ignoreFrame) override;
    bool HitTestRect(const Rect2 &rect, bool includeHidden) override;
    bool HitTestPoint(const Point2 &pt, float tolerance, PathShape **hit,
                      bool includeHidden) override;
    void FindSnapPoints(const Point2 &pt, float tolerance, QVector<SnapPoint> &out,
                        int flags) override;
    bool IsHidden() const override;
    bool IsOutputEnabled() const override;
    void InvalidateChildren() override;
    // What InvalidateChildren does to each child, for one child.
    static void InvalidateChild(Shape *child);
    void SetXForm(const XForm &xf) override;
    void Translate(const Point2 &offset) override;
    void MarkChanged() override;
    void ClearChanged() override;
    bool IsClosedArea() override;

    // Links child at the end; with notify the group is invalidated. Refused (false): null,
    // a child of some group, the group itself or one of its ancestors.
    bool AddChild(Shape *child, bool notify);
    // Links each child at the end as AddChild does, then invalidates the group once: the
    // same marks as one notification per child, at a cost linear in the count. Returns
    // how many were linked (refused ones stay with the caller).
    int AddChildren(const QVector<Shape *> &list, bool notify);
    // After sibling, or at the front when sibling is null; also refused for a sibling
    // that is not a child of this group.
    bool InsertChildAfter(Shape *child, Shape *sibling, bool notify);
    // Unlinks child (not deleted: the caller owns it now).
    void RemoveChild(Shape *child, bool notify);

    std::vector<Shape *> CollectLeaves() const;
    int CountDeep() const;
    bool ContainsDeep(const Shape *shape) const;

    // --- cut order (GroupShape_Prep.cpp) ---
    // Relinks the children nearest-first by bounds centre, starting from the corner of the
    // group's bounds picked by the signs (> 0: the larger x or y). No notifications.
    void OrderChildrenByNearest(float signX, float signY);

    // The children in their order, as listed by whoever linked them last, while the links
    // have not changed since: read without a walk of the links. Null otherwise.
    const std::vector<Shape *> *ListedChildren() const
    {
        return listedEdits == children.edits && !listed.empty() && listed.size() == size_t(children.count)
                   ? &listed
                   : nullptr;
    }
    // Room for count children, which the caller writes in their order once the links are
    // made; ChildrenListed then keeps them until the links change. The room is kept.
    Shape **ListChildren(size_t count)
    {
        listed.resize(count);
        listedEdits = children.edits - 1;
        return listed.data();
    }
    void ChildrenListed() { listedEdits = children.edits; }

    Shape *FirstChild() const { return static_cast<Shape *>(children.head); }
    static Shape *NextSibling(const Shape *s) { return static_cast<Shape *>(s->next); }

    MinList children{true}; // owning

private:
    std::vector<Shape *> listed;
    unsigned long long listedEdits = 0;

    bool CanAdopt(const Shape *child) const;
    void ChildrenChanged();
    // Changed marks of the children on layer `setting`, descending into child groups.
    static void WalkChanged(const GroupShape *group, const CutSetting *setting, bool mark);
};
