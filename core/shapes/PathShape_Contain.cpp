#include "core/shapes/PathShape.h"

#include "core/geometry/CubicCurve.h"
#include "core/geometry/LineIntersect.h"
#include "core/shapes/PathContainment.h"

#include <algorithm>
#include <cmath>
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

// Every prim as straight segments (cubics flattened once), for many point tests.
std::vector<std::pair<Point2, Point2>> Segments(const std::vector<Piece> &pieces)
{
    std::vector<std::pair<Point2, Point2>> segs;
    segs.reserve(pieces.size());
    QVector<Point2> flat;
    for (const Piece &s : pieces) {
        if (s.kind != PRIM_CUBIC) {
            segs.emplace_back(s.c.p0, s.c.p3);
            continue;
        }
        flat.clear();
        FlattenCubic(s.c.p0, s.c.c1, s.c.c2, s.c.p3, kFlattenTolerance, flat);
        for (int k = 1; k < flat.size(); ++k)
            segs.emplace_back(flat[k - 1], flat[k]);
    }
    return segs;
}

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

// The vertex test of both containment tests: false when some vertex of B is judged outside.
bool VerticesInside(const std::vector<std::pair<Point2, Point2>> &segs, const Closing &closing,
                    const PathShape &b, const XForm &bx, bool mapped)
{
    for (const Vert &v : b.verts.Data()) {
        Ray r;
        r.p = mapped ? bx.Map(v.pos) : v.pos;
        for (const auto &s : segs)
            Cross(r, s.first, s.second);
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

bool CrossesLinesOnly(const std::vector<Piece> &a, const std::vector<Piece> &b)
{
    for (const Piece &sa : a) {
        for (const Piece &sb : b) {
            if (!Rect2::Intersects(sa.rect, sb.rect))
                continue;
            Point2 x;
            if (!SegmentIntersection(sa.c.p0, sa.c.p3, sb.c.p0, sb.c.p3, x))
                continue;
            if (Point2::LengthSquared(x - sa.c.p0) > kEndNear2
                && Point2::LengthSquared(x - sa.c.p3) > kEndNear2
                && Point2::LengthSquared(x - sb.c.p0) > kEndNear2
                && Point2::LengthSquared(x - sb.c.p3) > kEndNear2)
                return true;
        }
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

std::vector<PathPiece> PathPieces(const PathShape &path, const XForm &xf, bool mapped)
{
    std::vector<PathPiece> out;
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
    const std::vector<Piece> a = Pieces(*this, none, false);
    const std::vector<Piece> b = Pieces(*other, none, false);
    const std::vector<std::pair<Point2, Point2>> segs = Segments(a);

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
