#pragma once

#include "core/geometry/Point2.h"

#include <algorithm>
#include <deque>
#include <vector>

// A point list growing at either end, answering whether PolylineChordDeviation of the list
// with some points added would stay within a tolerance, with the same answer as that full
// scan. The inner points are kept as convex hulls of blocks of doubling size; a query bounds
// the largest distance through the hulls' extreme points and rescans the points only when
// the bound lies within rounding reach of the tolerance. Each hull query also leaves a box,
// aligned with the chord it was asked for, that holds every inner point; points added later
// widen it. A later chord bounds its distances through the box's corners, which only grows
// with how far the chord turned, so the hulls are queried again only when that bound (or
// the last bound grown by how far the ends moved) no longer clears the tolerance.
class ChordRun
{
public:
    // Starts the list anew with points [begin, end) (at least two).
    void Reset(const Point2 *begin, const Point2 *end);

    // Whether the list with `count` points appended (the last of them the new end) or
    // prepended (the first of them the new start, the rest in order before the old start)
    // stays within tol.
    bool FitsAppended(const Point2 *added, int count, float tol) const;
    bool FitsPrepended(const Point2 *added, int count, float tol) const;
    void Append(const Point2 *added, int count);
    void Prepend(const Point2 *added, int count);

    int Size() const { return int(m_points.size()); }

private:
    struct P
    {
        double x, y;
    };
    struct Block
    {
        int rank = 1;
        std::vector<P> lower, upper; // hull chains, x ascending
    };

    bool Fits(const Point2 &a, const Point2 &b, const Point2 *extra, int extraCount,
              int skipFront, int skipBack, float tol) const;
    void AddInner(const Point2 &p);
    // At least the largest distance of the inner points from the chord; exact to rounding
    // wherever that matters against limit.
    double Bound(const Point2 &a, const Point2 &b, double limit) const;
    // The same by a pass over the loose points (no blocks yet); leaves the frame box.
    double ScanBound(const Point2 &a, const Point2 &b) const;
    static void BuildHull(std::vector<P> &pts, Block &out);
    // Takes the loose inner points into a block; blocks at least half their predecessor's
    // rank merge into it, so there are O(log n) of them.
    void Flush() const;
    static double Extreme(const Block &b, double dx, double dy);

    struct Box
    {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty = true;
        void Add(const Point2 &p)
        {
            if (empty) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                empty = false;
                return;
            }
            x0 = std::min(x0, double(p.x));
            x1 = std::max(x1, double(p.x));
            y0 = std::min(y0, double(p.y));
            y1 = std::max(y1, double(p.y));
        }
        double Span() const { return (x1 - x0) + (y1 - y0); }
    };

    // A bound of the inner points' distance from the chord a-b.
    struct Certificate
    {
        bool valid = false;
        Point2 a, b;
        double bound = 0.0;
        Point2 extra[4]; // the points a successful query checked beside the inner ones
        int extraCount = 0;
    };
    void Commit(const Point2 &a, const Point2 &b, const Point2 *inner, int count);

    // A chord in double precision: its ends, unit direction (x when the ends meet), length.
    struct Chord
    {
        Chord(const Point2 &a, const Point2 &b);
        // The distance of p from the segment.
        double Distance(const Point2 &p) const;
        double ax, ay, bx, by, ux, uy, len;
    };

    // A box in the frame of a chord direction (origin, unit direction) that holds every
    // finite inner point.
    struct Frame
    {
        bool valid = false;
        double ox = 0, oy = 0, ux = 1, uy = 0;
        double x0 = 0, x1 = -1, y0 = 0, y1 = -1; // empty while x0 > x1
        void Add(const Point2 &p)
        {
            const double dx = double(p.x) - ox, dy = double(p.y) - oy;
            const double x = dx * ux + dy * uy, y = dy * ux - dx * uy;
            if (x0 > x1) {
                x0 = x1 = x;
                y0 = y1 = y;
                return;
            }
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
        // At least the largest distance of a point of the box from the chord.
        double Bound(const Chord &c) const;
    };

    std::deque<Point2> m_points;
    mutable Frame m_frame;
    Certificate m_cert;             // of the current inner points
    mutable Certificate m_pending;  // of the last query that fitted, once committed
    mutable std::vector<Block> m_blocks;
    mutable std::vector<P> m_loose;  // inner points not yet in a block
    mutable std::vector<P> m_scratch;
    bool m_unbounded = false; // an inner point with an infinite coordinate
    mutable double m_scanned = 0.0; // points gone over by ScanBound since the reset
    Box m_box; // of the finite inner points
};
