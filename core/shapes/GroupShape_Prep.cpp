#include "core/shapes/GroupShape.h"

#include <vector>

void GroupShape::OrderChildrenByNearest(float signX, float signY)
{
    const Rect2 &box = Bounds();
    Point2 current(signX > 0.0f ? box.x + box.width : box.x,
                   signY > 0.0f ? box.y + box.height : box.y);

    struct Entry
    {
        Shape *shape;
        Point2 centre;
        int order; // place in the old list: ties go to the earliest
    };
    std::vector<Entry> work;
    work.reserve(size_t(children.count));
    int order = 0;
    while (MinNode *n = children.head) {
        children.Remove(n);
        Shape *child = static_cast<Shape *>(n);
        work.push_back({child, child->Bounds().Centre(), order++});
    }

    // Removal swaps the last entry into the gap, so ties are settled by the old order.
    while (!work.empty()) {
        size_t best = 0;
        double bestDist = 0.0;
        for (size_t i = 0; i < work.size(); ++i) {
            const double dx = double(work[i].centre.x) - current.x;
            const double dy = double(work[i].centre.y) - current.y;
            const double d = dx * dx + dy * dy;
            if (i == 0 || d < bestDist || (d == bestDist && work[i].order < work[best].order)) {
                best = i;
                bestDist = d;
            }
        }
        Shape *child = work[best].shape;
        current = work[best].centre;
        children.AddTail(child);
        child->parent = this;
        work[best] = work.back();
        work.pop_back();
    }
}
