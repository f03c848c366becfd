#pragma once

#include "core/geometry/CubicBezier.h"
#include "core/geometry/PathRecords.h"
#include "core/geometry/Rect2.h"
#include "core/geometry/XForm.h"

#include <vector>

class PathShape;

// A prim with its points mapped (or stored, mapped false) and its control rectangle; a
// line uses p0 and p3 only. Prims with indices outside the vertex list are left out.
struct PathPiece
{
    int kind = PRIM_LINE;
    CubicBezier c;
    Rect2 rect;
};
std::vector<PathPiece> PathPieces(const PathShape &path, const XForm &xf, bool mapped);

// Even-odd point test of path's prims mapped by xf; bounds are the mapped path's bounds.
// A point on the outline is inside; no closing segment is added.
bool PathContainsPointMapped(const PathShape &path, const XForm &xf, const Rect2 &bounds,
                             const Point2 &pt);
