#pragma once

#include <vector>

class MinList;
class Shape;

// Depth-first walk over a list of shapes that can descend into groups: a group comes
// before its children, and an empty group's next sibling right after it.
class ShapeTreeIterator
{
public:
    // Starts at first (null: the walk is already over).
    explicit ShapeTreeIterator(Shape *first);
    explicit ShapeTreeIterator(const MinList &list);

    Shape *Current() const { return current; }
    // Steps on, into the current group when descend is set; false when the walk is over.
    bool Next(bool descend);

private:
    Shape *current = nullptr;
    std::vector<Shape *> pending; // siblings to return to after a group
};
