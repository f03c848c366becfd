#include "core/shapes/ChordRun.h"

#include "core/geometry/Distance.h"

#include <algorithm>
#include <cmath>

namespace {

// Relative reach of float rounding in PointSegmentDistance, with a wide safety factor.
const double kRoundingReach = 1e-5;
// Plain passes over the inner points of a run: points per point, and points beyond that.
const double kScanBudget = 32.0;
const double kScanAllowance = 4096.0;

bool Finite(const Point2 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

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


} // namespace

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
    for (int i = 1; i + 1 < int(m_points.size()); ++i)
        AddInner(m_points[size_t(i)]);
}

bool ChordRun::FitsAppended(const Point2 *added, int count, float tol) const
{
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
    Point2 inner[4];
    int n = 0;
    inner[n++] = m_points.back();
    for (int i = 0; i + 1 < count && n < 4; ++i)
        inner[n++] = added[i];
    Commit(m_points.front(), added[count - 1], inner, count <= 4 ? count : -1);
    AddInner(m_points.back());
    for (int i = 0; i + 1 < count; ++i)
        AddInner(added[i]);
    m_points.insert(m_points.end(), added, added + count);
}

void ChordRun::Prepend(const Point2 *added, int count)
{
    Point2 inner[4];
    int n = 0;
    for (int i = 1; i < count && n < 3; ++i)
        inner[n++] = added[i];
    inner[n++] = m_points.front();
    Commit(added[0], m_points.back(), inner, count <= 4 ? count : -1);
    AddInner(m_points.front());
    for (int i = 1; i < count; ++i)
        AddInner(added[i]);
    m_points.insert(m_points.begin(), added, added + count);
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
    const bool bounded = !m_unbounded && Finite(a) && Finite(b) && std::isfinite(tol);
    // Float differences round relative to their own size: the run's extent sets the reach.
    const double margin = kRoundingReach * (box.Span() + double(tol));
    const Chord chord(a, b);
    double extraBound = 0.0;
    for (int i = 0; i < extraCount; ++i) {
        // The float distance decides only within rounding reach of tol.
        if (bounded && Finite(extra[i])) {
            const double d = chord.Distance(extra[i]);
            extraBound = std::max(extraBound, d);
            if (d + margin <= double(tol))
                continue;
            if (d - margin > double(tol))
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
            if (d - margin > double(tol))
                return false;
        }
        if (PointSegmentDistance(p, a, b) > tol)
            return false;
    }
    return true;
}

void ChordRun::AddInner(const Point2 &p)
{
    // A NaN point has no distance that counts; an infinite one leaves only the scan.
    if (std::isnan(p.x) || std::isnan(p.y))
        return;
    if (!Finite(p)) {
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
