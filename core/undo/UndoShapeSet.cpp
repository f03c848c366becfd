#include "core/undo/UndoShapeSet.h"

#include <unordered_set>

bool SameShapeSet(const QVector<Shape *> &mine, const QVector<Shape *> &previous)
{
    if (mine.size() != previous.size())
        return false;
    std::unordered_set<const Shape *> held(previous.begin(), previous.end());
    for (const Shape *shape : mine) {
        if (!held.count(shape))
            return false;
    }
    return true;
}
