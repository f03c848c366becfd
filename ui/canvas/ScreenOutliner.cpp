/*
 * Turns a shape's vertex and primitive lists into polylines in transformed coordinates. Points
 * gather in pending as a run, which StartAt opens and Flush ends: Flush records the run's end in
 * runs when that is set, and otherwise hands the points to the path or painter and empties
 * pending. Outline walks the primitives, giving stretches of lines to AddLines, which thins them,
 * and curves to DrawCubicSegment, which may cull or halve them. TakeTransform has to come before
 * mapping, and a last Flush after the walk, or the final run would stay unfinished.
 */
#include "ui/canvas/ScreenOutliner.h"

#include "core/base/Prefetch.h"
#include "core/shapes/PathShape.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Ten halvings part a curve into at most 1024 pieces.
constexpr int MaxDepth = 10;
// How far ahead of the record being read its list is asked for.
constexpr size_t ListPrefetchBytes = 1024;

// Asks for the first ListPrefetchBytes of a list (the loop asks for the rest as it goes).
void PrefetchStart(const void *list, size_t bytes)
{
    const char *at = static_cast<const char *>(list);
    const char *end = at + std::min(bytes, ListPrefetchBytes + 64);
    for (; at < end; at += 64)
        Prefetch(at);
}

QPointF Mid(const QPointF &a, const QPointF &b)
{
    return (a + b) * 0.5;
}

double LengthSquared(const QPointF &v)
{
    return v.x() * v.x() + v.y() * v.y();
}

} // namespace

void OutlineRuns::Draw(QPainter &painter) const
{
    int start = 0;
    for (int end : ends) {
        // A polyline of one point has no segment to draw, so such a run is drawn as a point. With
        // ends {3, 4}, points 0 to 2 make a polyline and point 3 a dot.
        if (end - start == 1)
            painter.drawPoint(points[size_t(start)]);
        else
            painter.drawPolyline(points.data() + start, end - start);
        start = end;
    }
}

// Whether the last point may give way to p, the line from the point before it passing close enough
// to it. On true the caller overwrites the last point, so the size noted in straightenedAt still
// holds at the next call.
bool ScreenOutliner::Straightens(const QPointF &p)
{
    const size_t n = pending->size();
    // Another size means points were added since, so the noted points belong to another line.
    if (straightenedAt != n)
        straightenedCount = 0;
    if (n - runStart < 2 || straightenedCount == MaxStraightened) {
        straightenedCount = 0;
        return false;
    }
    const QPointF a = (*pending)[n - 2];
    const QPointF b = (*pending)[n - 1];
    const double dx = p.x() - a.x(), dy = p.y() - a.y();
    const double length2 = dx * dx + dy * dy;
    const auto near = [&](const QPointF &q) {
        const double vx = q.x() - a.x(), vy = q.y() - a.y();
        const double along = dx * vx + dy * vy;
        const double across = dx * vy - dy * vx;
        // across is the distance from the line times its length, so comparing squares needs no
        // root or division. With a (0,0), p (10,0) and q (5,0.2), along is 50 of 100, and across
        // squared is 4, which passes when the squared tolerance is at least 0.04.
        return along >= 0.0 && along <= length2
               && across * across <= straightToleranceSquared * length2;
    };
    bool straight = near(b);
    // Points given up earlier are tested against the new line too; otherwise a gentle bend could
    // be flattened step by step.
    for (int i = 0; straight && i < straightenedCount; ++i)
        straight = near(straightened[i]);
    if (!straight) {
        straightenedCount = 0;
        return false;
    }
    straightened[straightenedCount++] = b;
    straightenedAt = n;
    return true;
}

void ScreenOutliner::StartAt(const QPointF &p)
{
    Flush();
    // The path gets its first point here, which is why Flush adds lines from the second on.
    if (path)
        path->moveTo(p);
    pending->push_back(p);
}

void ScreenOutliner::Flush()
{
    if (RunEmpty())
        return;
    const int count = int(pending->size() - runStart);
    const QPointF *run = pending->data() + runStart;
    if (runs) {
        // Ends count from the start of pending, not of the run, and the points stay there.
        runs->ends.push_back(int(pending->size()));
        runStart = pending->size();
    } else {
        if (path) {
            for (int i = 1; i < count; ++i)
                path->lineTo(run[i]);
        } else if (painter) {
            if (count == 1)
                painter->drawPoint(run[0]);
            else
                painter->drawPolyline(run, count);
        }
        pending->clear();
    }
    pointsDrawn += count;
}

// Pushes the points between p0 and p3, leaving both ends to the caller. Halving at the middle
// gives m, a point on the curve; left half, m, right half keeps them in curve order.
void ScreenOutliner::SubdivideBezier(const QPointF &p0, const QPointF &p1, const QPointF &p2,
                                     const QPointF &p3, int depth)
{
    const QPointF p01 = Mid(p0, p1), p12 = Mid(p1, p2), p23 = Mid(p2, p3);
    const QPointF p012 = Mid(p01, p12), p123 = Mid(p12, p23);
    const QPointF m = Mid(p012, p123);
    const bool flat = LengthSquared(m - Mid(p0, p3)) <= toleranceSquared;
    // An S-shaped curve can cross its chord's midpoint and look flat: (0,0), (10,30), (20,-30),
    // (30,0) has m at (15,0), right on it. So the whole curve is accepted at depth 0 only when its
    // ends nearly meet.
    if (flat && (depth >= 1 || LengthSquared(p0 - p3) <= 2.0 * toleranceSquared)) {
        pending->push_back(m);
        return;
    }
    if (!flat && depth >= MaxDepth)
        return;
    SubdivideBezier(p0, p01, p012, m, depth + 1);
    pending->push_back(m);
    SubdivideBezier(m, p123, p23, p3, depth + 1);
}

void ScreenOutliner::TakeTransform()
{
    a11 = transform.m11();
    a12 = transform.m12();
    a21 = transform.m21();
    a22 = transform.m22();
    adx = transform.dx();
    ady = transform.dy();
}

void ScreenOutliner::DrawCubicSegment(const QPointF &d0, const QPointF &d1, const QPointF &d2,
                                      const QPointF &d3, bool cull)
{
    TakeTransform();
    const QPointF p0 = Map(d0.x(), d0.y()), p1 = Map(d1.x(), d1.y()), p2 = Map(d2.x(), d2.y()),
                  p3 = Map(d3.x(), d3.y());
    if (cull) {
        // A curve stays within the box of its four control points, so a box outside visible proves
        // the curve is too.
        const double x0 = std::min(std::min(p0.x(), p1.x()), std::min(p2.x(), p3.x()));
        const double x1 = std::max(std::max(p0.x(), p1.x()), std::max(p2.x(), p3.x()));
        const double y0 = std::min(std::min(p0.y(), p1.y()), std::min(p2.y(), p3.y()));
        const double y1 = std::max(std::max(p0.y(), p1.y()), std::max(p2.y(), p3.y()));
        if (x1 < visible.left() || x0 > visible.right() || y1 < visible.top()
            || y0 > visible.bottom()) {
            culledCurves = true;
            // The next segment goes on from p3, so a fresh run begins there, with no line across
            // the gap.
            StartAt(p3);
            return;
        }
    }
    if (RunEmpty())
        StartAt(p0);
    SubdivideBezier(p0, p1, p2, p3, 0);
    pending->push_back(p3);
    if (markCurveEnds) {
        curveEnds.append(p0);
        curveEnds.append(p3);
    }
}

// Takes line records from i on while each starts at the vertex the last ended at, and returns the
// index of the first not taken. The run must already hold a point, and lastEnd must be the end of
// record i.
size_t ScreenOutliner::AddLines(const Prim *prims, size_t i, size_t count, const Vert *verts,
                                int &lastEnd)
{
    QPointF last = pending->back();
    for (;;) {
        // Lists are mostly walked in order: the lines some records on are asked for ahead.
        Prefetch(reinterpret_cast<const char *>(prims + i) + ListPrefetchBytes);
        const Vert &b = verts[prims[i].end];
        Prefetch(reinterpret_cast<const char *>(&b) + ListPrefetchBytes);
        const QPointF p = Map(b.pos.x, b.pos.y);
        // As AddLinePoint.
        if (!(std::fabs(p.x() - last.x()) + std::fabs(p.y() - last.y()) < 0.5)) {
            if (straightToleranceSquared > 0.0 && Straightens(p))
                pending->back() = p;
            else
                pending->push_back(p);
            // Distance is measured from the last point taken, so short steps add up: at 0.2 pixels
            // each along a row, the first two are skipped and the third, at 0.6, is taken.
            last = p;
        }
        if (++i == count || prims[i].kind == PRIM_CUBIC || prims[i].start != lastEnd)
            return i;
        lastEnd = prims[i].end;
    }
}

void ScreenOutliner::Outline(const PathShape &shape, bool subdivide, bool cull)
{
    TakeTransform();
    const size_t needed = pending->size() + size_t(shape.prims.size()) + 1;
    // Growing at least twofold keeps many small shapes added to one list from reallocating each
    // time: a capacity of 100 with 101 needed becomes 200.
    if (pending->capacity() < needed)
        pending->reserve(std::max(needed, 2 * pending->capacity()));
    const Vert *verts = shape.verts.constData();
    const Prim *prims = shape.prims.constData();
    const size_t count = size_t(shape.prims.size());
    PrefetchStart(verts, size_t(shape.verts.size()) * sizeof(Vert));
    PrefetchStart(prims, count * sizeof(Prim));
    int lastEnd = -1;
    for (size_t i = 0; i < count;) {
        const Prim &prim = prims[i];
        // Runs join by vertex index, not by position; the initial -1 makes the first record open
        // one.
        if (prim.start != lastEnd || RunEmpty()) {
            const Vert &a = verts[prim.start];
            StartAt(Map(a.pos.x, a.pos.y));
        }
        lastEnd = prim.end;
        if (prim.kind != PRIM_CUBIC) {
            i = AddLines(prims, i, count, verts, lastEnd);
            continue;
        }
        const Vert &b = verts[prim.end];
        if (subdivide) {
            const Vert &a = verts[prim.start];
            DrawCubicSegment(QPointF(a.pos.x, a.pos.y), QPointF(a.out.x, a.out.y),
                             QPointF(b.in.x, b.in.y), QPointF(b.pos.x, b.pos.y), cull);
        } else {
            // Without subdivision a curve becomes the straight line to its end.
            pending->push_back(Map(b.pos.x, b.pos.y));
        }
        ++i;
    }
    Flush();
}
