/*
 * Decides whether two paths have the same outline within a tolerance, whichever prim each starts
 * with and whichever way each runs. Both are compared under their full transforms. The first prim
 * of one path is looked up in the other, which fixes an offset and a direction; then both prim
 * lists are walked in step, the second one wrapping round.
 */
#include "core/shapes/PathShape.h"

namespace {

// One side of the comparison: a path's vertices seen under its full transform.
struct MappedPath
{
    // Borrowed from the path's lists, which must stay unchanged while this is in use.
    const Prim *prims;
    const Vert *verts;
    XForm xf;

    // The index is not checked, so a prim's start and end must be valid here.
    Point2 Pos(int v) const { return xf.Map(verts[v].pos); }
    Point2 Out(int v) const { return xf.Map(verts[v].out); }
    Point2 In(int v) const { return xf.Map(verts[v].in); }
};

inline bool Near(const Point2 &a, const Point2 &b, float tol2)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    // Takes the tolerance already squared and includes the limit: offsets 3 and 4 pass for a
    // tolerance of 5, as 25 <= 25.
    return dx * dx + dy * dy <= tol2;
}

bool EndsMatch(const MappedPath &A, int a, const MappedPath &B, int b, bool reversed,
               float tol2)
{
    const Prim &pa = A.prims[a];
    const Prim &pb = B.prims[b];
    const int bs = reversed ? pb.end : pb.start;
    const int be = reversed ? pb.start : pb.end;
    return Near(A.Pos(pa.start), B.Pos(bs), tol2) && Near(A.Pos(pa.end), B.Pos(be), tol2);
}

// Prim a of A against prim b of B, b run backwards when reversed.
bool PrimsMatch(const MappedPath &A, int a, const MappedPath &B, int b, bool reversed,
                float tol2)
{
    const Prim &pa = A.prims[a];
    const Prim &pb = B.prims[b];
    if (pa.kind != pb.kind || !EndsMatch(A, a, B, b, reversed, tol2))
        return false;
    if (pa.kind != PRIM_CUBIC)
        return true;
    if (!reversed) {
        return Near(A.Out(pa.start), B.Out(pb.start), tol2)
               && Near(A.In(pa.start), B.In(pb.start), tol2)
               && Near(A.Out(pa.end), B.Out(pb.end), tol2)
               && Near(A.In(pa.end), B.In(pb.end), tol2);
    }
    // Running a cubic backwards swaps its ends and also the roles of the handles, so out is held
    // against in.
    return Near(A.Out(pa.start), B.In(pb.end), tol2) && Near(A.In(pa.start), B.Out(pb.end), tol2)
           && Near(A.Out(pa.end), B.In(pb.start), tol2)
           && Near(A.In(pa.end), B.Out(pb.start), tol2);
}

} // namespace

bool PathShape::MatchesPath(PathShape *other, float tolerance)
{
    // Squared distances would let a negative tolerance act as a positive one.
    if (!other || !(tolerance >= 0.0f))
        return false;
    const int n = prims.size();
    // Equal prim counts let the walk pair the prims one to one. Vertex counts may differ, since
    // neighbouring prims need not share a vertex. Empty paths match nothing, not even each other.
    if (n == 0 || other->prims.size() != n || verts.size() == 0 || other->verts.size() == 0)
        return false;
    const MappedPath A{prims.constData(), verts.constData(), FullTransform()};
    const MappedPath B{other->prims.constData(), other->verts.constData(),
                       other->FullTransform()};
    const float tol2 = tolerance * tolerance;

    const int kind = A.prims[0].kind;
    if (kind != PRIM_LINE && kind != PRIM_CUBIC)
        return false;
    int g = -1;
    bool reversed = false;
    for (int j = 0; j < n && g < 0; ++j) {
        if (B.prims[j].kind != kind)
            continue;
        // The end points choose the direction; a cubic must then match its controls too.
        bool back = false;
        if (!EndsMatch(A, 0, B, j, false, tol2)) {
            if (!EndsMatch(A, 0, B, j, true, tol2))
                continue;
            back = true;
        }
        if (PrimsMatch(A, 0, B, j, back, tol2)) {
            g = j;
            reversed = back;
        }
    }
    if (g < 0)
        return false;

    // Adding n - 1 steps back without a negative remainder: with n = 4 and g = 1 the walk visits
    // 1, 0, 3, 2.
    const int step = reversed ? n - 1 : 1; // -1 modulo n
    for (int i = 0; i < n; ++i) {
        if (!PrimsMatch(A, i, B, g, reversed, tol2))
            return false;
        g = (g + step) % n;
    }
    return true;
}
