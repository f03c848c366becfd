#include "ui/canvas/tools/BoxPairs.h"

#include <algorithm>
#include <cmath>

std::vector<std::pair<int, int>> OverlappingBoxPairs(const std::vector<Rect2> &a,
                                                     const std::vector<Rect2> &b, float m)
{
    // Events by left edge; a's boxes are widened by m so that plain overlap decides.
    struct Entry
    {
        float left;
        int index;
        bool fromA;
    };
    std::vector<Entry> order;
    order.reserve(a.size() + b.size());
    for (size_t i = 0; i < a.size(); ++i)
        order.push_back({a[i].x - m, int(i), true});
    for (size_t j = 0; j < b.size(); ++j)
        order.push_back({b[j].x, int(j), false});
    std::sort(order.begin(), order.end(), [](const Entry &x, const Entry &y) {
        return x.left < y.left || (x.left == y.left && x.fromA && !y.fromA);
    });
    auto right = [&](const Entry &e) {
        return e.fromA ? a[size_t(e.index)].x + a[size_t(e.index)].width + m
                       : b[size_t(e.index)].x + b[size_t(e.index)].width;
    };
    std::vector<Entry> activeA, activeB;
    std::vector<std::pair<int, int>> pairs;
    for (const Entry &e : order) {
        std::vector<Entry> &other = e.fromA ? activeB : activeA;
        other.erase(std::remove_if(other.begin(), other.end(),
                                   [&](const Entry &o) {
                                       // Some slack, so that rounding of the widened edges
                                       // never drops a pair the exact test would keep.
                                       const float r = right(o);
                                       return r + 1e-5f * (1.0f + std::fabs(r)) < e.left;
                                   }),
                    other.end());
        for (const Entry &o : other) {
            const int i = e.fromA ? e.index : o.index;
            const int j = e.fromA ? o.index : e.index;
            if (Rect2::IntersectsExpanded(a[size_t(i)], b[size_t(j)], m))
                pairs.push_back({i, j});
        }
        (e.fromA ? activeA : activeB).push_back(e);
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}
