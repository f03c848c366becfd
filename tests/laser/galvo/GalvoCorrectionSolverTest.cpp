// The lens correction solver: nine measured points to scale, trapezoid and bulge.
#include "laser/galvo/GalvoCorrectionSolver.h"

#include <gtest/gtest.h>

namespace {

void ExpectIdentity(const GalvoCorrectionSolver &s)
{
    EXPECT_NEAR(s.bulge1, 1.0f, 1e-6f);
    EXPECT_NEAR(s.bulge2, 1.0f, 1e-6f);
    EXPECT_NEAR(s.trapezoid1, 1.0f, 1e-6f);
    EXPECT_NEAR(s.trapezoid2, 1.0f, 1e-6f);
    EXPECT_NEAR(s.scale1, 1.0f, 1e-5f);
}

} // namespace

TEST(GalvoCorrectionSolver, UndistortedPatterns)
{
    GalvoCorrectionSolver s;
    s.InitNominalGrid(110, 0.5f);
    EXPECT_FLOAT_EQ(s.measured[3 * 2 + 0].x, 27.5f);
    EXPECT_FLOAT_EQ(s.measured[3 * 2 + 0].y, -27.5f);
    // As the grid is filled (row 0 at negative y): the y span is negative.
    s.Solve();
    ExpectIdentity(s);
    EXPECT_NEAR(s.scale2, -1.0f, 1e-5f);
    // Rows entered as callers do (row 0 at positive y).
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            s.SetPoint(a, b, Point2(s.nominal[3 * a + b].x, -s.nominal[3 * a + b].y));
    s.Solve();
    ExpectIdentity(s);
    EXPECT_NEAR(s.scale2, 1.0f, 1e-5f);
    // A pattern marked 10% too wide: scale 1 is the nominal span over the measured one.
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            s.SetPoint(a, b, Point2(s.nominal[3 * a + b].x * 1.1f, -s.nominal[3 * a + b].y));
    s.Solve();
    EXPECT_NEAR(s.scale1, 1.0f / 1.1f, 1e-5f);
    EXPECT_NEAR(s.scale2, 1.0f, 1e-5f);
}

TEST(GalvoCorrectionSolver, LensTestExample)
{
    GalvoCorrectionSolver s;
    s.InitNominalGrid(175, 0.9142857f);
    const struct
    {
        int a, b;
        float x, y;
    } points[] = {{0, 0, -87.5f, 96}, {1, 0, 0, 93.5f},  {2, 0, 88, 95},
                  {0, 1, -91.7f, 0},  {1, 1, 0, 0},      {2, 1, 91.9f, 0},
                  {0, 2, -87.8f, -96}, {1, 2, 0, -93.5f}, {2, 2, 88, -95}};
    for (const auto &p : points)
        s.SetPoint(p.a, p.b, Point2(p.x, p.y));
    s.Solve();
    EXPECT_NEAR(s.bulge1, 1.0541f, 1e-4f);
    EXPECT_NEAR(s.bulge2, 0.9749f, 1e-4f);
    EXPECT_NEAR(s.trapezoid1, 0.9993f, 1e-4f);
    EXPECT_NEAR(s.trapezoid2, 0.9948f, 1e-4f);
    EXPECT_NEAR(s.scale1, 0.9202f, 1e-4f);
    EXPECT_NEAR(s.scale2, 0.8344f, 1e-4f);

    // Wider at row 2 than at row 0: trapezoid 1 below 1.
    s.SetPoint(0, 2, Point2(-90, -96));
    s.SetPoint(2, 2, Point2(90, -95));
    s.Solve();
    EXPECT_LT(s.trapezoid1, 1.0f);
}
