/*
 * Works out how far a moving edge can travel along x or y before it meets a fixed edge. A tree
 * search finds the first edge whose range overlaps the moving one's, and the distance loop goes on
 * from there through the next links, testing each edge again. The direction is read from the fixed
 * edges, so the one stored in moving has no effect. Nothing here changes an edge.
 */
#include "core/shapes/DockEdge.h"

#include "core/geometry/LineIntersect.h"

#include <algorithm>
#include <cfloat>
#include <vector>

namespace {

// Range across the travel direction of edge e for direction d: y for 0 and 1, x for 2, 3.
inline float Lower(const DockEdge &e, int d) { return d < 2 ? e.start.y : e.start.x; }
inline float Upper(const DockEdge &e, int d) { return d < 2 ? e.end.y : e.end.x; }

// Candidate wholly on the far side of moving, which it can never meet.
bool Beyond(const DockEdge &c, const DockEdge &m)
{
    // Direction 0 travels towards smaller x: a candidate at x 10 to 12 is beyond a moving edge at
    // 3 to 5, since 10 > 5. Equal coordinates are not beyond.
    switch (c.direction) {
    case 0:
        return std::min(c.start.x, c.end.x) > std::max(m.start.x, m.end.x);
    case 1:
        return std::max(c.start.x, c.end.x) < std::min(m.start.x, m.end.x);
    case 2:
        return std::min(c.start.y, c.end.y) > std::max(m.start.y, m.end.y);
    case 3:
        return std::max(c.start.y, c.end.y) < std::min(m.start.y, m.end.y);
    default: return true;
    }
}

} // namespace

bool DockEdgesOverlap(const DockEdge &fixed, const DockEdge &moving)
{
    const int d = fixed.direction;
    if (d < 0 || d > 3)
        return false;
    const float f0 = Lower(fixed, d), f1 = Upper(fixed, d);
    const float m0 = Lower(moving, d), m1 = Upper(moving, d);
    if (fixed.touching)
        return f0 <= m1 && m0 <= f1;
    return f0 < m1 && m0 < f1;
}

const DockEdge *DockTreeFindOverlap(const DockEdge *node, const DockEdge &moving)
{
    // Depth first without recursion: a node, then its subtree, then its siblings.
    std::vector<const DockEdge *> pending;
    while (node || !pending.empty()) {
        if (!node) {
            node = pending.back();
            pending.pop_back();
        }
        if (DockEdgesOverlap(*node, moving))
            return node;
        const int d = node->direction;
        // Skipping the subtree relies on no edge below a node reaching past that node's end. A
        // start exactly at the end still descends, because a touching edge may match there.
        const bool beyond = d < 2 ? moving.start.y > node->end.y : moving.start.x > node->end.x;
        if (node->child && !beyond) {
            if (node->sibling)
                pending.push_back(node->sibling);
            node = node->child;
        } else {
            node = node->sibling;
        }
    }
    return nullptr;
}

float DockEdge::TravelDistance(const DockEdge *root, const DockEdge &moving, bool &found)
{
    found = false;
    float distance = FLT_MAX;
    if (!root)
        return distance;
    const int d = root->direction;
    for (const DockEdge *c = DockTreeFindOverlap(root, moving); c; c = c->next) {
        if (!DockEdgesOverlap(*c, moving) || Beyond(*c, moving))
            continue;
        float gap = 0.0f;
        bool ok = false;
        switch (d) {
        case 0: ok = SegmentGapX(moving.start, moving.end, c->start, c->end, gap); break;
        case 1: ok = SegmentGapX(c->start, c->end, moving.start, moving.end, gap); break;
        case 2: ok = SegmentGapY(moving.start, moving.end, c->start, c->end, gap); break;
        case 3: ok = SegmentGapY(c->start, c->end, moving.start, moving.end, gap); break;
        default: break;
        }
        // A gap of 0 counts as found, so edges already in contact give distance 0.
        if (ok && gap >= 0.0f) {
            found = true;
            distance = std::min(distance, gap);
        }
    }
    return distance;
}
