/*
 * Solves a cubic for its real roots in [0, 1], working in double and returning floats.
 * SolveCubicUnit picks the path: non-finite coefficients leave no roots, a negligible cubic term
 * goes to SolveLower, and the rest takes Cardano's formula or its trigonometric form, then Polish.
 * NaN marks an empty slot until the final pass turns it, and any root outside the range, into -1.
 */
#include "core/geometry/CubicRoots.h"

#include <algorithm>
#include <cmath>

namespace {

inline double Eval(double a, double b, double c, double d, double t)
{
    return ((a * t + b) * t + c) * t + d;
}

// Newton steps on the exact polynomial, kept only while they improve the residual.
double Polish(double a, double b, double c, double d, double t)
{
    double f = Eval(a, b, c, d, t);
    for (int i = 0; i < 4 && f != 0.0; ++i) {
        const double fp = (3.0 * a * t + 2.0 * b) * t + c;
        if (fp == 0.0)
            break;
        const double n = t - f / fp;
        const double fn = Eval(a, b, c, d, n);
        // The negated test also stops on a NaN residual, so t is never replaced by a worse or
        // invalid value.
        if (!(std::fabs(fn) < std::fabs(f)))
            break;
        t = n;
        f = fn;
    }
    return t;
}

inline double CubeRootSigned(double v)
{
    const double s = float(v) < 0.0f ? -1.0 : 1.0;
    return s * std::cbrt(std::fabs(v));
}

// Real roots of b*t^2 + c*t + d (b may be 0); unused entries stay NaN.
void SolveLower(double b, double c, double d, double r[3])
{
    const double scale = std::max(std::fabs(c), std::fabs(d));
    // The test is relative to c and d, since dividing by a negligible b would blow up. With c zero
    // as well there is no root to report, even when d is 0.
    if (b == 0.0 || std::fabs(b) <= 1e-9 * scale) {
        if (c != 0.0)
            r[0] = -d / c;
        return;
    }
    const double disc = c * c - 4.0 * b * d;
    if (disc < 0.0)
        return;
    const double sq = std::sqrt(disc);
    // Adding sq with the sign of c avoids cancellation; the second root then comes from the
    // product of roots d / b. For 2t^2 - 3t + 1, sq = 1 and q = 2, giving 1 and 0.5.
    const double q = -0.5 * (c + (c < 0.0 ? -sq : sq));
    if (q == 0.0) {
        r[0] = r[1] = 0.0;
        return;
    }
    r[0] = q / b;
    r[1] = d / q;
}

} // namespace

int SolveCubicUnit(float af, float bf, float cf, float df, Point3 &roots)
{
    const double nan = std::nan("");
    double r[3] = {nan, nan, nan};
    const double a = af, b = bf, c = cf, d = df;
    const bool finite = std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
    const double lower = std::max({std::fabs(b), std::fabs(c), std::fabs(d)});

    if (!finite) {
        // no roots
    } else if (a == 0.0 || std::fabs(a) <= 1e-7 * lower) {
        // On [0, 1] the cubic term is below float resolution: the lower equation has the roots.
        SolveLower(b, c, d, r);
    } else {
        const double B = b / a, C = c / a, D = d / a;
        const double Q = (3.0 * C - B * B) / 9.0;
        const double R = (9.0 * B * C - 27.0 * D - 2.0 * B * B * B) / 54.0;
        const double disc = Q * Q * Q + R * R;
        if (disc >= 0.0) {
            const double sq = std::sqrt(disc);
            const double S = CubeRootSigned(R + sq);
            const double T = CubeRootSigned(R - sq);
            r[0] = S + T - B / 3.0;
            // S - T scales the imaginary part of the other two roots; only when it vanishes are
            // they real, and equal. A double root thus fills two slots.
            if (std::sqrt(3.0) * (S - T) / 2.0 == 0.0)
                r[1] = r[2] = -B / 3.0 - (S + T) / 2.0;
        } else {
            // A negative disc forces Q < 0, so both square roots are real and there are three
            // distinct roots. The clamp keeps rounding in R / m from turning acos into NaN.
            const double m = std::sqrt(-Q * Q * Q);
            const double th = std::acos(std::max(-1.0, std::min(1.0, R / m)));
            const double k = 2.0 * std::sqrt(-Q);
            r[0] = k * std::cos(th / 3.0) - B / 3.0;
            r[1] = k * std::cos((th + double(6.2831855f)) / 3.0) - B / 3.0;
            r[2] = k * std::cos((th + double(12.566371f)) / 3.0) - B / 3.0;
        }
        for (double &v : r) {
            if (!std::isnan(v))
                v = Polish(a, b, c, d, v);
        }
    }

    float f[3];
    for (int i = 0; i < 3; ++i) {
        // Narrowing comes before the range test, so a root of 1 + 1e-9 rounds to 1 and is kept.
        // NaN fails the test and becomes -1.
        f[i] = float(r[i]);
        if (!(f[i] >= 0.0f && f[i] <= 1.0f))
            f[i] = -1.0f;
    }
    bool swapped = true;
    // Bubble sort that moves -1 to the back: {-1, 0.7, 0.2} ends as {0.2, 0.7, -1}. Only a y >= 0
    // can move forward, so two -1 entries never swap and the loop ends.
    while (swapped) {
        swapped = false;
        for (int i = 0; i < 2; ++i) {
            const float x = f[i], y = f[i + 1];
            if (y >= 0.0f && (x > y || x < 0.0f)) {
                f[i] = y;
                f[i + 1] = x;
                swapped = true;
            }
        }
    }
    roots = {f[0], f[1], f[2]};
    return int(f[0] >= 0.0f) + int(f[1] >= 0.0f) + int(f[2] >= 0.0f);
}
