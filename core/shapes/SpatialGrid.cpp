#include "core/shapes/SpatialGrid.h"

#include "core/shapes/PathShape.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int MaxCellsPerSide = 1024;

} // namespace

SpatialGrid::SpatialGrid(int cellsPerSide)
    : side(std::min(std::max(cellsPerSide, 1), MaxCellsPerSide))
{
}

SpatialGrid::~SpatialGrid() = default;

void SpatialGrid::Clear()
{
    cells.clear();
    cells.shrink_to_fit();
}

int SpatialGrid::Column(float x) const
{
    const float c = (x - originX) / cellWidth;
    if (!(c > 0.0f))
        return 0; // also NaN
    return c >= float(side - 1) ? side - 1 : int(c);
}

int SpatialGrid::Row(float y) const
{
    const float r = (y - originY) / cellHeight;
    if (!(r > 0.0f))
        return 0;
    return r >= float(side - 1) ? side - 1 : int(r);
}

void SpatialGrid::AddToRange(int entry, float x0, float y0, float x1, float y1)
{
    const int c0 = Column(std::min(x0, x1));
    const int c1 = Column(std::max(x0, x1));
    const int r0 = Row(std::min(y0, y1));
    const int r1 = Row(std::max(y0, y1));
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            QVector<int> &cell = cells[size_t(c + side * r)];
            if (cell.isEmpty() || cell.constLast() != entry)
                cell.append(entry);
        }
    }
}

void SpatialGrid::AddLine(int entry, const Point2 &a, const Point2 &b)
{
    // Pieces no longer than a cell in either direction; each piece's box covers the cells
    // it crosses, so a long diagonal does not fill the whole box of the line.
    const float steps = std::max(std::fabs(b.x - a.x) / cellWidth, std::fabs(b.y - a.y) / cellHeight);
    const int n = std::isfinite(steps) ? std::min(int(std::ceil(steps)), 4 * side) : 1;
    if (n <= 1) {
        AddToRange(entry, a.x, a.y, b.x, b.y);
        return;
    }
    Point2 prev = a;
    for (int i = 1; i <= n; ++i) {
        const Point2 q = i == n ? b : Point2::Lerp(a, b, float(i) / float(n));
        AddToRange(entry, prev.x, prev.y, q.x, q.y);
        prev = q;
    }
}

void SpatialGrid::Build(const std::vector<Shape *> &shapes, int buildMode)
{
    Clear();
    mode = buildMode;
    Rect2 span;
    bool found = false;
    for (Shape *s : shapes) {
        if (!s)
            continue;
        const Rect2 &b = s->Bounds();
        if (!found) {
            span = b;
            found = true;
        } else {
            Rect2::Unite(span, b);
        }
    }
    if (!found || !std::isfinite(span.x) || !std::isfinite(span.y)
        || !std::isfinite(span.width) || !std::isfinite(span.height))
        return;
    originX = span.x;
    originY = span.y;
    cellWidth = (span.width + 1.0f) / float(side);
    cellHeight = (span.height + 1.0f) / float(side);
    cells.assign(size_t(side) * size_t(side), QVector<int>());

    int base = 0;
    for (Shape *s : shapes) {
        PathShape *path = s ? s->OutlinePath() : nullptr;
        if (!path)
            continue;
        const XForm xf = s->FullTransform();
        const int nv = path->verts.size();
        for (int i = 0; i < path->prims.size(); ++i) {
            const Prim &pr = path->prims[i];
            if (pr.start < 0 || pr.end < 0 || pr.start >= nv || pr.end >= nv)
                continue;
            const Vert &va = path->verts[pr.start];
            const Vert &vb = path->verts[pr.end];
            const Point2 a = xf.Map(va.pos);
            const Point2 b = xf.Map(vb.pos);
            const int entry = base + i;
            if (mode != Bounds) {
                AddToRange(entry, a.x, a.y, a.x, a.y);
                AddToRange(entry, b.x, b.y, b.x, b.y);
            } else if (pr.kind == PRIM_CUBIC) {
                const Point2 c0 = xf.Map(va.out);
                const Point2 c1 = xf.Map(vb.in);
                AddToRange(entry, std::min({a.x, b.x, c0.x, c1.x}), std::min({a.y, b.y, c0.y, c1.y}),
                           std::max({a.x, b.x, c0.x, c1.x}), std::max({a.y, b.y, c0.y, c1.y}));
            } else {
                AddLine(entry, a, b);
            }
        }
        base += path->prims.size();
    }
}

void SpatialGrid::Query(const Point2 &point, float radius, QSet<int> &out) const
{
    out.clear();
    if (cells.empty() || !(radius >= 0.0f))
        return;
    const float x0 = point.x - radius, x1 = point.x + radius;
    const float y0 = point.y - radius, y1 = point.y + radius;
    // A square wholly outside the span meets no cell.
    const float right = originX + cellWidth * float(side);
    const float top = originY + cellHeight * float(side);
    if (!(x1 >= originX && x0 <= right && y1 >= originY && y0 <= top))
        return;
    const int c0 = Column(x0), c1 = Column(x1);
    const int r0 = Row(y0), r1 = Row(y1);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            for (int e : cells[size_t(c + side * r)])
                out.insert(e);
        }
    }
}
