#include <gtest/gtest.h>

#include "core/geometry/CubicRoots.h"

#include <limits>

TEST(CubicRoots, RootsInUnitIntervalAscending)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { const char *name; float a, b, c, d; int count; Point3 roots; };
    const Case cases[] = {
        // (t - 0.25)(t - 0.5)(t - 2)
        {"three-real", 1, -2.75f, 1.625f, -0.25f, 2, {0.25f, 0.5f, -1}},
        {"negated", -1, 2.75f, -1.625f, 0.25f, 2, {0.25f, 0.5f, -1}},
        // (t - 0.9)(t - 0.1)(t + 3)
        {"reordered", 1, 2.0f, -2.91f, 0.27f, 2, {0.1f, 0.9f, -1}},
        // (t - 0.3)(t^2 + 1): one real root
        {"complex-pair", 1, -0.3f, 1, -0.3f, 1, {0.3f, -1, -1}},
        // t (t - 0.5)(t - 1): both ends of the interval count
        {"ends", 1, -1.5f, 0.5f, 0, 3, {0, 0.5f, 1}},
        // (t - 0.5)^2 (t - 2): a tangent touch gives the double root twice
        {"double", 1, -3, 2.25f, -0.5f, 2, {0.5f, 0.5f, -1}},
        // (t - 0.5)^3
        {"triple", 1, -1.5f, 0.75f, -0.125f, 3, {0.5f, 0.5f, 0.5f}},
        {"none-inside", 1, -6, 11, -6, 1, {1, -1, -1}}, // roots 1, 2, 3
        // Lower degree: the leading coefficient is 0 (or negligible).
        {"quadratic", 0, 2, -3, 1, 2, {0.5f, 1, -1}},
        {"quadratic-tiny-a", 1e-12f, 2, -3, 1, 2, {0.5f, 1, -1}},
        {"quadratic-no-real", 0, 1, 0, 1, 0, {-1, -1, -1}},
        {"linear", 0, 0, 4, -1, 1, {0.25f, -1, -1}},
        {"constant", 0, 0, 0, 3, 0, {-1, -1, -1}},
        {"all-zero", 0, 0, 0, 0, 0, {-1, -1, -1}},
        {"nan", nan, 1, 1, 1, 0, {-1, -1, -1}},
        {"inf", 1, std::numeric_limits<float>::infinity(), 1, 1, 0, {-1, -1, -1}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Point3 r(9, 9, 9);
        EXPECT_EQ(SolveCubicUnit(k.a, k.b, k.c, k.d, r), k.count);
        EXPECT_NEAR(r.x, k.roots.x, 2e-3f);
        EXPECT_NEAR(r.y, k.roots.y, 2e-3f);
        EXPECT_NEAR(r.z, k.roots.z, 2e-3f);
    }
}

TEST(CubicRoots, NearlyQuadraticStaysAccurate)
{
    // 2t^2 - 3t + 1 plus a small cubic term: roots stay close to 0.5 and 1 - eps.
    for (float a : {1e-3f, 1e-5f, 1e-7f}) {
        Point3 r;
        SolveCubicUnit(a, 2, -3, 1, r);
        const double f = ((double(a) * r.x + 2) * r.x - 3) * r.x + 1;
        EXPECT_NEAR(f, 0.0, 1e-5) << a;
        EXPECT_NEAR(r.x, 0.5f, 1e-3f) << a;
    }
}
