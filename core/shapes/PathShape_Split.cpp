/*
 * Cuts the lines and cubics of a path where they cross the closed outline of another shape and
 * sorts the stretches into two new paths, one inside and one outside. Crossings are looked for in
 * document coordinates, prim by prim, and the middle of each stretch decides its side. Each side
 * has a builder that joins neighbouring stretches again as they arrive in prim order. Two new
 * paths come out only when both sides received something; otherwise at most the path itself is
 * handed back.
 */
#include "core/shapes/PathShape.h"

#include "core/geometry/CubicCurve.h"
#include "core/geometry/Distance.h"
#include "core/geometry/LineIntersect.h"
#include "core/shapes/PathContainment.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr float kCubicTolerance = 1e-4f;
// Compared with squared lengths, so this stands for a distance of 1e-5.
constexpr float kEndSnap2 = 1e-10f;   // a crossing this close to an end is at the end
constexpr float kSameParameter = 1e-6f;

// The closed outline of the cutter in document coordinates.
struct Cutter
{
    const PathShape *outline = nullptr;
    XForm xf;
    Rect2 bounds;
    std::vector<PathPiece> pieces;

    bool Contains(const Point2 &p) const
    {
        return PathContainsPointMapped(*outline, xf, bounds, p);
    }
};

// Output under construction: appends pieces, joining onto the last vertex when it matches.
struct Builder
{
    PathShape *path;
    bool hasPrims = false;

    // An uncut prim (whole) shares the last vertex only if the full record matches, since its
    // handles must stay as they are; a cut one needs just the same position. The end is always a
    // new vertex, so a closed path is not welded back onto its first vertex here.
    void Append(const Vert &start, const Vert &end, int kind, bool whole)
    {
        QVector<Vert> &v = path->verts.Writable();
        QVector<Prim> &p = path->prims.Writable();
        int s;
        if (!v.isEmpty()
            && (whole ? SameRecord(v.last(), start) : v.last().pos == start.pos)) {
            // No prim starts at the last vertex yet, so its out handle is free to take; its in
            // handle still belongs to the prim before.
            if (!whole)
                v.last().out = start.out;
            s = v.size() - 1;
        } else {
            v.append(start);
            s = v.size() - 1;
        }
        v.append(end);
        Prim prim;
        prim.kind = kind;
        prim.start = s;
        prim.end = v.size() - 1;
        p.append(prim);
        hasPrims = true;
    }
};

// Parameter along the mapped segment s-e of a crossing point; ends snap to 0 and 1.
float SegmentParameter(const Point2 &x, const Point2 &s, const Point2 &e)
{
    if (Point2::LengthSquared(x - s) <= kEndSnap2)
        return 0.0f;
    if (Point2::LengthSquared(x - e) <= kEndSnap2)
        return 1.0f;
    float t = 0.0f;
    PointLineProjection(x, s, e, t);
    return t;
}

// Adds parameters along the piece, not along the cutter. They come in the order of the cutter's
// pieces, unsorted, and may repeat.
void CollectCrossings(const PathPiece &piece, const Cutter &cutter, QVector<float> &t)
{
    QVector<Point2> points;
    QVector<float> params;
    for (const PathPiece &c : cutter.pieces) {
        if (!Rect2::Intersects(piece.rect, c.rect))
            continue;
        points.clear();
        params.clear();
        if (piece.kind == PRIM_CUBIC) {
            if (c.kind == PRIM_CUBIC)
                CubicBezier::IntersectCubic(piece.c, c.c, kCubicTolerance, points, params);
            else
                IntersectLineCubic(c.c.p0, c.c.p3, piece.c, points, params);
            t += params;
        } else if (c.kind == PRIM_CUBIC) {
            // These params run along the cutter's cubic, so only the points are of use and each is
            // projected back onto the piece.
            IntersectLineCubic(piece.c.p0, piece.c.p3, c.c, points, params);
            for (const Point2 &x : qAsConst(points))
                t.append(SegmentParameter(x, piece.c.p0, piece.c.p3));
        } else {
            Point2 x;
            if (SegmentIntersection(piece.c.p0, piece.c.p3, c.c.p0, c.c.p3, x))
                t.append(SegmentParameter(x, piece.c.p0, piece.c.p3));
        }
    }
}

Point2 PointAt(const PathPiece &piece, float t)
{
    if (piece.kind == PRIM_CUBIC)
        return CubicPoint(piece.c, t);
    return Point2::Lerp(piece.c.p0, piece.c.p3, t);
}

} // namespace

// Ownership depends on the result. True hands over two new paths that the caller owns; false sets
// at most one pointer, and that one to this path itself, so it must not be deleted as if it were
// new.
bool PathShape::SplitByCutter(Shape *cutterShape, PathShape *&inside, PathShape *&outside)
{
    inside = nullptr;
    outside = nullptr;
    if (verts.isEmpty() || prims.isEmpty())
        return false;
    PathShape *outline = cutterShape ? cutterShape->OutlinePath() : nullptr;
    const Rect2 own = Bounds();
    if (!outline || outline->prims.isEmpty()) {
        outside = this;
        return false;
    }
    Cutter cutter;
    cutter.outline = outline;
    cutter.xf = cutterShape->FullTransform();
    cutter.bounds = cutterShape->Bounds();
    if (!Rect2::Intersects(cutter.bounds, own)) {
        outside = this;
        return false;
    }
    cutter.pieces = PathPieces(*outline, cutter.xf, true);

    auto in = std::make_unique<PathShape>();
    auto out = std::make_unique<PathShape>();
    in->CopyBaseFrom(*this);
    out->CopyBaseFrom(*this);
    Builder toIn{in.get()}, toOut{out.get()};

    const XForm xf = FullTransform();
    const Vert *v = verts.constData();
    const int nv = verts.size();
    QVector<float> t;
    for (const Prim &p : prims.Data()) {
        if (p.start < 0 || p.start >= nv || p.end < 0 || p.end >= nv)
            continue;
        const int kind = p.kind == PRIM_CUBIC ? PRIM_CUBIC : PRIM_LINE;
        const Vert &sv = v[p.start], &ev = v[p.end];
        PathPiece piece;
        piece.kind = kind;
        piece.c.p0 = xf.Map(sv.pos);
        piece.c.p3 = xf.Map(ev.pos);
        piece.rect = Rect2::FromCorners(piece.c.p0, piece.c.p3);
        if (kind == PRIM_CUBIC) {
            piece.c.c1 = xf.Map(sv.out);
            piece.c.c2 = xf.Map(ev.in);
            // A cubic stays within the hull of its four points, so this box may be too large but
            // does not cut off any of the curve.
            Rect2::Include(piece.rect, piece.c.c1);
            Rect2::Include(piece.rect, piece.c.c2);
        }

        if (!Rect2::Intersects(piece.rect, cutter.bounds)) {
            toOut.Append(sv, ev, kind, true);
            continue;
        }
        t.clear();
        CollectCrossings(piece, cutter, t);
        std::stable_sort(t.begin(), t.end());

        // Every stretch between crossings is placed by its middle, so a touch at an end
        // counts as inside and the other end's side decides. Counting crossings alone
        // misplaces pieces: a crossing through a cutter vertex is reported once for each
        // cutter prim there, a touch is reported without crossing, and ends on the
        // outline are not always reported.
        QVector<float> cuts;
        bool firstIn = false;
        float prev = 0.0f;
        bool prevIn = false;
        bool first = true;
        // Needs t in ascending order. With crossings 0.3, 0.3 and 0.7 the repeat is skipped and
        // the middles tested are 0.15, 0.5 and 0.85. If they lie outside, inside and inside, only
        // 0.3 becomes a cut, because the side did not change at 0.7. The last round, with k equal
        // to t.size(), closes the stretch that ends at 1.
        for (int k = 0; k <= t.size(); ++k) {
            const float next = k < t.size() ? t[k] : 1.0f;
            if (next <= prev + kSameParameter && k < t.size())
                continue; // at the start, before it, or the same crossing again
            if (next >= 1.0f - kSameParameter && k < t.size())
                continue;
            const bool isIn = cutter.Contains(PointAt(piece, (prev + next) * 0.5f));
            if (first)
                firstIn = isIn;
            else if (isIn != prevIn)
                cuts.append(prev);
            first = false;
            prevIn = isIn;
            prev = next;
        }
        if (cuts.isEmpty()) {
            (firstIn ? toIn : toOut).Append(sv, ev, kind, true);
            continue;
        }

        bool pieceIn = firstIn;
        Vert from = sv;
        if (kind == PRIM_LINE) {
            for (float c : qAsConst(cuts)) {
                Vert mid;
                mid.pos = Point2::Lerp(sv.pos, ev.pos, c);
                (pieceIn ? toIn : toOut).Append(from, mid, kind, false);
                from = mid;
                pieceIn = !pieceIn;
            }
            (pieceIn ? toIn : toOut).Append(from, ev, kind, false);
        } else {
            // SplitAt works on what is left of the curve, so each cut is rescaled to it: cuts at
            // 0.25 and 0.5 split first at 0.25, then at (0.5 - 0.25) / 0.75 = 1/3. The unmapped
            // verts are cut, which keeps the output in this path's own coordinates.
            CubicBezier rest = PrimCubic(sv, ev);
            float done = 0.0f;
            for (float c : qAsConst(cuts)) {
                CubicBezier left, right;
                CubicBezier::SplitAt(rest, (c - done) / (1.0f - done), left, right);
                from.out = left.c1;
                Vert mid;
                mid.pos = left.p3;
                mid.in = left.c2;
                mid.out = right.c1;
                (pieceIn ? toIn : toOut).Append(from, mid, kind, false);
                from = mid;
                rest = right;
                done = c;
                pieceIn = !pieceIn;
            }
            from.out = rest.c1;
            Vert end = ev;
            end.in = rest.c2;
            (pieceIn ? toIn : toOut).Append(from, end, kind, false);
        }
    }

    if (toIn.hasPrims && toOut.hasPrims) {
        for (PathShape *r : {in.get(), out.get()})
            r->stateFlags |= FormMarks | State_BoundsDirty | State_ControlBoundsDirty;
        inside = in.release();
        outside = out.release();
        return true;
    }
    // Everything fell on one side, or no prim had valid indices: the two new paths are freed on
    // return and this path stands in for the result.
    if (toIn.hasPrims)
        inside = this;
    else
        outside = this;
    return false;
}
