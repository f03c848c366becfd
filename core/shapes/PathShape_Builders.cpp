/*
 * Appends straight and circular edges to a path's vertex and prim lists. An arc given by its
 * sagitta is reduced to a centre, a radius and two angles, then split into cubic pieces. Lines and
 * pieces alike end in one append step, which decides whether the last vertex can be shared. Equal
 * end points add nothing.
 */
#include "core/shapes/PathShape.h"

#include "core/geometry/Arcs.h"

#include <cmath>

namespace {

// Handles that no cubic uses.
constexpr Point2 kNoHandle(1.0f, 0.0f);
constexpr float kTwoPi = 6.2831855f;

Vert MakeVert(const Point2 &pos, const Point2 &out, const Point2 &in)
{
    Vert v;
    v.pos = pos;
    v.out = out;
    v.in = in;
    v.flag = 0;
    return v;
}

// The last vertex when a prim from `at` may start there, else -1.
int ReusableStart(const QVector<Vert> &vs, const Point2 &at)
{
    if (vs.isEmpty())
        return -1;
    const Vert &v = vs.last();
    // The comparison is exact. A line's end carries no handles, so the next prim can share it; a
    // cubic's arriving handle makes the next prim start on a new vertex at the same position.
    return v.pos == at && v.out == kNoHandle && v.in == kNoHandle ? vs.size() - 1 : -1;
}

// Appends a prim from p0 (leaving by handle c0) to p1 (arriving by c1), starting at the last
// vertex when it may.
void AppendPrim(QVector<Vert> &vs, QVector<Prim> &ps, int kind, const Point2 &p0,
                const Point2 &c0, const Point2 &c1, const Point2 &p1)
{
    int st = ReusableStart(vs, p0);
    if (st >= 0) {
        vs[st].out = c0;
    } else {
        st = vs.size();
        vs.append(MakeVert(p0, c0, kNoHandle));
    }
    vs.append(MakeVert(p1, kNoHandle, c1));
    Prim p;
    p.kind = kind;
    p.start = st;
    p.end = vs.size() - 1;
    ps.append(p);
}

} // namespace

void PathShape::AddLine(const Point2 &a, const Point2 &b)
{
    if (a == b)
        return;
    AppendPrim(verts.Writable(), prims.Writable(), PRIM_LINE, a, kNoHandle, kNoHandle, b);
}

void PathShape::AddArc(const Point2 &a, const Point2 &b, const Point2 &centre, float radius,
                       float s, float e, bool clockwise)
{
    if (a == b)
        return;
    // A sweep of the wrong sign gets one full turn: s = 0, e = 1.57 clockwise gives w = -4.71.
    float w = e - s;
    if (clockwise) {
        if (w >= 0.0f)
            w -= kTwoPi;
    } else if (w <= 0.0f) {
        w += kTwoPi;
    }
    QVector<Point2> pts;
    const int pieces = ArcToCubics(centre, radius, s, s + w, pts);
    if (pieces <= 0) {
        AddLine(a, b);
        return;
    }
    // Rounded end points would fail the exact test for sharing a vertex.
    pts[0] = a;
    pts[pieces * 4 - 1] = b;

    QVector<Vert> &vs = verts.Writable();
    QVector<Prim> &ps = prims.Writable();
    for (int i = 0; i < pieces; ++i) {
        const Point2 *q = pts.constData() + i * 4;
        AppendPrim(vs, ps, PRIM_CUBIC, q[0], q[1], q[2], q[3]);
    }
}

void PathShape::AddSagittaArc(const Point2 &a, const Point2 &b, float sagitta)
{
    if (sagitta == 0.0f) {
        AddLine(a, b);
        return;
    }
    const float q = Point2::Length(a - b) * 0.5f;
    const Point2 m = (a + b) * 0.5f;
    const Point2 n = Point2::Normalized(a - m);
    const float h = std::fabs(sagitta);
    // Half chord 3 and sagitta 1 give radius (1 + 9) / 2 = 5.
    const float radius = (sagitta * sagitta + q * q) / (2.0f * h);
    const Point2 side = sagitta > 0.0f ? Point2(n.y, -n.x) : Point2(-n.y, n.x);
    // Once h exceeds the radius the factor turns negative, which puts the centre across the chord
    // for an arc above a half circle.
    const Point2 c = m + side * (radius - h);
    AddArc(a, b, c, radius, std::atan2(a.y - c.y, a.x - c.x), std::atan2(b.y - c.y, b.x - c.x),
           sagitta < 0.0f);
}
