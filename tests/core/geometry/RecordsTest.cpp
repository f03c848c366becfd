#include <gtest/gtest.h>

#include "core/geometry/XForm.h"

TEST(XFormRecord, DefaultIsIdentityMapping)
{
    const XForm x;
    const Point2 p = x.Map({3.0f, -2.0f});
    EXPECT_EQ(p, Point2(3.0f, -2.0f));
}
