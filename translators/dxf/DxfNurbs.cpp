/*
 * Turns a spline given by degree, knots, weights and control points into cubic Bezier pieces in
 * bezier or a polyline in flat. Prepare has to run first, because it fits the weights to the
 * points and sets the range onto which Evaluate maps 0 to 1. ToBezier refines the knots in place
 * and returns false for curves it cannot split. Flatten samples through Evaluate, which sums the
 * values Basis works out and can cache for the current parameter. InterpolateFitPoints needs none
 * of this state: it works from the fit points passed in and writes bezier directly.
 */
#include "translators/dxf/DxfNurbs.h"

#include "core/geometry/DebugFlag.h"
#include "core/geometry/Distance.h"
#include "translators/dxf/DxfLimits.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

void DxfNurbs::Prepare(bool periodicSpline)
{
    periodic = periodicSpline;
    // A weight list of the wrong length is replaced as a whole by ones, since later code indexes
    // weights by point without a check.
    if (weights.size() != points.size())
        weights.assign(points.size(), 1.0);
    const size_t n = points.size();
    const size_t p = size_t(qMax(degree, 0));
    // The knot count tells the layout: n + p + 1 knots belong to points already wrapped (as
    // most writers store a periodic spline); n + 1 knots to a periodic spline whose first p
    // points still have to be repeated at the end, the knots continuing with their period.
    if (periodic && p > 0 && n > p && knots.size() == n + 1) {
        // With degree 3, six points and knots 0 to 6 the period is 6: -3, -2, -1 go in front and
        // 7, 8, 9 behind. That makes 13 knots for 9 points, again n + p + 1, and the domain stays
        // 0 to 6.
        const double period = knots.back() - knots.front();
        std::vector<double> wrapped;
        wrapped.reserve(n + 2 * p + 1);
        for (size_t i = 0; i < p; ++i)
            wrapped.push_back(knots[n - p + i] - period);
        wrapped.insert(wrapped.end(), knots.begin(), knots.end());
        for (size_t i = 1; i <= p; ++i)
            wrapped.push_back(knots[i] + period);
        knots.swap(wrapped);
        for (size_t i = 0; i < p; ++i) {
            points.push_back(points[i]);
            weights.push_back(weights[i]);
        }
    }
    // The curve runs from knot p to knot n, n the number of control points.
    const size_t count = points.size();
    // Without knots, u0 and range keep their earlier values; qMin keeps a list that is too short
    // within bounds.
    if (!knots.empty()) {
        u0 = knots[qMin(p, knots.size() - 1)];
        range = knots[qMin(count, knots.size() - 1)] - u0;
    }
}

// Adds one knot and one control point without changing the curve's shape. Returns 1 when done, 0
// when u lies in no interval (the first knot itself included), and -1 when the points do not suit
// the knots. The new arrays are swapped in last, so a failure leaves the curve as it was.
int DxfNurbs::InsertKnot(double u)
{
    const int p = degree;
    const int n = int(points.size());
    const int count = int(knots.size());
    int i = -1;
    for (int j = 0; j < p + n + 1 && j + 1 < count; ++j)
        if (knots[size_t(j)] < u && u <= knots[size_t(j + 1)]) {
            i = j;
            break;
        }
    if (i < 0)
        return 0;
    std::vector<Point2D> q(size_t(n) + 1);
    std::vector<double> w(size_t(n) + 1);
    for (int j = 0; j <= n; ++j) {
        double alpha;
        if (j <= i - p) {
            alpha = 1.0;
        } else if (j <= i) {
            if (j + p >= count)
                return -1;
            // Degree 2 with knots 0 0 0 1 1 1 and u = 0.5 gives i = 2 and alphas 1, 0.5, 0.5, 0:
            // the three points become P0, the middle of P0P1, the middle of P1P2, and P2.
            const double d = knots[size_t(j + p)] - knots[size_t(j)];
            alpha = d != 0.0 ? (u - knots[size_t(j)]) / d : 0.0;
        } else {
            alpha = 0.0;
        }
        if (alpha == 1.0) {
            if (j >= n)
                return -1;
            q[size_t(j)] = points[size_t(j)];
            w[size_t(j)] = weights[size_t(j)];
        } else if (alpha == 0.0) {
            if (j < 1)
                return -1;
            q[size_t(j)] = points[size_t(j - 1)];
            w[size_t(j)] = weights[size_t(j - 1)];
        } else {
            if (j < 1 || j >= n)
                return -1;
            q[size_t(j)] = points[size_t(j - 1)] * (1 - alpha) + points[size_t(j)] * alpha;
            w[size_t(j)] = weights[size_t(j - 1)] * (1 - alpha) + weights[size_t(j)] * alpha;
        }
    }
    knots.insert(knots.begin() + i + 1, u);
    points.swap(q);
    weights.swap(w);
    return 1;
}

// Raises every inner knot to degree + 1 copies, so that each piece owns its own control points.
// Only degrees 2 and 3 with unit weights succeed. A false return can leave extra knots behind,
// which do not alter the curve; an early one also leaves the old contents of bezier.
bool DxfNurbs::ToBezier()
{
    QElapsedTimer timer;
    timer.start();
    if (degree >= 4) {
        qCDebug(lcKerfXpert) << "degree ==" << degree;
        return false;
    }
    for (size_t i = 0; i < points.size(); ++i)
        if (weights[i] != 1.0) {
            qCDebug(lcKerfXpert) << "non-uniform weights";
            return false;
        }
    const int n = int(points.size());
    // Knot insertion finds the Bezier pieces of a clamped knot vector only: an unclamped
    // one (a periodic spline's) starts and ends away from its end points.
    const size_t p = size_t(qMax(degree, 0));
    // The size test must come first: it keeps the iterator offsets below within the vector.
    if (knots.size() != size_t(n) + p + 1
        || !std::all_of(knots.begin(), knots.begin() + long(p) + 1,
                        [&](double k) { return k == knots.front(); })
        || !std::all_of(knots.end() - long(p) - 1, knots.end(),
                        [&](double k) { return k == knots.back(); })) {
        qCDebug(lcKerfXpert) << "unclamped knots";
        return false;
    }
    double a = 0.0;
    bool haveSpan = false, doubled = false;
    for (int i = 1; i < n && i < int(knots.size()); ++i) {
        if (knots[size_t(i)] == knots[size_t(i - 1)])
            continue;
        const double s = knots[size_t(i)] - knots[size_t(i - 1)];
        // The first non-empty span sets the unit a. A later one may match it or be twice as long:
        // knots 0, 1, 3 give a = 1 and s = 2, which sets doubled.
        if (!haveSpan) {
            a = s;
            haveSpan = true;
        } else if (std::fabs(a - s) > 1e-7) {
            if (std::fabs(s / a - 2) < 1e-7) {
                doubled = true;
            } else {
                qCDebug(lcKerfXpert) << "uneven knot spacing, " << a << "vs" << s << "=="
                         << std::fabs(a - s);
                return false;
            }
        }
    }
    if (doubled) {
        // Halves each double span by a knot at its middle. The index stays put after an insertion,
        // so the shortened span is checked again, and the sizes are read afresh because both
        // arrays grow.
        for (int i = 1; i < int(points.size()) && i < int(knots.size());) {
            const double s = knots[size_t(i)] - knots[size_t(i - 1)];
            if (s != 0.0 && std::fabs(s - a) > 1e-7 && std::fabs(s / a - 2) < 1e-7) {
                // A failed insertion would examine the same span for ever.
                if (InsertKnot(knots[size_t(i - 1)] + a) != 1)
                    return false;
                continue;
            }
            ++i;
        }
    }
    // m counts the copies of the current knot. In a cubic with knots 0 0 0 0 1 2 2 2 2 the knot 1
    // has m = 1 and gets three more copies, turning five points into eight, two groups of four.
    // Adding times to c moves it back onto the last copy of the same knot.
    int c = 0, m = 0;
    while (c < int(knots.size()) - 1) {
        ++m;
        if (std::fabs(knots[size_t(c)] - knots[size_t(c + 1)]) > 1e-7) {
            if (m < degree + 1) {
                const int times = degree + 1 - m;
                const double u = knots[size_t(c)];
                for (int t = 0; t < times; ++t)
                    if (InsertKnot(u) < 0)
                        return false;
                c += times;
            }
            m = 0;
        }
        ++c;
    }
    // The walk stops before the last knot, so m is one short for the end run: four end knots of a
    // cubic leave m at 3 and a fifth is added. This only repeats the last point, which is too few
    // for another group below.
    if (m >= 1 && m <= degree) {
        for (int k = 0; k < degree + 1 - m; ++k) {
            const int index = c - 1 + k;
            if (index < 0 || index >= int(knots.size()) || InsertKnot(knots[size_t(index)]) < 0)
                return false;
        }
    }
    const int count = int(points.size());
    bezier.clear();
    if (degree == 3) {
        for (int s = 0; s < count - 3; s += 4)
            for (int k = 0; k < 4; ++k)
                bezier.push_back(points[size_t(s + k)].ToPoint2());
    } else if (degree == 2) {
        for (int s = 0; s < count - 2; s += 3) {
            const Point2D q0 = points[size_t(s)], q1 = points[size_t(s + 1)],
                          q2 = points[size_t(s + 2)];
            const Point2D mid = (q0 + q2) * 0.5;
            Point2D c1 = q0, c2 = q2;
            // Raises the quadratic piece to a cubic: (0,0), (3,3), (6,0) gives inner points (2,2)
            // and (4,2). When the middle point practically sits on the chord's midpoint, the piece
            // is written as a straight line with its inner points on the ends.
            if (std::hypot(q1.x - mid.x, q1.y - mid.y) >= 0.0001) {
                c1 = q0 + (q1 - q0) * (2.0 / 3.0);
                c2 = q2 + (q1 - q2) * (2.0 / 3.0);
            }
            bezier.push_back(q0.ToPoint2());
            bezier.push_back(c1.ToPoint2());
            bezier.push_back(c2.ToPoint2());
            bezier.push_back(q2.ToPoint2());
        }
    } else {
        return false;
    }
    qCDebug(lcKerfXpert) << "NURBS to Bezier:" << timer.nsecsElapsed() / 1000;
    return true;
}

// Binary search in k from lo to hi. A match returns the first of its equal knots, which may lie
// below lo; otherwise the result is the index of the first knot above u.
int DxfNurbs::FindSpan(double u, const std::vector<double> &k, int lo, int hi)
{
    if (hi < lo)
        return lo;
    hi = qMin(hi, int(k.size()) - 1);
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        if (k[size_t(mid)] == u) {
            // The first knot of a run of equal knots.
            while (mid > 0 && k[size_t(mid - 1)] == u)
                --mid;
            return mid;
        }
        if (u < k[size_t(mid)])
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return lo;
}

int DxfNurbs::SpanOf(double u) const
{
    // The span of the curve's domain (knot p to knot n) holding u; at the domain's end the
    // last non-empty span, so that its end point is reached.
    const int n = int(points.size());
    const int p = degree;
    const int last = qMin(n - 1, int(knots.size()) - 2);
    if (last < p)
        return qMax(last, 0);
    // The span starts at the last knot not above u: past the run of knots equal to u, or
    // just before the first knot above it.
    int s = FindSpan(u, knots, p, last + 1);
    if (s < int(knots.size()) && knots[size_t(s)] == u)
        while (s + 1 < int(knots.size()) && knots[size_t(s + 1)] == u)
            ++s;
    else
        --s;
    // For degree 3 and knots 0 0 0 0 1 2 2 2 2, u = 1 gives span 4, while u = 2 runs on to index 8
    // and is brought back to 4. The clamp also catches a u that rounding has pushed just past the
    // end.
    s = qBound(p, s, last);
    while (s > p && knots[size_t(s)] == knots[size_t(s + 1)])
        --s;
    return s;
}

// Cox-de Boor recursion. It relies on span and stamp, which Basis sets for u, so it must not be
// entered for a new parameter any other way.
double DxfNurbs::BasisAt(int i, int p, double u)
{
    if (i < 0 || i + p + 1 >= int(knots.size()))
        return 0.0;
    size_t slot = 0;
    if (memoised) {
        slot = size_t(i) * size_t(degree + 1) + size_t(p);
        if (slot < memoStamp.size() && memoStamp[slot] == stamp)
            return memoValue[slot];
    }
    const double *k = knots.data();
    double value;
    if (p == 0) {
        // Degree 0 is 1 on the span holding u only, the domain's end included.
        value = i == span ? 1.0 : 0.0;
    } else {
        value = 0.0;
        const double d1 = k[i + p] - k[i];
        // Repeated knots make a denominator zero, and such a term counts as zero. With knots 0 0 1
        // 1, degree 1 and u = 0.25, the first function loses this term and gets 0.75 from the
        // next.
        if (std::fabs(d1) >= 1e-20)
            value += (u - k[i]) / d1 * BasisAt(i, p - 1, u);
        const double d2 = k[i + p + 1] - k[i + 1];
        if (std::fabs(d2) >= 1e-20)
            value += (k[i + p + 1] - u) / d2 * BasisAt(i + 1, p - 1, u);
    }
    if (memoised && slot < memoStamp.size()) {
        memoStamp[slot] = stamp;
        memoValue[slot] = value;
    }
    return value;
}

double DxfNurbs::Basis(int i, int p, double u)
{
    const int s = SpanOf(u);
    if (memoised) {
        const size_t size = knots.size() * size_t(degree + 1);
        if (memoStamp.size() != size) {
            memoStamp.assign(size, 0);
            memoValue.assign(size, 0.0);
            stamp = 0;
        }
        // Raising stamp makes all cached values stale at once, without clearing the table. Stamp 0
        // means never written, hence the refill when the counter wraps. The cache is keyed by u
        // and span, not by the knot values.
        if (stamp == 0 || u != memoU || s != span) {
            memoU = u;
            if (++stamp == 0) {
                std::fill(memoStamp.begin(), memoStamp.end(), 0u);
                stamp = 1;
            }
        }
    }
    span = s;
    return BasisAt(i, p, u);
}

Point2D DxfNurbs::Evaluate(double t)
{
    const double u = t * range + u0;
    const int n = int(points.size());
    if (n == 0)
        return Point2D(0, 0);
    const int s = SpanOf(u);
    // The rational form: the weighted points over the weighted basis sum.
    double sx = 0, sy = 0, sw = 0;
    // Only the degree + 1 basis functions ending at span s can be non-zero here.
    for (int j = qMax(0, s - degree); j <= s && j < n; ++j) {
        const double basis = Basis(j, degree, u) * weights[size_t(j)];
        sx += points[size_t(j)].x * basis;
        sy += points[size_t(j)].y * basis;
        sw += basis;
    }
    // The negated test also catches NaN, so a vanishing or invalid weight sum yields a control
    // point instead of a division.
    if (!(std::fabs(sw) >= 1e-300))
        return points[size_t(qBound(0, s, n - 1))];
    return Point2D(sx / sw, sy / sw);
}

void DxfNurbs::Flatten(double tolerance, bool periodicSpline)
{
    flat.clear();
    memoStamp.clear(); // the knots may have changed since the last evaluation
    const int n = int(points.size());
    if (n == 0) {
        flat.push_back(Point2(0, 0));
        return;
    }
    const Point2D start = Evaluate(0.0);
    const Point2D end = Evaluate(1.0);
    Point2D previous = start;
    double previousT = 0.0;
    // Takes 2n equal steps, so four control points give steps of 1/8. Each step writes its start
    // and then the points Subdivide finds inside it; the final end point follows after the loop.
    for (int j = 1; j <= 2 * n; ++j) {
        const double t = double(j) / (2.0 * n);
        // A periodic curve ends exactly where it starts, so that the path closes.
        const bool closes =
            periodicSpline && std::hypot(end.x - start.x, end.y - start.y) < 1e-6;
        const Point2D sample = j < 2 * n ? Evaluate(t) : closes ? start : end;
        flat.push_back(previous.ToPoint2());
        Subdivide(previous, sample, previousT, t, tolerance);
        previous = sample;
        previousT = t;
    }
    flat.push_back(previous.ToPoint2());
}

void DxfNurbs::Subdivide(const Point2D &p0, const Point2D &p1, double t0, double t1,
                         double tolerance, int depth)
{
    // A curve with a jump never meets the tolerance: depth and size are capped.
    if (depth >= kDxfMaxSplineDepth || int(flat.size()) >= kDxfMaxSplinePoints)
        return;
    const double tm = (t0 + t1) / 2;
    const Point2D pm = Evaluate(tm);
    auto split = [&]() {
        Subdivide(p0, pm, t0, tm, tolerance, depth + 1);
        flat.push_back(pm.ToPoint2());
        Subdivide(pm, p1, tm, t1, tolerance, depth + 1);
    };
    // Steps from Flatten start at 1/(2n), so only a curve with a single control point is split
    // here unconditionally.
    if (t1 - t0 > 0.33) {
        split();
        return;
    }
    const Point2D mid = (p0 + p1) * 0.5;
    if (std::hypot(mid.x - pm.x, mid.y - pm.y) <= tolerance) {
        flat.push_back(pm.ToPoint2());
        return;
    }
    // The curve's middle can lie on the chord yet away from its centre when the parameter runs
    // unevenly; then the chord stands without an extra point. At tolerance 0.1, an offset of 0.02
    // from the line exceeds 0.015 and splits again.
    if (PointLineDistanceD(pm, p0, p1) > 0.15 * tolerance)
        split();
}

namespace {

// A zero vector stays zero, which InterpolateFitPoints reads as a tangent not given.
Point2D Unit(const Point2D &v)
{
    const double l = LengthD(v);
    return l > 0 ? v / l : Point2D(0, 0);
}

// The direction at the first of three points of the parabola through them, by chord lengths.
Point2D EndDirection(const Point2D &a, const Point2D &b, const Point2D &c)
{
    // Both lengths are divisors, so neighbouring points must differ. For (0,0), (1,1), (2,0) the
    // result points along (1,2), steeper than the first chord.
    const double h0 = LengthD(b - a), h1 = LengthD(c - b);
    const Point2D d0 = (b - a) / h0, d1 = (c - b) / h1;
    return Unit(d0 * ((2 * h0 + h1) / (h0 + h1)) - d1 * (h0 / (h0 + h1)));
}

} // namespace

// Builds a C2 cubic through the fit points, parameterised by chord length. Null or zero tangents
// are estimated, and a given end tangent points in the direction of travel. Fewer than two
// distinct points return false with bezier empty.
bool DxfNurbs::InterpolateFitPoints(std::vector<Point2D> fit, const Point2D *startTangent,
                                    const Point2D *endTangent)
{
    bezier.clear();
    // Drops only neighbouring duplicates, which would give zero chord lengths to divide by; a
    // closed outline keeps its repeated end point.
    fit.erase(std::unique(fit.begin(), fit.end()), fit.end());
    const size_t m = fit.size();
    if (m < 2)
        return false;
    std::vector<double> h(m - 1);
    for (size_t i = 0; i + 1 < m; ++i)
        h[i] = LengthD(fit[i + 1] - fit[i]);
    // The derivatives by arc length are unit vectors at the ends.
    Point2D d0 = startTangent ? Unit(*startTangent) : Point2D(0, 0);
    Point2D dn = endTangent ? Unit(*endTangent) : Point2D(0, 0);
    if (LengthD(d0) == 0)
        d0 = m > 2 ? EndDirection(fit[0], fit[1], fit[2]) : Unit(fit[1] - fit[0]);
    // The points are passed in reverse, so the direction found runs backwards and is negated.
    if (LengthD(dn) == 0)
        dn = m > 2 ? -EndDirection(fit[m - 1], fit[m - 2], fit[m - 3]) : Unit(fit[1] - fit[0]);
    // The tridiagonal system of the inner derivatives, solved by elimination.
    std::vector<Point2D> d(m);
    d[0] = d0;
    d[m - 1] = dn;
    if (m > 2) {
        const size_t k = m - 2;
        std::vector<double> lower(k), diag(k), upper(k);
        std::vector<Point2D> rhs(k);
        // Each row makes the second derivative agree on both sides of one inner point. The
        // diagonal is twice the sum of its neighbours, so the elimination needs no pivoting.
        for (size_t j = 0; j < k; ++j) {
            const size_t i = j + 1;
            lower[j] = h[i];
            diag[j] = 2 * (h[i - 1] + h[i]);
            upper[j] = h[i - 1];
            rhs[j] = ((fit[i] - fit[i - 1]) * (h[i] / h[i - 1])
                      + (fit[i + 1] - fit[i]) * (h[i - 1] / h[i]))
                     * 3.0;
        }
        // The end derivatives are known, so their terms move to the right side; with three fit
        // points both act on the same row.
        rhs[0] -= d0 * lower[0];
        rhs[k - 1] -= dn * upper[k - 1];
        for (size_t j = 1; j < k; ++j) {
            const double f = lower[j] / diag[j - 1];
            diag[j] -= f * upper[j - 1];
            rhs[j] -= rhs[j - 1] * f;
        }
        d[k] = rhs[k - 1] / diag[k - 1];
        for (size_t j = k - 1; j-- > 0;)
            d[j + 1] = (rhs[j] - d[j + 2] * upper[j]) / diag[j];
    }
    // Four points per piece with joints repeated, the same layout ToBezier writes. The inner
    // points lie a third of the chord length along the derivatives: (0,0) to (3,0) gives (1,0) and
    // (2,0).
    for (size_t i = 0; i + 1 < m; ++i) {
        bezier.push_back(fit[i].ToPoint2());
        bezier.push_back((fit[i] + d[i] * (h[i] / 3)).ToPoint2());
        bezier.push_back((fit[i + 1] - d[i + 1] * (h[i] / 3)).ToPoint2());
        bezier.push_back(fit[i + 1].ToPoint2());
    }
    return true;
}
