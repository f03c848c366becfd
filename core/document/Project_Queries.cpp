#include "core/document/Project.h"

#include "core/document/CutSetting.h"
#include "core/shapes/GroupShape.h"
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
        shape->InvalidateAll();
        shape->MarkOutlineDirty();
        shape->OutlinePath(); // lays the content out again with the current values
    };
    WalkAll(shapes.head, refresh);
}
