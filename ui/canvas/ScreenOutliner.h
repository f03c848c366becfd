#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QVector>

#include <cmath>
#include <vector>

class PathShape;
class QPainter;
struct Prim;
struct Vert;

// Screen polylines kept for one pen and drawn together: a pen change costs the raster
// engine more than a short polyline does.
struct OutlineRuns
{
    std::vector<QPointF> points;
    std::vector<int> ends; // the end of each run in points
    bool Empty() const { return ends.empty(); }
    void Clear()
    {
        points.clear();
        ends.clear();
    }
    // A run of one point as a point, the others as polylines, in the order they came.
    void Draw(QPainter &painter) const;
};

// Turns a path's primitives into screen polylines (one draw call per connected run) or
// into a QPainterPath, flattening curves in widget pixels against a tolerance, so that
// the number of points follows the zoom.
class ScreenOutliner
{
public:
    // Draws into painter as polylines, or (painter null) appends to path.
    ScreenOutliner(QPainter *painter, QPainterPath *path) : painter(painter), path(path) {}
    // Appends the polylines to runs, to be drawn later.
    explicit ScreenOutliner(OutlineRuns *runs)
        : painter(nullptr), path(nullptr), runs(runs), pending(&runs->points),
          runStart(runs->points.size())
    {
    }

    // Walks the primitives of path under the paint transform. subdivide false draws curves
    // as chords; cull skips the subdivision of curves whose control box is off screen
    // (wire view), otherwise every curve is flattened (printing, filled paths).
    void Outline(const PathShape &shape, bool subdivide, bool cull);

    // One curve in document units (mapped here); its points and then its end point.
    void DrawCubicSegment(const QPointF &p0, const QPointF &p1, const QPointF &p2,
                          const QPointF &p3, bool cull);
    // Midpoint subdivision in widget pixels, adding the inner points.
    void SubdivideBezier(const QPointF &p0, const QPointF &p1, const QPointF &p2,
                         const QPointF &p3, int depth);
    void StartAt(const QPointF &screenPoint);
    // Adds a line's end unless it lies within half a pixel (Manhattan) of the last point; with
    // a straightness tolerance, the end takes the last point's place when that point and
    // those it took the place of lie that close to the line to the end.
    void AddLinePoint(const QPointF &screenPoint)
    {
        if (!RunEmpty()) {
            const QPointF &last = pending->back();
            if (std::fabs(screenPoint.x() - last.x()) + std::fabs(screenPoint.y() - last.y()) < 0.5)
                return;
            if (straightToleranceSquared > 0.0 && Straightens(screenPoint)) {
                pending->back() = screenPoint;
                return;
            }
        }
        pending->push_back(screenPoint);
    }
    void Flush();

    QTransform transform;          // document (shape) units to widget pixels
    float toleranceSquared = 1.0f; // pixels squared
    // How far (pixels, squared) the inner points of a run of lines may lie from one line
    // drawn in their place; 0 keeps them.
    double straightToleranceSquared = 0.0;
    QRectF visible;                // widget rectangle
    int pointsDrawn = 0;
    bool culledCurves = false; // some curve was left unflattened for lying off screen
    // Set by debug drawing: curve ends are marked.
    bool markCurveEnds = false;
    QVector<QPointF> curveEnds;

private:
    // The affine part of transform, mapped by hand: QTransform::map's type dispatch costs
    // more than the arithmetic on every vertex.
    QPointF Map(float x, float y) const
    {
        return QPointF(a11 * x + a21 * y + adx, a12 * x + a22 * y + ady);
    }
    void TakeTransform();
    // Adds the ends of prims[i] (a line that continues the run, whose start is lastEnd) and
    // of the lines after it that continue it, as AddLinePoint would; the index after them.
    size_t AddLines(const Prim *prims, size_t i, size_t count, const Vert *verts, int &lastEnd);
    bool RunEmpty() const { return pending->size() == runStart; }
    // The last point, and those it took the place of, lie within the straightness tolerance
    // of the line from the point before it to p.
    bool Straightens(const QPointF &p);
    static constexpr int MaxStraightened = 8;
    QPointF straightened[MaxStraightened]; // the points the last point took the place of
    int straightenedCount = 0;
    size_t straightenedAt = 0; // the size of pending they are for

    double a11 = 1, a12 = 0, a21 = 0, a22 = 1, adx = 0, ady = 0;
    QPainter *painter;
    QPainterPath *path;
    OutlineRuns *runs = nullptr;
    std::vector<QPointF> own;
    std::vector<QPointF> *pending = &own; // the current run starts at runStart
    size_t runStart = 0;
};
