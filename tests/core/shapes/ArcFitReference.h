#pragma once

// The arc fit as it stood before long runs were tracked incrementally: every added point
// refits the whole run. Runs longer than literalRun points are decided by the double
// precision fit, refitted from scratch per point. Kept as the reference the fast form must
// reproduce.

#include "core/geometry/Arcs.h"
#include "core/geometry/CubicCurve.h"
#include "core/geometry/Distance.h"
#include "core/geometry/PathRecords.h"
#include "core/shapes/ArcRunFit.h"

#include <QBitArray>
#include <QDebug>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace arcref {
namespace {

const float kMinArcRadius = 0.1f;
const float kMaxArcRadius = 5000.0f;
const float kSameAngle = 0.0001f;
const float kPi = 3.1415927f;
const float kTwoPi = 6.2831855f;
const float kQuarterTurn = 1.5707964f;
const float kNoFit = 1e23f;

bool IndicesValid(const QVector<Prim> &prims, int vertexCount)
{
    for (const Prim &p : prims) {
        if (p.start < 0 || p.start >= vertexCount || p.end < 0 || p.end >= vertexCount)
            return false;
    }
    return true;
}

// The new lists of a fit: old vertices enter on first use, as copies of their records. A
// vertex handle that a cubic uses is claimed; a cubic needing another value there gets a copy
// of the vertex, so that no prim bends another through a shared vertex.
class ListBuilder
{
public:
    ListBuilder(const QVector<Vert> &verts, QVector<Vert> &outVerts, QVector<Prim> &outPrims)
        : m_verts(verts), m_outVerts(outVerts), m_outPrims(outPrims), m_map(verts.size(), -1)
    {
        m_outVerts.clear();
        m_outPrims.clear();
        m_outVerts.reserve(verts.size());
        m_claims.reserve(verts.size());
    }

    int Need(int v)
    {
        if (m_map[v] < 0) {
            m_map[v] = m_outVerts.size();
            AddVert(m_verts[v]);
        }
        return m_map[v];
    }
    int Mapped(int v) const { return m_map[v]; }
    const QVector<int> &Map() const { return m_map; }
    void SetMapped(int v, int index) { m_map[v] = index; }
    int AddVert(const Vert &v)
    {
        m_outVerts.append(v);
        m_claims.append(0);
        return m_outVerts.size() - 1;
    }

    // New vertex nv with outgoing (or incoming) handle h for a cubic: nv itself when the handle
    // is free or already h, else a copy of nv carrying h.
    int ClaimOut(int nv, const Point2 &h) { return Claim(nv, h, ClaimedOut); }
    int ClaimIn(int nv, const Point2 &h) { return Claim(nv, h, ClaimedIn); }
    // Sets the outgoing handle while no cubic has claimed it.
    void OfferOut(int nv, const Point2 &h)
    {
        if (!(m_claims[nv] & ClaimedOut))
            m_outVerts[nv].out = h;
    }

    void Copy(const Prim &p)
    {
        int s = Need(p.start);
        int e = Need(p.end);
        if (p.kind == PRIM_CUBIC) {
            s = ClaimOut(s, m_verts[p.start].out);
            e = ClaimIn(e, m_verts[p.end].in);
        }
        Append(p.kind, s, e);
    }
    void Append(int kind, int start, int end)
    {
        Prim q;
        q.kind = kind;
        q.start = start;
        q.end = end;
        m_outPrims.append(q);
    }

private:
    enum { ClaimedOut = 1, ClaimedIn = 2 };

    int Claim(int nv, const Point2 &h, quint8 bit)
    {
        Point2 Vert::*handle = bit == ClaimedOut ? &Vert::out : &Vert::in;
        if ((m_claims[nv] & bit) && m_outVerts[nv].*handle != h) {
            Vert copy = m_outVerts[nv];
            nv = AddVert(copy);
        }
        m_outVerts[nv].*handle = h;
        m_claims[nv] |= bit;
        return nv;
    }

    const QVector<Vert> &m_verts;
    QVector<Vert> &m_outVerts;
    QVector<Prim> &m_outPrims;
    QVector<int> m_map;
    QVector<quint8> m_claims;
};

struct CircleFit
{
    Point2 centre;
    float radius = 0.0f;
    float error = kNoFit;
    float dot = -1.0f;
};

CircleFit FitCircle(const QVector<Point2> &pts)
{
    CircleFit f;
    float deviation = 0.0f;
    f.error = FitCircleToPoints(pts, f.centre, f.radius, deviation);
    if (f.error < kNoFit) {
        const Point2 a = Point2::Normalized(pts.first() - f.centre);
        const Point2 b = Point2::Normalized(pts.last() - f.centre);
        f.dot = Point2::Dot(a, b);
    }
    return f;
}

// Largest distance of the polyline from the circle: at the ends of each segment, or where
// the segment comes closest to the centre.
float PolylineCircleDeviation(const QVector<Point2> &pts, const Point2 &c, float r)
{
    float worst = 0.0f;
    for (int i = 0; i < pts.size(); ++i) {
        worst = std::max(worst, std::fabs(Point2::Length(pts[i] - c) - r));
        if (i > 0)
            worst = std::max(worst, r - PointSegmentDistance(c, pts[i - 1], pts[i]));
    }
    return worst;
}

bool AcceptFit(const CircleFit &f, const QVector<Point2> &pts, float tol)
{
    return f.error <= tol && f.radius > kMinArcRadius && f.dot >= 0.0f
           && PolylineCircleDeviation(pts, f.centre, f.radius) <= tol;
}

float ReducedAngle(const Point2 &v)
{
    float a = std::atan2(v.y, v.x);
    if (a < 0.0f)
        a += kTwoPi;
    if (a >= kTwoPi)
        a -= kTwoPi;
    return a;
}

// Largest radial error of the cubic pieces against their circle (sampled where a cubic arc
// strays most).
float CubicsCircleDeviation(const QVector<Point2> &cp, const Point2 &c, float r)
{
    static const float samples[] = {0.1f, 0.2113f, 0.35f, 0.5f, 0.65f, 0.7887f, 0.9f};
    float worst = 0.0f;
    for (int k = 0; k + 3 < cp.size(); k += 4) {
        for (float t : samples) {
            const Point2 p = CubicPoint(cp[k], cp[k + 1], cp[k + 2], cp[k + 3], t);
            worst = std::max(worst, std::fabs(Point2::Length(p - c) - r));
        }
    }
    return worst;
}

// Angles and cubic pieces of the arc through pts; false when no arc within tol is made.
bool ArcPieces(const QVector<Point2> &pts, const CircleFit &f, float tol, QVector<Point2> &cp,
               bool longRun = false)
{
    const Point2 c = f.centre;
    float a0 = ReducedAngle(pts.first() - c);
    float a1 = ReducedAngle(pts[1] - c);
    for (int i = 2; std::fabs(a1 - a0) < kSameAngle && i <= pts.size() - 2; ++i)
        a1 = ReducedAngle(pts[i] - c);
    float a2 = ReducedAngle(pts.last() - c);
    float d = a1 - a0;
    if (d > kPi)
        d -= kTwoPi;
    else if (d < -kPi)
        d += kTwoPi;
    if (d >= 0.0f) {
        if (a2 < a0)
            a2 += kTwoPi;
    } else if (a0 < a2) {
        a0 += kTwoPi;
    }
    // A run never turns more than a quarter; a wider sweep means the direction was misread.
    if (std::fabs(a2 - a0) > kQuarterTurn + 0.001f)
        return false;

    cp.clear();
    if (ArcToCubics(c, f.radius, a0, a2, cp) == 0) {
        qDebug() << "oops";
        return false;
    }
    cp.first() = pts.first();
    cp.last() = pts.last();
    if (longRun)
        return PolylineCircleDeviationD(pts.constData(), pts.size(), Point2D(c), double(f.radius))
                   + double(CubicsCircleDeviation(cp, c, f.radius))
               <= double(tol);
    const float polyDev = PolylineCircleDeviation(pts, c, f.radius);
    return polyDev + CubicsCircleDeviation(cp, c, f.radius) <= tol;
}

// Appends the cubics of cp from the run's first to its last old vertex: the arc starts at the
// first vertex (entered as a copy when new) and ends at the last one when that is already in
// the new list, else at a new vertex carrying the old last vertex's outgoing handle.
void BuildArc(ListBuilder &out, const QVector<Vert> &verts, int oldFirst, int oldLast,
              const QVector<Point2> &cp)
{
    int cur = out.Need(oldFirst);
    const int pieces = cp.size() / 4;
    for (int k = 0; k < pieces; ++k) {
        cur = out.ClaimOut(cur, cp[4 * k + 1]);
        int next = -1;
        if (k == pieces - 1 && out.Mapped(oldLast) >= 0) {
            next = out.ClaimIn(out.Mapped(oldLast), cp[4 * k + 2]);
        } else {
            Vert v;
            v.pos = cp[4 * k + 3];
            v.in = cp[4 * k + 2];
            v.out = v.pos;
            v.flag = 0;
            next = out.ClaimIn(out.AddVert(v), v.in);
            if (k == pieces - 1) {
                out.OfferOut(next, verts[oldLast].out);
                out.SetMapped(oldLast, next);
            }
        }
        out.Append(PRIM_CUBIC, cur, next);
        cur = next;
    }
}

int CountUses(const QVector<Prim> &prims, int v, bool asStart, bool asEnd)
{
    int n = 0;
    for (const Prim &p : prims) {
        if (asStart && p.start == v)
            ++n;
        if (asEnd && p.end == v)
            ++n;
    }
    return n;
}

// When the list ends at a vertex lying on vertex 0, closes the list onto vertex 0. Answers the
// index of the dropped vertex, -1 when nothing changed.
int CloseOntoFirstVertex(QVector<Vert> &verts, QVector<Prim> &prims)
{
    const int last = verts.size() - 1;
    if (last < 1 || prims.isEmpty() || verts[last].pos != verts[0].pos)
        return -1;
    if (CountUses(prims, 0, false, true) != 0)
        return -1; // vertex 0 already ends a prim; its incoming handle is taken
    Prim &lp = prims.last();
    if (lp.end == last && CountUses(prims, last, true, true) == 1) {
        lp.end = 0;
        verts[0].in = verts[last].in;
        verts.removeLast();
        return last;
    }
    if (lp.start == last && lp.end == 0 && prims.size() >= 2
               && prims[prims.size() - 2].end == last && CountUses(prims, last, true, true) == 2) {
        prims.removeLast();
        prims.last().end = 0;
        verts[0].in = verts[last].in;
        verts.removeLast();
        return last;
    }
    return -1;
}

// Largest distance between the points that span a prim: its chord, and for a cubic also its

bool FitArcRuns(const QVector<Vert> &verts, const QVector<Prim> &prims, bool closed, float tol,
                QVector<Vert> &outVerts, QVector<Prim> &outPrims, int literalRun)
{
    QVector<int> *vertexMap = nullptr;
    const int n = prims.size();
    if (n < 3 || !IndicesValid(prims, verts.size()))
        return false;

    ListBuilder out(verts, outVerts, outPrims);
    QBitArray primDone(n);
    QVector<Point2> pts;
    QVector<Point2> cp;
    bool changed = false;
    bool firstRun = true;
    auto isLine = [&](int i) { return prims[i].kind == PRIM_LINE; };

    int w = 0;
    for (;;) {
        const int begin = w;
        int last = w; // b
        bool made = false;
        if (isLine(w)) {
            pts.clear();
            pts.append(verts[prims[w].start].pos);
            pts.append(verts[prims[w].end].pos);
            bool lastFitGood = false;
            int end = prims[w].end;
            for (int i = (w + 1) % n; i != w; i = (i + 1) % n) {
                // A run follows the prims' links; it never bridges a break between runs.
                if (!isLine(i) || prims[i].start != end)
                    break;
                pts.append(verts[prims[i].end].pos);
                bool accept = false;
                if (pts.size() <= literalRun) {
                    const CircleFit fit = FitCircle(pts);
                    lastFitGood = fit.error <= tol && fit.dot >= 0.0f;
                    accept = !primDone.testBit(i) && AcceptFit(fit, pts, tol);
                } else {
                    const RunStep s = DecideRunStep(FitRunCircle(pts.constData(), pts.size()),
                                                    double(tol), primDone.testBit(i));
                    lastFitGood = s.good;
                    accept = s.accept;
                }
                if (accept) {
                    last = i;
                    end = prims[i].end;
                } else {
                    pts.removeLast();
                    break;
                }
            }
            int first = w;
            if (firstRun && closed && lastFitGood) {
                for (;;) {
                    const int k = (first + n - 1) % n;
                    if (k == last || !isLine(k) || prims[k].end != prims[first].start)
                        break;
                    pts.prepend(verts[prims[k].start].pos);
                    const bool accept = pts.size() <= literalRun
                        ? AcceptFit(FitCircle(pts), pts, tol)
                        : DecideRunStep(FitRunCircle(pts.constData(), pts.size()), double(tol), false).accept;
                    if (accept) {
                        first = k;
                    } else {
                        pts.removeFirst();
                        break;
                    }
                }
            }

            bool skipRun = false;
            if (first != last && pts.size() > literalRun) {
                // Long run: the exact double fit, then the longest shorter run that fits.
                auto probe = [&](int m, bool &radiusOk) {
                    const RunCircle f = FitRunCircle(pts.constData(), m);
                    radiusOk = f.ok && f.radius > double(kMinArcRadius) && f.radius < double(kMaxArcRadius);
                    if (!radiusOk)
                        return false;
                    CircleFit c;
                    c.centre = f.centre.ToPoint2();
                    c.radius = float(f.radius);
                    return ArcPieces(pts.mid(0, m), c, tol, cp, true);
                };
                bool radiusOk = false;
                int len = -1;
                if (probe(pts.size(), radiusOk)) {
                    len = pts.size();
                } else if (!radiusOk) {
                    skipRun = true;
                } else {
                    // Back from the end by doubling steps to a run that fits, then halving.
                    int hi = pts.size(), lo = -1;
                    for (int step = 1;; step *= 2) {
                        const int m = std::max(pts.size() - step, literalRun + 1);
                        if (m >= hi)
                            break;
                        bool ok = false;
                        if (probe(m, ok)) {
                            lo = m;
                            break;
                        }
                        hi = m;
                    }
                    if (lo >= 0) {
                        while (hi - lo > 1) {
                            const int mid = lo + (hi - lo) / 2;
                            bool ok = false;
                            if (probe(mid, ok))
                                lo = mid;
                            else
                                hi = mid;
                        }
                        len = lo;
                    } else {
                        len = -2;
                    }
                }
                if (!skipRun) {
                    const int keep = len >= 0 ? len : literalRun;
                    while (pts.size() > keep) {
                        pts.removeLast();
                        last = (last + n - 1) % n;
                    }
                    if (len >= 0) {
                        bool ok = false;
                        probe(len, ok);
                        BuildArc(out, verts, prims[first].start, prims[last].end, cp);
                        for (int i = first;; i = (i + 1) % n) {
                            primDone.setBit(i);
                            if (i == last)
                                break;
                        }
                        made = true;
                        changed = true;
                    }
                }
            }
            while (!made && !skipRun && first != last) {
                const CircleFit fit = FitCircle(pts);
                if (!(fit.error < kNoFit && fit.radius > kMinArcRadius && fit.radius < kMaxArcRadius)) {
                    // Retrying from the next prim would meet the same radius again and again.
                    skipRun = true;
                    break;
                }
                if (ArcPieces(pts, fit, tol, cp)) {
                    BuildArc(out, verts, prims[first].start, prims[last].end, cp);
                    for (int i = first;; i = (i + 1) % n) {
                        primDone.setBit(i);
                        if (i == last)
                            break;
                    }
                    made = true;
                    changed = true;
                    break;
                }
                // Within tol only without the cubics' own error: one prim shorter.
                pts.removeLast();
                last = (last + n - 1) % n;
            }
            if (skipRun) {
                for (int i = first;; i = (i + 1) % n) {
                    out.Copy(prims[i]);
                    primDone.setBit(i);
                    if (i == last)
                        break;
                }
                made = true;
            }
        }
        if (!made) {
            // Cubics, single prims and runs that gave no arc are kept as they were.
            out.Copy(prims[begin]);
            primDone.setBit(begin);
            last = begin;
        }
        firstRun = false;
        w = (last + 1) % n;
        if (primDone.testBit(w))
            break;
    }

    if (vertexMap)
        *vertexMap = out.Map();
    if (changed) {
        const int dropped = CloseOntoFirstVertex(outVerts, outPrims);
        if (vertexMap && dropped >= 0)
            std::replace(vertexMap->begin(), vertexMap->end(), dropped, 0);
    }
    return changed;
}

} // namespace
} // namespace arcref
