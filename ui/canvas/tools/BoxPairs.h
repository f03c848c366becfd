#pragma once

#include "core/geometry/Rect2.h"

#include <utility>
#include <vector>

// Every pair (i, j) of a box of a and a box of b that meet with margin m
// (Rect2::IntersectsExpanded), in ascending order of i, then j: the order of a double loop
// over both lists, found through a grid over b's boxes.
std::vector<std::pair<int, int>> OverlappingBoxPairs(const std::vector<Rect2> &a,
                                                     const std::vector<Rect2> &b, float m);
