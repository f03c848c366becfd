#pragma once

#include "core/geometry/Point2.h"

// The six galvo distortion factors from the measured nine points of a 3 × 3 test pattern
// (closed form). Points are addressed by column a and row b (0 to 2) at index 3a + b;
// column 0 is the left one, and callers enter row 0 at positive y.
class GalvoCorrectionSolver
{
public:
    // fraction: the pattern's side divided by the field size. Sets both grids to the
    // nominal points ((a - 1) c, (b - 1) c), c = fieldSize × fraction / 2.
    void InitNominalGrid(float fieldSize, float fraction);
    void SetPoint(int a, int b, const Point2 &point);
    // Results 1 from the x extents, 2 from the y extents; logged to the debug log.
    void Solve();

    float fieldSize = 0, fraction = 0;
    float scale1 = 1, scale2 = 1;
    float trapezoid1 = 1, trapezoid2 = 1;
    float bulge1 = 1, bulge2 = 1;
    Point2 nominal[9];
    Point2 measured[9];
};
