#include "core/undo/UndoShapeSet.h"

#include <unordered_set>

bool SameShapeSet(const QVector<Shape *> &mine, const QVector<Shape *> &previous)
{
    if (mine.size() != previous.size())
        return false;
    std::unordered_set<const Shape *> held(previous.begin(), previous.end());
    std::unordered_set<const Shape *> seen;
    seen.reserve(held.size());
    for (const Shape *shape : mine) {
        if (!held.count(shape))
            return false;
        seen.insert(shape);
    }
    // {a, a} against {a, b}: the same length, but b would lose its step.
    return seen.size() == held.size();
}
