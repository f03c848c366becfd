/*
 * Answers questions about the project's shape tree: which shapes lie on a layer, in a rectangle or
 * under a point. Top-level shapes form a linked list and groups hold child lists of the same kind,
 * so queries either stay at the top level or go down through the groups with the shared walkers.
 * Cheap tests on type, layer, visibility and bounds run ahead of outlines and exact hit tests. The
 * rectangle and point queries append to the caller's list and report whether it holds anything.
 */
#include "core/document/Project.h"

#include "core/document/CutSetting.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/QrCodeShape.h"
#include "core/shapes/Shape.h"
#include "core/shapes/TextShape.h"

namespace {

bool IsOnLayerWithOutline(Shape *shape, const LayerInfo *layer)
{
    // The layer test first: building an outline can be costly (texts lay themselves out).
    return shape->LayerOf() == layer && shape->OutlinePath() != nullptr;
}

// Pre-order walk over a sibling list, descending into every group.
template <class Visit>
void WalkAll(MinNode *first, Visit &visit)
{
    for (MinNode *n = first; n; n = n->next) {
        auto *shape = static_cast<Shape *>(n);
        visit(shape);
        if (shape->Type() == Shape::Type_Group)
            WalkAll(static_cast<GroupShape *>(shape)->children.head, visit);
    }
}

} // namespace

// Groups are replaced by their leaves and are never returned themselves. A null layer gives an
// empty list, so shapes without a layer are not matched by it.
std::vector<Shape *> Project::ShapesOnLayer(const LayerInfo *layer) const
{
    std::vector<Shape *> result;
    if (!layer)
        return result;
    for (MinNode *n = shapes.head; n; n = n->next) {
        auto *shape = static_cast<Shape *>(n);
        if (shape->Type() == Shape::Type_Group) {
            for (Shape *leaf : static_cast<GroupShape *>(shape)->CollectLeaves()) {
                if (IsOnLayerWithOutline(leaf, layer))
                    result.push_back(leaf);
            }
        } else if (IsOnLayerWithOutline(shape, layer)) {
            result.push_back(shape);
        }
    }
    return result;
}

std::vector<Shape *> Project::LeafShapes(bool withGroups) const
{
    std::vector<Shape *> result;
    for (MinNode *n = shapes.head; n; n = n->next) {
        auto *shape = static_cast<Shape *>(n);
        if (shape->Type() == Shape::Type_Group) {
            // A top-level group comes directly before its own leaves.
            if (withGroups)
                result.push_back(shape);
            const std::vector<Shape *> leaves = static_cast<GroupShape *>(shape)->CollectLeaves();
            result.insert(result.end(), leaves.begin(), leaves.end());
        } else {
            result.push_back(shape);
        }
    }
    return result;
}

void Project::RefreshTextShapes()
{
    auto refresh = [](Shape *shape) {
        bool variable = false;
        if (shape->Type() == Shape::Type_Text)
            variable = static_cast<TextShape *>(shape)->variableKind != 0;
        else if (shape->Type() == Shape::Type_QrCode)
            variable = static_cast<QrCodeShape *>(shape)->variable;
        if (!variable)
            return;
        // The old content and outline are invalidated first, so that the OutlinePath call below
        // has to build new ones.
        shape->InvalidateAll();
        shape->MarkOutlineDirty();
        shape->OutlinePath(); // lays the content out again with the current values
    };
    WalkAll(shapes.head, refresh);
}

namespace {

bool Skipped(const Shape *shape, bool includeHidden)
{
    return !includeHidden && shape->IsLayerHidden();
}

// A filled closed shape whose layer outranks best and whose outline holds the point.
bool IsPickCandidate(Shape *shape, const Point2 &point, int best)
{
    // Priority must be strictly higher than best, so of two shapes with equal priority the one
    // visited first stays picked.
    const CutSetting *setting = shape->cutSetting;
    if (!setting || !setting->HasFill() || setting->priority <= best || !shape->IsClosed())
        return false;
    // The outline is asked for last, once the cheaper tests have passed, since building it can be
    // costly.
    PathShape *outline = shape->OutlinePath();
    return outline && outline->ContainsPoint(point);
}

// Pre-order over a subtree's shapes, from first and its following siblings.
template <class Visit>
bool AnyInSubtree(MinNode *first, Visit &visit)
{
    // Stops and returns false as soon as visit does, at any depth. True means that every shape was
    // accepted, which also holds for an empty list.
    for (MinNode *n = first; n; n = n->next) {
        auto *shape = static_cast<Shape *>(n);
        if (!visit(shape))
            return false;
        if (shape->Type() == Shape::Type_Group
            && !AnyInSubtree(static_cast<GroupShape *>(shape)->children.head, visit))
            return false;
    }
    return true;
}

// Largest subtrees lying wholly on a key: matches(shape) tells whether a shape with an
// outline belongs to it.
template <class Matches>
void CollectWhole(MinNode *first, Matches &matches, std::vector<Shape *> &result,
                  std::vector<Shape *> &nested)
{
    // Takes a group as one entry when all its shapes with outlines match, and otherwise looks
    // inside it. If a group holds A and B on the key and C off it, the group is passed over and A
    // and B are collected, both also in nested because they have a parent.
    for (MinNode *n = first; n; n = n->next) {
        auto *shape = static_cast<Shape *>(n);
        const bool isGroup = shape->Type() == Shape::Type_Group;
        if (!isGroup && matches(shape) && shape->OutlinePath()) {
            result.push_back(shape);
            if (shape->parent)
                nested.push_back(shape);
            continue;
        }
        if (!isGroup)
            continue; // arrays and shapes of other layers: nothing below them to collect
        auto *group = static_cast<GroupShape *>(shape);
        if (!group->children.head)
            continue;
        // Counts the shapes that really were tested, so that a group without a single outline is
        // not taken as a match.
        int withOutline = 0;
        auto allMatch = [&](Shape *s) {
            // Subgroups and shapes without an outline have no say; the walk reaches a subgroup's
            // children by itself.
            if (s->Type() == Shape::Type_Group || !s->OutlinePath())
                return true;
            ++withOutline;
            return matches(s);
        };
        if (AnyInSubtree(group->children.head, allMatch) && withOutline > 0) {
            result.push_back(group);
            if (group->parent)
                nested.push_back(group);
            // The whole group is taken, so its children must not be listed a second time.
            continue;
        }
        CollectWhole(group->children.head, matches, result, nested);
    }
}

} // namespace

bool Project::CollectShapesInRect(const Rect2 &rect, std::vector<Shape *> &out,
                                  bool includeHidden) const
{
    // Tests top-level shapes only: a group counts as one shape, by its bounds.
    for (MinNode *n = shapes.head; n; n = n->next) {
        auto *shape = static_cast<Shape *>(n);
        if (!Skipped(shape, includeHidden) && Rect2::ContainsRect(rect, shape->Bounds()))
            out.push_back(shape);
    }
    return !out.empty();
}

bool Project::CollectShapesCrossingRect(const Rect2 &rect, std::vector<Shape *> &out,
                                        bool includeHidden) const
{
    for (MinNode *n = shapes.head; n; n = n->next) {
        auto *shape = static_cast<Shape *>(n);
        // The bounds test weeds out distant shapes before the exact hit test, which alone decides
        // whether the shape is really touched.
        if (!Skipped(shape, includeHidden) && Rect2::Intersects(shape->Bounds(), rect)
            && shape->HitTestRect(rect, includeHidden))
            out.push_back(shape);
    }
    return !out.empty();
}

namespace {

bool InOrCrossingRect(Shape *shape, const Rect2 &rect, bool includeHidden)
{
    if (Skipped(shape, includeHidden))
        return false;
    const Rect2 &b = shape->Bounds();
    // A shape wholly inside is accepted by its bounds alone; the hit test is only needed for
    // partial overlap.
    return Rect2::ContainsRect(rect, b)
           || (Rect2::Intersects(b, rect) && shape->HitTestRect(rect, includeHidden));
}

} // namespace

bool Project::CollectShapesInOrCrossingRect(const Rect2 &rect, std::vector<Shape *> &out,
                                            bool includeHidden) const
{
    for (MinNode *n = shapes.head; n; n = n->next) {
        auto *shape = static_cast<Shape *>(n);
        if (InOrCrossingRect(shape, rect, includeHidden))
            out.push_back(shape);
    }
    return !out.empty();
}

bool Project::CollectShapesInOrCrossingRect(const Rect2 &rect,
                                            const std::vector<Shape *> &candidates,
                                            std::vector<Shape *> &out, bool includeHidden) const
{
    // Same test as above, but limited to the given candidates and in their order; null entries are
    // skipped.
    for (Shape *shape : candidates) {
        if (shape && InOrCrossingRect(shape, rect, includeHidden))
            out.push_back(shape);
    }
    return !out.empty();
}

bool Project::CollectShapesAt(const Point2 &point, float tolerance, std::vector<Shape *> &out,
                              bool includeHidden, bool firstOnly) const
{
    // Walks from the tail to the head, so shapes later in the list come first in out, and
    // firstOnly returns the last one in the list that is hit.
    for (MinNode *n = shapes.tail; n; n = n->prev) {
        auto *shape = static_cast<Shape *>(n);
        if (Skipped(shape, includeHidden))
            continue;
        if (shape->HitTestPoint(point, tolerance, nullptr, includeHidden)) {
            out.push_back(shape);
            if (firstOnly)
                return true;
        }
    }
    return !out.empty();
}

// Finds the filled closed shape of highest priority under the point. The caller's best is both the
// threshold and the result: starting at 0, a hit of priority 3 raises it to 3, after which another
// 3 is ignored and a 5 wins. When nothing beats it, best stays as it was and null is returned.
Shape *Project::PickShape(const Point2 &point, int &best, bool includeHidden) const
{
    Shape *result = nullptr;
    for (MinNode *n = shapes.head; n; n = n->next) {
        auto *shape = static_cast<Shape *>(n);
        if (shape->Type() == Shape::Type_Array || Skipped(shape, includeHidden)
            || !Rect2::ContainsPoint(shape->Bounds(), point))
            continue;
        if (shape->Type() != Shape::Type_Group) {
            if (IsPickCandidate(shape, point, best)) {
                best = shape->cutSetting->priority;
                result = shape;
            }
            continue;
        }
        // A hit inside a group returns the top-level group, while best takes the priority of the
        // inner shape.
        bool found = false;
        auto visit = [&](Shape *s) {
            if (s->Type() != Shape::Type_Group && !Skipped(s, includeHidden)
                && Rect2::ContainsPoint(s->Bounds(), point) && IsPickCandidate(s, point, best)) {
                best = s->cutSetting->priority;
                found = true;
            }
            // Never stops early, since a later shape in the group may have a higher priority.
            return true;
        };
        AnyInSubtree(static_cast<GroupShape *>(shape)->children.head, visit);
        if (found)
            result = shape;
    }
    return result;
}

// Returns the largest subtrees wholly on the layer. Entries that have a parent are also put in
// nested, which lets a caller ungroup them before using them singly.
std::vector<Shape *> Project::CollectLayerShapes(const LayerInfo *layer,
                                                 std::vector<Shape *> *nested) const
{
    std::vector<Shape *> result, inner;
    if (layer && shapes.head) {
        auto matches = [layer](Shape *s) { return s->LayerOf() == layer; };
        CollectWhole(shapes.head, matches, result, inner);
    }
    // The caller's list is replaced, not appended to, so an empty inner clears it; an equal list
    // is left alone.
    if (nested && *nested != inner)
        *nested = inner;
    return result;
}

// Works like CollectLayerShapes, but compares each shape's cut setting pointer instead of its
// layer.
std::vector<Shape *> Project::CollectCutSettingShapes(const CutSetting *setting,
                                                      std::vector<Shape *> *nested) const
{
    std::vector<Shape *> result, inner;
    if (setting && shapes.head) {
        auto matches = [setting](Shape *s) { return s->cutSetting == setting; };
        CollectWhole(shapes.head, matches, result, inner);
    }
    if (nested && *nested != inner)
        *nested = inner;
    return result;
}

void Project::MarkLayerShapesChanged(const LayerInfo *layer)
{
    for (Shape *shape : ShapesOnLayer(layer))
        shape->MarkChanged();
}

bool Project::UsesVariableText() const
{
    bool found = false;
    auto visit = [&found](Shape *shape) {
        bool variable = false;
        if (shape->Type() == Shape::Type_Text)
            variable = static_cast<TextShape *>(shape)->variableKind != 0;
        else if (shape->Type() == Shape::Type_QrCode)
            variable = static_cast<QrCodeShape *>(shape)->variable;
        // Variable content counts only when its cut setting is switched to output.
        if (variable && shape->cutSetting && shape->cutSetting->doOutput) {
            found = true;
            // One hit settles the answer, so false ends the walk; found carries the result out.
            return false;
        }
        return true;
    };
    AnyInSubtree(shapes.head, visit);
    return found;
}
