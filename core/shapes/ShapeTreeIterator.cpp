/*
 * Walks a shape tree without recursion: on entering a group it stacks the group's next sibling,
 * and when a level runs out it resumes from the sibling stacked last.
 */
#include "core/shapes/ShapeTreeIterator.h"

#include "core/shapes/GroupShape.h"

ShapeTreeIterator::ShapeTreeIterator(Shape *first) : current(first) {}

ShapeTreeIterator::ShapeTreeIterator(const MinList &list)
    : current(static_cast<Shape *>(list.head))
{
}

bool ShapeTreeIterator::Next(bool descend)
{
    if (!current)
        return false;
    if (descend && current->Type() == Shape::Type_Group) {
        // A null sibling is not stacked, so a single pop always yields a shape.
        if (Shape *sibling = GroupShape::NextSibling(current))
            pending.push_back(sibling);
        current = static_cast<GroupShape *>(current)->FirstChild();
    } else {
        current = GroupShape::NextSibling(current);
    }
    if (current)
        return true;
    if (pending.empty())
        return false;
    current = pending.back();
    pending.pop_back();
    return current != nullptr;
}
