/*
 * Sorts shapes into grid cells by their path points or their bounds, so that a query reads only
 * the cells under its area. Cells and floaters hold integer ids, which index the list of
 * registered shapes and also fix the order of results. A build clears everything, lays out the
 * extent and then inserts each shape; later inserts and removals work on that same extent.
 */
#include "core/shapes/ShapeGrid.h"

#include "core/geometry/DebugFlag.h"
#include "core/shapes/PathShape.h"

#include <QDebug>

#include <algorithm>

void ShapeGrid::Clear()
{
    cells.clear();
    cells.shrink_to_fit();
    floaters.clear();
    shapes.clear();
    ids.clear();
    ClearCells();
}

void ShapeGrid::Build(const QVector<Shape *> &list, ShapeGridMode m)
{
    DoBuild(list, m);
    if (debug && DebugLogging)
        qCDebug(lcKerfXpert).noquote() << QString::number(floaters.size()) + QStringLiteral(" floaters");
}

void ShapeGrid::BuildQuiet(const QVector<Shape *> &list, ShapeGridMode m)
{
    DoBuild(list, m);
}

void ShapeGrid::DoBuild(const QVector<Shape *> &list, ShapeGridMode m)
{
    Clear();
    mode = m;
    if (!Layout(list, kSide))
        return;
    // The full 64 x 64 square is allocated even when fewer columns or rows are in use, because
    // cell indices always step by kSide per row.
    cells.assign(size_t(kSide * kSide), {});
    for (Shape *s : list) {
        if (s)
            Insert(s, m);
    }
}

// An id stays valid until Clear: Remove keeps the entry, so a shape inserted again gets its old id
// and its old place in the results.
int ShapeGrid::IdOf(Shape *shape)
{
    auto it = ids.constFind(shape);
    if (it != ids.constEnd())
        return it.value();
    const int id = shapes.size();
    shapes.append(shape);
    ids.insert(shape, id);
    return id;
}

void ShapeGrid::AddToCell(int column, int row, int id)
{
    // Column 3 of row 2 is cell 3 + 64 * 2 = 131.
    std::vector<int> &cell = cells[size_t(Clamp(column, columns - 1) + kSide * Clamp(row, rows - 1))];
    // Looking at the last id is enough while one shape is being inserted, since its ids arrive in
    // a row. Repeats from a later insert of the same shape are dropped by Collect.
    if (cell.empty() || cell.back() != id)
        cell.push_back(id);
}

void ShapeGrid::Insert(Shape *shape, ShapeGridMode m)
{
    if (!shape || columns == 0)
        return;
    PathShape *path = shape->OutlinePath();
    if (!path || path->prims.isEmpty())
        return;
    if (m == ShapeGridMode::EndPoints || m == ShapeGridMode::Vertices) {
        int id = -1; // registered at the first point
        VisitPathPoints(*path, m == ShapeGridMode::EndPoints, [&](int, const Point2 &p) {
            if (id < 0)
                id = IdOf(shape);
            AddToCell(ColumnOf(p.x), RowOf(p.y), id);
        });
    } else {
        const Rect2 &b = shape->Bounds();
        const int c0 = ColumnOf(b.x), c1 = ColumnOf(b.Right());
        const int r0 = RowOf(b.y), r1 = RowOf(b.Top());
        const int id = IdOf(shape);
        // This multiplies spans, not cell counts: 16 by 16 gives 256 and still goes into 17 x 17
        // cells, while a shape within a single column gives 0 at any height. The spans are taken
        // before clamping, so parts outside the grid count too.
        if (qint64(c1 - c0) * qint64(r1 - r0) > 256) {
            if (std::find(floaters.begin(), floaters.end(), id) == floaters.end())
                floaters.push_back(id);
            return;
        }
        for (int r = Clamp(r0, rows - 1); r <= Clamp(r1, rows - 1); ++r)
            for (int c = Clamp(c0, columns - 1); c <= Clamp(c1, columns - 1); ++c)
                AddToCell(c, r, id);
    }
}

// Call this before the shape moves or shrinks: the cells are found from its present bounds, and an
// id in a cell outside them would stay behind. An unregistered shape is ignored.
void ShapeGrid::Remove(Shape *shape)
{
    auto it = ids.constFind(shape);
    if (it == ids.constEnd())
        return;
    const int id = it.value();
    if (columns > 0) {
        const Rect2 &b = shape->Bounds();
        const int c0 = ClampedColumn(b.x), c1 = ClampedColumn(b.Right());
        const int r0 = ClampedRow(b.y), r1 = ClampedRow(b.Top());
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                std::vector<int> &cell = cells[size_t(c + kSide * r)];
                cell.erase(std::remove(cell.begin(), cell.end(), id), cell.end());
            }
        }
    }
    floaters.erase(std::remove(floaters.begin(), floaters.end(), id), floaters.end());
}

// Shapes found in cells are taken without a bounds test; keepFloater filters the floaters alone.
// Callers needing an exact answer must test the results themselves.
template <typename Floater>
void ShapeGrid::Collect(const Rect2 &area, Floater keepFloater, QVector<Shape *> &out) const
{
    out.clear();
    std::vector<int> found;
    if (columns > 0) {
        const int c0 = std::max(ColumnOf(area.x), 0), c1 = std::min(ColumnOf(area.Right()), columns - 1);
        const int r0 = std::max(RowOf(area.y), 0), r1 = std::min(RowOf(area.Top()), rows - 1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                const std::vector<int> &cell = cells[size_t(c + kSide * r)];
                found.insert(found.end(), cell.begin(), cell.end());
            }
    }
    if (mode == ShapeGridMode::Bounds) {
        for (int id : floaters) {
            if (keepFloater(shapes[id]->Bounds()))
                found.push_back(id);
        }
    }
    // A shape spanning several cells is found once per cell. Sorting brings its ids together for
    // unique and restores registration order: 2, 0, 0 becomes 0, 2.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    out.reserve(int(found.size()));
    for (int id : found)
        out.append(shapes[id]);
}

void ShapeGrid::QueryEnclosing(const Rect2 &rect, QVector<Shape *> &out) const
{
    Collect(rect, [&rect](const Rect2 &b) { return Rect2::ContainsRect(b, rect); }, out);
}

void ShapeGrid::QueryIntersecting(const Rect2 &rect, QVector<Shape *> &out) const
{
    Collect(rect, [&rect](const Rect2 &b) { return Rect2::Intersects(b, rect); }, out);
}

void ShapeGrid::QueryNear(const Point2 &point, float radius, QVector<Shape *> &out) const
{
    // Point (10, 10) with radius 2 gives a square from (8, 8) with side 4.
    const Rect2 square(point.x - radius, point.y - radius, 2.0f * radius, 2.0f * radius);
    Collect(square,
            [&point, radius](const Rect2 &b) { return Rect2::ContainsWithin(b, point, radius); },
            out);
}
