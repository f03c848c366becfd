#pragma once

#include "core/geometry/Point2.h"

class Shape;

// The outcome of a snap (UITool::SnapPoint, UIToolWithGuides::FindGuides).
struct SnapResult
{
    enum Type {
        None = 0,
        Centre = 1,
        Node = 2,
        OutHandle = 4,
        InHandle = 5,
        OnSegment = 6,
        Midpoint = 7,
        Crossing = 8,
        Grid = 9,
        GuideHorizontal = 10, // y matched
        GuideVertical = 11,   // x matched
        GuideBoth = 12,
    };

    Shape *shape = nullptr;  // the top-level shape that gave the snap; none for the grid
    int index = -1;          // vertex or primitive index within the shape
    Point2 point;
    int type = None;
    int subIndex = -1;       // the index again for object snaps; matched-edge bits for guides
    Shape *target = nullptr; // the shape (inside groups: the member) the point lies on
    float distance = 1e26f;  // from the probed position, penalties included

    void Reset() { *this = SnapResult(); }
};

// Option bits of UITool::SnapPoint; the shape bits are those of Shape::FindSnapPoints.
enum SnapOption {
    SnapOpt_NoCentres = 0x2,
    SnapOpt_NoNodes = 0x4,
    SnapOpt_NoHandles = 0x8,
    SnapOpt_SkipExcludedOutHandle = 0x10,
    SnapOpt_SkipExcludedInHandle = 0x20,
    SnapOpt_NoOnSegment = 0x40,
    SnapOpt_NoMidpoints = 0x80,
    SnapOpt_NoGrid = 0x200,
    SnapOpt_NoGroups = 0x2000,
    SnapOpt_SkipLocked = 0x4000,
    SnapOpt_AltDoesNotWiden = 0x40000000,
};
