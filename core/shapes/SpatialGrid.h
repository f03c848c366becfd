#pragma once

#include "core/geometry/Point2.h"

#include <QSet>
#include <QVector>

#include <vector>

class Shape;

// A uniform grid over the prims of a few shapes, for finding the prims near a point without
// testing every prim. Entries are prim numbers: over one shape, the index of a prim of its
// outline path; over several, the prims of the shapes counted on in list order. The geometry
// is the outline path under the shape's full transform. Queries return a superset.
class SpatialGrid
{
public:
    // How prims are entered: under their two end points, or (Bounds) in every cell that the
    // prim may pass through (lines cell by cell, cubics under their control hull).
    enum Mode { EndPoints = 0, Vertices = 1, Bounds = 2 };

    explicit SpatialGrid(int cellsPerSide = 64);
    ~SpatialGrid();
    SpatialGrid(const SpatialGrid &) = delete;
    SpatialGrid &operator=(const SpatialGrid &) = delete;

    // Spans the union of the shapes' bounds with cellsPerSide x cellsPerSide cells of
    // (width + 1) / cellsPerSide by (height + 1) / cellsPerSide and enters the prims. Prims
    // reaching outside the span go into the border cells.
    void Build(const std::vector<Shape *> &shapes, int mode);
    void Clear();

    // Empties out, then adds the entries of every cell under the square point +- radius.
    void Query(const Point2 &point, float radius, QSet<int> &out) const;

    int CellsPerSide() const { return side; }
    bool IsEmpty() const { return cells.empty(); }

private:
    int Column(float x) const;
    int Row(float y) const;
    void AddToRange(int entry, float x0, float y0, float x1, float y1);
    void AddLine(int entry, const Point2 &a, const Point2 &b);

    int side;
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    float originX = 0.0f;
    float originY = 0.0f;
    int mode = Bounds;
    std::vector<QVector<int>> cells; // column i, row j at i + side * j; empty when cleared
};
