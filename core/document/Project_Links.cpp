/*
 * Keeps shape pairs in a map that holds each pair twice, once under either shape, so one lookup
 * from either end finds the partner.
 */
#include "core/document/Project.h"

#include "core/shapes/GroupShape.h"
#include "core/shapes/Shape.h"

void Project::AddShapeLink(Shape *a, Shape *b)
{
    links[a] = b;
    links[b] = a;
}

void Project::RemoveShapeLink(Shape *shape)
{
    const auto it = links.find(shape);
    if (it == links.end() || !it->second)
        return;
    // The partner is read out first, because erasing the entry invalidates the iterator.
    Shape *partner = it->second;
    links.erase(it);
    links.erase(partner);
}

void Project::RemoveShapeLinks(Shape *shape)
{
    if (!shape)
        return;
    if (shape->editFlags & Shape::Edit_Linked)
        RemoveShapeLink(shape);
    // A group's children are visited whether or not the group itself is linked.
    if (shape->Type() == Shape::Type_Group) {
        const auto *group = static_cast<const GroupShape *>(shape);
        for (MinNode *n = group->children.head; n; n = n->next)
            RemoveShapeLinks(static_cast<Shape *>(n));
    }
}

Shape *Project::LinkedShape(const Shape *shape) const
{
    const auto it = links.find(shape);
    return it == links.end() ? nullptr : it->second;
}
