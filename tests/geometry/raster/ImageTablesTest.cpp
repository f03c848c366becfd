/*
 * Checks the image lookup tables and the diffusion seed noise against worked values.
 * InitImageTables fills the gamma ramp and both 8 x 8 matrices in the caller's ImageTables, while
 * coverage and level are read through free functions. SeedErrorRow needs no table.
 */
#include "geometry/raster/ImageTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

TEST(ImageTables, GammaRampAndScaledMatrices)
{
    ImageTables t;
    ASSERT_TRUE(InitImageTables(t, 1.0f));
    // The scale sits just above 2047: 254 / 255 x 2047.1 = 2039.07, where 2047 exactly would
    // truncate to 2038.
    const std::pair<int, int> ramp[] = {{0, 0}, {1, 8}, {2, 16}, {127, 1019}, {128, 1027},
                                        {254, 2039}, {255, 2047}};
    for (auto [v, g] : ramp)
        EXPECT_EQ(t.gamma[v], g) << v;
    // Bayer row 0 is 0, 48, 12, ...; row 1 starts 32; source 63 sits at row 0, column 7.
    EXPECT_EQ(t.ordered[0], -1023);
    EXPECT_EQ(t.ordered[8], 16);
    EXPECT_EQ(t.ordered[7], 1023);
    // -990.52 drops its fraction toward zero; rounding down would give -991.
    EXPECT_EQ(t.ordered[4 * 8 + 4], -990);    // source 1
    EXPECT_EQ(t.ordered[7 * 8 + 2], 211);     // source 38: 38 x 2046 / 63 - 1023 = 211.1
    EXPECT_EQ(t.clustered[1 * 8 + 1], -1023); // source 0
    EXPECT_EQ(t.clustered[3 * 8 + 1], -373);  // source 20: -373.48 truncates toward zero
}

// Index i means radius i / 1023 x sqrt(2). 723 gives 0.9995, the last below 1, so the cell's edges
// do not cut the disc yet.
TEST(ImageTables, CoverageRunsFromEmptyToFull)
{
    ImageTables t;
    InitImageTables(t, 1.0f);
    const float *cov = HalftoneCoverage();
    const float *lev = HalftoneLevel();
    EXPECT_EQ(cov[0], 0.0f);
    EXPECT_NEAR(cov[1023], 1.0f, 1e-5f);
    // Radius 1 (the inscribed disc) covers pi / 4 of the cell.
    EXPECT_NEAR(cov[723], 3.14159265f / 4.0f * std::pow(723.0f / 1023.0f * std::sqrt(2.0f), 2.0f),
                1e-5f);
    for (int i = 1; i < 1024; ++i) {
        EXPECT_GE(cov[i], cov[i - 1]) << i;
        EXPECT_EQ(lev[i], std::trunc(cov[i] * 127.0f)) << i;
    }
    // A coverage a hair under 1 truncates to 126.
    EXPECT_GE(lev[1023], 126.0f);
}

TEST(ImageTables, BadExponentsAreRefused)
{
    ImageTables t;
    InitImageTables(t, 1.0f);
    for (float e : {-0.5f, std::nanf(""), INFINITY}) {
        QString error;
        EXPECT_FALSE(InitImageTables(t, e, &error)) << e;
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(t.gamma[255], 2047); // untouched
    }
    ASSERT_TRUE(InitImageTables(t, 2.0f));
    EXPECT_EQ(t.gamma[128], 515); // 0.50196^2 x 2047.1 = 515.8
    EXPECT_EQ(t.gamma[255], 2047);
}

TEST(ImageTables, SeededNoiseIsFixedAndLeavesRandAlone)
{
    int16_t a[6], b[6];
    std::srand(77);
    const int first = std::rand();
    std::srand(77);
    SeedErrorRow(a, 6);
    // Each call must restart the sequence, or b would differ from the start of a.
    SeedErrorRow(b, 3);
    EXPECT_EQ(std::rand(), first);
    // next = next x 1103515245 + 12345 from 1; (next / 65536) % 32768, & 511, - 255.
    const int16_t expected[4] = {199, -129, 130, -148};
    // First value: 1103527590 / 65536 = 16838, & 511 = 454, - 255 = 199.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a[i], expected[i]) << i;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a[i], b[i]);
    int16_t many[4096];
    SeedErrorRow(many, 4096);
    for (int16_t v : many) {
        EXPECT_GE(v, -255);
        EXPECT_LE(v, 256);
    }
}
