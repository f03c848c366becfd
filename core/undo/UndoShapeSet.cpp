#include "core/undo/UndoShapeSet.h"

#include <algorithm>
#include <functional>
#include <vector>

bool SameShapeSet(const QVector<Shape *> &mine, const QVector<Shape *> &previous)
{
    if (mine.size() != previous.size())
        return false;
    // A drag pushes the same list at every step, mostly the very same vector.
    if (mine.constData() == previous.constData()
        || std::equal(mine.begin(), mine.end(), previous.begin()))
        return true;
    // The same shapes, each list's repeats counted once: {a, a} against {a, b} differs, as b
    // would lose its step.
    std::vector<const Shape *> a(mine.begin(), mine.end());
    std::vector<const Shape *> b(previous.begin(), previous.end());
    for (std::vector<const Shape *> *v : {&a, &b}) {
        std::sort(v->begin(), v->end(), std::less<const Shape *>());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    return a == b;
}
