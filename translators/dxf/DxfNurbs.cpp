#include "translators/dxf/DxfNurbs.h"

#include "core/geometry/DebugFlag.h"
#include "core/geometry/Distance.h"
#include "translators/dxf/DxfLimits.h"

#include <QDebug>
#include <QElapsedTimer>

#include <cmath>

void DxfNurbs::Prepare(bool periodicSpline)
{
    periodic = periodicSpline;
    if (!knots.empty()) {
        u0 = periodic && size_t(degree) < knots.size() ? knots[size_t(degree)] : knots.front();
        range = knots.back() - u0;
    }
    if (weights.size() != points.size())
        weights.assign(points.size(), 1.0);
    if (periodic && degree > 0 && size_t(degree) <= points.size() && size_t(degree) <= knots.size()) {
        for (int i = 0; i < degree; ++i) {
            points.push_back(points[size_t(i)]);
            weights.push_back(weights[size_t(i)]);
            knots.push_back(knots[size_t(i)]);
        }
    }
}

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

bool DxfNurbs::ToBezier()
{
    QElapsedTimer timer;
    timer.start();
    if (degree >= 4) {
        if (DebugLogging)
            qDebug() << "degree ==" << degree;
        return false;
    }
    for (size_t i = 0; i < points.size(); ++i)
        if (weights[i] != 1.0) {
            if (DebugLogging)
                qDebug() << "non-uniform weights";
            return false;
        }
    const int n = int(points.size());
    double a = 0.0;
    bool haveSpan = false, doubled = false;
    for (int i = 1; i < n && i < int(knots.size()); ++i) {
        if (knots[size_t(i)] == knots[size_t(i - 1)])
            continue;
        const double s = knots[size_t(i)] - knots[size_t(i - 1)];
        if (!haveSpan) {
            a = s;
            haveSpan = true;
        } else if (std::fabs(a - s) > 1e-7) {
            if (std::fabs(s / a - 2) < 1e-7) {
                doubled = true;
            } else {
                if (DebugLogging)
                    qDebug() << "uneven knot spacing, " << a << "vs" << s << "=="
                             << std::fabs(a - s);
                return false;
            }
        }
    }
    if (doubled) {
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
    if (DebugLogging)
        qDebug() << "NURBS to Bezier:" << timer.nsecsElapsed() / 1000;
    return true;
}

int DxfNurbs::FindSpan(double u, const std::vector<double> &k, int lo, int hi)
{
    if (hi < lo)
        return lo;
    hi = qMin(hi, int(k.size()) - 1);
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        if (k[size_t(mid)] == u) {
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
        value = k[i] <= u && u < k[i + 1] ? 1.0 : 0.0;
    } else {
        value = 0.0;
        const double d1 = k[i + p] - k[i];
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
    if (memoised) {
        const size_t size = knots.size() * size_t(degree + 1);
        if (memoStamp.size() != size) {
            memoStamp.assign(size, 0);
            memoValue.assign(size, 0.0);
            stamp = 0;
        }
        if (stamp == 0 || u != memoU) {
            memoU = u;
            if (++stamp == 0) {
                std::fill(memoStamp.begin(), memoStamp.end(), 0u);
                stamp = 1;
            }
        }
    }
    return BasisAt(i, p, u);
}

Point2D DxfNurbs::Evaluate(double t)
{
    const double u = t * range + u0;
    const int n = int(points.size());
    const int s = FindSpan(u, knots, 0, int(knots.size()) - degree - 1);
    int j = s > degree ? s - degree - 1 : 0;
    while (j < n && Basis(j, degree, u) == 0.0)
        ++j;
    if (j >= n)
        j = 0;
    double sx = 0, sy = 0, sn = 0, swn = 0;
    for (; j < n; ++j) {
        const float basis = float(Basis(j, degree, u));
        if (basis == 0.0f)
            break;
        sx += weights[size_t(j)] * points[size_t(j)].x * basis;
        sy += weights[size_t(j)] * points[size_t(j)].y * basis;
        sn += basis;
        swn += weights[size_t(j)] * basis;
    }
    if (std::fabs(sn) < 1e-9) {
        sx = sy = sn = swn = 0;
        for (j = 0; j < n; ++j) {
            const double basis = Basis(j, degree, u);
            if (basis == 0.0)
                continue;
            sx += weights[size_t(j)] * points[size_t(j)].x * basis;
            sy += weights[size_t(j)] * points[size_t(j)].y * basis;
            sn += basis;
            swn += weights[size_t(j)] * basis;
        }
        if (std::fabs(sn) < 1e-9)
            return Point2D(0, 0);
    }
    const float w = float(swn);
    return Point2D(sx / w / sn, sy / w / sn);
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
    Point2D previous = start;
    double previousT = 0.0;
    for (int j = 1; j <= 2 * n; ++j) {
        const double t = double(j) / (2.0 * n);
        const Point2D sample =
            j / 2 < n ? Evaluate(t) : (periodicSpline ? start : points.back());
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
    if (t1 - t0 > 0.33) {
        split();
        return;
    }
    const Point2D mid = (p0 + p1) * 0.5;
    if (std::hypot(mid.x - pm.x, mid.y - pm.y) <= tolerance) {
        flat.push_back(pm.ToPoint2());
        return;
    }
    if (PointLineDistanceD(pm, p0, p1) > 0.15 * tolerance)
        split();
}
