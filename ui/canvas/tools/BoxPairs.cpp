/*
 * Finds the meeting pairs by sorting b's boxes into a uniform grid and looking up, for each box of
 * a, the cells it reaches. The grid is stored flat: one pass counts the entries per cell, a
 * running sum turns the counts into offsets, and a second pass fills in the indices. Both passes
 * must skip the same oversized boxes, or the offsets would not match the items.
 */
#include "ui/canvas/tools/BoxPairs.h"

#include <algorithm>
#include <cmath>

std::vector<std::pair<int, int>> OverlappingBoxPairs(const std::vector<Rect2> &a,
                                                     const std::vector<Rect2> &b, float m)
{
    std::vector<std::pair<int, int>> pairs;
    if (a.empty() || b.empty())
        return pairs;
    // A uniform grid over b's boxes, cells about the size of an average box; a box that
    // spans too many cells is kept aside and tested against every box of a.
    Rect2 extent = b[0];
    double sumW = 0, sumH = 0;
    for (const Rect2 &r : b) {
        Rect2::Unite(extent, r);
        sumW += r.width;
        sumH += r.height;
    }
    const int n = int(b.size());
    // Keeps the cell size above zero for boxes without width or height, and limits an axis to
    // about 4096 cells.
    const float minCell = std::max(1e-3f, std::max(extent.width, extent.height) / 4096.0f);
    float cellW = std::max(minCell, float(sumW / n));
    float cellH = std::max(minCell, float(sumH / n));
    // At most about four cells per box.
    while (double(extent.width / cellW + 1) * double(extent.height / cellH + 1) > 4.0 * n + 16) {
        cellW *= 2;
        cellH *= 2;
    }
    const int columns = int(extent.width / cellW) + 1, rows = int(extent.height / cellH) + 1;
    auto cellRange = [&](const Rect2 &r, float grow, int &c0, int &r0, int &c1, int &r1) {
        // Boxes of a may lie outside the extent; clamping sends them to the border cells, and the
        // exact test in offer drops false hits.
        auto clampCol = [&](float v) { return std::clamp(int(std::floor(v)), 0, columns - 1); };
        auto clampRow = [&](float v) { return std::clamp(int(std::floor(v)), 0, rows - 1); };
        c0 = clampCol((r.x - grow - extent.x) / cellW);
        c1 = clampCol((r.x + r.width + grow - extent.x) / cellW);
        r0 = clampRow((r.y - grow - extent.y) / cellH);
        r1 = clampRow((r.y + r.height + grow - extent.y) / cellH);
    };
    // Counts are stored one slot to the right, so that after the sum count[cell] is a cell's first
    // item and count[cell + 1] its end: 2, 0, 3 is held as 0, 2, 0, 3 and becomes 0, 2, 2, 5.
    std::vector<int> count(size_t(columns) * size_t(rows) + 1, 0);
    std::vector<int> large;
    for (int j = 0; j < n; ++j) {
        int c0, r0, c1, r1;
        cellRange(b[size_t(j)], 0, c0, r0, c1, r1);
        if ((c1 - c0 + 1) * (r1 - r0 + 1) > 16) {
            large.push_back(j);
            continue;
        }
        for (int y = r0; y <= r1; ++y)
            for (int x = c0; x <= c1; ++x)
                ++count[size_t(y * columns + x) + 1];
    }
    for (size_t k = 1; k < count.size(); ++k)
        count[k] += count[k - 1];
    std::vector<int> items(size_t(count.back()));
    // A copy that advances while filling; count itself must keep the offsets for the lookups.
    std::vector<int> fill(count.begin(), count.end() - 1);
    for (int j = 0; j < n; ++j) {
        int c0, r0, c1, r1;
        cellRange(b[size_t(j)], 0, c0, r0, c1, r1);
        if ((c1 - c0 + 1) * (r1 - r0 + 1) > 16)
            continue;
        for (int y = r0; y <= r1; ++y)
            for (int x = c0; x <= c1; ++x)
                items[size_t(fill[size_t(y * columns + x)]++)] = j;
    }

    // Holds the number of the last box of a that tested j, so a box lying in several cells is
    // tested once without clearing the list each time.
    std::vector<unsigned> stamp(size_t(n), 0);
    unsigned current = 0;
    std::vector<int> found;
    for (int i = 0; i < int(a.size()); ++i) {
        const Rect2 &r = a[size_t(i)];
        ++current;
        found.clear();
        auto offer = [&](int j) {
            if (stamp[size_t(j)] == current)
                return;
            stamp[size_t(j)] = current;
            if (Rect2::IntersectsExpanded(r, b[size_t(j)], m))
                found.push_back(j);
        };
        for (int j : large)
            offer(j);
        // Grown a little past m, so that rounding at a cell edge never loses a box.
        int c0, r0, c1, r1;
        cellRange(r, m + 1e-4f * (1.0f + std::fabs(m)), c0, r0, c1, r1);
        for (int y = r0; y <= r1; ++y)
            for (int x = c0; x <= c1; ++x) {
                const size_t cell = size_t(y * columns + x);
                for (int k = count[cell]; k < count[cell + 1]; ++k)
                    offer(items[size_t(k)]);
            }
        std::sort(found.begin(), found.end());
        for (int j : found)
            pairs.push_back({i, j});
    }
    return pairs;
}
