#pragma once

#include "core/geometry/Point2.h"

#include <memory>

class PathShape;

// Where copies along a path start: the point of the path nearest to the source's centre.
struct CopyAlongPathStart
{
    int primitive = 0;    // the prim the first copy stands on
    float t = 0.0f;       // curve parameter of the nearest point on it
    float offset = 0.0f;  // length along the prim from its start to that point (mm)
    bool reversed = false; // the copies run from the path's other end
};

// Searches the prims of path (under its full transform) for the point nearest to target.
// A line only counts where the target's foot falls on the segment; ties keep the earlier
// prim. Near the end of an open path's last prim (t > 0.9) the copies start from the other
// end instead: *reversedPath (when given) receives a reversed copy of path, owned by the
// caller, and the start is prim 0 at 1 - t.
CopyAlongPathStart FindCopyAlongPathStart(const Point2 &target, PathShape &path,
                                          std::unique_ptr<PathShape> *reversedPath = nullptr);
