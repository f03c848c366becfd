#pragma once

#include "core/geometry/Point2.h"
#include "core/shapes/PathShape.h"

#include <QVector>

class Shape;

// The geometry that ShapeGrid and SpatialGrid share: side x side cells laid over the united
// bounds of a list of shapes (cells (width + 1) / side by (height + 1) / side), the cell of
// a coordinate, and the points a path registers by its ends or its vertices.
class UniformGrid
{
public:
    int Columns() const { return columns; }
    int Rows() const { return rows; }
    // Column and row of a point, unclamped (truncated toward zero; huge values stop at
    // +-1e9, NaN is 0).
    int ColumnOf(float x) const { return TruncCell((x - originX) / cellWidth); }
    int RowOf(float y) const { return TruncCell((y - originY) / cellHeight); }

protected:
    // Spans the shapes; false (and no cells) when the list has no bounds.
    bool Layout(const QVector<Shape *> &shapes, int side);
    void ClearCells() { columns = rows = 0; }
    static int TruncCell(float v)
    {
        if (!(v > -1e9f))
            return v < 0.0f ? -1000000000 : 0; // NaN lands in cell 0
        if (v > 1e9f)
            return 1000000000;
        return int(v);
    }
    static int Clamp(int v, int hi) { return v < 0 ? 0 : v > hi ? hi : v; }
    int ClampedColumn(float x) const { return Clamp(ColumnOf(x), columns - 1); }
    int ClampedRow(float y) const { return Clamp(RowOf(y), rows - 1); }

    // Visits (vertex index, point under the path's full transform) of the path's two open
    // ends (endsOnly), or of every vertex; false, visiting nothing, when endsOnly and the path
    // has no open start.
    template <typename Visit> static bool VisitPathPoints(PathShape &path, bool endsOnly, Visit visit)
    {
        const XForm xf = path.FullTransform();
        if (endsOnly) {
            int first = 0, previous = 0;
            if (!path.FindOpenStart(first, previous))
                return false;
            const int a = path.prims[first].start;
            const int b = path.prims[previous].end;
            visit(a, xf.Map(path.verts[a].pos));
            visit(b, xf.Map(path.verts[b].pos));
            return true;
        }
        for (int v = 0; v < path.verts.size(); ++v)
            visit(v, xf.Map(path.verts[v].pos));
        return true;
    }

    float cellWidth = 0.0f, cellHeight = 0.0f;
    float originX = 0.0f, originY = 0.0f; // the low corner of the united bounds
    qint32 columns = 0, rows = 0;         // side x side after a layout, 0 without cells
};
