#include "core/shapes/ChordRun.h"

#include "core/geometry/Distance.h"

#include <algorithm>
#include <cmath>

namespace {

// Relative reach of float rounding in PointSegmentDistance, with a wide safety factor.
const double kRoundingReach = 1e-5;

bool Finite(const Point2 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}


} // namespace

void ChordRun::Reset(const Point2 *begin, const Point2 *end)
{
    m_points.assign(begin, end);
    m_blocks.clear();
    m_unbounded = false;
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

void ChordRun::Append(const Point2 *added, int count)
{
    AddInner(m_points.back());
    for (int i = 0; i + 1 < count; ++i)
        AddInner(added[i]);
    m_points.insert(m_points.end(), added, added + count);
}

void ChordRun::Prepend(const Point2 *added, int count)
{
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
        if (PointSegmentDistance(extra[i], a, b) > tol)
            return false;
        if (Finite(extra[i]))
            box.Add(extra[i]);
    }
    if (!m_unbounded && Finite(a) && Finite(b) && std::isfinite(tol)) {
        // Float differences round relative to their own size: the run's extent sets the reach.
        const double margin = kRoundingReach * (box.Span() + double(tol));
        if (Bound(a, b, double(tol) - margin) + margin <= double(tol))
            return true;
    }
    // Within rounding reach of tol (or not finite): the plain scan decides.
    const int end = int(m_points.size()) - skipBack;
    for (int i = skipFront; i < end; ++i) {
        if (PointSegmentDistance(m_points[size_t(i)], a, b) > tol)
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
    Block single;
    single.lower.push_back({double(p.x), double(p.y)});
    single.upper = single.lower;
    m_blocks.push_back(std::move(single));
    // Blocks of equal rank merge, so there are O(log n) of them.
    while (m_blocks.size() >= 2 && m_blocks[m_blocks.size() - 1].rank == m_blocks[m_blocks.size() - 2].rank) {
        Block &x = m_blocks[m_blocks.size() - 2];
        const Block &y = m_blocks.back();
        std::vector<P> pts;
        pts.reserve(x.lower.size() + x.upper.size() + y.lower.size() + y.upper.size());
        pts.insert(pts.end(), x.lower.begin(), x.lower.end());
        pts.insert(pts.end(), x.upper.begin(), x.upper.end());
        pts.insert(pts.end(), y.lower.begin(), y.lower.end());
        pts.insert(pts.end(), y.upper.begin(), y.upper.end());
        const int rank = x.rank + y.rank;
        m_blocks.pop_back();
        BuildHull(pts, m_blocks.back());
        m_blocks.back().rank = rank;
    }
}

void ChordRun::BuildHull(std::vector<P> &pts, Block &out)
{
    std::sort(pts.begin(), pts.end(),
              [](const P &a, const P &b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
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

double ChordRun::Bound(const Point2 &a, const Point2 &b, double limit) const
{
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
    for (const Block &blk : m_blocks) {
        // A block between the chord's ends lies within its extreme distance from the line.
        const double h = std::max(Extreme(blk, nx, ny) - na, Extreme(blk, -nx, -ny) + na);
        const double beyond = std::max(Extreme(blk, ux, uy) - ua - len, Extreme(blk, -ux, -uy) + ua);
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
    return worst;
}
