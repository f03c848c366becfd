#pragma once

// Test helpers for the path simplifiers: list builders, dense sampling, deviation between
// two paths, and a seeded generator of noisy polylines and cubic paths.

#include "core/geometry/CubicCurve.h"
#include "core/geometry/Distance.h"
#include "core/geometry/PathRecords.h"
#include "core/shapes/ChordRun.h"
#include "core/shapes/PathShape.h"

#include <QVector>

#include <algorithm>
#include <cmath>
#include <random>

namespace fittest {

// Sets the lane width of the line fit's passes for a scope, and puts the former one back.
class LaneWidth
{
public:
    explicit LaneWidth(bool wide) : m_was(ChordRun::WideLanes()), m_set(ChordRun::SetWideLanes(wide)) {}
    ~LaneWidth() { ChordRun::SetWideLanes(m_was); }
    LaneWidth(const LaneWidth &) = delete;
    LaneWidth &operator=(const LaneWidth &) = delete;
    bool Set() const { return m_set; }

private:
    bool m_was, m_set;
};

inline bool ProcessorHasAvx2()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

// A straight line of points 0.01 apart along x with one point ahead after the first at: just
// over 0.07 past the next, or (walking back) 0.1 ahead with the line then walking back past
// it in small steps; length points in all.
inline QVector<Point2> LineWithAPointAhead(int at, bool walkBack, int length)
{
    QVector<Point2> pts;
    for (int i = 0; i < at; ++i)
        pts.append(Point2(0.01f * float(i), 0.0f));
    const float x = pts.last().x;
    if (walkBack) {
        for (int k = 0; k < 60; ++k)
            pts.append(Point2(x + 0.1f - 0.002f * float(k), 0.0f));
    } else {
        pts.append(Point2(x + 0.0702f, 0.0f));
        pts.append(Point2(x + 0.01f, 0.0f));
    }
    while (pts.size() < length)
        pts.append(Point2(pts.last().x + 0.01f, 0.0f));
    return pts;
}

struct Lists
{
    QVector<Vert> verts;
    QVector<Prim> prims;
    bool closed = false;
};

inline Vert LineVert(Point2 p)
{
    Vert v;
    v.pos = p;
    v.out = v.in = Point2(1.0f, 0.0f);
    return v;
}

inline void AddPrim(Lists &l, int kind, int s, int e)
{
    Prim p;
    p.kind = kind;
    p.start = s;
    p.end = e;
    l.prims.append(p);
}

// A polyline through pts; closed joins the last point back to vertex 0.
inline Lists Polyline(const QVector<Point2> &pts, bool closed)
{
    Lists l;
    for (const Point2 &p : pts)
        l.verts.append(LineVert(p));
    for (int i = 0; i + 1 < pts.size(); ++i)
        AddPrim(l, PRIM_LINE, i, i + 1);
    if (closed && pts.size() > 2)
        AddPrim(l, PRIM_LINE, pts.size() - 1, 0);
    l.closed = closed;
    return l;
}

inline QVector<Point2> RegularPolygon(int n, float r, Point2 c = Point2())
{
    QVector<Point2> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        pts.append(Point2(c.x + float(r * std::cos(a)), c.y + float(r * std::sin(a))));
    }
    return pts;
}

// Several subpaths in one path; closed only when every piece is closed.
inline Lists Concatenate(const QVector<Lists> &pieces)
{
    Lists l;
    l.closed = !pieces.isEmpty();
    for (const Lists &p : pieces) {
        const int base = l.verts.size();
        l.verts += p.verts;
        for (Prim q : p.prims) {
            q.start += base;
            q.end += base;
            l.prims.append(q);
        }
        l.closed = l.closed && p.closed;
    }
    return l;
}

inline void FillPath(PathShape &path, const Lists &l)
{
    path.verts = VertexArray(l.verts);
    path.prims = PrimitiveArray(l.prims);
    path.SetFormMarks();
}

inline Lists ListsOf(PathShape &path)
{
    Lists l;
    l.verts = path.verts.Data();
    l.prims = path.prims.Data();
    l.closed = path.IsClosed();
    return l;
}

// Points along every prim, steps per prim.
inline QVector<Point2> Sample(const QVector<Vert> &verts, const QVector<Prim> &prims, int steps = 24)
{
    QVector<Point2> out;
    for (const Prim &p : prims) {
        const Vert &s = verts[p.start];
        const Vert &e = verts[p.end];
        for (int k = 0; k <= steps; ++k) {
            const float t = float(k) / steps;
            if (p.kind == PRIM_CUBIC)
                out.append(CubicPoint(s.pos, s.out, e.in, e.pos, t));
            else
                out.append(Point2::Lerp(s.pos, e.pos, t));
        }
    }
    return out;
}

// Segments of the sampled form of a path, for distance queries.
struct Segs
{
    QVector<Point2> a, b;
};

inline Segs SampledSegments(const QVector<Vert> &verts, const QVector<Prim> &prims, int steps = 24)
{
    Segs s;
    for (const Prim &p : prims) {
        const Vert &sv = verts[p.start];
        const Vert &ev = verts[p.end];
        if (p.kind != PRIM_CUBIC) {
            s.a.append(sv.pos);
            s.b.append(ev.pos);
            continue;
        }
        Point2 prev = sv.pos;
        for (int k = 1; k <= steps; ++k) {
            const Point2 q = CubicPoint(sv.pos, sv.out, ev.in, ev.pos, float(k) / steps);
            s.a.append(prev);
            s.b.append(q);
            prev = q;
        }
    }
    return s;
}

// Largest distance from any sample of path A to path B.
inline float DirectedDeviation(const Lists &a, const Lists &b)
{
    const QVector<Point2> pts = Sample(a.verts, a.prims);
    const Segs segs = SampledSegments(b.verts, b.prims);
    float worst = 0.0f;
    for (const Point2 &p : pts) {
        float best = 3.4e38f;
        for (int i = 0; i < segs.a.size() && best > worst; ++i)
            best = std::min(best, PointSegmentDistance(p, segs.a[i], segs.b[i]));
        worst = std::max(worst, best);
    }
    return worst;
}

inline float Deviation(const Lists &a, const Lists &b)
{
    return std::max(DirectedDeviation(a, b), DirectedDeviation(b, a));
}

// Seeded generator of noisy test paths: straight stretches, circular stretches and curves.
class PathGenerator
{
public:
    explicit PathGenerator(unsigned seed) : m_rng(seed) {}

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_rng); }
    // y drawn before x, in a fixed order: the order of a call's arguments is the compiler's,
    // and the seeded paths must be the same under every compiler.
    Point2 UniformPoint(float lo, float hi)
    {
        const float y = Uniform(lo, hi);
        const float x = Uniform(lo, hi);
        return Point2(x, y);
    }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    // A polyline of straight and circular stretches with noise of up to noise mm.
    QVector<Point2> NoisyPolyline(float noise)
    {
        QVector<Point2> pts;
        Point2 p = UniformPoint(-20, 20);
        float heading = Uniform(0, 6.28f);
        pts.append(p);
        const int stretches = Int(2, 6);
        for (int s = 0; s < stretches; ++s) {
            const int count = Int(3, 14);
            const float step = Uniform(0.2f, 3.0f);
            const bool curved = Int(0, 1) == 1;
            const float turn = curved ? Uniform(-0.35f, 0.35f) : 0.0f;
            for (int k = 0; k < count; ++k) {
                heading += turn;
                p = p + Point2(std::cos(heading), std::sin(heading)) * step;
                pts.append(p + UniformPoint(-noise, noise));
            }
            heading += Uniform(-2.0f, 2.0f); // a corner between stretches
        }
        return pts;
    }

    // Open path of cubics and lines; some cubics nearly straight.
    Lists CubicPath(float flatness)
    {
        Lists l;
        Point2 p = UniformPoint(-20, 20);
        l.verts.append(LineVert(p));
        const int count = Int(3, 10);
        for (int k = 0; k < count; ++k) {
            const Point2 q = p + UniformPoint(-8, 8);
            const int s = l.verts.size() - 1;
            l.verts.append(LineVert(q));
            const int kind = Int(0, 3);
            if (kind == 0) {
                AddPrim(l, PRIM_LINE, s, s + 1);
            } else {
                const Point2 d = q - p;
                const Point2 nrm(-d.y, d.x);
                const float bulge = kind == 1 ? Uniform(-flatness, flatness) : Uniform(-0.5f, 0.5f);
                const Point2 n = Point2::Normalized(nrm) * (kind == 1 ? bulge : bulge * Point2::Length(d));
                l.verts[s].out = Point2::Lerp(p, q, 0.33f) + n;
                l.verts[s + 1].in = Point2::Lerp(p, q, 0.66f) + n * (kind == 1 ? -1.0f : 1.0f);
                AddPrim(l, PRIM_CUBIC, s, s + 1);
            }
            p = q;
        }
        return l;
    }

    // Prims over a few shared vertices: branches, shared ends, loops, cubics next to lines.
    Lists TangledPath()
    {
        Lists l;
        const int vertexCount = Int(3, 12);
        for (int i = 0; i < vertexCount; ++i) {
            // Points on a coarse grid and on a circle, so that runs can merge or fit.
            const float a = 0.15f * i;
            Vert v = LineVert(Int(0, 1) ? Point2(float(Int(0, 4)), float(Int(0, 2)))
                                        : Point2(20.0f * std::cos(a), 20.0f * std::sin(a)));
            if (Int(0, 2) == 0) {
                v.out = v.pos + UniformPoint(-2, 2);
                v.in = v.pos + UniformPoint(-2, 2);
            }
            l.verts.append(v);
        }
        const int primCount = Int(3, 16);
        int at = Int(0, vertexCount - 1);
        for (int k = 0; k < primCount; ++k) {
            // Mostly chained, sometimes jumping to another vertex.
            const int start = Int(0, 3) == 0 ? Int(0, vertexCount - 1) : at;
            const int end = Int(0, vertexCount - 1);
            AddPrim(l, Int(0, 3) == 0 ? PRIM_CUBIC : PRIM_LINE, start, end);
            at = end;
        }
        return l;
    }

private:
    std::mt19937 m_rng;
};

} // namespace fittest
