/*
 * Tests a grid that finds items near a point, comparing its answers with a direct distance test or
 * with hand-made layouts. Build fills the grid from a list of paths in one of two modes, and Query
 * then puts the candidates into a set. Candidates may include some items outside the radius, but a
 * near one must never be missing. Each test reuses one result set across queries, which relies on
 * Query replacing the old contents.
 */
#include "PathFixtures.h"

#include "core/shapes/SpatialGrid.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>

using namespace pathtest;

namespace {

// Prims within radius of p, tested one by one (lines only, stored coordinates).
QSet<int> Near(const PathShape &path, const Point2 &p, float radius)
{
    QSet<int> r;
    for (int i = 0; i < path.prims.size(); ++i) {
        const Point2 a = path.verts[path.prims[i].start].pos;
        const Point2 b = path.verts[path.prims[i].end].pos;
        const Point2 ab = b - a;
        // Projects p onto the line through a and b. The lower limit on the divisor keeps a prim of
        // zero length from dividing by zero; t is then 0 and the distance is taken to a.
        float t = Point2::Dot(p - a, ab) / std::max(Point2::Dot(ab, ab), 1e-12f);
        // Keeps the nearest point on the prim. For a line from (0, 0) to (10, 0) and p = (12, 0),
        // t is 1.2 and becomes 1, giving a distance of 2.
        t = std::min(1.0f, std::max(0.0f, t));
        if (Point2::Length(p - (a + ab * t)) <= radius)
            r.insert(i);
    }
    return r;
}

// An index means something only together with its path, as different paths use the same numbers.
// Items of other paths are dropped here.
QSet<int> IndicesOf(const QSet<SpatialGridItem> &items, const PathShape *path)
{
    QSet<int> r;
    for (const SpatialGridItem &it : items) {
        if (it.path == path)
            r.insert(it.index);
    }
    return r;
}

} // namespace

TEST(SpatialGrid, QueriesHoldEveryNearPrimAndFewOthers)
{
    // A 100-sided polygon of radius 50 around (200, -30).
    auto p = std::make_unique<PathShape>();
    QVector<Vert> vs;
    QVector<Prim> ps;
    const int n = 100;
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * float(M_PI) * float(i) / float(n);
        vs.append(V(200.0f + 50.0f * std::cos(a), -30.0f + 50.0f * std::sin(a)));
        // The modulo joins the last side back to vertex 0, so the outline has no gap.
        ps.append(L(i, (i + 1) % n));
    }
    p->verts = vs;
    p->prims = ps;

    SpatialGrid grid(64);
    grid.timing = false;
    grid.Build({p.get()}, SpatialGrid::Segments);
    QSet<SpatialGridItem> got;
    // The points are a vertex on the right, a vertex at the top, the centre, a spot about 0.09
    // outside the middle of a side, and a circle wide enough to take in many sides.
    const struct { Point2 at; float radius; } cases[] = {
        {{250, -30}, 0.5f}, {{200, 20}, 2.0f}, {{200, -30}, 1.0f}, {{235.4f, 5.4f}, 0.1f},
        {{150, -30}, 60.0f},
    };
    for (const auto &c : cases) {
        grid.Query(c.at, c.radius, got);
        const QSet<int> have = IndicesOf(got, p.get());
        // Checked in one direction only: near prims must be among the candidates, while extra
        // candidates are allowed.
        for (int i : Near(*p, c.at, c.radius))
            EXPECT_TRUE(have.contains(i)) << c.at.x << "," << c.at.y << " prim " << i;
        // A small circle must not bring back much of the polygon. The radius of 60 is left out, as
        // many hits are right there.
        if (c.radius < 5.0f) {
            EXPECT_LT(have.size(), 16) << c.at.x << "," << c.at.y;
        }
    }
    grid.Query({200, -30}, 1.0f, got); // centre: no prim passes near
    EXPECT_TRUE(got.isEmpty());
}

TEST(SpatialGrid, LongDiagonalAndFarEdges)
{
    // One diagonal across the whole span plus a short line at the far corner.
    auto p = MakePath({V(0, 0), V(100, 100), V(99, 100)}, {L(0, 1), L(1, 2)});
    SpatialGrid grid(64);
    grid.timing = false;
    grid.Build({p.get()}, SpatialGrid::Segments);
    QSet<SpatialGridItem> got;
    // The corner lies on the very edge of the span and both prims end there. Radius 0 must still
    // find them.
    grid.Query({100, 100}, 0.0f, got);
    EXPECT_EQ(IndicesOf(got, p.get()), (QSet<int>{0, 1}));
    // The point lies inside the diagonal's bounding box but about 57 away from the line. Entering
    // the prim in each cell of its box would wrongly return it here.
    grid.Query({90, 10}, 1.0f, got); // far from the diagonal
    EXPECT_TRUE(got.isEmpty());
    grid.Query({50, 50}, 0.0f, got);
    EXPECT_EQ(IndicesOf(got, p.get()), QSet<int>{0});
}

TEST(SpatialGrid, EmptyInputsSeveralShapesAndOpenEnds)
{
    SpatialGrid grid(64);
    grid.timing = false;
    // Starts with a made-up item, so the empty result below also proves that Query clears what was
    // there.
    QSet<SpatialGridItem> got{{nullptr, 7}};
    grid.Build({}, SpatialGrid::Segments);
    grid.Query({0, 0}, 10.0f, got);
    EXPECT_TRUE(got.isEmpty());

    auto a = Polyline({{0, 0}, {10, 0}}, false);
    auto b = Polyline({{0, -20}, {10, -20}}, false);
    grid.Build({a.get(), b.get()}, SpatialGrid::Segments);
    grid.Query({5, -20}, 0.1f, got);
    // Both lines have a prim 0, so only the path pointer shows which one was found. This also
    // shows that a second Build makes a grid usable again after an empty one.
    EXPECT_TRUE(IndicesOf(got, a.get()).isEmpty());
    EXPECT_EQ(IndicesOf(got, b.get()), QSet<int>{0});

    // Open-end mode: a long line is found only at its ends, a closed square not at all.
    auto line = Polyline({{0, 0}, {100, 0}}, false);
    auto sq = Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    grid.Build({line.get(), sq.get()}, SpatialGrid::OpenEnds);
    grid.Query({50, 0}, 0.1f, got);
    EXPECT_TRUE(got.isEmpty());
    grid.Query({100, 0}, 0.1f, got);
    // The line has a single prim, number 0, so index 1 does not name a prim in this mode. It goes
    // with the line's second point, (100, 0).
    EXPECT_EQ(IndicesOf(got, line.get()), QSet<int>{1});
    grid.Query({0, 0}, 0.1f, got);
    // The line's own open end is at the same point, so the set may hold items; just none from the
    // square.
    EXPECT_TRUE(IndicesOf(got, sq.get()).isEmpty());
}
