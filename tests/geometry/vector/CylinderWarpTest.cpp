/*
 * Checks CylinderWarp against worked numbers for a cylinder of diameter 50, seen from 100 in front
 * of its surface. Setup or CheckDesign first fits the warp to a design's bounds; MapPoint,
 * Subdivide and the valid range then depend on that state. Apply takes the paths directly and
 * changes them in place.
 */
#include "core/shapes/PathShape.h"
#include "geometry/vector/CylinderWarp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

std::unique_ptr<PathShape> Line(Point2 a, Point2 b)
{
    auto p = std::make_unique<PathShape>();
    Vert va, vb;
    va.pos = a;
    vb.pos = b;
    va.out = va.in = vb.out = vb.in = {1.0f, 0.0f};
    p->verts.append(va);
    p->verts.append(vb);
    p->prims.append({PRIM_LINE, 0, 1});
    return p;
}

// A diagonal line whose bounds are the rectangle.
std::unique_ptr<PathShape> Box(float x0, float y0, float x1, float y1)
{
    return Line({x0, y0}, {x1, y1});
}

void ExpectPoint(const Point2 &p, float x, float y, float tol = 0.002f)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

} // namespace

TEST(CylinderWarp, ReachesBandsAndMappingOfTheWorkedExamples)
{
    auto design = Box(-20, -10, 20, 10);
    CylinderWarp w(false, 0, 50.0f, true, 100.0f, 100.0f);
    float low = 1, high = 2;
    EXPECT_TRUE(w.CheckDesign({design.get()}, low, high));
    EXPECT_EQ(low, 1.0f); // untouched when the design fits
    // The pivot lies 100 + 25 from the cylinder's axis. The reach is the arc to the tangent point,
    // 25 * acos(25 / 125) = 34.236.
    EXPECT_FLOAT_EQ(w.pivot.y, 125.0f);
    EXPECT_NEAR(w.lowReach, 34.236f, 0.001f);
    EXPECT_NEAR(w.highReach, 34.236f, 0.001f);
    // 20 along the surface is an angle of 20 / 25 = 0.8, so x is 25 * sin(0.8) = 17.934 at a depth
    // of 25 * (1 - cos(0.8)) = 7.582. Scaling by 100 / 107.582 gives 16.670, and 9.295 for y.
    ExpectPoint(w.MapPoint({20, 10}), 16.670f, 9.295f);
    ExpectPoint(w.MapPoint({0, 0}), 0, 0);
    ExpectPoint(w.MapPoint({-20, -10}), -16.670f, -9.295f);

    CylinderWarp inside(false, 0, 50.0f, false, 100.0f, 100.0f);
    inside.Setup({design.get()});
    // Inside the cylinder the surface curves towards the viewpoint, so the scale is 100 / (100 -
    // 7.582) and the point moves outwards.
    ExpectPoint(inside.MapPoint({20, 10}), 19.405f, 10.820f);

    // Axis 1 swaps the roles of x and y.
    auto turned = Box(-10, -20, 10, 20);
    CylinderWarp y(false, 1, 50.0f, true, 100.0f, 100.0f);
    y.Setup({turned.get()});
    ExpectPoint(y.MapPoint({10, 20}), 9.295f, 16.670f);

    auto wide = Box(-40, -10, 40, 10);
    // The design extends to 40, past the reach of 34.236, so the check fails and now writes the
    // usable range.
    EXPECT_FALSE(w.CheckDesign({wide.get()}, low, high));
    EXPECT_NEAR(low, -34.236f, 0.001f);
    EXPECT_NEAR(high, 34.236f, 0.001f);
    const Rect2 area = w.ValidArea(300, 200);
    EXPECT_NEAR(area.x, -34.236f, 0.001f);
    EXPECT_FLOAT_EQ(area.height, 200.0f);

    auto centred = Box(40, 40, 60, 60);
    CylinderWarp g(true, 0, 50.0f, true, 100.0f, 100.0f);
    g.Setup({centred.get()});
    // With the first argument true the reaches stay equal about the design's centre: 50 - 34.236
    // and 50 + 34.236.
    EXPECT_NEAR(g.validLow, 15.764f, 0.001f);
    EXPECT_NEAR(g.validHigh, 84.236f, 0.001f);

    auto offCentre = Box(10, -10, 50, 10);
    CylinderWarp o(false, 0, 50.0f, true, 100.0f, 100.0f);
    o.Setup({offCentre.get()});
    // With it false, a design centred at 30 gets unequal reaches, and the valid range is 30 -
    // 28.488 to 30 + 38.274.
    EXPECT_NEAR(o.lowReach, 28.488f, 0.001f);
    EXPECT_NEAR(o.highReach, 38.274f, 0.001f);
    EXPECT_NEAR(o.validLow, 1.512f, 0.001f);
    EXPECT_NEAR(o.validHigh, 68.274f, 0.001f);

    float untouched = 7;
    // An empty design fits and leaves the outputs alone.
    EXPECT_TRUE(w.CheckDesign({}, untouched, untouched));
    EXPECT_EQ(untouched, 7.0f);
}

TEST(CylinderWarp, SubdividesStepsThatBendWithTheSurface)
{
    auto line = Line({-20, 0}, {20, 0});
    CylinderWarp w(false, 0, 50.0f, true, 100.0f, 100.0f);
    w.Setup({line.get()});
    w.Subdivide(line.get());
    ASSERT_GT(line->verts.size(), 40);
    const float first = line->verts[1].pos.x - line->verts[0].pos.x;
    // Steps shrink with the cosine of the surface angle: about 0.697 at the end, where the angle
    // is 0.8, and 1 in the middle.
    EXPECT_NEAR(first, std::fabs(std::cos(0.8f)), 0.001f);
    float widest = 0;
    for (int i = 1; i < line->verts.size(); ++i)
        widest = std::max(widest, line->verts[i].pos.x - line->verts[i - 1].pos.x);
    EXPECT_NEAR(widest, 1.0f, 0.01f);
    // Exact comparison: the end point must survive the stepping without rounding drift.
    EXPECT_EQ(line->verts[line->verts.size() - 1].pos, Point2(20, 0));

    // Across the wrap direction: one segment between copies of its ends.
    auto across = Line({5, -10}, {5, 10});
    w.Subdivide(across.get());
    EXPECT_EQ(across->prims.size(), 1);
    EXPECT_EQ(across->verts.size(), 2);
}

TEST(CylinderWarp, ApplyWarpsPathsInPlaceAndRefusesBadCylinders)
{
    auto line = Line({-20, 10}, {20, 10});
    CylinderWarp w(false, 0, 50.0f, true, 100.0f, 100.0f);
    w.Apply({line.get()});
    ExpectPoint(line->verts[0].pos, -16.670f, 9.295f);
    ExpectPoint(line->verts[line->verts.size() - 1].pos, 16.670f, 9.295f);
    w.Apply({}); // nothing

    // NaN needs its own case because it compares false with everything, so a plain test for zero
    // or less would let it through.
    for (float diameter : {0.0f, -5.0f, NAN}) {
        auto p = Line({-20, 10}, {20, 10});
        CylinderWarp bad(false, 0, diameter, true, 100.0f, 100.0f);
        float low = 0, high = 0;
        EXPECT_FALSE(bad.CheckDesign({p.get()}, low, high)) << diameter;
        bad.Apply({p.get()});
        EXPECT_EQ(p->verts.size(), 2);
        EXPECT_EQ(p->verts[1].pos, Point2(20, 10));
    }
}
