#include "core/shapes/PathShape.h"
#include "geometry/vector/CopyAlongPathStart.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// An open polyline through the points.
std::unique_ptr<PathShape> Polyline(std::initializer_list<Point2> points, bool closed = false)
{
    auto p = std::make_unique<PathShape>();
    const std::vector<Point2> v(points);
    for (size_t i = 0; i + 1 < v.size(); ++i)
        p->AddLine(v[i], v[i + 1]);
    if (closed)
        p->AddLine(v.back(), v.front());
    p->Rebuild();
    return p;
}

} // namespace

TEST(CopyAlongPathStart, NearestPrimAndOffsetWithTheOpenEndRule)
{
    // An L: (0,0) -> (100,0) -> (100,50).
    auto path = Polyline({{0, 0}, {100, 0}, {100, 50}});
    struct Case
    {
        const char *what;
        Point2 target;
        int primitive;
        float t, offset;
        bool reversed;
    } cases[] = {
        {"over the first leg", {30, 5}, 0, 0.3f, 30.0f, false},
        {"beside the second leg", {105, 20}, 1, 0.4f, 20.0f, false},
        // The last tenth of the last prim: the copies start from the far end.
        {"near the open end", {104, 48}, 0, 0.04f, 2.0f, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<PathShape> reversed;
        const CopyAlongPathStart s = FindCopyAlongPathStart(c.target, *path, &reversed);
        EXPECT_EQ(s.primitive, c.primitive);
        EXPECT_NEAR(s.t, c.t, 1e-4);
        EXPECT_NEAR(s.offset, c.offset, 1e-3);
        EXPECT_EQ(s.reversed, c.reversed);
        EXPECT_EQ(reversed != nullptr, c.reversed);
        if (reversed) { // the reversed copy starts where the original ended
            EXPECT_EQ(reversed->StartPoint(0), Point2(100, 50));
        }
    }
}

TEST(CopyAlongPathStart, AFootOutsideTheSegmentNeverCountsAndClosedPathsNeverTurn)
{
    // The corner (10, 0) is nearest to the target, but neither leg at that corner has the
    // target's foot on it: the far third leg is chosen.
    auto path = Polyline({{0, 0}, {10, 0}, {10, 10}, {100, 10}});
    CopyAlongPathStart s = FindCopyAlongPathStart(Point2(12, -2), *path);
    EXPECT_EQ(s.primitive, 2);
    EXPECT_NEAR(s.offset, 2.0f, 1e-3);

    // The last tenth of a closed path's last prim: it stays as it is.
    auto square = Polyline({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true);
    s = FindCopyAlongPathStart(Point2(1, 5), *square);
    EXPECT_EQ(s.primitive, 3);
    EXPECT_FALSE(s.reversed);
    EXPECT_NEAR(s.t, 0.95f, 1e-4);
}

TEST(CopyAlongPathStart, CubicOffsetIsTheLengthUpToTheNearestPoint)
{
    PathShape path;
    Vert a, b;
    a.pos = Point2(0, 0);
    a.out = Point2(30, 0);
    b.pos = Point2(90, 0);
    b.in = Point2(60, 0);
    path.verts.append(a);
    path.verts.append(b);
    path.prims.append(Prim{PRIM_CUBIC, 0, 1});
    path.SetXForm(XForm::FromTranslation({0, 10})); // the transform counts
    const CopyAlongPathStart s = FindCopyAlongPathStart(Point2(45, 13), path);
    EXPECT_EQ(s.primitive, 0);
    EXPECT_NEAR(s.t, 0.5f, 1e-3);
    EXPECT_NEAR(s.offset, 45.0f, 0.05);
    EXPECT_FALSE(s.reversed);
}
