#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"
#include "core/shapes/UniformGrid.h"

#include <QHash>
#include <QVector>

#include <vector>

class Shape;

enum class ShapeGridMode { EndPoints = 0, Vertices = 1, Bounds = 2 };

// Uniform 64 x 64 grid over the united bounds of a list of shapes, telling which shapes may
// lie near a point or a rectangle. Shapes whose bounds would cover too many cells are kept
// as floaters and tested by bounds. Queries return candidates (a superset), ordered by the
// order in which the shapes were first registered, without repeats. Owns no shape.
class ShapeGrid : public UniformGrid
{
public:
    static constexpr int kSide = 64;

    ShapeGrid() = default;
    ~ShapeGrid() = default;
    ShapeGrid(const ShapeGrid &) = delete;
    ShapeGrid &operator=(const ShapeGrid &) = delete;

    // Frees the cells and empties the floaters.
    void Clear();
    // Clears, lays the grid over the list and registers every shape; logs the floater count
    // while the debug flag (and debug logging) is on. BuildQuiet never logs.
    void Build(const QVector<Shape *> &shapes, ShapeGridMode mode);
    void BuildQuiet(const QVector<Shape *> &shapes, ShapeGridMode mode);
    // Registers one more shape without changing the extent; cells beyond it are clamped.
    void Insert(Shape *shape, ShapeGridMode mode);
    // Unregisters a shape from the cells under its current bounds and from the floaters.
    void Remove(Shape *shape);

    // Shapes of every cell under rect, plus (mode Bounds) floaters whose bounds hold rect.
    void QueryEnclosing(const Rect2 &rect, QVector<Shape *> &out) const;
    // The same with floaters whose bounds meet rect (touching counts).
    void QueryIntersecting(const Rect2 &rect, QVector<Shape *> &out) const;
    // Shapes of every cell under the square of half-side radius around point, plus (mode
    // Bounds) floaters whose bounds grown by radius hold the point.
    void QueryNear(const Point2 &point, float radius, QVector<Shape *> &out) const;

    int FloaterCount() const { return int(floaters.size()); }

    bool debug = true;

private:
    void DoBuild(const QVector<Shape *> &shapes, ShapeGridMode mode);
    int IdOf(Shape *shape);
    void AddToCell(int column, int row, int id);
    template <typename Floater>
    void Collect(const Rect2 &area, Floater keepFloater, QVector<Shape *> &out) const;

    ShapeGridMode mode = ShapeGridMode::Bounds;
    // Registration ids in the cells and floaters; an id is the shape's position in `shapes`.
    std::vector<std::vector<int>> cells;
    std::vector<int> floaters;
    QVector<Shape *> shapes;
    QHash<Shape *, int> ids;
};
