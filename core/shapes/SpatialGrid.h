#pragma once

#include "core/geometry/Point2.h"
#include "core/shapes/UniformGrid.h"

#include <QSet>
#include <QVector>

#include <utility>
#include <vector>

class PathShape;
class Shape;

// One entry of a SpatialGrid: a path and a vertex (modes 0, 1) or primitive (mode 2) index.
struct SpatialGridItem
{
    PathShape *path = nullptr;
    qint32 index = 0;

    bool operator==(const SpatialGridItem &o) const { return path == o.path && index == o.index; }
    bool operator<(const SpatialGridItem &o) const
    {
        return path != o.path ? path < o.path : index < o.index;
    }
};

inline uint qHash(const SpatialGridItem &item, uint seed = 0)
{
    const quintptr a = quintptr(item.path);
    return uint((a >> 28) ^ (a << 4) ^ quintptr(quint32(item.index) * 1002553u)) ^ seed;
}

// Uniform grid of N x N cells over the united bounds of a list of shapes; finds the path
// items near a point. Queries return candidates (a superset); callers test exactly.
class SpatialGrid : public UniformGrid
{
public:
    enum Mode { OpenEnds = 0, Vertices = 1, Segments = 2 };

    explicit SpatialGrid(int cellsPerSide);
    ~SpatialGrid();

    // Rebuilds over the shapes; Build logs its duration while the timing flag is on.
    void Build(const QVector<Shape *> &shapes, int mode);
    void BuildQuiet(const QVector<Shape *> &shapes, int mode);
    // Enters one shape's items without changing the extent (indices clamped to the grid).
    void Insert(Shape *shape, int mode);
    // Clears out, then adds the items of every cell overlapping the square of half-side
    // radius around point.
    void Query(const Point2 &point, float radius, QSet<SpatialGridItem> &out) const;
    // The same items, sorted and without repeats.
    void QueryItems(const Point2 &point, float radius, std::vector<SpatialGridItem> &out) const;

    bool timing = true;

private:
    SpatialGrid(const SpatialGrid &) = delete;
    SpatialGrid &operator=(const SpatialGrid &) = delete;

    void Clear();
    void Add(int column, int row, const SpatialGridItem &item);
    void Sort() const;
    bool CellOf(const Point2 &p, int &column, int &row) const;
    void InsertSegment(const Point2 &a, const Point2 &b, const SpatialGridItem &item);
    template <typename Visit> void VisitCells(const Point2 &point, float radius, Visit visit) const;

    qint32 mode = 0;
    qint32 cellsPerSide = 0;
    // (cell index column + row * N, item) in insertion order; on the first query after an
    // insert they are sorted by cell, row by row: row r is byCell[rowStart[r] .. rowStart[r + 1]).
    std::vector<std::pair<qint32, SpatialGridItem>> entries;
    mutable std::vector<qint32> rowStart;
    mutable std::vector<std::pair<qint32, SpatialGridItem>> byCell;
    mutable bool sorted = true;
};

// The raster scanner's name for the same grid.
using SpatialQuery = SpatialGrid;
using SpatialQueryItem = SpatialGridItem;
