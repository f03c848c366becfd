#include "laser/galvo/GalvoCorrectionTables.h"

#include <algorithm>
#include <cmath>

namespace {

// Nearest integer, halves away from zero; NaN counts as no correction and the range is
// held well inside what the clamp to 4095 keeps.
int RoundTerm(float v)
{
    if (std::isnan(v))
        return 0;
    return int(std::lround(std::clamp(v, -1.0e6f, 1.0e6f)));
}

quint16 ClampedElement(int v)
{
    return v >= 0 ? quint16(std::min(v, 4095)) : quint16(0x8000 | std::min(-v, 4095));
}

void FillTable(float skew, float bulge, float trapezoid, bool ownIsX, const GalvoTableGains &gains,
               std::array<quint16, GalvoCorrectionTables::Nodes> &table)
{
    const float d = 0.05235988f; // 3 degrees
    const float g = std::cos(d);
    const float h = 4096.0f / (1.0f - g);
    for (int r = 0; r < GalvoCorrectionTables::Side; ++r) {
        const float y = float(r - 32) / 32.0f;
        for (int c = 0; c < GalvoCorrectionTables::Side; ++c) {
            const float x = float(c - 32) / 32.0f;
            const float p = ownIsX ? x : y;
            const float o = ownIsX ? y : x;
            const int skewTerm = RoundTerm(((skew - 1.0f) * gains.skew) * o);
            const int bulgeTerm
                = RoundTerm(((std::cos(std::fabs(o) * d) - g) * h) * ((bulge - 1.0f) * 8.0f) * p);
            const int trapezoidTerm = RoundTerm(((trapezoid - 1.0f) * gains.trapezoid * o) * p);
            table[r * GalvoCorrectionTables::Side + c]
                = ClampedElement(skewTerm + bulgeTerm + trapezoidTerm);
        }
    }
}

} // namespace

bool GalvoDistortion::IsIdentity() const
{
    return bulge1 == 1.0f && bulge2 == 1.0f && skew1 == 1.0f && skew2 == 1.0f
           && trapezoid1 == 1.0f && trapezoid2 == 1.0f;
}

void SynthesizeCorrectionTables(const GalvoDistortion &f, GalvoCorrectionTables &out,
                                const GalvoTableGains &gains)
{
    FillTable(f.skew1, f.bulge1, f.trapezoid1, true, gains, out.galvo1);
    FillTable(f.skew2, f.bulge2, f.trapezoid2, false, gains, out.galvo2);
}
