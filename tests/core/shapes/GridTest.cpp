#include "PathFixtures.h"

#include "core/shapes/SpatialGrid.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace pathtest;

namespace {

// Prims within radius of p, tested one by one (lines only).
QSet<int> Near(const PathShape &path, const Point2 &p, float radius)
{
    QSet<int> r;
    const XForm xf = path.FullTransform();
    for (int i = 0; i < path.prims.size(); ++i) {
        const Point2 a = xf.Map(path.verts[path.prims[i].start].pos);
        const Point2 b = xf.Map(path.verts[path.prims[i].end].pos);
        const Point2 ab = b - a;
        float t = Point2::Dot(p - a, ab) / std::max(Point2::Dot(ab, ab), 1e-12f);
        t = std::min(1.0f, std::max(0.0f, t));
        if (Point2::Length(p - (a + ab * t)) <= radius)
            r.insert(i);
    }
    return r;
}

} // namespace

TEST(SpatialGrid, QueriesHoldEveryNearPrimAndFewOthers)
{
    // A 100-sided polygon of radius 50 around (200, -30), drawn under a transform.
    auto p = std::make_unique<PathShape>();
    QVector<Vert> vs;
    QVector<Prim> ps;
    const int n = 100;
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * float(M_PI) * float(i) / float(n);
        vs.append(V(50.0f * std::cos(a), 50.0f * std::sin(a)));
        ps.append(L(i, (i + 1) % n));
    }
    p->verts = vs;
    p->prims = ps;
    p->xform = XForm(1, 0, 0, 1, 200, -30);

    SpatialGrid grid(64);
    grid.Build({p.get()}, SpatialGrid::Bounds);
    QSet<int> got;
    const struct { Point2 at; float radius; } cases[] = {
        {{250, -30}, 0.5f}, {{200, 20}, 2.0f}, {{200, -30}, 1.0f}, {{235.4f, 5.4f}, 0.1f},
        {{150, -30}, 60.0f},
    };
    for (const auto &c : cases) {
        grid.Query(c.at, c.radius, got);
        const QSet<int> want = Near(*p, c.at, c.radius);
        for (int i : want)
            EXPECT_TRUE(got.contains(i)) << c.at.x << "," << c.at.y << " prim " << i;
        if (c.radius < 5.0f) {
            EXPECT_LT(got.size(), 12) << c.at.x << "," << c.at.y;
        }
    }
    grid.Query({200, -30}, 1.0f, got); // centre: no prim passes near
    EXPECT_TRUE(got.isEmpty());
    grid.Query({1000, 1000}, 5.0f, got);
    EXPECT_TRUE(got.isEmpty());
}

TEST(SpatialGrid, LongDiagonalAndFarEdges)
{
    // One diagonal across the whole span plus a short line at the far corner.
    auto p = MakePath({V(0, 0), V(100, 100), V(99, 100)}, {L(0, 1), L(1, 2)});
    SpatialGrid grid(64);
    grid.Build({p.get()}, SpatialGrid::Bounds);
    QSet<int> got;
    grid.Query({100, 100}, 0.0f, got);
    EXPECT_EQ(got, (QSet<int>{0, 1}));
    grid.Query({90, 10}, 1.0f, got); // far from the diagonal
    EXPECT_TRUE(got.isEmpty());
    grid.Query({50, 50}, 0.0f, got);
    EXPECT_EQ(got, QSet<int>{0});
}

TEST(SpatialGrid, EmptyInputsAndCubicsAndSeveralShapes)
{
    SpatialGrid grid(64);
    QSet<int> got{7};
    grid.Build({}, SpatialGrid::Bounds);
    EXPECT_TRUE(grid.IsEmpty());
    grid.Query({0, 0}, 10.0f, got);
    EXPECT_TRUE(got.isEmpty());

    // A cubic bulging to y = 7.5 is found at its top; the second shape's prims count on.
    auto c = MakePath({C(0, 0, {0, 10}, {}), C(10, 0, {}, {10, 10})}, {B(0, 1)});
    auto l = Polyline({{0, -20}, {10, -20}}, false);
    grid.Build({c.get(), l.get()}, SpatialGrid::Bounds);
    grid.Query({5, 7.5f}, 0.1f, got);
    EXPECT_EQ(got, QSet<int>{0});
    grid.Query({5, -20}, 0.1f, got);
    EXPECT_EQ(got, QSet<int>{1});

    // End-point mode: a long line is found only at its ends.
    auto line = Polyline({{0, 0}, {100, 0}}, false);
    grid.Build({line.get()}, SpatialGrid::EndPoints);
    grid.Query({50, 0}, 0.1f, got);
    EXPECT_TRUE(got.isEmpty());
    grid.Query({100, 0}, 0.1f, got);
    EXPECT_EQ(got, QSet<int>{0});
}
