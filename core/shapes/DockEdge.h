#pragma once

#include "core/geometry/Point2.h"

// One straight edge of the docking operation's edge tree. start is the lower and end the
// upper end across the travel direction (y for directions 0 and 1, x for 2 and 3).
struct DockEdge
{
    Point2 start;
    Point2 end;
    DockEdge *child = nullptr;   // first edge of the subtree below this one
    DockEdge *sibling = nullptr; // next edge at the same level
    DockEdge *next = nullptr;    // next edge of the ordered list
    int direction = 0;           // 0, 1: travel along x; 2, 3: along y
    bool touching = false;       // ranges that only touch count as overlapping

    // Smallest non-negative gap from moving to a fixed edge of the tree in the travel
    // direction; found false and the largest float when there is none.
    static float TravelDistance(const DockEdge *root, const DockEdge &moving, bool &found);
};

// The fixed edge's range across its direction overlaps the moving edge's: strictly, or
// ends included with the fixed edge's touching flag. False for other directions.
bool DockEdgesOverlap(const DockEdge &fixed, const DockEdge &moving);

// First edge of the tree, node before its subtree before its siblings, that overlaps
// moving; a subtree is skipped when moving lies beyond its node. Null when none.
const DockEdge *DockTreeFindOverlap(const DockEdge *node, const DockEdge &moving);
