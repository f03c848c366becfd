#include "core/shapes/ChordRun.h"

#include "core/geometry/Distance.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Four-lane passes for processors with AVX2, picked at run time.
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CHORD_RUN_WIDE 1
#include <immintrin.h>
#else
#define CHORD_RUN_WIDE 0
#endif

#include <atomic>

namespace {

// Relative reach of float rounding in PointSegmentDistance: for float points p, a, b with
// coordinates up to kFastLimit in a box of span S (width plus height, so |p - a|, |p - b|,
// |b - a| <= S), the float distance lies within 16 u (D + S) + 3e-7 S of the exact one D,
// u = 2^-24, as long as no float operation contracts into a fused one (x86-64 built without
// -march has no fused multiply-add to contract into):
// - a - p, b - a round each coordinate by at most u; the cross product's two products and
//   their difference then lie within g4 (|qx aby| + |qy abx|) <= g4 |q| L of the exact one,
//   g_k = k u / (1 - k u); len2 = L² (1 + g4); the quotient, the root and the product add
//   g10 relative: the perpendicular distance lies within g10 d + g4 S (1 + g10).
// - The dot product is off by g4 |p - a| L in the same way, so the offset t L along the chord
//   that picks a branch by at most g4 |p - a| + g5 L <= g9 S: a branch taken in place of
//   the exact one measures within g9 S of D (an end's distance never measures below D).
// - An end's distance: g3 of itself. Below FLT_MIN a result may lose up to 2^-150 absolutely:
//   with L above 1.09e-19 (else len2 leaves the float normal range and the float distance
//   measures from a) that adds under 3e-26 <= 3e-7 L; a chord shorter than that gives the
//   distance from a, within L of D, which reads 0 (never above D) unless |p - a| >= 3.1e-6
//   (the length floor) lies above 1e13 L.
// Together under 1.3e-6 (D + S). A test D + m (S + tol) <= tol then holds for the float
// distance for m >= 1.3e-6, and so does D - m (S + tol) > tol, as
// D (1 - 16 u) - (16 u + 3e-7) S > tol there. The reach keeps half as much again besides.
const double kRoundingReach = 2e-6;
// Plain passes over the inner points of a run: points per point, and points beyond that.
const double kScanBudget = 32.0;
const double kScanAllowance = 4096.0;

bool Finite(const Point2 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Coordinates whose float squares and products stay finite (false for NaN and infinities).
// (The float nearest 1e15 lies below it: float coordinates compare to it as to 1e15.)
const float kFastLimit = 1e15f;

inline bool Representable(const Point2 &p)
{
    const bool x = std::fabs(p.x) <= kFastLimit, y = std::fabs(p.y) <= kFastLimit;
    return x & y;
}

// Point2::Length reads a float square below 1e-11 as no length at all: a distance up to
// about its root may measure 0 in float, so only a longer one rejects without the float
// distance (the square of this lies above 1e-11 by far more than float rounding).
const double kLengthFloor = 3.2e-6;

double Distance(const Point2 &p, const Point2 &q)
{
    const double dx = double(p.x) - q.x, dy = double(p.y) - q.y;
    return std::sqrt(dx * dx + dy * dy);
}

double SegmentDistance(const Point2 &p, const Point2 &a, const Point2 &b)
{
    const double ux = double(b.x) - a.x, uy = double(b.y) - a.y;
    const double px = double(p.x) - a.x, py = double(p.y) - a.y;
    const double len2 = ux * ux + uy * uy;
    const double t = len2 > 0.0 ? std::clamp((px * ux + py * uy) / len2, 0.0, 1.0) : 0.0;
    const double dx = px - t * ux, dy = py - t * uy;
    return std::sqrt(dx * dx + dy * dy);
}

bool WideSupported()
{
#if CHORD_RUN_WIDE
    static const bool supported = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return supported;
#else
    return false;
#endif
}

std::atomic<bool> &WideChoice()
{
    static std::atomic<bool> on(WideSupported());
    return on;
}

} // namespace

bool ChordRun::SetWideLanes(bool on)
{
    WideChoice().store(on && WideSupported(), std::memory_order_relaxed);
    return WideLanes();
}

bool ChordRun::WideLanes()
{
    return WideChoice().load(std::memory_order_relaxed);
}

// The per-point steps of the appending loop stay in it.
#if defined(__GNUC__) || defined(__clang__)
#define CHORD_RUN_INLINE inline __attribute__((always_inline))
#define CHORD_RUN_LAMBDA_INLINE __attribute__((always_inline))
#else
#define CHORD_RUN_INLINE inline
#define CHORD_RUN_LAMBDA_INLINE
#endif

ChordRun::Chord::Chord(const Point2 &a, const Point2 &b)
    : ax(a.x), ay(a.y), bx(b.x), by(b.y)
{
    ux = bx - ax;
    uy = by - ay;
    len = std::sqrt(ux * ux + uy * uy);
    if (len > 1e-300) {
        ux /= len;
        uy /= len;
    } else {
        ux = 1.0;
        uy = 0.0;
        len = 0.0;
    }
}

double ChordRun::Chord::Distance(const Point2 &p) const
{
    const double dx = double(p.x) - ax, dy = double(p.y) - ay;
    const double t = dx * ux + dy * uy;
    if (t <= 0.0)
        return std::sqrt(dx * dx + dy * dy);
    if (t >= len) {
        const double ex = double(p.x) - bx, ey = double(p.y) - by;
        return std::sqrt(ex * ex + ey * ey);
    }
    return std::fabs(dy * ux - dx * uy);
}

double ChordRun::Frame::Bound(const Chord &c) const
{
    if (x0 > x1)
        return 0.0;
    const double ax = c.ax, ay = c.ay, vx = c.ux, vy = c.uy, len = c.len;
    // Across and along the chord both are convex over the box: their extremes are corners.
    double across = 0.0, beyond = 0.0;
    for (const double x : {x0, x1}) {
        for (const double y : {y0, y1}) {
            const double dx = ox + x * ux - y * uy - ax, dy = oy + x * uy + y * ux - ay;
            const double t = dx * vx + dy * vy;
            across = std::max(across, std::fabs(dy * vx - dx * vy));
            beyond = std::max(beyond, std::max(-t, t - len));
        }
    }
    return beyond > 0.0 ? std::sqrt(across * across + beyond * beyond) : across;
}

void ChordRun::Reset(const Point2 *begin, const Point2 *end)
{
    m_cert.valid = m_pending.valid = false;
    m_frame = Frame();
    m_points.assign(begin, end);
    m_blocks.clear();
    m_loose.clear();
    m_unbounded = false;
    m_scanned = 0.0;
    m_box = Box();
    m_fast = Fast();
    m_unsynced = 0;
    for (int i = 1; i + 1 < int(m_points.size()); ++i)
        AddInner(m_points[size_t(i)]);
}

bool ChordRun::FitsAppended(const Point2 *added, int count, float tol) const
{
    Sync();
    // The old end and all but the last added point become inner points.
    Point2 extra[4];
    int n = 0;
    extra[n++] = m_points.back();
    for (int i = 0; i + 1 < count && n < 4; ++i)
        extra[n++] = added[i];
    return Fits(m_points.front(), added[count - 1], extra, n, 1, 0, tol);
}

bool ChordRun::FitsPrepended(const Point2 *added, int count, float tol) const
{
    Sync();
    Point2 extra[4];
    int n = 0;
    for (int i = 1; i < count && n < 3; ++i)
        extra[n++] = added[i];
    extra[n++] = m_points.front();
    return Fits(added[0], m_points.back(), extra, n, 0, 1, tol);
}

void ChordRun::Commit(const Point2 &a, const Point2 &b, const Point2 *inner, int count)
{
    // The pending bound holds for the new inner points only if it was taken for them.
    bool same = m_pending.valid && m_pending.a == a && m_pending.b == b
                && m_pending.extraCount == count;
    for (int i = 0; same && i < count; ++i)
        same = m_pending.extra[i] == inner[i];
    m_cert = m_pending;
    m_cert.valid = same;
    m_pending.valid = false;
}

void ChordRun::Append(const Point2 *added, int count)
{
    Sync();
    if (m_fast.started) {
        const int back = int(m_points.size()) - 1;
        if (m_fast.endIndex != back)
            AddFastPoint(m_points.back(), back);
        for (int i = 0; i + 1 < count; ++i)
            AddFastPoint(added[i], back + 1 + i);
    }
    Point2 inner[4];
    int n = 0;
    inner[n++] = m_points.back();
    for (int i = 0; i + 1 < count && n < 4; ++i)
        inner[n++] = added[i];
    Commit(m_points.front(), added[count - 1], inner, count <= 4 ? count : -1);
    AddInner(m_points.back());
    for (int i = 0; i + 1 < count; ++i)
        AddInner(added[i]);
    m_points.append(added, added + count);
}

void ChordRun::Prepend(const Point2 *added, int count)
{
    Sync();
    // The cones are taken from the front: a new front leaves them to the blocks.
    m_fast.built = false;
    m_fast.off = true;
    Point2 inner[4];
    int n = 0;
    for (int i = 1; i < count && n < 3; ++i)
        inner[n++] = added[i];
    inner[n++] = m_points.front();
    Commit(added[0], m_points.back(), inner, count <= 4 ? count : -1);
    AddInner(m_points.front());
    for (int i = 1; i < count; ++i)
        AddInner(added[i]);
    m_points.prepend(added, added + count);
}

bool ChordRun::Fits(const Point2 &a, const Point2 &b, const Point2 *extra, int extraCount,
                    int skipFront, int skipBack, float tol) const
{
    // The deviation is never negative (nor NaN).
    if (!(tol >= 0.0f))
        return false;
    Box box = m_box;
    box.Add(a);
    box.Add(b);
    for (int i = 0; i < extraCount; ++i) {
        if (Finite(extra[i]))
            box.Add(extra[i]);
    }
    // Beyond the limit float squares may overflow: only the float distances decide.
    const bool bounded = !m_unbounded && Representable(a) && Representable(b) && std::isfinite(tol);
    // Float differences round relative to their own size: the run's extent sets the reach.
    const double margin = kRoundingReach * (box.Span() + double(tol));
    const Chord chord(a, b);
    double extraBound = 0.0;
    for (int i = 0; i < extraCount; ++i) {
        // The float distance decides only within rounding reach of tol.
        if (bounded && Representable(extra[i])) {
            const double d = chord.Distance(extra[i]);
            extraBound = std::max(extraBound, d);
            if (d + margin <= double(tol))
                continue;
            if (d - margin > double(tol) && d > kLengthFloor)
                return false;
        } else if (bounded) {
            extraBound = std::max(extraBound, SegmentDistance(extra[i], a, b));
        }
        if (PointSegmentDistance(extra[i], a, b) > tol)
            return false;
    }
    m_pending.valid = false;
    if (bounded) {
        auto fitted = [&](double bound) {
            m_pending.valid = extraCount <= 4;
            m_pending.a = a;
            m_pending.b = b;
            m_pending.bound = std::max(bound, extraBound);
            m_pending.extraCount = extraCount;
            std::copy(extra, extra + extraCount, m_pending.extra);
            return true;
        };
        if (m_frame.valid) {
            const double framed = m_frame.Bound(chord);
            if (std::max(framed, extraBound) + margin <= double(tol))
                return fitted(framed);
        }
        // Every point of the chord moves no farther than its ends do.
        if (m_cert.valid) {
            const double moved = m_cert.bound + Distance(a, m_cert.a) + Distance(b, m_cert.b);
            if (std::max(moved, extraBound) + margin <= double(tol))
                return fitted(moved);
        }
        const double bound = Bound(a, b, double(tol) - margin);
        if (bound + margin <= double(tol) && extraBound + margin <= double(tol))
            return fitted(bound);
        if (bound + margin <= double(tol))
            return true;
    }
    // Within rounding reach of tol (or not finite): the plain scan decides, the float
    // distance taken where the double one lies within rounding reach of tol.
    const int end = int(m_points.size()) - skipBack;
    for (int i = skipFront; i < end; ++i) {
        const Point2 &p = m_points[size_t(i)];
        if (bounded) {
            const double d = chord.Distance(p);
            if (d + margin <= double(tol))
                continue;
            if (d - margin > double(tol) && d > kLengthFloor)
                return false;
        }
        if (PointSegmentDistance(p, a, b) > tol)
            return false;
    }
    return true;
}

void ChordRun::AddInner(const Point2 &p) const
{
    // A NaN point has no distance that counts; an infinite one, or one past the limit,
    // leaves only the scan.
    if (std::isnan(p.x) || std::isnan(p.y))
        return;
    if (!Representable(p)) {
        m_unbounded = true;
        return;
    }
    m_box.Add(p);
    if (m_frame.valid)
        m_frame.Add(p);
    m_loose.push_back({double(p.x), double(p.y)});
}

void ChordRun::Flush() const
{
    if (m_loose.empty())
        return;
    m_blocks.emplace_back();
    BuildHull(m_loose, m_blocks.back());
    m_blocks.back().rank = int(m_loose.size());
    m_loose.clear();
    auto byX = [](const P &a, const P &b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
    while (m_blocks.size() >= 2
           && m_blocks[m_blocks.size() - 2].rank <= 2 * m_blocks.back().rank) {
        Block &x = m_blocks[m_blocks.size() - 2];
        const Block &y = m_blocks.back();
        // Four chains sorted by x: merged, not sorted again.
        std::vector<P> &pts = m_scratch;
        pts.clear();
        pts.insert(pts.end(), x.lower.begin(), x.lower.end());
        pts.insert(pts.end(), x.upper.begin(), x.upper.end());
        std::inplace_merge(pts.begin(), pts.begin() + std::ptrdiff_t(x.lower.size()), pts.end(), byX);
        const size_t half = pts.size();
        pts.insert(pts.end(), y.lower.begin(), y.lower.end());
        std::inplace_merge(pts.begin(), pts.begin() + std::ptrdiff_t(half), pts.end(), byX);
        const size_t three = pts.size();
        pts.insert(pts.end(), y.upper.begin(), y.upper.end());
        std::inplace_merge(pts.begin(), pts.begin() + std::ptrdiff_t(three), pts.end(), byX);
        const int rank = x.rank + y.rank;
        m_blocks.pop_back();
        BuildHull(pts, m_blocks.back());
        m_blocks.back().rank = rank;
    }
}

void ChordRun::BuildHull(std::vector<P> &pts, Block &out)
{
    auto byX = [](const P &a, const P &b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
    if (!std::is_sorted(pts.begin(), pts.end(), byX))
        std::sort(pts.begin(), pts.end(), byX);
    auto cross = [](const P &o, const P &a, const P &b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    out.lower.clear();
    out.upper.clear();
    for (const P &q : pts) {
        while (out.lower.size() >= 2 && cross(out.lower[out.lower.size() - 2], out.lower.back(), q) <= 0)
            out.lower.pop_back();
        out.lower.push_back(q);
        while (out.upper.size() >= 2 && cross(out.upper[out.upper.size() - 2], out.upper.back(), q) >= 0)
            out.upper.pop_back();
        out.upper.push_back(q);
    }
}

double ChordRun::Extreme(const Block &b, double dx, double dy)
{
    // Along a chain the step towards the extreme in direction d is positive, then not.
    const std::vector<P> &c = dy < 0 ? b.lower : b.upper;
    size_t lo = 0, hi = c.size() - 1;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (dx * (c[mid + 1].x - c[mid].x) + dy * (c[mid + 1].y - c[mid].y) > 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return dx * c[lo].x + dy * c[lo].y;
}

double ChordRun::ScanBound(const Point2 &a, const Point2 &b) const
{
    const Chord c(a, b);
    Frame frame;
    frame.ox = c.ax;
    frame.oy = c.ay;
    frame.ux = c.ux;
    frame.uy = c.uy;
    double worst = 0.0, x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
    for (const P &q : m_loose) {
        const double dx = q.x - c.ax, dy = q.y - c.ay;
        const double t = dx * c.ux + dy * c.uy, h = dy * c.ux - dx * c.uy;
        x0 = std::min(x0, t);
        x1 = std::max(x1, t);
        y0 = std::min(y0, h);
        y1 = std::max(y1, h);
        double d;
        if (t <= 0.0) {
            d = std::sqrt(dx * dx + dy * dy);
        } else if (t >= c.len) {
            const double ex = q.x - c.bx, ey = q.y - c.by;
            d = std::sqrt(ex * ex + ey * ey);
        } else {
            d = std::fabs(h);
        }
        worst = std::max(worst, d);
    }
    if (!m_loose.empty()) {
        // The box starts at the frame's origin, which only widens it.
        frame.x0 = x0;
        frame.x1 = x1;
        frame.y0 = y0;
        frame.y1 = y1;
    }
    frame.valid = true;
    m_frame = frame;
    return worst;
}

double ChordRun::Bound(const Point2 &a, const Point2 &b, double limit) const
{
    // While the hulls were never needed, a plain pass over the inner points is cheaper than
    // building them; the passes together stay within a fixed multiple of the point count.
    if (m_blocks.empty()) {
        const double n = double(m_loose.size());
        if (m_scanned + n <= kScanBudget * n + kScanAllowance) {
            m_scanned += n;
            return ScanBound(a, b);
        }
    }
    Flush();
    const double ax = a.x, ay = a.y;
    double ux = double(b.x) - ax, uy = double(b.y) - ay;
    double len = std::sqrt(ux * ux + uy * uy);
    if (len > 1e-300) {
        ux /= len;
        uy /= len;
    } else {
        ux = 1.0;
        uy = 0.0;
        len = 0.0;
    }
    const double nx = -uy, ny = ux;
    const double na = nx * ax + ny * ay, ua = ux * ax + uy * ay;
    const double bx = b.x, by = b.y;
    double worst = 0.0;
    // The box of all inner points in this chord's frame.
    Frame frame;
    frame.ox = ax;
    frame.oy = ay;
    frame.ux = ux;
    frame.uy = uy;
    for (const Block &blk : m_blocks) {
        // A block between the chord's ends lies within its extreme distance from the line.
        const double up = Extreme(blk, nx, ny) - na, down = -(Extreme(blk, -nx, -ny) + na);
        const double ahead = Extreme(blk, ux, uy) - ua, behind = -(Extreme(blk, -ux, -uy) + ua);
        if (frame.x0 > frame.x1) {
            frame.x0 = behind;
            frame.x1 = ahead;
            frame.y0 = down;
            frame.y1 = up;
        } else {
            frame.x0 = std::min(frame.x0, behind);
            frame.x1 = std::max(frame.x1, ahead);
            frame.y0 = std::min(frame.y0, down);
            frame.y1 = std::max(frame.y1, up);
        }
        const double h = std::max(up, -down);
        const double beyond = std::max(ahead - len, -behind);
        if (beyond <= 0.0) {
            worst = std::max(worst, h);
            continue;
        }
        const double coarse = std::sqrt(h * h + beyond * beyond);
        if (coarse <= std::max(worst, limit)) {
            worst = std::max(worst, coarse);
            continue;
        }
        // Reaching past an end: the farthest hull vertex (the distance is convex).
        for (const std::vector<P> *chain : {&blk.lower, &blk.upper}) {
            for (const P &q : *chain) {
                const double t = (q.x - ax) * ux + (q.y - ay) * uy;
                double d;
                if (t <= 0.0)
                    d = std::hypot(q.x - ax, q.y - ay);
                else if (t >= len)
                    d = std::hypot(q.x - bx, q.y - by);
                else
                    d = std::fabs((q.x - ax) * nx + (q.y - ay) * ny);
                worst = std::max(worst, d);
            }
        }
        if (worst > limit)
            return worst;
    }
    frame.valid = true;
    m_frame = frame;
    return worst;
}

namespace {

// How far past a cone's side (radians) a point's own cone may end and still be listed.
const double kListTurn = 2e-4;
const double kTurnCos = std::cos(kListTurn), kTurnSin = std::sin(kListTurn);
// Points measured one by one per run of the cones: per inner point, and beyond that.
const double kMeasureBudget = 8.0;
const double kMeasureAllowance = 4096.0;


#ifdef __SSE2__
// A cone's sides and limits broadcast, for testing two points at once; taken again after the
// cone may have narrowed.
struct Sides
{
    __m128d wlx, wly, whx, why, wlLimit, whLimit, tt;
    bool empty;
    template <typename Cone>
    explicit Sides(const Cone &c)
        : wlx(_mm_set1_pd(c.wlx)), wly(_mm_set1_pd(c.wly)), whx(_mm_set1_pd(c.whx)),
          why(_mm_set1_pd(c.why)), wlLimit(_mm_set1_pd(c.wlLimit)), whLimit(_mm_set1_pd(c.whLimit)),
          tt(_mm_set1_pd(c.tt)), empty(c.empty)
    {
    }
    // Whether either point narrows the cone (as Cone::Narrows tells).
    bool Narrowed(__m128d x, __m128d y, __m128d r2) const
    {
        const __m128d zero = _mm_setzero_pd();
        const __m128d cl = _mm_sub_pd(_mm_mul_pd(wlx, y), _mm_mul_pd(wly, x));
        const __m128d ch = _mm_sub_pd(_mm_mul_pd(whx, y), _mm_mul_pd(why, x));
        const __m128d dl = _mm_add_pd(_mm_mul_pd(wlx, x), _mm_mul_pd(wly, y));
        const __m128d dh = _mm_add_pd(_mm_mul_pd(whx, x), _mm_mul_pd(why, y));
        const __m128d el = _mm_sub_pd(_mm_mul_pd(cl, cl), wlLimit);
        const __m128d eh = _mm_sub_pd(_mm_mul_pd(ch, ch), whLimit);
        // As Cone::Narrows, through the nearer side's dot and the farther side's excess (no
        // value is NaN: the points are representable, the cone's values finite).
        const __m128d holds = _mm_and_pd(_mm_cmpgt_pd(_mm_min_pd(dl, dh), zero), _mm_cmple_pd(_mm_max_pd(el, eh), zero));
        return !empty && _mm_movemask_pd(_mm_andnot_pd(holds, _mm_cmpgt_pd(r2, tt))) != 0;
    }
};

// Walks the points two a step from i down while the step's lower point lies above stop,
// testing each pair against the cones as they stand: when neither point narrows either
// cone, neither would one after the other, and both are passed over; add takes the others,
// latest first. load(i, x, y, r2) gives points i - 1 and i. Returns where the walk ended.
template <typename Front, typename Load, typename Add>
int PassPairs(const Front &f, int i, int stop, const Load &load, const Add &add)
{
    Sides in(f.in), narrow(f.narrow);
    for (; i >= stop + 1; i -= 2) {
        __m128d x, y, r2;
        load(i, x, y, r2);
        if (in.Narrowed(x, y, r2) || (f.narrowed && narrow.Narrowed(x, y, r2))) {
            add(i);
            add(i - 1);
            in = Sides(f.in);
            narrow = Sides(f.narrow);
        }
    }
    return i;
}
#endif

#if CHORD_RUN_WIDE
// The same passes four lanes at a time for processors with AVX2, picked at run time. Every
// lane makes the operations of the two-lane code in the same order (no fused multiply-add:
// the file builds with -ffp-contract=off), so both give the same bits.
#define CHORD_RUN_AVX2 __attribute__((target("avx2")))

struct SidesWide
{
    __m256d wlx, wly, whx, why, wlLimit, whLimit, tt;
    bool empty;
    template <typename Cone>
    CHORD_RUN_AVX2 explicit SidesWide(const Cone &c)
        : wlx(_mm256_set1_pd(c.wlx)), wly(_mm256_set1_pd(c.wly)), whx(_mm256_set1_pd(c.whx)),
          why(_mm256_set1_pd(c.why)), wlLimit(_mm256_set1_pd(c.wlLimit)), whLimit(_mm256_set1_pd(c.whLimit)),
          tt(_mm256_set1_pd(c.tt)), empty(c.empty)
    {
    }
    // The lanes whose point narrows the cone (as Cone::Narrows tells), a bit each.
    CHORD_RUN_AVX2 int Narrowing(__m256d x, __m256d y, __m256d r2) const
    {
        const __m256d zero = _mm256_setzero_pd();
        const __m256d cl = _mm256_sub_pd(_mm256_mul_pd(wlx, y), _mm256_mul_pd(wly, x));
        const __m256d ch = _mm256_sub_pd(_mm256_mul_pd(whx, y), _mm256_mul_pd(why, x));
        const __m256d dl = _mm256_add_pd(_mm256_mul_pd(wlx, x), _mm256_mul_pd(wly, y));
        const __m256d dh = _mm256_add_pd(_mm256_mul_pd(whx, x), _mm256_mul_pd(why, y));
        const __m256d el = _mm256_sub_pd(_mm256_mul_pd(cl, cl), wlLimit);
        const __m256d eh = _mm256_sub_pd(_mm256_mul_pd(ch, ch), whLimit);
        const __m256d holds = _mm256_and_pd(_mm256_cmp_pd(_mm256_min_pd(dl, dh), zero, _CMP_GT_OQ),
                                            _mm256_cmp_pd(_mm256_max_pd(el, eh), zero, _CMP_LE_OQ));
        return empty ? 0 : _mm256_movemask_pd(_mm256_andnot_pd(holds, _mm256_cmp_pd(r2, tt, _CMP_GT_OQ)));
    }
};

// One step of PassQuads: points i - 3 to i, those of the lanes in mask.
template <bool kNarrowed, typename Front, typename Narrow>
CHORD_RUN_AVX2 inline __attribute__((always_inline)) void QuadStep(const Front &f, int i, int mask,
                                                                  const double *xs, const double *ys,
                                                                  const double *rs, SidesWide &in,
                                                                  SidesWide &narrow, const Narrow &narrowAt)
{
    const __m256d x = _mm256_loadu_pd(xs + i - 3), y = _mm256_loadu_pd(ys + i - 3);
    const __m256d r2 = _mm256_loadu_pd(rs + i - 3);
    int lanesIn = in.Narrowing(x, y, r2) & mask;
    int lanesNarrow = kNarrowed ? narrow.Narrowing(x, y, r2) & mask : 0;
    // Latest first: the highest lane that narrows a cone does so, and the lanes below it are
    // tested again against the cones as they became (those above narrow neither).
    while ((lanesIn | lanesNarrow) != 0) {
        const int lane = 31 - __builtin_clz(unsigned(lanesIn | lanesNarrow));
        narrowAt(i - 3 + lane, ((lanesIn >> lane) & 1) != 0, ((lanesNarrow >> lane) & 1) != 0);
        const int below = (1 << lane) - 1;
        in = SidesWide(f.in);
        lanesIn = in.Narrowing(x, y, r2) & below;
        if (kNarrowed) {
            narrow = SidesWide(f.narrow);
            lanesNarrow = narrow.Narrowing(x, y, r2) & below;
        }
    }
}

// PassPairs four points a step (i - 3 to i from xs, ys, rs) down to point stop, the last
// step's lanes below stop left out (xs, ys, rs are read three places before stop).
// narrowAt(k, in, narrow) narrows the cones named by point k, as NarrowFast would find them;
// kNarrowed tells whether the narrow cone is kept (f.narrowed, which the pass leaves as it is).
template <bool kNarrowed, typename Front, typename Narrow>
CHORD_RUN_AVX2 int PassQuads(const Front &f, int i, int stop, const double *xs, const double *ys,
                             const double *rs, const Narrow &narrowAt)
{
    SidesWide in(f.in), narrow(f.narrow);
    for (; i >= stop + 3; i -= 4)
        QuadStep<kNarrowed>(f, i, 0xf, xs, ys, rs, in, narrow, narrowAt);
    if (i >= stop) {
        QuadStep<kNarrowed>(f, i, (0xf << (stop - (i - 3))) & 0xf, xs, ys, rs, in, narrow, narrowAt);
        i -= 4;
    }
    return i;
}

CHORD_RUN_AVX2 inline double LowestLane(__m256d v)
{
    const __m128d h = _mm_min_pd(_mm256_castpd256_pd128(v), _mm256_extractf128_pd(v, 1));
    return _mm_cvtsd_f64(_mm_min_sd(h, _mm_unpackhi_pd(h, h)));
}

CHORD_RUN_AVX2 inline double HighestLane(__m256d v)
{
    const __m128d h = _mm_max_pd(_mm256_castpd256_pd128(v), _mm256_extractf128_pd(v, 1));
    return _mm_cvtsd_f64(_mm_max_sd(h, _mm_unpackhi_pd(h, h)));
}

// A block's box and its extent in the frame of its last end, as TakeBlock gathers them.
struct BlockBox
{
    double x0, x1, y0, y1, a0, a1, c0, c1;
};

// One step of TakeEndsWide: ends p[0, 4) as points j to j + 3.
CHORD_RUN_AVX2 inline __attribute__((always_inline)) void TakeFourEnds(
    const Point2 *p, int j, __m256d ax, __m256d ay, __m256d vex, __m256d vey, double *xs, double *ys,
    double *rs, __m256d &bx0, __m256d &bx1, __m256d &by0, __m256d &by1, __m256d &fa0, __m256d &fa1,
    __m256d &fc0, __m256d &fc1, __m128i &largest)
{
    const __m128i magnitude = _mm_set1_epi32(0x7fffffff);
    const __m128 p01 = _mm_loadu_ps(&p[0].x), p23 = _mm_loadu_ps(&p[2].x);
    largest = _mm_max_epi32(largest, _mm_max_epi32(_mm_and_si128(_mm_castps_si128(p01), magnitude),
                                                   _mm_and_si128(_mm_castps_si128(p23), magnitude)));
    const __m256d x = _mm256_sub_pd(_mm256_cvtps_pd(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0))), ax);
    const __m256d y = _mm256_sub_pd(_mm256_cvtps_pd(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1))), ay);
    _mm256_storeu_pd(xs + j, x);
    _mm256_storeu_pd(ys + j, y);
    _mm256_storeu_pd(rs + j, _mm256_add_pd(_mm256_mul_pd(x, x), _mm256_mul_pd(y, y)));
    bx0 = _mm256_min_pd(bx0, x);
    bx1 = _mm256_max_pd(bx1, x);
    by0 = _mm256_min_pd(by0, y);
    by1 = _mm256_max_pd(by1, y);
    const __m256d a = _mm256_add_pd(_mm256_mul_pd(vex, x), _mm256_mul_pd(vey, y));
    const __m256d c = _mm256_sub_pd(_mm256_mul_pd(vex, y), _mm256_mul_pd(vey, x));
    fa0 = _mm256_min_pd(fa0, a);
    fa1 = _mm256_max_pd(fa1, a);
    fc0 = _mm256_min_pd(fc0, c);
    fc1 = _mm256_max_pd(fc1, c);
}

// The first pass of TakeBlock over ends [0, n) (n >= 1), four a step: their offsets from the
// front (ax, ay) and squared lengths into xs, ys, rs, and b widened by them. The ends left
// over take the last four again, or under four ends the last one repeated (which widens
// nothing, written up to three places past n). Answers whether every end is within the
// float limit.
CHORD_RUN_AVX2 bool TakeEndsWide(const Point2 *ends, int n, double fx, double fy, double ex,
                                 double ey, double *xs, double *ys, double *rs, BlockBox &b)
{
    const __m256d ax = _mm256_set1_pd(fx), ay = _mm256_set1_pd(fy);
    const __m256d vex = _mm256_set1_pd(ex), vey = _mm256_set1_pd(ey);
    __m256d bx0 = _mm256_set1_pd(b.x0), bx1 = _mm256_set1_pd(b.x1), by0 = _mm256_set1_pd(b.y0),
            by1 = _mm256_set1_pd(b.y1);
    __m256d fa0 = _mm256_set1_pd(b.a0), fa1 = _mm256_set1_pd(b.a1), fc0 = _mm256_set1_pd(b.c0),
            fc1 = _mm256_set1_pd(b.c1);
    // The largest magnitude's bits: magnitudes order as their bits do, NaN above infinity.
    __m128i largest = _mm_setzero_si128();
    int j = 0;
    for (; j + 4 <= n; j += 4)
        TakeFourEnds(ends + j, j, ax, ay, vex, vey, xs, ys, rs, bx0, bx1, by0, by1, fa0, fa1, fc0, fc1, largest);
    if (j < n && n >= 4) {
        // The last four again: the widening and the places written repeat.
        TakeFourEnds(ends + n - 4, n - 4, ax, ay, vex, vey, xs, ys, rs, bx0, bx1, by0, by1, fa0, fa1, fc0, fc1,
                     largest);
    } else if (j < n) {
        Point2 rest[4];
        for (int k = 0; k < 4; ++k)
            rest[k] = ends[std::min(j + k, n - 1)];
        TakeFourEnds(rest, j, ax, ay, vex, vey, xs, ys, rs, bx0, bx1, by0, by1, fa0, fa1, fc0, fc1, largest);
    }
    b.x0 = LowestLane(bx0);
    b.x1 = HighestLane(bx1);
    b.y0 = LowestLane(by0);
    b.y1 = HighestLane(by1);
    b.a0 = LowestLane(fa0);
    b.a1 = HighestLane(fa1);
    b.c0 = LowestLane(fc0);
    b.c1 = HighestLane(fc1);
    int limit;
    std::memcpy(&limit, &kFastLimit, sizeof(limit));
    return _mm_movemask_epi8(_mm_cmpgt_epi32(largest, _mm_set1_epi32(limit))) == 0;
}

// The lanes of a step of four from j that lie below n, as a mask of all bits per lane.
CHORD_RUN_AVX2 inline __m256d LanesBelow(int j, int n)
{
    const __m256i index = _mm256_add_epi64(_mm256_set1_epi64x(j), _mm256_setr_epi64x(0, 1, 2, 3));
    return _mm256_castsi256_pd(_mm256_cmpgt_epi64(_mm256_set1_epi64x(n), index));
}

// The end test of TakeBlock for ends [0, n), four a step: end k at point k + 1 of xs, ys, rs,
// its predecessor at point k; before as that test keeps it. The lanes of the last step past
// n (whose places are set) count for nothing. For
// the narrow cone's reach: without it (reach2x4 zero, as the two-lane and single tests of
// TakeBlock take it) an inner point may not lie past an end at all: over² <= 0 holds only
// where over <= 0 does, as every value compared is a multiple of 2^-298 (the
// offsets of float points from a float front are multiples of 2^-149, and their squares,
// sums, maxima and differences, rounded or not, stay on that grid), so a positive over squares
// to 2^-596 at least.
CHORD_RUN_AVX2 bool EndsNearWide(const double *xs, const double *ys, const double *rs, int n,
                                 double tt, double reach2x4, double &before)
{
    const __m256d vtt = _mm256_set1_pd(tt), vreach = _mm256_set1_pd(reach2x4), zero = _mm256_setzero_pd();
    const __m256d none = _mm256_set1_pd(-HUGE_VAL);
    const __m256d every = _mm256_castsi256_pd(_mm256_set1_epi32(-1));
    __m256d good = _mm256_castsi256_pd(_mm256_set1_epi32(-1));
    __m256d prior = _mm256_set1_pd(before);
    for (int j = 0; j < n; j += 4) {
        const __m256d valid = j + 4 <= n ? every : LanesBelow(j, n);
        const __m256d qx = _mm256_loadu_pd(xs + j), qy = _mm256_loadu_pd(ys + j);
        const __m256d qr = _mm256_blendv_pd(none, _mm256_loadu_pd(rs + j), valid);
        const __m256d x = _mm256_loadu_pd(xs + j + 1), y = _mm256_loadu_pd(ys + j + 1);
        const __m256d len2 = _mm256_loadu_pd(rs + j + 1);
        const __m256d dx = _mm256_sub_pd(qx, x), dy = _mm256_sub_pd(qy, y);
        const __m256d d2 = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
        const __m256d dot = _mm256_add_pd(_mm256_mul_pd(qx, x), _mm256_mul_pd(qy, y));
        const __m256d near = _mm256_or_pd(
            _mm256_or_pd(_mm256_cmp_pd(qr, len2, _CMP_LE_OQ), _mm256_cmp_pd(dot, len2, _CMP_LE_OQ)),
            _mm256_cmp_pd(d2, vtt, _CMP_LE_OQ));
        // Lane k: the largest of the predecessors before its own, [none, q0, q0..1, q0..2].
        const __m256d up1 = _mm256_blend_pd(_mm256_permute4x64_pd(qr, _MM_SHUFFLE(2, 1, 0, 0)), none, 1);
        const __m256d up2 = _mm256_blend_pd(_mm256_permute4x64_pd(up1, _MM_SHUFFLE(2, 1, 0, 0)), none, 1);
        const __m256d up3 = _mm256_permute4x64_pd(up1, _MM_SHUFFLE(1, 0, 0, 0));
        const __m256d earlier = _mm256_max_pd(_mm256_max_pd(up1, up2), up3);
        const __m256d over = _mm256_sub_pd(_mm256_max_pd(prior, earlier), len2);
        const __m256d within = _mm256_or_pd(_mm256_cmp_pd(over, zero, _CMP_LE_OQ),
                                            _mm256_cmp_pd(_mm256_mul_pd(over, over), _mm256_mul_pd(vreach, len2),
                                                          _CMP_LE_OQ));
        good = _mm256_and_pd(good, _mm256_or_pd(_mm256_and_pd(near, within), _mm256_xor_pd(valid, every)));
        const __m256d all = _mm256_max_pd(earlier, qr); // lane 3: the largest of the four
        prior = _mm256_max_pd(prior, _mm256_permute4x64_pd(all, _MM_SHUFFLE(3, 3, 3, 3)));
    }
    before = _mm256_cvtsd_f64(prior);
    return _mm256_movemask_pd(good) == 0xf;
}

// EndsNearWide without reach and without the running largest: an end fits there when no
// point before its predecessor lies farther from the front than it does, and over a list of
// ends that holds for every end exactly when each end lies no nearer than the two before its
// predecessor (a point two or more places before an end reaches it by steps of two or three,
// each no farther than the next). For n >= 4; rs[-1] holds "before" as it came, rs[-2]
// -HUGE_VAL; before becomes the largest of it and rs[0, n).
CHORD_RUN_AVX2 bool EndsNearInOrderWide(const double *xs, const double *ys, const double *rs, int n,
                                        double tt, double &before)
{
    const __m256d vtt = _mm256_set1_pd(tt);
    __m256d good = _mm256_castsi256_pd(_mm256_set1_epi32(-1));
    __m256d top = _mm256_set1_pd(before);
    for (int j = 0; j < n; j += 4) {
        // The ends left over take the last four again: each test and the largest repeat.
        j = std::min(j, n - 4);
        const __m256d qx = _mm256_loadu_pd(xs + j), qy = _mm256_loadu_pd(ys + j), qr = _mm256_loadu_pd(rs + j);
        const __m256d x = _mm256_loadu_pd(xs + j + 1), y = _mm256_loadu_pd(ys + j + 1);
        const __m256d len2 = _mm256_loadu_pd(rs + j + 1);
        const __m256d dx = _mm256_sub_pd(qx, x), dy = _mm256_sub_pd(qy, y);
        const __m256d d2 = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
        const __m256d dot = _mm256_add_pd(_mm256_mul_pd(qx, x), _mm256_mul_pd(qy, y));
        // Nearer than the end or projecting before it (no value is NaN: the points are
        // representable), or within t of it.
        const __m256d near = _mm256_or_pd(_mm256_cmp_pd(_mm256_min_pd(qr, dot), len2, _CMP_LE_OQ),
                                          _mm256_cmp_pd(d2, vtt, _CMP_LE_OQ));
        const __m256d within = _mm256_cmp_pd(_mm256_max_pd(_mm256_loadu_pd(rs + j - 1), _mm256_loadu_pd(rs + j - 2)),
                                             len2, _CMP_LE_OQ);
        good = _mm256_and_pd(good, _mm256_and_pd(near, within));
        top = _mm256_max_pd(top, qr);
    }
    before = HighestLane(top);
    return _mm256_movemask_pd(good) == 0xf;
}

// For each mask of eight lanes, the lanes set, in order, a byte each from the lowest.
struct LanePacks
{
    uint64_t lanes[256];
    constexpr LanePacks() : lanes()
    {
        for (int m = 0; m < 256; ++m) {
            uint64_t packed = 0;
            int k = 0;
            for (int b = 0; b < 8; ++b) {
                if ((m >> b) & 1)
                    packed |= uint64_t(b) << (8 * k++);
            }
            lanes[m] = packed;
        }
    }
};
constexpr LanePacks kLanePacks;

// Track's float listing of points i, i + 1, ... eight a step while the step ends at inner
// at most: each lane makes the four-lane test's operations, the listed indices written from
// out[n] on (eight written each step, n grown by those listed). Answers where it ended.
CHORD_RUN_AVX2 __attribute__((target("popcnt"))) int ListWide(const Point2 *pts, int i, int inner,
                                                              __m128 ax4, __m128 ay4, __m128 wx4,
                                                              __m128 wy4, __m128 ahead4, __m128 within4,
                                                              __m128 far4, int *out, size_t &n)
{
    const __m256 ax = _mm256_set_m128(ax4, ax4), ay = _mm256_set_m128(ay4, ay4);
    const __m256 wx = _mm256_set_m128(wx4, wx4), wy = _mm256_set_m128(wy4, wy4);
    const __m256 ahead = _mm256_set_m128(ahead4, ahead4), within = _mm256_set_m128(within4, within4);
    const __m256 far = _mm256_set_m128(far4, far4);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    for (; i + 7 <= inner; i += 8) {
        const __m256 a = _mm256_loadu_ps(&pts[i].x), b = _mm256_loadu_ps(&pts[i + 4].x);
        // Pairs of lanes [x0 x1, x4 x5, x2 x3, x6 x7]: put in order.
        const __m256 xs = _mm256_castpd_ps(_mm256_permute4x64_pd(
            _mm256_castps_pd(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))), _MM_SHUFFLE(3, 1, 2, 0)));
        const __m256 ys = _mm256_castpd_ps(_mm256_permute4x64_pd(
            _mm256_castps_pd(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))), _MM_SHUFFLE(3, 1, 2, 0)));
        const __m256 x = _mm256_sub_ps(xs, ax), y = _mm256_sub_ps(ys, ay);
        const __m256 cr = _mm256_and_ps(_mm256_sub_ps(_mm256_mul_ps(wx, y), _mm256_mul_ps(wy, x)), magnitude);
        const __m256 dot = _mm256_add_ps(_mm256_mul_ps(wx, x), _mm256_mul_ps(wy, y));
        const __m256 holds = _mm256_and_ps(_mm256_cmp_ps(dot, ahead, _CMP_GT_OQ), _mm256_cmp_ps(cr, within, _CMP_LE_OQ));
        const __m256 r2 = _mm256_add_ps(_mm256_mul_ps(x, x), _mm256_mul_ps(y, y));
        const int listed = _mm256_movemask_ps(_mm256_andnot_ps(holds, _mm256_cmp_ps(r2, far, _CMP_GT_OQ)));
        const __m256i lanes = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(kLanePacks.lanes[listed])));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + n), _mm256_add_epi32(lanes, _mm256_set1_epi32(i)));
        n += size_t(__builtin_popcount(unsigned(listed)));
    }
    return i;
}
#endif

} // namespace

void ChordRun::Cone::Mirror(double *pairLane)
{
    lane = pairLane;
    lane[0] = wlx;
    lane[2] = wly;
    lane[4] = whx;
    lane[6] = why;
    lane[8] = wlLimit;
    lane[10] = whLimit;
    lane[12] = empty ? HUGE_VAL : tt;
}

void ChordRun::Cone::Start(double tol)
{
    any = empty = false;
    trackLow = trackHigh = false;
    t = tol;
    tt = tol * tol;
    lowPoint = highPoint = -1;
    wlLimit = whLimit = -1.0;
    lowList.clear();
    highList.clear();
    lowKept = highKept = 0;
    lowFresh = highFresh = true;
    lowSettled = highSettled = Settled();
    lane[8] = lane[10] = -1.0;
    lane[12] = tt;
}

CHORD_RUN_INLINE void ChordRun::Cone::Turn(bool low, bool high)
{
    if (low)
        lowFresh = false;
    if (high)
        highFresh = false;
    if (low) {
        wlx = trackLow ? lx * kTurnCos + ly * kTurnSin : lx;
        wly = trackLow ? ly * kTurnCos - lx * kTurnSin : ly;
        wlLimit = tt * (wlx * wlx + wly * wly);
        lane[0] = wlx;
        lane[2] = wly;
        lane[8] = wlLimit;
    }
    if (high) {
        whx = trackHigh ? hx * kTurnCos - hy * kTurnSin : hx;
        why = trackHigh ? hy * kTurnCos + hx * kTurnSin : hy;
        whLimit = tt * (whx * whx + why * why);
        lane[4] = whx;
        lane[6] = why;
        lane[10] = whLimit;
    }
}

CHORD_RUN_INLINE void ChordRun::Cone::NarrowKept(double px, double py, double r2, int index)
{
    // The tangents from the front to the circle of radius t around p. The range lies within
    // the half-plane around u; p's cone (under half a turn wide) meets it in one piece, cut
    // off by the half-plane's edge where a tangent leaves it.
    const double c = std::sqrt(r2 - tt);
    const double lx2 = c * px + t * py, ly2 = c * py - t * px;
    const double hx2 = c * px - t * py, hy2 = c * py + t * px;
    const bool lowIn = ux * lx2 + uy * ly2 > 0.0, highIn = ux * hx2 + uy * hy2 > 0.0;
    if (!lowIn && !highIn) {
        empty = true;
        lane[12] = HUGE_VAL;
        return;
    }
    bool turnLow = false, turnHigh = false;
    if (lowIn && lx * ly2 - ly * lx2 > 0.0) {
        lx = lx2;
        ly = ly2;
        lowPoint = index;
        turnLow = true;
    }
    if (highIn && hx * hy2 - hy * hx2 < 0.0) {
        hx = hx2;
        hy = hy2;
        highPoint = index;
        turnHigh = true;
    }
    if (turnLow | turnHigh)
        Turn(turnLow, turnHigh);
}

void ChordRun::Cone::Narrow(double px, double py, double r2, int index)
{
    if (any && (trackLow || trackHigh)) {
        if (trackLow && !Holds(px, py, wlx, wly))
            lowList.push_back(index);
        if (trackHigh && !Holds(px, py, whx, why))
            highList.push_back(index);
        if (Holds(px, py, lx, ly) && Holds(px, py, hx, hy))
            return;
    }
    if (any) {
        NarrowKept(px, py, r2, index);
        return;
    }
    // The first far point: the range is its cone, between the tangents from the front to the
    // circle of radius t around it.
    const double c = std::sqrt(r2 - tt);
    any = true;
    ux = px;
    uy = py;
    lx = c * px + t * py;
    ly = c * py - t * px;
    hx = c * px - t * py;
    hy = c * py + t * px;
    lowPoint = highPoint = index;
    Turn(true, true);
}

CHORD_RUN_INLINE void ChordRun::Cone::NarrowInline(double px, double py, double r2, int index)
{
    // Mostly a range is kept and no side is listed: that case stays in line.
    if ((!any) | trackLow | trackHigh) {
        Narrow(px, py, r2, index);
        return;
    }
    NarrowKept(px, py, r2, index);
}

CHORD_RUN_INLINE int ChordRun::Narrowing(const Fast &f, double px, double py, double r2)
{
    const double(*c)[2] = f.pair;
#ifdef __SSE2__
    // Both cones' tests side by side, one lane each.
    const __m128d x = _mm_set1_pd(px), y = _mm_set1_pd(py), zero = _mm_setzero_pd();
    const __m128d wlx = _mm_load_pd(c[0]), wly = _mm_load_pd(c[1]);
    const __m128d whx = _mm_load_pd(c[2]), why = _mm_load_pd(c[3]);
    const __m128d cl = _mm_sub_pd(_mm_mul_pd(wlx, y), _mm_mul_pd(wly, x));
    const __m128d ch = _mm_sub_pd(_mm_mul_pd(whx, y), _mm_mul_pd(why, x));
    const __m128d dl = _mm_add_pd(_mm_mul_pd(wlx, x), _mm_mul_pd(wly, y));
    const __m128d dh = _mm_add_pd(_mm_mul_pd(whx, x), _mm_mul_pd(why, y));
    const __m128d el = _mm_sub_pd(_mm_mul_pd(cl, cl), _mm_load_pd(c[4]));
    const __m128d eh = _mm_sub_pd(_mm_mul_pd(ch, ch), _mm_load_pd(c[5]));
    const __m128d holds = _mm_and_pd(_mm_cmpgt_pd(_mm_min_pd(dl, dh), zero), _mm_cmple_pd(_mm_max_pd(el, eh), zero));
    const __m128d far = _mm_cmpgt_pd(_mm_set1_pd(r2), _mm_load_pd(c[6]));
    return _mm_movemask_pd(_mm_andnot_pd(holds, far));
#else
    int narrows = 0;
    for (int k = 0; k < 2; ++k) {
        if (!(r2 > c[6][k]))
            continue;
        const double cl = c[0][k] * py - c[1][k] * px, ch = c[2][k] * py - c[3][k] * px;
        const double dl = c[0][k] * px + c[1][k] * py, dh = c[2][k] * px + c[3][k] * py;
        if (!((dl > 0.0) & (dh > 0.0) & (cl * cl - c[4][k] <= 0.0) & (ch * ch - c[5][k] <= 0.0)))
            narrows |= 1 << k;
    }
    return narrows;
#endif
}

bool ChordRun::BuildFast(float tol, const Point2 &extra)
{
    Fast &f = m_fast;
    f.built = false;
    if (f.off || !(tol > 0.0f) || !std::isfinite(tol))
        return false;
    const int inner = int(m_points.size()) - 2;
    if (!Representable(m_points.back()) || !Representable(extra))
        return false;
    if (!f.started) {
        const Point2 &front = m_points.front();
        if (!Representable(front))
            return false;
        for (int i = 1; i <= inner; ++i) {
            if (!Representable(m_points[size_t(i)])) {
                f.off = true; // left to the blocks for the rest of the run
                return false;
            }
        }
        Cone in = std::move(f.in);
        f = Fast();
        f.in = std::move(in);
        f.ax = front.x;
        f.ay = front.y;
        m_recent.resize(2 * kRecent);
        for (int i = 1; i <= inner; ++i) {
            const Point2 &p = m_points[size_t(i)];
            const double x = double(p.x) - f.ax, y = double(p.y) - f.ay;
            Record(x, y, x * x + y * y, true);
        }
        f.started = true;
    }
    f.in.Mirror(&f.pair[0][0]);
    f.narrow.Mirror(&f.pair[0][1]);
    // The extent the margin holds for: at least 2048 tol (a margin of about 0.5 % of tol) and
    // twice the present one, or four times it once a run outgrew that, so that most runs take
    // no rebuild (each goes over every inner point) and a long one takes few.
    const bool grown = f.cap > 0.0;
    double x0 = f.lo[0], x1 = f.hi[0], y0 = f.lo[1], y1 = f.hi[1];
    for (const Point2 *p : {&m_points.back(), &extra}) {
        const double x = double(p->x) - f.ax, y = double(p->y) - f.ay;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    const double extent = (x1 - x0) + (y1 - y0);
    f.cap = std::max((grown ? 4.0 : 2.0) * extent, 2048.0 * double(tol));
    // As in Fits, with room for the rounding of the cones themselves.
    const double margin = 1.25 * kRoundingReach * (f.cap + double(tol));
    f.t1 = double(tol) - margin;
    if (!(f.t1 > 0.5 * double(tol)))
        return false;
    f.tol = tol;
    f.reach = 0.3 * f.t1;
    f.reach2x4 = 4.0 * f.reach * f.reach;
    f.in.Start(f.t1);
    f.narrow.Start(std::sqrt(f.t1 * f.t1 - f.reach * f.reach));
    // Latest first: along a run the far points narrow the cones, and the near ones then
    // mostly hold both sides and take no tangents.
    auto add = [&](int i) {
        const Point2 &p = m_points[size_t(i)];
        const double x = double(p.x) - f.ax, y = double(p.y) - f.ay;
        const double r2 = x * x + y * y;
        if (f.narrowed) {
            const int narrows = Narrowing(f, x, y, r2);
            if (narrows & 1)
                f.in.Narrow(x, y, r2, i);
            if (narrows & 2)
                f.narrow.Narrow(x, y, r2, i);
        } else {
            f.in.Add(x, y, r2, i);
        }
    };
    int i = ConedLast();
#ifdef __SSE2__
    {
        const __m128d ax = _mm_set1_pd(f.ax), ay = _mm_set1_pd(f.ay);
        const Point2 *pts = m_points.data();
        i = PassPairs(f, i, 1, [&](int at, __m128d &x, __m128d &y, __m128d &r2) {
            const __m128 two = _mm_loadu_ps(&pts[at - 1].x);
            const __m128d p0 = _mm_cvtps_pd(two), p1 = _mm_cvtps_pd(_mm_movehl_ps(two, two));
            x = _mm_sub_pd(_mm_unpacklo_pd(p0, p1), ax);
            y = _mm_sub_pd(_mm_unpackhi_pd(p0, p1), ay);
            r2 = _mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y));
        }, add);
    }
#endif
    for (; i >= 1; --i)
        add(i);
    f.built = true;
    return true;
}

void ChordRun::Track(bool low)
{
    Fast &f = m_fast;
    Cone &c = f.in;
    (low ? c.trackLow : c.trackHigh) = true;
    c.Turn(low, !low);
    std::vector<int> &list = low ? c.lowList : c.highList;
    const double vx = low ? c.wlx : c.whx, vy = low ? c.wly : c.why;
    const double limit = c.tt * (vx * vx + vy * vy);
    const int inner = ConedLast();
    // Each index is written and kept by advancing the count: no branch on the point. The
    // scratch list only grows, so it is not cleared for every side listed.
    if (m_listScratchSize < size_t(std::max(inner, 0))) {
        m_listScratchSize = std::max(size_t(inner), 2 * m_listScratchSize);
        m_listScratch.reset(new int[m_listScratchSize]);
    }
    int *out = m_listScratch.get();
    const Point2 *pts = m_points.data();
    size_t n = 0;
    int i = 1;
#ifdef __SSE2__
    // Four points a step in float, listing every point the double test below lists (and a few
    // it would not, which only cost a measurement): each float difference from the front is
    // off by at most a float rounding of itself, so the distances and the offset along the
    // side by some roundings of the largest distance from the front, err. Taken while err
    // stays well below t, and t itself far above the float range's floor.
    const double side = std::sqrt(vx * vx + vy * vy);
    const double err = 16.0 * 0x1p-24 * (std::sqrt(f.rmax2) + c.t);
    if (side > 0.0 && c.t >= 1e-15 && err <= 0.01 * c.t && std::sqrt(f.rmax2) < 1e16) {
        const __m128 ax = _mm_set1_ps(float(f.ax)), ay = _mm_set1_ps(float(f.ay));
        const __m128 wx = _mm_set1_ps(float(vx / side)), wy = _mm_set1_ps(float(vy / side));
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        // Held: ahead of the front by more than err, within t less err of the side's line.
        // Far: farther than t less err from the front.
        const __m128 ahead = _mm_set1_ps(float(err));
        const __m128 within = _mm_set1_ps(float((c.t - err) * (1.0 - 0x1p-20)));
        const __m128 far = _mm_set1_ps(float((c.t - err) * (c.t - err) * (1.0 - 0x1p-20)));
#if CHORD_RUN_WIDE
        if (WideLanes())
            i = ListWide(pts, i, inner, ax, ay, wx, wy, ahead, within, far, out, n);
#endif
        for (; i + 3 <= inner; i += 4) {
            const __m128 a = _mm_loadu_ps(&pts[i].x), b = _mm_loadu_ps(&pts[i + 2].x);
            const __m128 x = _mm_sub_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)), ax);
            const __m128 y = _mm_sub_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)), ay);
            const __m128 cr = _mm_and_ps(_mm_sub_ps(_mm_mul_ps(wx, y), _mm_mul_ps(wy, x)), magnitude);
            const __m128 dot = _mm_add_ps(_mm_mul_ps(wx, x), _mm_mul_ps(wy, y));
            const __m128 holds = _mm_and_ps(_mm_cmpgt_ps(dot, ahead), _mm_cmple_ps(cr, within));
            const __m128 r2 = _mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y));
            const int listed = _mm_movemask_ps(_mm_andnot_ps(holds, _mm_cmpgt_ps(r2, far)));
            out[n] = i;
            n += size_t(listed & 1);
            out[n] = i + 1;
            n += size_t((listed >> 1) & 1);
            out[n] = i + 2;
            n += size_t((listed >> 2) & 1);
            out[n] = i + 3;
            n += size_t(listed >> 3);
        }
    }
    {
        // Two points a step, one lane each.
        static_assert(sizeof(Point2) == 2 * sizeof(float), "two floats a point");
        const __m128d ax = _mm_set1_pd(f.ax), ay = _mm_set1_pd(f.ay);
        const __m128d wx = _mm_set1_pd(vx), wy = _mm_set1_pd(vy), zero = _mm_setzero_pd();
        const __m128d lim = _mm_set1_pd(limit), tt = _mm_set1_pd(c.tt);
        for (; i < inner; i += 2) {
            const __m128 two = _mm_loadu_ps(&pts[i].x);
            const __m128d p0 = _mm_cvtps_pd(two), p1 = _mm_cvtps_pd(_mm_movehl_ps(two, two));
            const __m128d x = _mm_sub_pd(_mm_unpacklo_pd(p0, p1), ax);
            const __m128d y = _mm_sub_pd(_mm_unpackhi_pd(p0, p1), ay);
            const __m128d cr = _mm_sub_pd(_mm_mul_pd(wx, y), _mm_mul_pd(wy, x));
            const __m128d holds = _mm_and_pd(_mm_cmpgt_pd(_mm_add_pd(_mm_mul_pd(wx, x), _mm_mul_pd(wy, y)), zero),
                                             _mm_cmple_pd(_mm_mul_pd(cr, cr), lim));
            const __m128d far = _mm_cmpgt_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), tt);
            const int listed = _mm_movemask_pd(_mm_andnot_pd(holds, far));
            out[n] = i;
            n += size_t(listed & 1);
            out[n] = i + 1;
            n += size_t(listed >> 1);
        }
    }
#endif
    for (; i <= inner; ++i) {
        const double x = double(pts[i].x) - f.ax, y = double(pts[i].y) - f.ay;
        const double cr = vx * y - vy * x;
        const bool holds = (vx * x + vy * y > 0.0) & (cr * cr <= limit);
        out[n] = i;
        n += size_t((x * x + y * y > c.tt) & !holds);
    }
    list.assign(out, out + n);
    (low ? c.lowSettled : c.highSettled) = Cone::Settled();
    (low ? c.lowKept : c.highKept) = n;
    (low ? c.lowFresh : c.highFresh) = true;
    f.measured += double(inner);
}

void ChordRun::Prune(bool low)
{
    Cone &c = m_fast.in;
    std::vector<int> &list = low ? c.lowList : c.highList;
    size_t &kept = low ? c.lowKept : c.highKept;
    bool &fresh = low ? c.lowFresh : c.highFresh;
    if (fresh) {
        kept = list.size();
        return;
    }
    fresh = true;
    const double vx = low ? c.wlx : c.whx, vy = low ? c.wly : c.why;
    const Fast &f = m_fast;
    const double limit = f.in.tt * (vx * vx + vy * vy);
    const Point2 *pts = m_points.data();
    int *out = list.data();
    size_t n = 0;
    // The settled tangent keeps holding for the points kept: it counts those it was taken over.
    Cone::Settled &settled = low ? c.lowSettled : c.highSettled;
    const size_t settledEnd = settled.count;
    for (size_t k = 0; k < list.size(); ++k) {
        const int i = list[k];
        if (k == settledEnd)
            settled.count = n;
        const double x = double(pts[i].x) - f.ax, y = double(pts[i].y) - f.ay;
        const double cr = vx * y - vy * x;
        out[n] = i;
        n += size_t(!((vx * x + vy * y > 0.0) & (cr * cr <= limit)));
    }
    if (settledEnd >= list.size())
        settled.count = n;
    list.resize(n);
    kept = n;
}

bool ChordRun::ListSettles(bool low, double qx, double qy, double span, float tol)
{
    Fast &f = m_fast;
    Cone &c = f.in;
    Cone::Settled &s = low ? c.lowSettled : c.highSettled;
    const std::vector<int> &list = low ? c.lowList : c.highList;
    // Within the margin JudgeNear keeps for the extent (a little less, for the rounding of
    // the tangents) a point measures as fitting. Taken for a somewhat larger extent, and
    // again once the run outgrew it.
    if (span > s.span) {
        const double ahead = span + std::max(0.05 * span, 64.0 * double(tol));
        s = Cone::Settled();
        s.span = ahead;
        s.sure = (double(tol) - kRoundingReach * (ahead + double(tol))) * (1.0 - 1e-9);
        s.ok = s.sure > 0.0;
    }
    const double sure = s.sure, sure2 = sure * sure;
    const Point2 *pts = m_points.data();
    // The tangents of a slice of the list first, each on its own, then the innermost kept in
    // order: no root waits for the comparison before it.
    enum { kSlice = 64 };
    double txs[kSlice], tys[kSlice];
    bool far[kSlice];
    while (s.ok && s.count < list.size()) {
        const size_t from = s.count, n = std::min(size_t(kSlice), list.size() - from);
        size_t m = 0;
#ifdef __SSE2__
        {
            // Two points a step, one lane each, with the operations of the loop below.
            const __m128d ax = _mm_set1_pd(f.ax), ay = _mm_set1_pd(f.ay);
            const __m128d vs = _mm_set1_pd(sure), vs2 = _mm_set1_pd(sure2);
            for (; m + 2 <= n; m += 2) {
                const __m128 a = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(&pts[list[from + m]])));
                const __m128 b = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(&pts[list[from + m + 1]])));
                const __m128d pa = _mm_cvtps_pd(a), pb = _mm_cvtps_pd(b);
                const __m128d x = _mm_sub_pd(_mm_unpacklo_pd(pa, pb), ax);
                const __m128d y = _mm_sub_pd(_mm_unpackhi_pd(pa, pb), ay);
                const __m128d r2 = _mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y));
                const __m128d isFar = _mm_cmpgt_pd(r2, vs2);
                const __m128d k = _mm_sqrt_pd(_mm_and_pd(isFar, _mm_sub_pd(r2, vs2)));
                const __m128d kx = _mm_mul_pd(k, x), ky = _mm_mul_pd(k, y);
                const __m128d sx = _mm_mul_pd(vs, x), sy = _mm_mul_pd(vs, y);
                _mm_storeu_pd(txs + m, low ? _mm_add_pd(kx, sy) : _mm_sub_pd(kx, sy));
                _mm_storeu_pd(tys + m, low ? _mm_sub_pd(ky, sx) : _mm_add_pd(ky, sx));
                const int farBits = _mm_movemask_pd(isFar);
                far[m] = (farBits & 1) != 0;
                far[m + 1] = (farBits & 2) != 0;
            }
        }
#endif
        for (; m < n; ++m) {
            const Point2 &p = pts[list[from + m]];
            const double x = double(p.x) - f.ax, y = double(p.y) - f.ay;
            const double r2 = x * x + y * y;
            // Within sure of the front: of every chord from it.
            far[m] = r2 > sure2;
            // The tangents from the front to the circle of radius sure around p.
            const double k = std::sqrt(far[m] ? r2 - sure2 : 0.0);
            txs[m] = low ? k * x + sure * y : k * x - sure * y;
            tys[m] = low ? k * y - sure * x : k * y + sure * x;
        }
        for (size_t e = 0; e < n; ++e, ++s.count) {
            if (!far[e])
                continue;
            const double tx = txs[e], ty = tys[e];
            if (!s.any) {
                s.any = true;
                s.tx = tx;
                s.ty = ty;
                continue;
            }
            // All of them lie within a small angle of the side: the innermost is kept.
            if (!(s.tx * tx + s.ty * ty > 0.0)) {
                s.ok = false;
                break;
            }
            const double turn = s.tx * ty - s.ty * tx;
            if (low ? turn > 0.0 : turn < 0.0) {
                s.tx = tx;
                s.ty = ty;
            }
        }
    }
    if (!s.ok)
        return false;
    if (!s.any)
        return true;
    // q past the side lies within every listed point's cone on the other side: between its
    // tangents when inside the innermost one. Such a point projecting onto the chord lies
    // within sure of it; those projecting past the end are measured after (JudgeNear).
    const double turn = s.tx * qy - s.ty * qx;
    return s.tx * qx + s.ty * qy > 0.0 && (low ? turn >= 0.0 : turn <= 0.0);
}

CHORD_RUN_INLINE void ChordRun::NarrowFast(double x, double y, double r2, int index)
{
    Fast &f = m_fast;
    if (f.narrowed) {
        const int narrows = Narrowing(f, x, y, r2);
        if (narrows & 1)
            f.in.NarrowInline(x, y, r2, index);
        if (narrows & 2)
            f.narrow.NarrowInline(x, y, r2, index);
    } else if (f.in.Narrows(x, y, r2)) {
        f.in.NarrowInline(x, y, r2, index);
    }
}

CHORD_RUN_INLINE void ChordRun::PruneDoubled()
{
    Cone &c = m_fast.in;
    if (c.trackLow | c.trackHigh) {
        if (c.lowList.size() > 2 * c.lowKept + 64)
            Prune(true);
        if (c.highList.size() > 2 * c.highKept + 64)
            Prune(false);
    }
}

CHORD_RUN_INLINE void ChordRun::AddFast(double x, double y, double r2, int index, bool box)
{
    Record(x, y, r2, box);
    NarrowFast(x, y, r2, index);
    PruneDoubled();
}

CHORD_RUN_INLINE void ChordRun::Record(double x, double y, double r2, bool box)
{
    Fast &f = m_fast;
    if (box) {
        f.lo[0] = std::min(f.lo[0], x);
        f.hi[0] = std::max(f.hi[0], x);
        f.lo[1] = std::min(f.lo[1], y);
        f.hi[1] = std::max(f.hi[1], y);
    }
    f.rmax2 = std::max(f.rmax2, r2);
    m_recent[size_t(f.recorded & (2 * kRecent - 1))] = r2; // point index recorded + 1
    if ((++f.recorded & (kRecent - 1)) == 0) {
        // A block is complete: the one before it leaves the recent points.
        f.rOld2 = f.rBlock2;
        f.rBlock2 = f.rmax2;
    }
}

void ChordRun::AddFastPoint(const Point2 &p, int index)
{
    Fast &f = m_fast;
    if (!f.started || f.off)
        return;
    if (!Finite(p) || !Representable(p)) {
        f.built = false;
        f.off = true;
        return;
    }
    const double x = double(p.x) - f.ax, y = double(p.y) - f.ay;
    AddFast(x, y, x * x + y * y, index);
    if ((f.hi[0] - f.lo[0]) + (f.hi[1] - f.lo[1]) > f.cap)
        f.built = false; // built again, for the larger extent, when next asked
}

void ChordRun::Sync() const
{
    if (m_unsynced == 0)
        return;
    const size_t end = m_points.size() - 1;
    for (size_t i = end - size_t(m_unsynced); i < end; ++i)
        AddInner(m_points[i]);
    m_unsynced = 0;
}

int ChordRun::JudgeNear(const Point2 &b, double qx, double qy, double len2, double span, double px,
                        double py, double rInner2, float tol)
{
    Fast &f = m_fast;
    const Point2 &front = m_points.front();
    const double margin = kRoundingReach * (span + double(tol));
    const double sure = std::max(double(tol) - margin, 0.0), out = double(tol) + margin;
    // A rejection needs the length floor passed as well.
    const double sure2 = sure * sure, out2 = std::max(out * out, kLengthFloor * kLengthFloor);
    auto judge = [&](double x, double y, const Point2 &p) {
        const double t = x * qx + y * qy;
        double d2, scale = 1.0;
        if (t <= 0.0) {
            d2 = x * x + y * y;
        } else if (t >= len2) {
            const double ex = x - qx, ey = y - qy;
            d2 = ex * ex + ey * ey;
        } else {
            const double cr = x * qy - y * qx;
            d2 = cr * cr;
            scale = len2;
        }
        if (d2 <= sure2 * scale)
            return 1;
        if (d2 > out2 * scale)
            return -1;
        return PointSegmentDistance(p, front, b) > tol ? -1 : 1;
    };
    auto judgeIndex = [&](int i) {
        const Point2 &p = m_points[size_t(i)];
        return judge(double(p.x) - f.ax, double(p.y) - f.ay, p);
    };
    const double limit = kMeasureBudget * double(m_points.size()) + kMeasureAllowance;
    int verdict = judge(px, py, m_points.back());
    Cone &c = f.in;
    if (verdict > 0 && !c.Contains(qx, qy)) {
        if (c.empty || !(c.ux * qx + c.uy * qy > 0.0) || f.measured > limit) {
            verdict = 0;
        } else {
            const bool missed[2] = {c.lx * qy - c.ly * qx < 0.0, qx * c.hy - qy * c.hx < 0.0};
            for (int side = 0; side < 2 && verdict > 0; ++side) {
                if (!missed[side])
                    continue;
                const bool low = side == 0;
                // The side's own point is the likeliest to miss: measured first, it
                // mostly ends the run before anything is listed.
                if (judgeIndex(low ? c.lowPoint : c.highPoint) < 0) {
                    verdict = -1;
                    continue;
                }
                if (!(low ? c.trackLow : c.trackHigh))
                    Track(low);
                const double wx = low ? c.wlx : c.whx, wy = low ? c.wly : c.why;
                const bool listed = low ? wx * qy - wy * qx >= 0.0 : qx * wy - qy * wx >= 0.0;
                if (!listed) {
                    // Past the listed angle: only the side's own point can tell.
                    verdict = judgeIndex(low ? c.lowPoint : c.highPoint) < 0 ? -1 : 0;
                    continue;
                }
                std::vector<int> &list = low ? c.lowList : c.highList;
                Prune(low);
                if (ListSettles(low, qx, qy, span, tol))
                    continue;
                f.measured += double(list.size());
                if (f.measured > limit) {
                    verdict = 0;
                    continue;
                }
                for (const int i : list) {
                    if (judgeIndex(i) < 0) {
                        verdict = -1;
                        break;
                    }
                }
            }
        }
    }
    if (verdict > 0 && rInner2 > len2) {
        // Past the end only recent points may lie.
        f.measured += kRecent;
        if (f.rOld2 > len2 || f.measured > limit) {
            verdict = 0;
        } else {
            const int recent = f.recorded < kRecent ? f.recorded
                                                    : kRecent + (f.recorded & (kRecent - 1));
            for (int k = f.recorded - recent; k < f.recorded; ++k) {
                if (!(m_recent[size_t(k & (2 * kRecent - 1))] > len2))
                    continue;
                const Point2 &p = m_points[size_t(k + 1)];
                const double x = double(p.x) - f.ax, y = double(p.y) - f.ay;
                if (x * qx + y * qy > len2 && judge(x, y, p) < 0) {
                    verdict = -1;
                    break;
                }
            }
        }
    }
    return verdict;
}

namespace {

// A point's two coordinates side by side (in one register where SSE2 has them), for the
// appending loop's box and offsets.
#ifdef __SSE2__
struct XY
{
    __m128d v;
    static XY Load(const double *p) { return {_mm_loadu_pd(p)}; }
    static XY Of(double x, double y) { return {_mm_set_pd(y, x)}; }
    // p's coordinates in double less the origin's.
    static XY From(const Point2 &p, XY origin)
    {
        const __m128 two = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(&p)));
        return {_mm_sub_pd(_mm_cvtps_pd(two), origin.v)};
    }
    void Store(double *p) const { _mm_storeu_pd(p, v); }
    double X() const { return _mm_cvtsd_f64(v); }
    double Y() const { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }
    // std::min(box, q) and std::max(box, q) in each coordinate.
    static XY Lower(XY box, XY q) { return {_mm_min_pd(q.v, box.v)}; }
    static XY Upper(XY box, XY q) { return {_mm_max_pd(q.v, box.v)}; }
    // (hi.x - lo.x) + (hi.y - lo.y)
    static double Span(XY lo, XY hi)
    {
        const __m128d d = _mm_sub_pd(hi.v, lo.v);
        return _mm_cvtsd_f64(_mm_add_sd(d, _mm_unpackhi_pd(d, d)));
    }
};
#else
struct XY
{
    double x, y;
    static XY Load(const double *p) { return {p[0], p[1]}; }
    static XY Of(double x, double y) { return {x, y}; }
    static XY From(const Point2 &p, XY origin) { return {double(p.x) - origin.x, double(p.y) - origin.y}; }
    void Store(double *p) const
    {
        p[0] = x;
        p[1] = y;
    }
    double X() const { return x; }
    double Y() const { return y; }
    static XY Lower(XY box, XY q) { return {std::min(box.x, q.x), std::min(box.y, q.y)}; }
    static XY Upper(XY box, XY q) { return {std::max(box.x, q.x), std::max(box.y, q.y)}; }
    static double Span(XY lo, XY hi) { return (hi.x - lo.x) + (hi.y - lo.y); }
};
#endif

} // namespace

bool ChordRun::TakeBlock(const Point2 *ends, int count, double &px, double &py, double &pr2,
                         double lo[2], double hi[2])
{
    Fast &f = m_fast;
    // Once kept, the narrow cone lets inner points lie up to reach past an end; else none may.
    const Cone &nc = f.narrowed ? f.narrow : f.in;
    if (nc.empty || count < 2 || count > kLastStep)
        return false;
    // The frame along the front's direction to the block's last end.
    const Point2 &last = ends[count - 1];
    if (!Representable(last))
        return false;
    const double lx = double(last.x) - f.ax, ly = double(last.y) - f.ay;
    // The last end lies inside the block's box below, well clear of its corners, and a cone
    // holding the corners' directions holds its direction: a last end outside the cone fails
    // the block at once (as most blocks that fail do).
    if (!nc.Contains(lx, ly))
        return false;
    const double ll = std::sqrt(lx * lx + ly * ly);
    if (!(ll > 0.0))
        return false;
    const double ex = lx / ll, ey = ly / ll;
    // Point 0 is the old end, point k the end k - 1; all but the last are inner points of
    // the last end's chord.
    // Four places before point 0 and after the last for the four-lane steps, which read
    // (and the first pass writes) up to three past either end.
    alignas(32) double xsAt[kLastStep + 9], ysAt[kLastStep + 9], rsAt[kLastStep + 9];
    double *const xs = xsAt + 4, *const ys = ysAt + 4, *const rs = rsAt + 4;
    for (int k = 1; k <= 4; ++k)
        xs[-k] = ys[-k] = rs[-k] = 0.0;
    xs[0] = px;
    ys[0] = py;
    rs[0] = pr2;
    // The block's extent in the frame (the old end and every end) and the box of the front
    // and the inner points, then with the last end.
    double a0 = ex * px + ey * py, a1 = a0, c0 = ex * py - ey * px, c1 = c0;
    double x0 = lo[0], x1 = hi[0], y0 = lo[1], y1 = hi[1];
    bool ok = true;
    int j = 0;
#if CHORD_RUN_WIDE
    const bool wide = WideLanes();
    if (wide) {
        BlockBox b = {x0, x1, y0, y1, a0, a1, c0, c1};
        j = count - 1;
        ok = TakeEndsWide(ends, j, f.ax, f.ay, ex, ey, xs + 1, ys + 1, rs + 1, b);
        x0 = b.x0;
        x1 = b.x1;
        y0 = b.y0;
        y1 = b.y1;
        a0 = b.a0;
        a1 = b.a1;
        c0 = b.c0;
        c1 = b.c1;
    }
#endif
    auto take = [&](int k, double x, double y) {
        const double a = ex * x + ey * y, c = ex * y - ey * x;
        a0 = std::min(a0, a);
        a1 = std::max(a1, a);
        c0 = std::min(c0, c);
        c1 = std::max(c1, c);
        xs[k] = x;
        ys[k] = y;
        rs[k] = x * x + y * y;
    };
#ifdef __SSE2__
    if (j + 2 <= count - 1) {
        // Two ends a step, one lane each.
        const __m128d ax = _mm_set1_pd(f.ax), ay = _mm_set1_pd(f.ay);
        const __m128d vex = _mm_set1_pd(ex), vey = _mm_set1_pd(ey);
        __m128d bx0 = _mm_set1_pd(x0), bx1 = _mm_set1_pd(x1), by0 = _mm_set1_pd(y0), by1 = _mm_set1_pd(y1);
        __m128d fa0 = _mm_set1_pd(a0), fa1 = _mm_set1_pd(a1), fc0 = _mm_set1_pd(c0), fc1 = _mm_set1_pd(c1);
        const __m128 limit = _mm_set1_ps(kFastLimit);
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        __m128 fine = _mm_castsi128_ps(_mm_set1_epi32(-1));
        for (; j + 2 <= count - 1; j += 2) {
            const __m128 two = _mm_loadu_ps(&ends[j].x);
            fine = _mm_and_ps(fine, _mm_cmple_ps(_mm_and_ps(two, magnitude), limit));
            const __m128d p0 = _mm_cvtps_pd(two), p1 = _mm_cvtps_pd(_mm_movehl_ps(two, two));
            const __m128d x = _mm_sub_pd(_mm_unpacklo_pd(p0, p1), ax);
            const __m128d y = _mm_sub_pd(_mm_unpackhi_pd(p0, p1), ay);
            _mm_storeu_pd(xs + j + 1, x);
            _mm_storeu_pd(ys + j + 1, y);
            _mm_storeu_pd(rs + j + 1, _mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)));
            bx0 = _mm_min_pd(bx0, x);
            bx1 = _mm_max_pd(bx1, x);
            by0 = _mm_min_pd(by0, y);
            by1 = _mm_max_pd(by1, y);
            const __m128d a = _mm_add_pd(_mm_mul_pd(vex, x), _mm_mul_pd(vey, y));
            const __m128d c = _mm_sub_pd(_mm_mul_pd(vex, y), _mm_mul_pd(vey, x));
            fa0 = _mm_min_pd(fa0, a);
            fa1 = _mm_max_pd(fa1, a);
            fc0 = _mm_min_pd(fc0, c);
            fc1 = _mm_max_pd(fc1, c);
        }
        ok &= _mm_movemask_ps(fine) == 0xf;
        auto low = [](__m128d v) { return _mm_cvtsd_f64(_mm_min_sd(v, _mm_unpackhi_pd(v, v))); };
        auto high = [](__m128d v) { return _mm_cvtsd_f64(_mm_max_sd(v, _mm_unpackhi_pd(v, v))); };
        x0 = low(bx0);
        x1 = high(bx1);
        y0 = low(by0);
        y1 = high(by1);
        a0 = low(fa0);
        a1 = high(fa1);
        c0 = low(fc0);
        c1 = high(fc1);
    }
#endif
    for (; j < count - 1; ++j) {
        const Point2 &b = ends[j];
        ok &= Representable(b);
        const double x = double(b.x) - f.ax, y = double(b.y) - f.ay;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
        take(j + 1, x, y);
    }
    if (!ok)
        return false;
    const double inner[4] = {x0, x1, y0, y1}; // without the last end
    take(count, lx, ly);
    for (int k = count + 1; k <= count + 3; ++k) {
        xs[k] = lx;
        ys[k] = ly;
        rs[k] = rs[count];
    }
    x0 = std::min(x0, lx);
    x1 = std::max(x1, lx);
    y0 = std::min(y0, ly);
    y1 = std::max(y1, ly);
    // As the appending loop: each end's predecessor lies before it or within tol of it, the
    // other inner points no farther past it than reach. "before": the largest squared
    // distance of the inner points before an end's predecessor.
    double before = f.rmax2;
    const double tt = f.in.tt, reach2x4 = f.narrowed ? f.reach2x4 : 0.0;
    j = 0;
#if CHORD_RUN_WIDE
    if (wide) {
        j = count;
        if (f.narrowed) {
            ok = EndsNearWide(xs, ys, rs, j, tt, reach2x4, before);
        } else if (count >= 4) {
            rs[-1] = before;
            rs[-2] = -HUGE_VAL;
            ok = EndsNearInOrderWide(xs, ys, rs, j, tt, before);
        } else {
            j = 0;
        }
    }
#endif
#ifdef __SSE2__
    if (j + 2 <= count) {
        const __m128d vtt = _mm_set1_pd(tt), vreach = _mm_set1_pd(reach2x4), zero = _mm_setzero_pd();
        const __m128d none = _mm_set1_pd(-HUGE_VAL);
        __m128d good = _mm_castsi128_pd(_mm_set1_epi32(-1));
        // "before" in both lanes, taken without a branch.
        __m128d prior = _mm_set1_pd(before);
        for (; j + 2 <= count; j += 2) {
            const __m128d qx = _mm_loadu_pd(xs + j), qy = _mm_loadu_pd(ys + j), qr = _mm_loadu_pd(rs + j);
            const __m128d x = _mm_loadu_pd(xs + j + 1), y = _mm_loadu_pd(ys + j + 1);
            const __m128d len2 = _mm_loadu_pd(rs + j + 1);
            const __m128d dx = _mm_sub_pd(qx, x), dy = _mm_sub_pd(qy, y);
            const __m128d d2 = _mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy));
            const __m128d dot = _mm_add_pd(_mm_mul_pd(qx, x), _mm_mul_pd(qy, y));
            const __m128d near = _mm_or_pd(_mm_or_pd(_mm_cmple_pd(qr, len2), _mm_cmple_pd(dot, len2)),
                                           _mm_cmple_pd(d2, vtt));
            const __m128d b = _mm_max_pd(prior, _mm_unpacklo_pd(none, qr));
            const __m128d over = _mm_sub_pd(b, len2);
            const __m128d within = _mm_or_pd(_mm_cmple_pd(over, zero),
                                             _mm_cmple_pd(_mm_mul_pd(over, over), _mm_mul_pd(vreach, len2)));
            good = _mm_and_pd(good, _mm_and_pd(near, within));
            prior = _mm_max_pd(prior, _mm_max_pd(qr, _mm_shuffle_pd(qr, qr, 1)));
        }
        before = _mm_cvtsd_f64(prior);
        ok &= _mm_movemask_pd(good) == 3;
    }
#endif
    for (; j < count; ++j) {
        const double x = xs[j + 1], y = ys[j + 1], len2 = rs[j + 1];
        const double qx = xs[j], qy = ys[j], qr2 = rs[j];
        const double dx = qx - x, dy = qy - y;
        const bool near = (qr2 <= len2) | (qx * x + qy * y <= len2) | (dx * dx + dy * dy <= tt);
        const double over = before - len2;
        ok &= near & ((over <= 0.0) | (over * over <= reach2x4 * len2));
        before = std::max(before, qr2);
    }
    if (!ok || (x1 - x0) + (y1 - y0) > f.cap)
        return false;
    // The block's box in the frame, widened past rounding, clear of the front.
    const double pad = 1e-12 * (std::fabs(a1) + std::fabs(c0) + std::fabs(c1));
    a0 -= pad;
    a1 += pad;
    c0 -= pad;
    c1 += pad;
    if (!(a0 > 0.0))
        return false;
    // Each end lies in the box, so its direction lies between the corners' directions. A
    // chord direction within the cone passes within its tolerance of every point the cone
    // holds; one whose ray passes within that tolerance of all four corners does so of
    // every point of the box (the points near a ray form a convex set). Both sets of
    // directions are convex: the corners' directions in both bound every end's.
    const double ntt = nc.tt;
#ifdef __SSE2__
    {
        // The corners (a0, c0), (a0, c1) in one vector, (a1, c0), (a1, c1) in another; each
        // test as the loop below makes it. A corner is within its tolerance of its own ray
        // when the ray exists, and two corners test each other with the same cross and dot
        // products: the six pairs take three vectors.
        const __m128d va0 = _mm_set1_pd(a0), va1 = _mm_set1_pd(a1), vc = _mm_set_pd(c1, c0);
        const __m128d zero = _mm_setzero_pd();
        if (nc.any) {
            const __m128d vex = _mm_set1_pd(ex), vey = _mm_set1_pd(ey);
            const __m128d ux = _mm_set1_pd(nc.ux), uy = _mm_set1_pd(nc.uy), lx = _mm_set1_pd(nc.lx),
                          ly = _mm_set1_pd(nc.ly), hx = _mm_set1_pd(nc.hx), hy = _mm_set1_pd(nc.hy);
            auto contained = [&](__m128d va) {
                const __m128d qx = _mm_sub_pd(_mm_mul_pd(va, vex), _mm_mul_pd(vc, vey));
                const __m128d qy = _mm_add_pd(_mm_mul_pd(va, vey), _mm_mul_pd(vc, vex));
                const __m128d ahead = _mm_cmpgt_pd(_mm_add_pd(_mm_mul_pd(ux, qx), _mm_mul_pd(uy, qy)), zero);
                const __m128d low = _mm_cmpge_pd(_mm_sub_pd(_mm_mul_pd(lx, qy), _mm_mul_pd(ly, qx)), zero);
                const __m128d high = _mm_cmpge_pd(_mm_sub_pd(_mm_mul_pd(qx, hy), _mm_mul_pd(qy, hx)), zero);
                return _mm_and_pd(ahead, _mm_and_pd(low, high));
            };
            if (nc.empty || _mm_movemask_pd(_mm_and_pd(contained(va0), contained(va1))) != 3)
                return false;
        }
        const __m128d vtt = _mm_set1_pd(ntt);
        const __m128d s01 = _mm_add_pd(_mm_mul_pd(va0, va0), _mm_mul_pd(vc, vc));
        const __m128d s23 = _mm_add_pd(_mm_mul_pd(va1, va1), _mm_mul_pd(vc, vc));
        const __m128d l01 = _mm_mul_pd(vtt, s01), l23 = _mm_mul_pd(vtt, s23);
        __m128d good = _mm_and_pd(_mm_and_pd(_mm_cmpgt_pd(s01, zero), _mm_cmpgt_pd(s23, zero)),
                                  _mm_and_pd(_mm_cmpge_pd(l01, zero), _mm_cmpge_pd(l23, zero)));
        // Corner m against corner k: am ck - cm ak across, am ak + cm ck along.
        auto pairs = [&](__m128d am, __m128d cm, __m128d ak, __m128d ck, __m128d lm, __m128d lk) {
            const __m128d cr = _mm_sub_pd(_mm_mul_pd(am, ck), _mm_mul_pd(cm, ak));
            const __m128d dot = _mm_add_pd(_mm_mul_pd(am, ak), _mm_mul_pd(cm, ck));
            const __m128d cr2 = _mm_mul_pd(cr, cr);
            good = _mm_and_pd(good, _mm_and_pd(_mm_cmpgt_pd(dot, zero),
                                               _mm_and_pd(_mm_cmple_pd(cr2, lm), _mm_cmple_pd(cr2, lk))));
        };
        const __m128d vc0 = _mm_set1_pd(c0), vc1 = _mm_set1_pd(c1), vcr = _mm_set_pd(c0, c1);
        // (0, 1) and (2, 3); (0, 2) and (1, 3); (0, 3) and (1, 2).
        pairs(_mm_set_pd(a1, a0), vc0, _mm_set_pd(a1, a0), vc1, _mm_unpacklo_pd(l01, l23), _mm_unpackhi_pd(l01, l23));
        pairs(va0, vc, va1, vc, l01, l23);
        pairs(va0, vc, va1, vcr, l01, _mm_shuffle_pd(l23, l23, 1));
        if (_mm_movemask_pd(good) != 3)
            return false;
    }
#else
    const double ca[4] = {a0, a0, a1, a1}, cc[4] = {c0, c1, c0, c1};
    for (int m = 0; m < 4; ++m) {
        const double am = ca[m], cm = cc[m];
        if (!nc.Contains(am * ex - cm * ey, am * ey + cm * ex))
            return false;
        const double limit = ntt * (am * am + cm * cm);
        for (int k = 0; k < 4; ++k) {
            const double cr = am * cc[k] - cm * ca[k];
            if (!(am * ca[k] + cm * cc[k] > 0.0) || !(cr * cr <= limit))
                return false;
        }
    }
#endif
    // Every end fits: the inner points join as the appending loop would have them, the cones
    // taking the latest first (the far points narrow them, the near ones then mostly pass).
    const int back = int(m_points.size()) - 1;
    const int first = f.endIndex == back ? 1 : 0;
    {
        // As Record for each, in order: the distances copied into the ring (wrapping at most
        // once), the largest taken where a block of recent points completes (once at most,
        // the block being no longer than kRecent) and at the end.
        static_assert(int(kLastStep) <= int(kRecent), "a block of ends completes at most one of recent points");
        const int n = count - first, at = f.recorded & (2 * kRecent - 1);
        const int head = std::min(n, 2 * kRecent - at);
        std::copy(rs + first, rs + first + head, m_recent.begin() + at);
        std::copy(rs + first + head, rs + count, m_recent.begin());
        const int toBlock = kRecent - (f.recorded & (kRecent - 1)); // points until one completes
        auto largest = [&](int from, int to) {
            double m0 = 0.0, m1 = 0.0;
            int k = from;
            for (; k + 2 <= to; k += 2) {
                m0 = std::max(m0, rs[k]);
                m1 = std::max(m1, rs[k + 1]);
            }
            if (k < to)
                m0 = std::max(m0, rs[k]);
            return std::max(m0, m1);
        };
        if (toBlock <= n) {
            f.rOld2 = f.rBlock2;
            f.rBlock2 = std::max(f.rmax2, largest(first, first + toBlock));
        }
        // The largest of all is "before" as the end test left it: the old end was recorded
        // already where it is not among them.
        f.rmax2 = before;
        f.recorded += n;
    }
    auto add = [&](int k) CHORD_RUN_LAMBDA_INLINE { NarrowFast(xs[k], ys[k], rs[k], back + k); };
    int k = count - 1;
#if CHORD_RUN_WIDE
    if (wide) {
        auto narrowAt = [&](int at, bool in, bool narrow) CHORD_RUN_LAMBDA_INLINE {
            if (in)
                f.in.NarrowInline(xs[at], ys[at], rs[at], back + at);
            if (narrow)
                f.narrow.NarrowInline(xs[at], ys[at], rs[at], back + at);
        };
        k = f.narrowed ? PassQuads<true>(f, k, first, xs, ys, rs, narrowAt)
                       : PassQuads<false>(f, k, first, xs, ys, rs, narrowAt);
    }
#endif
#ifdef __SSE2__
    if (k >= first + 1) {
        k = PassPairs(f, k, first, [&](int at, __m128d &x, __m128d &y, __m128d &r2) {
            x = _mm_loadu_pd(xs + at - 1);
            y = _mm_loadu_pd(ys + at - 1);
            r2 = _mm_loadu_pd(rs + at - 1);
        }, add);
    }
#endif
    for (; k >= first; --k)
        add(k);
    PruneDoubled();
    f.lo[0] = inner[0];
    f.hi[0] = inner[1];
    f.lo[1] = inner[2];
    f.hi[1] = inner[3];
    f.endIndex = back + count - 1;
    m_points.append(ends, ends + count);
    px = xs[count];
    py = ys[count];
    pr2 = rs[count];
    lo[0] = x0;
    hi[0] = x1;
    lo[1] = y0;
    hi[1] = y1;
    return true;
}

int ChordRun::AppendFitting(const Point2 *ends, int count, float tol, bool *rejected)
{
    *rejected = false;
    Fast &f = m_fast;
    if (f.off || count <= 0 || !(tol > 0.0f) || !std::isfinite(tol))
        return 0;
    if ((!f.built || f.tol != tol) && !BuildFast(tol, ends[0]))
        return 0;
    // The old end, about to join the inner points.
    const XY front = XY::Of(f.ax, f.ay);
    XY pv = XY::From(m_points.back(), front);
    double px = pv.X(), py = pv.Y();
    double pr2 = px * px + py * py;
    // The box of the front, the inner points and the old end.
    XY blo = XY::Lower(XY::Load(f.lo), pv), bhi = XY::Upper(XY::Load(f.hi), pv);
    int backIndex = int(m_points.size()) - 1;
    int took = 0;
    for (; took < count; ++took, ++backIndex) {
        // After enough ends taken one by one, a block at once; a failed block waits longer.
        if (f.streak >= f.wait && count - took >= kFirstStep && backIndex >= kFirstStep) {
            // At most a quarter of the run so far: a block failing at a short run's end
            // costs little.
            const int step = std::min({f.step, count - took, std::max(int(kFirstStep), backIndex / 4)});
            double lo[2], hi[2];
            blo.Store(lo);
            bhi.Store(hi);
            if (TakeBlock(ends + took, step, px, py, pr2, lo, hi)) {
                blo = XY::Load(lo);
                bhi = XY::Load(hi);
                f.step = std::min(2 * f.step, int(kLastStep));
                f.wait = kFirstStep;
                took += step - 1;
                backIndex += step - 1;
                continue;
            }
            f.streak = 0;
            f.step = kFirstStep;
            f.wait = std::min(2 * f.wait, int(kLongestWait));
        }
        const Point2 &b = ends[took];
        if (!Representable(b))
            break; // not finite, or too large for the float distances: the blocks decide
        const XY qv = XY::From(b, front);
        const double qx = qv.X(), qy = qv.Y();
        const double len2 = qx * qx + qy * qy;
        const XY nlo = XY::Lower(blo, qv), nhi = XY::Upper(bhi, qv);
        const double span = XY::Span(nlo, nhi);
        if (span > f.cap && !BuildFast(tol, b))
            break;
        // The old end is an inner point of every chord asked for from here on: the cones
        // take it now (kept there if the end stays) and answer for it.
        const double rInner2 = f.rmax2;
        if (f.endIndex != backIndex) {
            // The box with the old end is the one kept here.
            AddFast(px, py, pr2, backIndex, false);
            blo.Store(f.lo);
            bhi.Store(f.hi);
            f.endIndex = backIndex;
        }
        // Inner points no farther from the front than the new end project onto the chord;
        // those farther by up to reach lie within t1 of the end through the narrow cone
        // (farther by at most over / (2 |q|), so by at most reach when over² <= 4 reach² len2).
        // Past the new end, the old end's distance from it is measured. Without a branch: on
        // noisy points whether it lies past is a coin toss.
        const double ex = px - qx, ey = py - qy;
        bool fits = (pr2 <= len2) | (px * qx + py * qy <= len2) | (ex * ex + ey * ey <= f.in.tt);
        const double over = rInner2 - len2;
        if (fits & (over <= 0.0)) {
            fits = f.in.Contains(qx, qy);
        } else if (fits) {
            if (!f.narrowed) {
                f.narrowed = true;
                for (int i = ConedLast(); i >= 1; --i) {
                    const Point2 &p = m_points[size_t(i)];
                    const double x = double(p.x) - f.ax, y = double(p.y) - f.ay;
                    f.narrow.Add(x, y, x * x + y * y, i);
                }
            }
            fits = over * over <= f.reach2x4 * len2 && f.narrow.Contains(qx, qy);
        }
        ++f.streak;
        if (!fits) {
            // Near the tolerance: the points that may miss are measured one by one.
            f.streak = 0;
            const int verdict = JudgeNear(b, qx, qy, len2, span, px, py, rInner2, tol);
            if (verdict < 0)
                *rejected = true;
            if (verdict <= 0)
                break;
        }
        m_points.push_back(b);
        px = qx;
        py = qy;
        pr2 = len2;
        blo = nlo;
        bhi = nhi;
    }
    // Nothing in the loop reads the count of points not yet given to the blocks.
    m_unsynced += took;
    if (took > 0) {
        m_cert.valid = false;
        m_pending.valid = false;
    }
    return took;
}
