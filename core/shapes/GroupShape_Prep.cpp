#include "core/shapes/GroupShape.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

struct Entry
{
    Shape *shape;
    Point2 centre;
    int order; // place in the old list: ties go to the earliest
};

inline double Dist2(const Point2 &a, const Point2 &b)
{
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    return dx * dx + dy * dy;
}

inline bool Better(double d, int order, double bestDist, int bestOrder)
{
    return bestOrder < 0 || d < bestDist || (d == bestDist && order < bestOrder);
}

// Exact nearest-centre search over a uniform grid of the centres, the same answer as a scan
// of every remaining entry (ties by old order), in far fewer distance tests.
class CentreGrid
{
public:
    CentreGrid(const std::vector<Entry> &entries, int side) : e(entries), n(side)
    {
        float x1 = entries[0].centre.x, y1 = entries[0].centre.y;
        x0 = x1;
        y0 = y1;
        for (const Entry &en : entries) {
            x0 = std::min(x0, en.centre.x);
            y0 = std::min(y0, en.centre.y);
            x1 = std::max(x1, en.centre.x);
            y1 = std::max(y1, en.centre.y);
        }
        cw = x1 > x0 ? (double(x1) - x0) / n : 1.0;
        ch = y1 > y0 ? (double(y1) - y0) / n : 1.0;
        cells.resize(size_t(n) * n);
        cellOf.resize(entries.size());
        slotOf.resize(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            const int c = Column(entries[i].centre.x) + n * Row(entries[i].centre.y);
            cellOf[i] = c;
            slotOf[i] = int(cells[size_t(c)].size());
            cells[size_t(c)].push_back(int(i));
        }
    }

    // Index of the nearest remaining entry, removed from the grid.
    int TakeNearest(const Point2 &p)
    {
        const int cx = Column(p.x), cy = Row(p.y);
        int best = -1, bestOrder = -1;
        double bestDist = 0.0;
        for (int k = 0; k < n; ++k) {
            // Shrunk a little so that rounding of the cell edges cannot hide an exact tie.
            const double lb = std::min(AxisGap(p.x, x0, cw, cx, k), AxisGap(p.y, y0, ch, cy, k))
                              * (1.0 - 1e-9);
            if (bestOrder >= 0 && lb * lb > bestDist)
                break;
            auto scan = [&](int i, int j) {
                if (i < 0 || j < 0 || i >= n || j >= n)
                    return;
                for (int id : cells[size_t(i + n * j)]) {
                    const double d = Dist2(e[size_t(id)].centre, p);
                    if (Better(d, e[size_t(id)].order, bestDist, bestOrder)) {
                        best = id;
                        bestDist = d;
                        bestOrder = e[size_t(id)].order;
                    }
                }
            };
            for (int i = cx - k; i <= cx + k; ++i) {
                scan(i, cy - k);
                if (k > 0)
                    scan(i, cy + k);
            }
            for (int j = cy - k + 1; j <= cy + k - 1; ++j) {
                scan(cx - k, j);
                scan(cx + k, j);
            }
        }
        Remove(best);
        return best;
    }

private:
    int Clamp(double cell) const
    {
        return cell < 0.0 ? 0 : cell >= n ? n - 1 : int(cell);
    }
    int Column(float x) const { return Clamp((double(x) - x0) / cw); }
    int Row(float y) const { return Clamp((double(y) - y0) / ch); }

    // Smallest distance along one axis from v to the columns (or rows) k away from c;
    // infinite when both lie outside the grid. Grows with k.
    double AxisGap(float v, float origin, double size, int c, int k) const
    {
        double gap = std::numeric_limits<double>::infinity();
        if (c + k < n) {
            const double lo = origin + (c + k) * size;
            gap = std::min(gap, std::max(0.0, lo - v));
        }
        if (c - k >= 0) {
            const double hi = origin + (c - k + 1) * size;
            gap = std::min(gap, std::max(0.0, double(v) - hi));
        }
        return k == 0 ? 0.0 : gap;
    }

    void Remove(int id)
    {
        std::vector<int> &cell = cells[size_t(cellOf[size_t(id)])];
        const int slot = slotOf[size_t(id)];
        cell[size_t(slot)] = cell.back();
        slotOf[size_t(cell[size_t(slot)])] = slot;
        cell.pop_back();
    }

    const std::vector<Entry> &e;
    int n;
    float x0 = 0.0f, y0 = 0.0f;
    double cw = 1.0, ch = 1.0;
    std::vector<std::vector<int>> cells;
    std::vector<int> cellOf, slotOf;
};

// Below this the plain scan is as quick as building the grid.
constexpr size_t kGridMinimum = 64;

} // namespace

void GroupShape::OrderChildrenByNearest(float signX, float signY)
{
    const Rect2 &box = Bounds();
    Point2 current(signX > 0.0f ? box.x + box.width : box.x,
                   signY > 0.0f ? box.y + box.height : box.y);

    std::vector<Entry> work;
    work.reserve(size_t(children.count));
    bool finite = std::isfinite(current.x) && std::isfinite(current.y);
    int order = 0;
    ++editSerial;
    while (MinNode *n = children.head) {
        children.Remove(n);
        Shape *child = static_cast<Shape *>(n);
        const Point2 c = child->Bounds().Centre();
        finite = finite && std::isfinite(c.x) && std::isfinite(c.y);
        work.push_back({child, c, order++});
    }

    auto append = [this, &current](const Entry &en) {
        current = en.centre;
        children.AddTail(en.shape);
        en.shape->parent = this;
    };

    if (finite && work.size() >= kGridMinimum) {
        CentreGrid grid(work, std::max(1, int(std::sqrt(double(work.size()) / 2.0))));
        for (size_t left = work.size(); left > 0; --left)
            append(work[size_t(grid.TakeNearest(current))]);
        return;
    }

    // Removal swaps the last entry into the gap, so ties are settled by the old order.
    while (!work.empty()) {
        size_t best = 0;
        double bestDist = 0.0;
        int bestOrder = -1;
        for (size_t i = 0; i < work.size(); ++i) {
            const double d = Dist2(work[i].centre, current);
            if (Better(d, work[i].order, bestDist, bestOrder)) {
                best = i;
                bestDist = d;
                bestOrder = work[i].order;
            }
        }
        append(work[best]);
        work[best] = work.back();
        work.pop_back();
    }
}
