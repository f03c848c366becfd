#include "laser/galvo/GalvoCorrectionSolver.h"

#include "core/geometry/DebugFlag.h"

#include <QDebug>

#include <cmath>

void GalvoCorrectionSolver::InitNominalGrid(float size, float f)
{
    fieldSize = size;
    fraction = f;
    const float c = size * f / 2.0f;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            nominal[3 * a + b] = measured[3 * a + b]
                = Point2(float(a - 1) * c, float(b - 1) * c);
}

void GalvoCorrectionSolver::SetPoint(int a, int b, const Point2 &point)
{
    if (a >= 0 && a < 3 && b >= 0 && b < 3)
        measured[3 * a + b] = point;
}

void GalvoCorrectionSolver::Solve()
{
    const auto M = [this](int a, int b) -> const Point2 & { return measured[3 * a + b]; };
    const float f = fraction, F = fieldSize;
    const float A = f * 65536.0f;
    const float W0 = M(2, 0).x - M(0, 0).x, W2 = M(2, 2).x - M(0, 2).x;
    const float W = (W2 + W0) * 0.5f;
    const float H0 = M(0, 0).y - M(0, 2).y, H2 = M(2, 0).y - M(2, 2).y;
    const float H = (H2 + H0) * 0.5f;

    const float d = 0.05235988f; // 3 degrees
    const float g = std::cos(d);
    const float K = (4096.0f / (1.0f - g)) * f;
    const float L = (std::cos(f * d) - g) * K;
    const float D = (std::cos(0.0f) - g) * K - L;

    const float left = (M(0, 2).x + M(0, 0).x) * 0.5f - M(0, 1).x;
    const float right = (M(2, 2).x + M(2, 0).x) * 0.5f - M(2, 1).x;
    const float lower = (M(2, 2).y + M(0, 2).y) * 0.5f - M(1, 2).y;
    const float upper = (M(2, 0).y + M(0, 0).y) * 0.5f - M(1, 0).y;

    const float bx = ((left - right) * 0.5f) / W * A / D;
    const float by = ((lower - upper) * 0.5f) / H * A / D;
    bulge1 = bx * 0.125f + 1.0f;
    bulge2 = by * 0.125f + 1.0f;
    const float Sx = bx * L * 2.0f;
    const float Sy = by * L * 2.0f;
    trapezoid1 = 1.0f - ((W2 - W0) * 0.5f * 0.5f) / H * A / 4095.0f * 0.125f;
    trapezoid2 = 1.0f - ((H0 - H2) * 0.5f * 0.5f) / W * A / 4095.0f * 0.125f;
    const float unit = 1.0f / 65536.0f;
    scale1 = (A - Sx) * unit * F / (W - Sx / (f * F));
    scale2 = (A - Sy) * unit * F / (H - Sy / (f * F));

    qCDebug(lcKerfXpert).noquote() << "------ Solve ------";
    qCDebug(lcKerfXpert) << "Bulge" << bulge1 << bulge2;
    qCDebug(lcKerfXpert) << "Trapezoid:" << trapezoid1 << trapezoid2;
    qCDebug(lcKerfXpert) << "Scale" << scale1 << scale2;
}
