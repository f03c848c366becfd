#include "core/shapes/ArcRunFit.h"

#include "core/geometry/LineIntersect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNoFit = 1e23;

double Len(const Point2D &v) { return std::sqrt(v.x * v.x + v.y * v.y); }

Point2D Unit(const Point2D &v)
{
    const double l = Len(v);
    return l > 0.0 ? v / l : v;
}

bool RunCentre(const Point2 *pts, int n, Point2D &c)
{
    const Point2D a(pts[0]), b(pts[n / 2]), e(pts[n - 1]);
    const Point2D m1 = (a + b) * 0.5, m2 = (b + e) * 0.5;
    const Point2D d1 = b - a, d2 = e - b;
    return LineIntersectionD(m1, m1 + Point2D(-d1.y, d1.x), m2, m2 + Point2D(-d2.y, d2.x), c);
}

// |q - c| - |a - c| without the cancellation of two large distances.
double RelDist(const Point2D &q, const Point2D &a, const Point2D &c, double da)
{
    const double den = Len(q - c) + da;
    if (!(den > 0.0))
        return 0.0;
    return Point2D::Dot(q - a, q + a - c * 2.0) / den;
}

Point2D ClosestOnSegment(const Point2D &c, const Point2D &p, const Point2D &q)
{
    const Point2D d = q - p;
    const double l2 = Point2D::Dot(d, d);
    if (!(l2 > 0.0))
        return p;
    const double t = std::min(1.0, std::max(0.0, Point2D::Dot(c - p, d) / l2));
    return p + d * t;
}

// Twice the signed area of (c, p, q) as the turning test forms it.
double Turn(const Point2D &p, const Point2D &q, const Point2D &c)
{
    return (q.y - p.y) * (p.x - c.x) - (q.x - p.x) * (p.y - c.y);
}

double RunDot(const Point2 *pts, int n, const Point2D &c)
{
    return Point2D::Dot(Unit(Point2D(pts[0]) - c), Unit(Point2D(pts[n - 1]) - c));
}

// One pass over the points of a run, against the crossing c of its bisectors: their
// distances from c relative to p0's, and whether every segment turns one way. visit(i, q,
// prev) sees each point too (prev is q itself for the first).
struct PointPass
{
    Point2D c, a;    // a = p0
    double da = 0.0; // |a - c|
    double sum = 0.0, maxP = -kInf, minP = kInf;
    bool turns = true;
    double Mean(int n) const { return sum / double(n); }
};

template <class Visit>
bool MeasurePoints(const Point2 *pts, int n, PointPass &r, Visit visit)
{
    if (n < 3 || !RunCentre(pts, n, r.c))
        return false;
    r.a = Point2D(pts[0]);
    r.da = Len(r.a - r.c);
    if (!std::isfinite(r.da))
        return false;
    bool positive = true;
    Point2D prev = r.a;
    for (int i = 0; i < n; ++i) {
        const Point2D q(pts[i]);
        const double d = RelDist(q, r.a, r.c, r.da);
        r.sum += d;
        r.maxP = std::max(r.maxP, d);
        r.minP = std::min(r.minP, d);
        visit(i, q, prev);
        if (i > 0) {
            const bool pos = Turn(prev, q, r.c) >= 0.0;
            if (i == 1)
                positive = pos;
            else if (pos != positive)
                r.turns = false;
        }
        prev = q;
    }
    return true;
}

enum class Tri { No, Yes, Unknown };

Tri Compare(double lo, double hi, double limit) // value in [lo, hi] against value <= limit
{
    if (hi <= limit)
        return Tri::Yes;
    if (lo > limit)
        return Tri::No;
    return Tri::Unknown;
}

Tri And(Tri a, Tri b)
{
    if (a == Tri::No || b == Tri::No)
        return Tri::No;
    if (a == Tri::Yes && b == Tri::Yes)
        return Tri::Yes;
    return Tri::Unknown;
}

// Sign of a value known within [v - m, v + m] against zero; Yes when surely positive.
Tri Positive(double v, double m)
{
    if (v - m > 0.0)
        return Tri::Yes;
    if (v + m < 0.0)
        return Tri::No;
    return Tri::Unknown;
}

} // namespace

RunCircle FitRunCircle(const Point2 *pts, int n)
{
    RunCircle f;
    PointPass r;
    double maxM = -kInf, minM = kInf, minS = kInf;
    const bool measured = MeasurePoints(pts, n, r, [&](int i, const Point2D &q, const Point2D &prev) {
        if (i > 0) {
            const double dm = RelDist((prev + q) * 0.5, r.a, r.c, r.da);
            maxM = std::max(maxM, dm);
            minM = std::min(minM, dm);
            minS = std::min(minS, RelDist(ClosestOnSegment(r.c, prev, q), r.a, r.c, r.da));
        }
    });
    if (!measured)
        return f;
    const Point2D c = r.c;
    const double mean = r.Mean(n);
    const double error = std::max({r.maxP - mean, mean - r.minP, maxM - mean, mean - minM});
    const double poly = std::max({r.maxP - mean, mean - r.minP, mean - minS});
    const double radius = r.da + mean;
    if (!(error < kNoFit) || !std::isfinite(radius) || !r.turns)
        return f;
    f.centre = c;
    f.radius = radius;
    f.error = error;
    f.polyError = poly;
    f.dot = RunDot(pts, n, c);
    f.ok = true;
    return f;
}

RunStep DecideRunStep(const RunCircle &fit, double tol, bool visited)
{
    RunStep s;
    s.good = fit.ok && fit.error <= tol && fit.dot >= 0.0;
    s.accept = !visited && s.good && fit.radius > 0.1 && fit.polyError <= tol;
    return s;
}

double PolylineCircleDeviationD(const Point2 *pts, int n, const Point2D &c, double r)
{
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        const Point2D q(pts[i]);
        worst = std::max(worst, std::fabs(Len(q - c) - r));
        if (i > 0)
            worst = std::max(worst, r - Len(c - ClosestOnSegment(c, Point2D(pts[i - 1]), q)));
    }
    return worst;
}

// Bounds used by Step, for a new centre C against the reference C0 (distance delta), base
// point B (extent V of the points around it):
// - a point's distance moves by -(C - C0).u_q, u_q its unit direction from C0, plus between 0
//   and delta^2 / 2(minDist - delta); the radius (the mean) by the mean of those, so |d - r|
//   moves by at most |(C - C0).(u_q - mean u)| plus that term, bounded by the components of
//   C - C0 along and across u0 (B's direction) times the spread of the u_q along and across;
// - seen from afar (|B - C| > V), a distance is |B - C| + u.(q - B) plus between 0 and
//   V^2 / 2(|B - C| - V), u the unit direction from C to B: |d - r| moves by at most
//   |u - u0| |q - mean q| (or |u + u0| when C crossed to the other side) plus both such terms;
// - midpoints lie no farther than their ends, and a segment comes closer than its nearer end
//   by at most len^2 / 8(dist - len): both deviations lie in [P, P + xi], P the points' own;
// - a segment's signed distance over |B - C| moves by at most |u - u0| + V |1/|B-C| - 1/|B-C0||.
// A margin covers the rounding of the sums in double, on both sides of the comparison.
RunStep ArcRunTracker::Step(const Point2 *pts, int n, bool atEnd, bool visited, bool needGood)
{
    Point2D c;
    if (n < 3 || !RunCentre(pts, n, c))
        return RunStep();
    if (!m_valid || m_stats.count != n - 1)
        return Exact(pts, n, visited);
    if (!(RunDot(pts, n, c) >= 0.0))
        return RunStep();

    Stats s = m_stats;
    if (atEnd) {
        AddPoint(s, Point2D(pts[n - 1]));
        AddSegment(s, Point2D(pts[n - 2]), Point2D(pts[n - 1]), false);
    } else {
        AddPoint(s, Point2D(pts[0]));
        MakeLater(s);
        AddSegment(s, Point2D(pts[0]), Point2D(pts[1]), true);
    }

    const double k = double(n);
    const double delta = Len(c - m_c0);
    const Point2D bc = m_base - c;
    const double dc = Len(bc);
    const double d0 = m_baseDist;
    if (!(dc > 0.0) || !std::isfinite(dc) || !std::isfinite(delta))
        return Exact(pts, n, visited);
    const Point2D uc = bc / dc;
    const double V = s.extent;
    const double lmax = std::sqrt(s.maxSeg2);
    const double mean = s.sumPsi / k;
    const double p0 = std::max(s.maxPsi - mean, mean - s.minPsi);
    const double same = Len(uc - m_u0), flip = Len(uc + m_u0);

    double betaC = kInf, betaF = kInf;
    if (s.minDist > delta) {
        // Split C - C0 along B's direction u0 and across it: the unit directions spread little
        // along u0, and a centre fitted through noise mostly moves along it.
        const Point2D across(-m_u0.y, m_u0.x);
        const Point2D meanUnit = s.sumUnit / k;
        const double meanAlong = Point2D::Dot(meanUnit, m_u0), meanAcross = Point2D::Dot(meanUnit, across);
        const double along = std::max(s.maxAlong - meanAlong, meanAlong - s.minAlong);
        const double side = std::max(s.maxAcross - meanAcross, meanAcross - s.minAcross);
        const Point2D dC = c - m_c0;
        betaC = std::fabs(Point2D::Dot(dC, m_u0)) * along + std::fabs(Point2D::Dot(dC, across)) * side
                + delta * delta / (2.0 * (s.minDist - delta));
    }
    if (dc > V && d0 > V)
        betaF = (V + Len(s.sumOffset / k)) * std::min(same, flip) + V * V / (2.0 * (dc - V))
                + V * V / (2.0 * (d0 - V));
    const double beta = std::min(betaC, betaF) * (1.0 + 1e-9);
    const double distMin = std::max(s.minDist - delta, dc - V);
    if (!(beta < kInf) || !(distMin > lmax))
        return Exact(pts, n, visited);
    const double xi = s.maxSeg2 / (8.0 * (distMin - lmax)) * (1.0 + 1e-9);
    const double near = std::min(dc, d0);
    const double coords = Len(c) + Len(m_c0) + 2.0 * (Len(m_base) + V);
    const double margin = 32.0 * (k + 16.0) * DBL_EPSILON * (V + lmax) * (1.0 + coords / near)
                          + 16.0 * DBL_EPSILON * coords + 1e-280;

    const Tri fits = Compare(p0 - beta - margin, p0 + beta + xi + margin, m_tol);
    const double r0 = d0 + mean;
    const double rMargin = margin + 16.0 * DBL_EPSILON * (dc + V + Len(c) + Len(m_base));
    Tri radius = Tri::Unknown;
    if (distMin - rMargin > 0.1)
        radius = Tri::Yes;
    else if (std::min(r0 + delta, dc + V) + rMargin <= 0.1)
        radius = Tri::No;

    // Turning: every later segment on the side of the first (a zero-length one counts as
    // positive).
    const double gs = V * std::fabs(1.0 / dc - 1.0 / d0) + same;
    const double gf = V * (1.0 / dc + 1.0 / d0) + flip;
    const double sgn = gs <= gf ? 1.0 : -1.0;
    const double gamma = std::min(gs, gf) * (1.0 + 1e-9) + 1e-13 * (1.0 + V / near);
    Tri turn = Tri::Unknown;
    const Tri firstPos = s.firstZero ? Tri::Yes : Positive(sgn * s.gFirst, gamma);
    if (firstPos == Tri::Yes) {
        const double lowest = sgn > 0.0 ? s.gMin : -s.gMax;
        turn = !s.anyLater ? Tri::Yes : Positive(lowest, gamma);
    } else if (firstPos == Tri::No) {
        const double highest = sgn > 0.0 ? s.gMax : -s.gMin;
        if (s.zeroLater > 0)
            turn = Tri::No;
        else if (!s.anyLater)
            turn = Tri::Yes;
        else {
            const Tri pos = Positive(highest, gamma);
            turn = pos == Tri::Yes ? Tri::No : pos == Tri::No ? Tri::Yes : Tri::Unknown;
        }
    }

    const Tri good = And(turn, fits);
    const Tri accept = visited ? Tri::No : And(And(good, radius), fits);
    if (accept == Tri::Unknown || (needGood && good == Tri::Unknown))
        return Exact(pts, n, visited);
    if (accept == Tri::Yes)
        m_stats = s;
    RunStep r;
    r.good = good == Tri::Yes;
    r.accept = accept == Tri::Yes;
    return r;
}

// An exact step. The points are measured first, as FitRunCircle measures them: the midpoints
// and the segments' closest approach (within [P, P + xi] of the points' deviation P) are
// measured too only when the points alone leave the decision open.
RunStep ArcRunTracker::Exact(const Point2 *pts, int n, bool visited)
{
    ++m_refits;
    RunStep step;
    PointPass r;
    double minDist = kInf, maxSeg2 = 0.0, coords = 0.0;
    Point2D lo, hi; // bounding box: the extent of the relative distances
    const bool measured = MeasurePoints(pts, n, r, [&](int i, const Point2D &q, const Point2D &prev) {
        if (i == 0)
            lo = hi = q;
        minDist = std::min(minDist, Len(q - r.c));
        coords = std::max(coords, Len(q));
        lo = Point2D(std::min(lo.x, q.x), std::min(lo.y, q.y));
        hi = Point2D(std::max(hi.x, q.x), std::max(hi.y, q.y));
        if (i > 0) {
            const Point2D e = q - prev;
            maxSeg2 = std::max(maxSeg2, Point2D::Dot(e, e));
        }
    });
    if (!measured)
        return step;
    const Point2D c = r.c;
    const double mean = r.Mean(n);
    const double p0 = std::max(r.maxP - mean, mean - r.minP);
    const double radius = r.da + mean;
    if (!r.turns || !(p0 < kNoFit) || !std::isfinite(radius))
        return step;

    Tri fits = Tri::Unknown;
    const double lmax = std::sqrt(maxSeg2);
    if (p0 > m_tol) {
        fits = Tri::No;
    } else if (minDist > lmax && minDist > 0.0) {
        const double xi = maxSeg2 / (8.0 * (minDist - lmax)) * (1.0 + 1e-9);
        const double all = 2.0 * (Len(c) + coords);
        const double margin = 32.0 * (double(n) + 16.0) * DBL_EPSILON * (Len(hi - lo) + lmax)
                                  * (1.0 + all / minDist)
                              + 16.0 * DBL_EPSILON * all + 1e-280;
        if (p0 + xi + margin <= m_tol)
            fits = Tri::Yes;
    }
    if (fits == Tri::Unknown) {
        const RunCircle f = FitRunCircle(pts, n);
        step = DecideRunStep(f, m_tol, visited);
    } else {
        step.good = fits == Tri::Yes && RunDot(pts, n, c) >= 0.0;
        step.accept = !visited && step.good && radius > 0.1;
    }
    if (step.accept)
        Rebuild(pts, n, c);
    return step;
}

void ArcRunTracker::Rebuild(const Point2 *pts, int n, const Point2D &c)
{
    m_valid = false;
    m_c0 = c;
    m_base = Point2D(pts[n / 2]);
    m_baseDist = Len(m_base - c);
    if (!(m_baseDist > 0.0) || !std::isfinite(m_baseDist))
        return;
    m_u0 = (m_base - c) / m_baseDist;
    Stats s;
    for (int i = 0; i < n; ++i) {
        AddPoint(s, Point2D(pts[i]));
        if (i > 0)
            AddSegment(s, Point2D(pts[i - 1]), Point2D(pts[i]), i == 1);
    }
    m_stats = s;
    m_valid = true;
}

void ArcRunTracker::AddPoint(Stats &s, const Point2D &q) const
{
    const Point2D qc = q - m_c0;
    const double d = Len(qc);
    const double psi = RelDist(q, m_base, m_c0, m_baseDist);
    const Point2D unit = d > 0.0 ? qc / d : m_u0;
    const double along = Point2D::Dot(unit, m_u0), across = Point2D::Cross(m_u0, unit);
    const double extent = Len(q - m_base);
    if (s.count == 0) {
        s.maxPsi = s.minPsi = psi;
        s.minDist = d;
        s.maxAlong = s.minAlong = along;
        s.maxAcross = s.minAcross = across;
        s.extent = extent;
    } else {
        s.maxPsi = std::max(s.maxPsi, psi);
        s.minPsi = std::min(s.minPsi, psi);
        s.minDist = std::min(s.minDist, d);
        s.maxAlong = std::max(s.maxAlong, along);
        s.minAlong = std::min(s.minAlong, along);
        s.maxAcross = std::max(s.maxAcross, across);
        s.minAcross = std::min(s.minAcross, across);
        s.extent = std::max(s.extent, extent);
    }
    s.sumPsi += psi;
    s.sumUnit += unit;
    s.sumOffset += q - m_base;
    ++s.count;
}

void ArcRunTracker::AddSegment(Stats &s, const Point2D &a, const Point2D &b, bool first) const
{
    const Point2D d = b - a;
    const double l2 = Point2D::Dot(d, d);
    s.maxSeg2 = std::max(s.maxSeg2, l2);
    if (first)
        s.firstZero = !(l2 > 0.0);
    if (!(l2 > 0.0)) {
        if (!first)
            ++s.zeroLater;
        return;
    }
    const double g = Turn(a, b, m_c0) / (std::sqrt(l2) * m_baseDist);
    if (first) {
        s.gFirst = g;
    } else if (!s.anyLater) {
        s.gMin = s.gMax = g;
        s.anyLater = true;
    } else {
        s.gMin = std::min(s.gMin, g);
        s.gMax = std::max(s.gMax, g);
    }
}

void ArcRunTracker::MakeLater(Stats &s) const
{
    if (s.firstZero) {
        ++s.zeroLater;
    } else if (!s.anyLater) {
        s.gMin = s.gMax = s.gFirst;
        s.anyLater = true;
    } else {
        s.gMin = std::min(s.gMin, s.gFirst);
        s.gMax = std::max(s.gMax, s.gFirst);
    }
}
