#pragma once

#include <QtGlobal>

#include <array>

// The board's two correction grids: 65 × 65 nodes, element r × 65 + c, 16-bit
// sign-magnitude values; galvo1 corrects Galvo 1, galvo2 Galvo 2.
struct GalvoCorrectionTables
{
    static constexpr int Side = 65;
    static constexpr int Nodes = Side * Side;
    std::array<quint16, Nodes> galvo1{};
    std::array<quint16, Nodes> galvo2{};
};

// The six distortion factors of the device keys; 1.0 means no correction.
struct GalvoDistortion
{
    float bulge1 = 1, bulge2 = 1, skew1 = 1, skew2 = 1, trapezoid1 = 1, trapezoid2 = 1;
    bool IsIdentity() const;
};

// Galvo units per unit of (factor - 1) of the skew term at an edge and of the trapezoid
// term at a corner; the defaults are the board's, the lens test preview uses 8 × 2047 and
// 8 × 4095.
struct GalvoTableGains
{
    float skew = 4.0f * 4095.0f;
    float trapezoid = 4.0f * 8191.0f;
};

// Fills both tables from the factors (skew, bulge and trapezoid terms, magnitudes
// limited to 4095).
void SynthesizeCorrectionTables(const GalvoDistortion &factors, GalvoCorrectionTables &out,
                                const GalvoTableGains &gains = GalvoTableGains());
