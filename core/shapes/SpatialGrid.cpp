/*
 * Buckets path vertices or segments into equal cells so that a search near a point looks at few of
 * them. A build empties the grid, lays the cells over the shapes and appends (cell, item) pairs in
 * arrival order. The first query after an insert groups these pairs by row and sorts each row by
 * cell; later queries reuse that order. A segment is entered in each cell it crosses, sometimes
 * twice, and the queries remove the repeats.
 */
#include "core/shapes/SpatialGrid.h"

#include "core/shapes/PathShape.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

// At least one cell per side, so zero or negative requests never reach the layout.
SpatialGrid::SpatialGrid(int cellsPerSide) : cellsPerSide(qMax(cellsPerSide, 1)) {}

SpatialGrid::~SpatialGrid()
{
    Clear();
}

void SpatialGrid::Clear()
{
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<std::pair<qint32, SpatialGridItem>>().swap(entries);
    std::vector<qint32>().swap(rowStart);
    std::vector<std::pair<qint32, SpatialGridItem>>().swap(byCell);
    sorted = true;
    ClearCells();
}

// Called from const queries but writes the mutable members, so the first query after an insert
// must not run in parallel with another.
void SpatialGrid::Sort() const
{
    if (sorted)
        return;
    // Counted into rows, then each row sorted by cell; an item entered twice into a cell
    // stays twice (queries unite).
    rowStart.assign(size_t(rows) + 1, 0);
    // Counts go one slot further on, so that the running sum turns them into row starts: rows with
    // 2, 0 and 3 entries give 0, 2, 2, 5.
    for (const auto &e : entries)
        ++rowStart[size_t(e.first / columns) + 1];
    for (size_t r = 1; r < rowStart.size(); ++r)
        rowStart[r] += rowStart[r - 1];
    byCell.resize(entries.size());
    // A copy serves as the next free slot of each row, because rowStart itself must stay intact
    // for the queries.
    std::vector<qint32> fill(rowStart.begin(), rowStart.end() - 1);
    for (const auto &e : entries)
        byCell[size_t(fill[size_t(e.first / columns)]++)] = e;
    auto cellLess = [](const std::pair<qint32, SpatialGridItem> &x,
                       const std::pair<qint32, SpatialGridItem> &y) { return x.first < y.first; };
    for (int r = 0; r < rows; ++r)
        std::sort(byCell.begin() + rowStart[size_t(r)], byCell.begin() + rowStart[size_t(r) + 1],
                  cellLess);
    sorted = true;
}

void SpatialGrid::Build(const QVector<Shape *> &shapes, int buildMode)
{
    QElapsedTimer timer;
    timer.start();
    BuildQuiet(shapes, buildMode);
    if (timing)
        qCDebug(lcKerfXpert) << "SpatialQuery Build" << timer.elapsed();
}

void SpatialGrid::BuildQuiet(const QVector<Shape *> &shapes, int buildMode)
{
    Clear();
    mode = buildMode;
    // Without a layout the grid stays empty; the old entries are already gone.
    if (!Layout(shapes, cellsPerSide))
        return;
    for (Shape *s : shapes)
        if (s)
            Insert(s, buildMode);
}

bool SpatialGrid::CellOf(const Point2 &p, int &column, int &row) const
{
    const float fx = (p.x - originX) / cellWidth;
    const float fy = (p.y - originY) / cellHeight;
    // Checked before the casts below, since converting a NaN or an infinity to int is undefined.
    if (!std::isfinite(fx) || !std::isfinite(fy))
        return false;
    // Clamped: a shape inserted later, or stored and document coordinates that differ, may
    // reach past the extent.
    column = int(std::clamp(std::trunc(fx), 0.0f, float(columns - 1)));
    // With 5 rows, fy = 7.3 lands in row 4 and fy = -0.4 in row 0.
    row = int(std::clamp(std::trunc(fy), 0.0f, float(rows - 1)));
    return true;
}

void SpatialGrid::Add(int column, int row, const SpatialGridItem &item)
{
    entries.emplace_back(qint32(column + row * columns), item);
    sorted = false;
}

void SpatialGrid::Insert(Shape *shape, int insertMode)
{
    // A grid with no columns has no cells to enter, so shapes are ignored until a build has laid
    // it out.
    if (!shape || columns == 0)
        return;
    PathShape *path = shape->OutlinePath();
    if (!path || path->prims.isEmpty())
        return;
    if (insertMode == OpenEnds || insertMode == Vertices) {
        int c = 0, r = 0;
        VisitPathPoints(*path, insertMode == OpenEnds, [&](int v, const Point2 &p) {
            if (CellOf(p, c, r))
                Add(c, r, {path, v});
        });
    } else if (insertMode == Segments) {
        // Stored coordinates, as the job paths that use this mode have no transform.
        for (int i = 0; i < path->prims.size(); ++i) {
            const Prim &p = path->prims[i];
            InsertSegment(path->verts[p.start].pos, path->verts[p.end].pos, {path, i});
        }
    }
}

void SpatialGrid::InsertSegment(const Point2 &a, const Point2 &b, const SpatialGridItem &item)
{
    int c0, r0, c1, r1;
    if (!CellOf(a, c0, r0) || !CellOf(b, c1, r1))
        return;
    // Within one column or one row the crossed cells are simply those between the two ends, so no
    // boundary crossing has to be computed.
    if (c0 == c1) {
        for (int r = std::min(r0, r1); r <= std::max(r0, r1); ++r)
            Add(c0, r, item);
        return;
    }
    if (r0 == r1) {
        for (int c = std::min(c0, c1); c <= std::max(c0, c1); ++c)
            Add(c, r0, item);
        return;
    }
    Add(c0, r0, item);
    Add(c1, r1, item);
    // Stepping along the axis with more cells between the ends keeps the divisor below nonzero:
    // the ends lie in different rows (or columns), so their coordinates differ.
    const bool walkRows = std::abs(r1 - r0) > std::abs(c1 - c0);
    // Walk from the end with the smaller row (or column), crossing each far boundary; the
    // cell entered beyond a boundary is added as well, so no crossed cell is missed.
    Point2 lo = a, hi = b;
    if (walkRows ? r1 < r0 : c1 < c0)
        std::swap(lo, hi);
    int loC, loR, hiC, hiR;
    CellOf(lo, loC, loR);
    CellOf(hi, hiC, hiR);
    if (walkRows) {
        int enter = loC;
        for (int r = loR; r < hiR; ++r) {
            const float y = float(r + 1) * cellHeight + originY;
            const float x = lo.x + (hi.x - lo.x) * (y - lo.y) / (hi.y - lo.y);
            // Preset to the current column, which stands if CellOf rejects the crossing point.
            int leave = enter, dummy;
            CellOf(Point2(x, y), leave, dummy);
            // If a segment leaves row 0 between columns 0 and 1, this adds (0, 0), (1, 0) and (1,
            // 1), and the next row is entered at column 1.
            Add(enter, r, item);
            Add(leave, r, item);
            Add(leave, r + 1, item);
            enter = leave;
        }
    } else {
        int enter = loR;
        for (int c = loC; c < hiC; ++c) {
            const float x = float(c + 1) * cellWidth + originX;
            const float y = lo.y + (hi.y - lo.y) * (x - lo.x) / (hi.x - lo.x);
            int leave = enter, dummy;
            CellOf(Point2(x, y), dummy, leave);
            Add(c, enter, item);
            Add(c, leave, item);
            Add(c + 1, leave, item);
            enter = leave;
        }
    }
}

// Hands over the items of each cell in the searched block, row by row. An item stored in several
// of these cells is visited several times, so callers must cope with repeats.
template <typename Visit>
void SpatialGrid::VisitCells(const Point2 &point, float radius, Visit visit) const
{
    if (columns == 0)
        return;
    Sort();
    const float x0 = std::trunc((point.x - radius - originX) / cellWidth);
    // Rounding up can take in one extra column, which keeps the result a superset: with origin 0,
    // cell width 10, x = 23 and radius 5, columns 1 to 3 are searched.
    const float x1 = std::trunc(std::ceil((point.x + radius - originX) / cellWidth));
    const float y0 = std::trunc((point.y - radius - originY) / cellHeight);
    const float y1 = std::trunc(std::ceil((point.y + radius - originY) / cellHeight));
    // The negated comparisons also turn away NaN, for which a plain x0 > x1 would be false.
    if (!(x0 <= x1) || !(y0 <= y1) || x1 < 0.0f || y1 < 0.0f || x0 > float(columns - 1)
        || y0 > float(rows - 1))
        return;
    // Clamped while still float, so that a huge radius can't overflow the int conversion.
    const int c0 = int(std::max(x0, 0.0f)), c1 = int(std::min(x1, float(columns - 1)));
    const int r0 = int(std::max(y0, 0.0f)), r1 = int(std::min(y1, float(rows - 1)));
    for (int r = r0; r <= r1; ++r) {
        const qint32 first = qint32(c0 + r * columns), last = qint32(c1 + r * columns);
        const auto end = byCell.begin() + rowStart[size_t(r) + 1];
        // Cells of one row have consecutive indices and the row is sorted by them, so one binary
        // search and a forward scan cover all wanted columns.
        auto it = std::lower_bound(byCell.begin() + rowStart[size_t(r)], end, first,
                                   [](const std::pair<qint32, SpatialGridItem> &e, qint32 cell) {
                                       return e.first < cell;
                                   });
        for (; it != end && it->first <= last; ++it)
            visit(it->second);
    }
}

void SpatialGrid::Query(const Point2 &point, float radius, QSet<SpatialGridItem> &out) const
{
    out.clear();
    VisitCells(point, radius, [&out](const SpatialGridItem &item) { out.insert(item); });
}

void SpatialGrid::QueryItems(const Point2 &point, float radius,
                             std::vector<SpatialGridItem> &out) const
{
    out.clear();
    VisitCells(point, radius, [&out](const SpatialGridItem &item) { out.push_back(item); });
    // Sorting brings equal items together, which unique needs. The order between paths follows
    // their addresses, so it may differ from run to run.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}
