#pragma once

// The curve toolkit in one include.
#include "core/geometry/Arcs.h"
#include "core/geometry/CubicBezier.h"
#include "core/geometry/CubicCurve.h"
#include "core/geometry/CubicRoots.h"
#include "core/geometry/Distance.h"
#include "core/geometry/LineIntersect.h"
