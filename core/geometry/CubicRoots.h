#pragma once

#include "core/geometry/Point2.h"

// Real roots in [0, 1] of a*t^3 + b*t^2 + c*t + d, in ascending order in roots.x, .y, .z,
// unused entries -1. A zero (or vanishingly small) leading coefficient solves the quadratic
// or linear equation instead; an all-zero or non-finite polynomial yields no roots.
// Returns the number of roots found in [0, 1].
int SolveCubicUnit(float a, float b, float c, float d, Point3 &roots);
