#pragma once

#include "core/geometry/Point2.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

// A point list growing at either end, answering whether the chord deviation of the list (largest
// distance of an inner point to the chord) with some points added stays within a tolerance, with the answer of a full
// scan. The inner points are kept as convex hulls of blocks of doubling size; a query bounds
// the largest distance through the hulls' extreme points and rescans the points only when
// the bound lies within rounding reach of the tolerance. Each hull query also leaves a box,
// aligned with the chord it was asked for, that holds every inner point; points added later
// widen it. A later chord bounds its distances through the box's corners, which only grows
// with how far the chord turned, so the hulls are queried again only when that bound (or
// the last bound grown by how far the ends moved) no longer clears the tolerance.
//
// Ends appended one at a time from a fixed front (AppendFitting) are mostly decided without
// the blocks, in constant time each: every inner point farther than the tolerance from the
// front allows an angle range of chord directions, and an end whose direction lies in the
// intersection of those ranges (narrowed by the rounding reach) fits. Ends near the
// tolerance are measured against the few points whose range ends near the intersection's
// sides, so the blocks see only what is left undecided. After a streak of ends taken one at a
// time, blocks of ends are taken at once (growing while they succeed): the block's box in the
// frame towards its last end, tested at its corners against the cones, bounds every end's
// chord, and the block's points join the cones afterwards, the latest first.
class ChordRun
{
public:
    ChordRun() = default;
    // The cones point into the run's own state.
    ChordRun(const ChordRun &) = delete;
    ChordRun &operator=(const ChordRun &) = delete;

    // Starts the list anew with points [begin, end) (at least two).
    void Reset(const Point2 *begin, const Point2 *end);
    // Room for runs of up to n points, so that appending does not regrow the list.
    void Reserve(int n) { m_points.reserve(size_t(std::max(n, 0))); }

    // Whether the list with `count` points appended (the last of them the new end) or
    // prepended (the first of them the new start, the rest in order before the old start)
    // stays within tol.
    bool FitsAppended(const Point2 *added, int count, float tol) const;
    bool FitsPrepended(const Point2 *added, int count, float tol) const;
    void Append(const Point2 *added, int count);
    void Prepend(const Point2 *added, int count);

    // Appends ends[0], ends[1], ... one at a time (each the new end, the old end joining the
    // inner points) while each certainly fits, and answers how many it took. *rejected tells
    // whether the next one certainly does not fit; otherwise the next one, if any, is for
    // FitsAppended to decide. Each answer is the one FitsAppended would give.
    int AppendFitting(const Point2 *ends, int count, float tol, bool *rejected);

    // Whether the line fit's passes over blocks of ends, listed points and prims go four or
    // eight lanes at a time (AVX2, on by default where the processor has it) or two or four;
    // both give the same answers. Never on without AVX2; answers the setting.
    static bool SetWideLanes(bool on);
    static bool WideLanes();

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
    void AddInner(const Point2 &p) const;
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

    // The chord directions from the front that pass within t of every point farther than t
    // from it: an angle range, all of it within the half-plane around the first such point.
    // A tracking cone also lists the points whose own cone ends within a small angle past
    // either side (those it may have missed are the ones listed); each side keeps its point.
    struct Cone
    {
        bool any = false;   // some point lies farther than t
        bool empty = false; // no direction passes
        bool trackLow = false, trackHigh = false; // listing each side
        double t = 0, tt = 0;
        double ux = 1, uy = 0, lx = 1, ly = 0, hx = 1, hy = 0; // reference, low and high side
        double wlx = 1, wly = 0, whx = 1, why = 0; // the sides turned outwards by the small angle
        double wlLimit = -1, whLimit = -1; // tt times their squared lengths (-1 while !any)
        int lowPoint = -1, highPoint = -1;
        std::vector<int> lowList, highList;
        // Its lane of the two cones' copy side by side for Narrowing (stride 2): the turned
        // sides, their limits, and tt (infinite once empty).
        double *lane = nullptr;
        size_t lowKept = 0, highKept = 0; // list sizes after the last pruning
        // Of each side's list, the tangent on that side of every listed point's cone within
        // tolerance sure that lies innermost: the chord to an end past the side but within it
        // passes within sure of every listed point. Taken over the first count listed points,
        // for extents up to span.
        struct Settled
        {
            size_t count = 0;
            bool any = false, ok = true;
            double tx = 1, ty = 0;
            double sure = 0, span = -1;
        };
        Settled lowSettled, highSettled;
        bool lowFresh = true, highFresh = true; // the side did not turn since the last pruning
        void Start(double tol);
        // Points the cone at its lane and copies its state there.
        void Mirror(double *pairLane);
        // Turns the sides outwards for the lists (or keeps them as they are).
        void Turn(bool low, bool high);
        // p relative to the front, its squared length, its index among the points.
        void Add(double px, double py, double r2, int index)
        {
            if (Narrows(px, py, r2))
                Narrow(px, py, r2, index);
        }
        bool Narrows(double px, double py, double r2) const
        {
            if (!(r2 > tt) | empty)
                return false;
            // Mostly p's cone holds both (turned) sides, so the whole range: nothing narrows.
            // While no point is far the limits are negative and nothing holds.
            const double cl = wlx * py - wly * px, ch = whx * py - why * px;
            const double dl = wlx * px + wly * py, dh = whx * px + why * py;
            const bool ahead = std::min(dl, dh) > 0.0;
            const bool inside = std::max(cl * cl - wlLimit, ch * ch - whLimit) <= 0.0;
            return !(ahead & inside);
        }
        bool Holds(double px, double py, double vx, double vy) const
        {
            const double c = vx * py - vy * px;
            return vx * px + vy * py > 0.0 && c * c <= tt * (vx * vx + vy * vy);
        }
        void Narrow(double px, double py, double r2, int index);
        // The same, the common case (a range kept, no side listed) in line.
        void NarrowInline(double px, double py, double r2, int index);
        // Narrows a kept range by p.
        void NarrowKept(double px, double py, double r2, int index);
        // Whether the direction q lies within the range (any does while no point is far).
        bool Contains(double qx, double qy) const
        {
            return (!any)
                   | ((!empty) & (ux * qx + uy * qy > 0.0) & (std::min(lx * qy - ly * qx, qx * hy - qy * hx) >= 0.0));
        }
    };

    // Blocks of ends decided at once: the first and largest block, and the longest wait.
    enum { kFirstStep = 16, kLastStep = 256, kLongestWait = 4096 };
    // What decides appended ends without the blocks: the inner points relative to the front,
    // through their cones within the tolerance narrowed by the rounding margin of the largest
    // extent it holds for. An inner point may lie past the new end only when no farther from
    // the front than it by more than reach (the narrow cone leaves room for that), or when it
    // is a recent one. Ends near the tolerance are measured against the listed points.
    struct Fast
    {
        bool started = false; // box, distances and recent points kept since the reset
        bool built = false, off = false;
        bool narrowed = false; // the narrow cone is kept (from the first end it was needed for)
        float tol = 0.0f;
        double ax = 0, ay = 0;
        double cap = 0;  // the extent (box span) the margin holds for
        double t1 = 0;   // tol less the margin
        double reach = 0;
        Cone in, narrow; // within t1; within sqrt(t1² - reach²)
        double lo[2] = {0, 0}, hi[2] = {0, 0}; // box of the front and inner points: corners (x, y)
        double reach2x4 = 0; // 4 reach²
        double rmax2 = 0;      // of all inner points (and the end if the cones hold it)
        double rOld2 = 0;      // of the inner points before the recent ones
        double rBlock2 = 0;    // rmax2 when the last block of recent points was complete
        int recorded = 0;      // inner points recorded since the start
        double measured = 0; // points measured one by one since the build
        int endIndex = -1;   // the end's index while the cones and box hold it as an inner point
        // Blocks of ends taken at once: ends taken one by one since the cones last left one
        // undecided (or a block failed), the block size, and the wait after a failed block.
        int streak = 0, step = kFirstStep, wait = kFirstStep;
        alignas(16) double pair[7][2] = {}; // the cones' lanes (in, narrow), for Narrowing
    };
    // The last inner points' squared distances from the front, recorded in blocks of
    // kRecent: those since the start of the last complete block, kRecent to 2 kRecent - 1 of
    // them (all while fewer). Nothing leaves per point; rOld2 holds for all before them. The
    // inner points are recorded in order from index 1: the k-th recorded is point k + 1.
    enum { kRecent = 256 }; // a power of two
    std::vector<double> m_recent;
    // Track's indices before the listed ones are kept; left unset, as each is written before
    // it is read.
    std::unique_ptr<int[]> m_listScratch;
    size_t m_listScratchSize = 0;
    // Builds the cones for tol over the inner points, for extents up to twice the current
    // one with the point extra; false when they cannot serve.
    bool BuildFast(float tol, const Point2 &extra);
    // Takes ends[0, count) (count <= kLastStep) at once when a bound over the block's box
    // shows every one fits; answers whether it did. The old end (x, y, r2) and box lo/hi
    // (of the front, the inner points and the old end) follow the last taken end.
    bool TakeBlock(const Point2 *ends, int count, double &px, double &py, double &pr2,
                   double lo[2], double hi[2]);
    // The last point the cones hold: the last inner one, or the end once they took it.
    int ConedLast() const
    {
        const int back = int(m_points.size()) - 1;
        return m_fast.endIndex == back ? back : back - 1;
    }
    // Keeps the box (unless the caller keeps it), distances and recent points for an inner point.
    void Record(double x, double y, double r2, bool box);
    void AddFast(double x, double y, double r2, int index, bool box = true);
    // Narrows the cones by an inner point (relative to the front) that falls outside them.
    void NarrowFast(double x, double y, double r2, int index);
    // Prunes a side's list of the inner cone once it has doubled since it was last pruned, so
    // each point is looked at a bounded number of times.
    void PruneDoubled();
    // Which of the cones in and narrow the point p (relative to the front) narrows, from
    // their copy side by side: bit 0 for in, bit 1 for narrow, each as Cone::Add tells.
    static int Narrowing(const Fast &f, double px, double py, double r2);
    void AddFastPoint(const Point2 &p, int index);
    // Lists the points near one side of the inner cone, from now on as they are added.
    void Track(bool low);
    // The listed points of a side that may miss the cone, pruned of those that no longer can.
    // Nothing to prune while the side did not turn: points are listed only as they miss it.
    void Prune(bool low);
    // Whether the listed points of a side that project onto the chord to the end q (relative
    // to the front) all lie within JudgeNear's sure tolerance of it, by the side's Settled
    // tangent, brought up to date.
    bool ListSettles(bool low, double qx, double qy, double span, float tol);
    // Whether the end b (q relative to the front, the old end p) that the cones leave open
    // fits: 1, 0 (undecided), -1 (does not). rInner2: the largest squared distance of the
    // inner points from the front before p joined them (with p if the cones held it already).
    int JudgeNear(const Point2 &b, double qx, double qy, double len2, double span, double px,
                  double py, double rInner2, float tol);
    // Takes the points AppendFitting appended into the blocks' state.
    void Sync() const;

    // The points in one block of memory, with room kept before the first for prepending.
    // Point2 has member initialisers, so a vector of it copies point by point; this list
    // copies its trivially copyable points as bytes.
    class PointList
    {
    public:
        void assign(const Point2 *begin, const Point2 *end)
        {
            const size_t n = size_t(end - begin);
            m_head = 0;
            m_size = 0;
            if (n > m_cap)
                Regrow(0, n);
            Put(0, begin, n);
            m_size = n;
        }
        void reserve(size_t n)
        {
            if (m_head + n > m_cap)
                Regrow(m_head, n);
        }
        size_t size() const { return m_size; }
        const Point2 &operator[](size_t i) const { return m_buf.get()[m_head + i]; }
        const Point2 &front() const { return m_buf.get()[m_head]; }
        const Point2 &back() const { return m_buf.get()[m_head + m_size - 1]; }
        const Point2 *data() const { return m_buf.get() + m_head; }
        void push_back(const Point2 &p)
        {
            if (m_head + m_size == m_cap)
                Regrow(m_head, 2 * m_size + 16);
            m_buf.get()[m_head + m_size++] = p;
        }
        void append(const Point2 *begin, const Point2 *end)
        {
            const size_t n = size_t(end - begin);
            if (m_head + m_size + n > m_cap)
                Regrow(m_head, 2 * (m_size + n));
            Put(m_head + m_size, begin, n);
            m_size += n;
        }
        void prepend(const Point2 *begin, const Point2 *end)
        {
            const size_t n = size_t(end - begin);
            if (m_head < n) {
                // Room for as many again as the list holds, so prepending stays linear.
                const size_t room = n + m_size;
                Regrow(room, m_size);
            }
            m_head -= n;
            Put(m_head, begin, n);
            m_size += n;
        }

    private:
        static_assert(std::is_trivially_copyable<Point2>::value, "points copied as bytes");
        // Out of line: in line, gcc copies a block of ends by rep movsq, slow to start.
#if defined(__GNUC__) || defined(__clang__)
        __attribute__((noinline))
#endif
        void Put(size_t at, const Point2 *from, size_t n)
        {
            if (n > 0)
                std::memcpy(m_buf.get() + at, from, n * sizeof(Point2));
        }
        // Moves the points to a new block with head points of room before them and room
        // for at least n from there.
        void Regrow(size_t head, size_t n)
        {
            const size_t cap = head + std::max(n, m_size);
            // Left unset: every point is written before it is read.
            Buffer grown(static_cast<Point2 *>(::operator new(cap * sizeof(Point2))));
            if (m_size > 0)
                std::memcpy(grown.get() + head, m_buf.get() + m_head, m_size * sizeof(Point2));
            m_buf.swap(grown);
            m_cap = cap;
            m_head = head;
        }
        struct Free
        {
            void operator()(Point2 *p) const { ::operator delete(p); }
        };
        using Buffer = std::unique_ptr<Point2, Free>;
        Buffer m_buf;
        size_t m_head = 0, m_size = 0, m_cap = 0;
    };

    PointList m_points;
    Fast m_fast;
    mutable int m_unsynced = 0; // inner points at the back not yet given to AddInner
    mutable Frame m_frame;
    Certificate m_cert;             // of the current inner points
    mutable Certificate m_pending;  // of the last query that fitted, once committed
    mutable std::vector<Block> m_blocks;
    mutable std::vector<P> m_loose;  // inner points not yet in a block
    mutable std::vector<P> m_scratch;
    mutable bool m_unbounded = false; // an inner point with an infinite coordinate
    mutable double m_scanned = 0.0; // points gone over by ScanBound since the reset
    mutable Box m_box; // of the finite inner points
};
