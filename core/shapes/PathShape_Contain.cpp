#include "core/shapes/PathShape.h"

#include "core/geometry/CubicCurve.h"
#include "core/geometry/LineIntersect.h"
#include "core/shapes/PathContainment.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr float kFlattenTolerance = 0.1f;
constexpr float kOnLine = 1e-7f;
constexpr float kEndNear2 = 1e-6f; // 0.001 squared
constexpr float kEdgeNudge = 0.001f;

struct Ray
{
    Point2 p;
    int crossings = 0;
    bool on = false;
};

// The crossing rule for one segment; skipHorizontal drops horizontal segments without
// marking the point as on the outline.
inline void Cross(Ray &r, const Point2 &p0, const Point2 &p1, bool skipHorizontal = false)
{
    const Point2 &p = r.p;
    if ((p0.y > p.y && p1.y > p.y) || (p0.y < p.y && p1.y < p.y) || (p0.x < p.x && p1.x < p.x))
        return;
    if (p0.y == p1.y) {
        if (!skipHorizontal && std::min(p0.x, p1.x) <= p.x && p.x <= std::max(p0.x, p1.x))
            r.on = true;
        return;
    }
    if ((p0.y == p.y && p.y < p1.y) || (p1.y == p.y && p.y < p0.y)) {
        // The lower end itself is still on the outline.
        if (!skipHorizontal && (p0 == p || p1 == p))
            r.on = true;
        return;
    }
    if (p0.x > p.x && p1.x > p.x) {
        ++r.crossings;
        return;
    }
    const float x = p0.x + (p.y - p0.y) / (p1.y - p0.y) * (p1.x - p0.x);
    if (std::fabs(x - p.x) < kOnLine)
        r.on = true;
    else if (p.x <= x)
        ++r.crossings;
}

inline bool Inside(const Ray &r) { return r.on || (r.crossings & 1); }

using Piece = PathPiece;

std::vector<Piece> Pieces(const PathShape &path, const XForm &xf, bool mapped)
{
    return PathPieces(path, xf, mapped);
}

void ReadPrims(const PathShape &path, const XForm &xf, bool mapped, std::vector<Piece> &out);

// Every prim as straight segments (cubics flattened once), for many point tests.
void SegmentsInto(const std::vector<Piece> &prims, std::vector<std::pair<Point2, Point2>> &segs)
{
    segs.clear();
    segs.reserve(prims.size());
    QVector<Point2> flat;
    for (const Piece &s : prims) {
        if (s.kind != PRIM_CUBIC) {
            segs.emplace_back(s.c.p0, s.c.p3);
            continue;
        }
        flat.clear();
        FlattenCubic(s.c.p0, s.c.c1, s.c.c2, s.c.p3, kFlattenTolerance, flat);
        for (int k = 1; k < flat.size(); ++k)
            segs.emplace_back(flat[k - 1], flat[k]);
    }
}

std::vector<std::pair<Point2, Point2>> Segments(const std::vector<Piece> &prims)
{
    std::vector<std::pair<Point2, Point2>> segs;
    SegmentsInto(prims, segs);
    return segs;
}

// Lists kept by a thread between calls, let go when a large path made them large.
template <typename T>
struct ThreadScratch
{
    std::vector<T> &list;
    ~ThreadScratch()
    {
        if (list.capacity() > 4096)
            std::vector<T>().swap(list);
    }
};

// A's run structure as the vertex test needs it: the closing segment of an open A.
struct Closing
{
    bool open = false;
    Point2 a, b;
};

Closing ClosingOf(PathShape &path, const XForm &xf, bool mapped)
{
    Closing c;
    const int n = path.prims.size();
    if (n == 0)
        return c;
    const int e = path.prims[n - 1].end, s = path.prims[0].start;
    // A path of several closed runs (outline with holes) has no closing segment.
    if (e == s || path.IsClosed())
        return c;
    c.open = true;
    c.a = mapped ? xf.Map(path.verts[e].pos) : path.verts[e].pos;
    c.b = mapped ? xf.Map(path.verts[s].pos) : path.verts[s].pos;
    return c;
}

// Items filed by the rows of a grid over y that their closed y ranges meet: two items whose
// ranges meet share a row. Items with a range that is no number are kept apart, for every row.
class RowFiling
{
public:
    // range(i, lo, hi) gives item i's range; false when it is no number.
    template <typename Range>
    void Build(size_t count, Range range)
    {
        double low = std::numeric_limits<double>::max(), high = -low;
        for (size_t i = 0; i < count; ++i) {
            float lo, hi;
            if (!range(i, lo, hi))
                continue;
            for (const float y : {lo, hi}) {
                if (std::isfinite(y)) {
                    low = std::min(low, double(y));
                    high = std::max(high, double(y));
                }
            }
        }
        rows = std::min<size_t>(std::max<size_t>(count / 2, 1), 4096);
        y0 = high >= low ? low : 0.0;
        scale = high > low ? double(rows) / (high - low) : 0.0;
        start.assign(rows + 1, 0);
        always.clear();
        for (size_t i = 0; i < count; ++i) {
            float lo, hi;
            if (!range(i, lo, hi)) {
                always.push_back(quint32(i));
                continue;
            }
            for (size_t r = Row(lo), r1 = Row(hi); r <= r1; ++r)
                ++start[r + 1];
        }
        for (size_t r = 0; r < rows; ++r)
            start[r + 1] += start[r];
        ids.resize(start[rows]);
        fill.assign(start.begin(), start.end() - 1);
        for (size_t i = 0; i < count; ++i) {
            float lo, hi;
            if (!range(i, lo, hi))
                continue;
            for (size_t r = Row(lo), r1 = Row(hi); r <= r1; ++r)
                ids[fill[r]++] = quint32(i);
        }
    }
    // f(i) for each item whose range may meet [lo, hi] (both numbers, lo <= hi); an item of
    // several rows may come more than once.
    template <typename F>
    void ForRange(float lo, float hi, F f) const
    {
        for (size_t r = Row(lo), r1 = Row(hi); r <= r1; ++r)
            for (quint32 k = start[r]; k < start[r + 1]; ++k)
                f(ids[k]);
        for (quint32 i : always)
            f(i);
    }
    void Release()
    {
        if (ids.capacity() > 16384) {
            std::vector<quint32>().swap(ids);
            std::vector<quint32>().swap(start);
            std::vector<quint32>().swap(fill);
        }
    }

private:
    // In the order of the values, clamped into the grid.
    size_t Row(float y) const
    {
        const double t = (double(y) - y0) * scale;
        if (!(t > 0.0))
            return 0;
        return t >= double(rows - 1) ? rows - 1 : size_t(t);
    }
    size_t rows = 1;
    double y0 = 0.0, scale = 0.0;
    std::vector<quint32> start, ids, fill, always;
};

// The rows of the kept filing let go of a large path's lists once a test is done.
struct ReleaseRows
{
    RowFiling &rows;
    bool on;
    ~ReleaseRows()
    {
        if (on)
            rows.Release();
    }
};

// The vertex test of both containment tests: false when some vertex of B is judged outside.
bool VerticesInside(const std::vector<std::pair<Point2, Point2>> &segs, const Closing &closing,
                    const PathShape &b, const XForm &bx, bool mapped)
{
    // Many vertices against many segments: each vertex reads the segments of its row. A
    // segment whose ends are both above or both below a vertex leaves its ray as it is, and
    // every other one meets the vertex's row.
    static thread_local RowFiling rowsKept;
    const bool filed = segs.size() >= 16 && b.verts.size() >= 8;
    if (filed) {
        rowsKept.Build(segs.size(), [&](size_t i, float &lo, float &hi) {
            const float y0 = segs[i].first.y, y1 = segs[i].second.y;
            lo = std::min(y0, y1);
            hi = std::max(y0, y1);
            return !std::isnan(y0) && !std::isnan(y1);
        });
    }
    const ReleaseRows release{rowsKept, filed};
    for (const Vert &v : b.verts.Data()) {
        Ray r;
        r.p = mapped ? bx.Map(v.pos) : v.pos;
        if (filed && !std::isnan(r.p.y)) {
            rowsKept.ForRange(r.p.y, r.p.y,
                              [&](quint32 i) { Cross(r, segs[i].first, segs[i].second); });
        } else {
            for (const auto &s : segs)
                Cross(r, s.first, s.second);
        }
        if (closing.open) {
            const Point2 &p = r.p, &p0 = closing.a, &p1 = closing.b;
            const bool spans = std::min(p0.y, p1.y) < p.y && p.y <= std::max(p0.y, p1.y);
            if (p0.y == p1.y || !spans || (p0.x < p.x && p1.x < p.x))
                continue;
            const float x = p0.x + (p.y - p0.y) / (p1.y - p0.y) * (p1.x - p0.x);
            if (std::fabs(x - p.x) < kOnLine)
                continue;
            if (p.x <= x)
                ++r.crossings;
        }
        if (!Inside(r))
            return false;
    }
    return true;
}

// The y range of a rectangle as Rect2::Intersects reads it; false when it is no number.
bool RectRows(const Rect2 &r, float &lo, float &hi)
{
    const float y1 = r.y + r.height;
    lo = std::min(r.y, y1);
    hi = std::max(r.y, y1);
    return !std::isnan(r.y) && !std::isnan(y1);
}

bool CrossesLinesOnly(const std::vector<Piece> &a, const std::vector<Piece> &b)
{
    const auto crosses = [](const Piece &sa, const Piece &sb) {
        if (!Rect2::Intersects(sa.rect, sb.rect))
            return false;
        Point2 x;
        if (!SegmentIntersection(sa.c.p0, sa.c.p3, sb.c.p0, sb.c.p3, x))
            return false;
        return Point2::LengthSquared(x - sa.c.p0) > kEndNear2
               && Point2::LengthSquared(x - sa.c.p3) > kEndNear2
               && Point2::LengthSquared(x - sb.c.p0) > kEndNear2
               && Point2::LengthSquared(x - sb.c.p3) > kEndNear2;
    };
    if (a.size() < 16 || b.size() < 16) {
        for (const Piece &sa : a)
            for (const Piece &sb : b)
                if (crosses(sa, sb))
                    return true;
        return false;
    }
    // B's prims by rows: a prim of A meets only those of the rows its rectangle spans.
    static thread_local RowFiling rowsKept;
    rowsKept.Build(b.size(), [&](size_t i, float &lo, float &hi) { return RectRows(b[i].rect, lo, hi); });
    const ReleaseRows release{rowsKept, true};
    for (const Piece &sa : a) {
        float lo, hi;
        bool found = false;
        if (!RectRows(sa.rect, lo, hi)) {
            for (const Piece &sb : b)
                found = found || crosses(sa, sb);
        } else {
            rowsKept.ForRange(lo, hi, [&](quint32 i) { found = found || crosses(sa, b[i]); });
        }
        if (found)
            return true;
    }
    return false;
}

// Pieces whose rectangles meet r.
std::vector<Piece> Near(const std::vector<Piece> &pieces, const Rect2 &r)
{
    std::vector<Piece> out;
    for (const Piece &s : pieces) {
        if (Rect2::Intersects(s.rect, r))
            out.push_back(s);
    }
    return out;
}

// B's bounds lie in one region of A's inside: no prim of A meets them and a corner is
// inside. Then every vertex is inside and nothing crosses, so the full test agrees.
bool BoundsClearInside(const std::vector<Piece> &a, const Rect2 &bb)
{
    for (const Piece &s : a) {
        if (Rect2::Intersects(s.rect, bb))
            return false;
    }
    const std::vector<std::pair<Point2, Point2>> segs = Segments(a);
    for (const Point2 &corner : Rect2::Corners(bb)) {
        Ray r;
        r.p = corner;
        for (const auto &s : segs)
            Cross(r, s.first, s.second);
        if (r.on || !(r.crossings & 1))
            return false;
    }
    return true;
}

// Both paths have prims and the outer bounds hold the inner ones (given back in innerBounds).
bool BoundsHold(PathShape &outer, PathShape *inner, Rect2 &innerBounds)
{
    if (!inner || outer.prims.isEmpty() || inner->prims.isEmpty())
        return false;
    const Rect2 ab = outer.Bounds();
    innerBounds = inner->Bounds();
    return Rect2::ContainsRect(ab, innerBounds);
}

} // namespace

namespace {

void ReadPrims(const PathShape &path, const XForm &xf, bool mapped, std::vector<Piece> &out)
{
    out.clear();
    out.reserve(size_t(path.prims.size()));
    const Vert *v = path.verts.constData();
    const int nv = path.verts.size();
    for (const Prim &p : path.prims.Data()) {
        if (p.start < 0 || p.start >= nv || p.end < 0 || p.end >= nv)
            continue;
        PathPiece s;
        s.kind = p.kind == PRIM_CUBIC ? PRIM_CUBIC : PRIM_LINE;
        auto m = [&](const Point2 &q) { return mapped ? xf.Map(q) : q; };
        s.c.p0 = m(v[p.start].pos);
        s.c.p3 = m(v[p.end].pos);
        s.rect = Rect2::FromCorners(s.c.p0, s.c.p3);
        if (s.kind == PRIM_CUBIC) {
            s.c.c1 = m(v[p.start].out);
            s.c.c2 = m(v[p.end].in);
            Rect2::Include(s.rect, s.c.c1);
            Rect2::Include(s.rect, s.c.c2);
        }
        out.push_back(s);
    }
}

} // namespace

std::vector<PathPiece> PathPieces(const PathShape &path, const XForm &xf, bool mapped)
{
    std::vector<PathPiece> out;
    ReadPrims(path, xf, mapped, out);
    return out;
}

bool PathContainsPointMapped(const PathShape &path, const XForm &xf, const Rect2 &bounds,
                             const Point2 &pt)
{
    if (!Rect2::ContainsPoint(bounds, pt))
        return false;
    Ray r;
    r.p = pt;
    const Vert *v = path.verts.constData();
    const int nv = path.verts.size();
    QVector<Point2> flat;
    for (const Prim &p : path.prims.Data()) {
        if (p.start < 0 || p.start >= nv || p.end < 0 || p.end >= nv)
            continue;
        const Point2 p0 = xf.Map(v[p.start].pos), p3 = xf.Map(v[p.end].pos);
        if (p.kind != PRIM_CUBIC) {
            Cross(r, p0, p3);
            continue;
        }
        const Point2 c1 = xf.Map(v[p.start].out), c2 = xf.Map(v[p.end].in);
        if ((p0.y > pt.y && c1.y > pt.y && c2.y > pt.y && p3.y > pt.y)
            || (p0.y < pt.y && c1.y < pt.y && c2.y < pt.y && p3.y < pt.y)
            || (p0.x < pt.x && c1.x < pt.x && c2.x < pt.x && p3.x < pt.x))
            continue;
        flat.clear();
        FlattenCubic(p0, c1, c2, p3, kFlattenTolerance, flat);
        for (int k = 1; k < flat.size(); ++k)
            Cross(r, flat[k - 1], flat[k]);
    }
    return Inside(r);
}

bool PathShape::ContainsPoint(const Point2 &pt)
{
    const Rect2 b = Bounds();
    return PathContainsPointMapped(*this, FullTransform(), b, pt);
}

bool PathShape::IsAllLines() const
{
    for (const Prim &p : prims.Data()) {
        if (p.kind == PRIM_CUBIC)
            return false;
    }
    return true;
}

bool PathShape::ContainsPath(PathShape *other)
{
    Rect2 bb;
    if (!BoundsHold(*this, other, bb))
        return false;
    const XForm ax = FullTransform(), bx = other->FullTransform();
    const std::vector<Piece> a = Pieces(*this, ax, true);

    if (verts.size() >= 9 && other->verts.size() >= 13 && BoundsClearInside(a, bb))
        return true;

    if (!VerticesInside(Segments(a), ClosingOf(*this, ax, true), *other, bx, true))
        return false;

    const std::vector<Piece> nearA = Near(a, other->ControlBounds());
    if (nearA.empty())
        return true;
    const std::vector<Piece> nearB = Near(Pieces(*other, bx, true), ControlBounds());
    QVector<Point2> points;
    QVector<float> params;
    for (const Piece &sa : nearA) {
        for (const Piece &sb : nearB) {
            if (!Rect2::Intersects(sa.rect, sb.rect))
                continue;
            points.clear();
            params.clear();
            if (sa.kind == PRIM_CUBIC && sb.kind == PRIM_CUBIC) {
                if (CubicBezier::IntersectCubic(sa.c, sb.c, 0.01f, points, params))
                    return false;
            } else if (sa.kind == PRIM_CUBIC) {
                if (SegmentHitsCubic(sb.c.p0, sb.c.p3, sa.c, points, params))
                    return false;
            } else if (sb.kind == PRIM_CUBIC) {
                if (SegmentHitsCubic(sa.c.p0, sa.c.p3, sb.c, points, params))
                    return false;
            } else {
                Point2 x;
                if (SegmentIntersection(sa.c.p0, sa.c.p3, sb.c.p0, sb.c.p3, x)
                    && Point2::LengthSquared(x - sa.c.p0) > kEndNear2
                    && Point2::LengthSquared(x - sa.c.p3) > kEndNear2)
                    return false;
            }
        }
    }
    return true;
}

bool PathShape::ContainsPolygon(PathShape *other)
{
    Rect2 bb;
    if (!BoundsHold(*this, other, bb))
        return false;
    const XForm none = XForm::Identity;
    // The lists stay with the thread: the nesting tree tests many pairs on a few threads.
    static thread_local std::vector<Piece> a, b;
    static thread_local std::vector<std::pair<Point2, Point2>> segs;
    const ThreadScratch<Piece> keepA{a}, keepB{b};
    const ThreadScratch<std::pair<Point2, Point2>> keepSegs{segs};
    ReadPrims(*this, none, false, a);
    SegmentsInto(a, segs);

    if (verts.size() > 8 && other->verts.size() > 8) {
        const auto corners = Rect2::Corners(bb);
        bool accept = true;
        for (int i = 0; i < 4 && accept; ++i) {
            const Point2 &c0 = corners[size_t(i)], &c1 = corners[size_t((i + 1) % 4)];
            const Rect2 edge = Rect2::FromCorners(c0, c1);
            for (const Piece &s : a) {
                Point2 x;
                if (Rect2::Intersects(edge, s.rect)
                    && SegmentIntersection(c0, c1, s.c.p0, s.c.p3, x)) {
                    accept = false;
                    break;
                }
            }
            if (!accept)
                break;
            Ray r;
            r.p = c0;
            for (const auto &s : segs)
                Cross(r, s.first, s.second, true);
            if (!(r.crossings & 1))
                accept = false;
        }
        if (accept)
            return true;
    }

    if (!VerticesInside(segs, ClosingOf(*this, none, false), *other, none, false))
        return false;
    // Other's prims only for the crossing test.
    ReadPrims(*other, none, false, b);
    return !CrossesLinesOnly(a, b);
}

bool PathShape::QuickContainsPath(PathShape *other, bool checkBounds)
{
    // Bounds containment is needed for a true answer whatever checkBounds says.
    Q_UNUSED(checkBounds);
    Rect2 bb;
    if (!BoundsHold(*this, other, bb))
        return false;
    return BoundsClearInside(Pieces(*this, FullTransform(), true), bb);
}

namespace {

enum Side { Above, Below, Right, Left };

bool InsideOnSide(PathShape &path, int prim, Side side)
{
    if (!path.IsClosed())
        return true;
    const int nv = path.verts.size();
    if (prim < 0 || prim >= path.prims.size())
        return false;
    const Prim &p = path.prims[prim];
    if (p.start < 0 || p.start >= nv || p.end < 0 || p.end >= nv)
        return false;
    const Point2 s = path.StartPoint(prim), e = path.EndPoint(prim);
    if ((side == Above || side == Below) && s.x == e.x)
        return false;
    if ((side == Right || side == Left) && s.y == e.y)
        return false;
    Point2 m = (s + e) * 0.5f;
    switch (side) {
    case Above: m.y += kEdgeNudge; break;
    case Below: m.y -= kEdgeNudge; break;
    case Right: m.x += kEdgeNudge; break;
    case Left: m.x -= kEdgeNudge; break;
    }
    return path.ContainsPoint(m);
}

} // namespace

bool PathShape::InsideAboveEdge(int prim) { return InsideOnSide(*this, prim, Above); }
bool PathShape::InsideBelowEdge(int prim) { return InsideOnSide(*this, prim, Below); }
bool PathShape::InsideRightOfEdge(int prim) { return InsideOnSide(*this, prim, Right); }
bool PathShape::InsideLeftOfEdge(int prim) { return InsideOnSide(*this, prim, Left); }
