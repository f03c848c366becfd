#include "core/base/CompactDecimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

TEST(CompactDecimal, RoundsWithoutTrailingZeros)
{
    struct Case
    {
        float value;
        int places;
        const char *text;
        const char *withoutLeadingZero;
    };
    const Case cases[] = {
        {12.3456f, 3, "12.346", "12.346"}, {12.3f, 3, "12.3", "12.3"},
        {12.0f, 3, "12", "12"},            {0.9996f, 3, "1", "1"},
        {-2.5f, 0, "-3", "-3"},            {2.5f, 0, "3", "3"},
        {0.05f, 1, "0.1", ".1"},           {-0.05f, 1, "-0.1", "-.1"},
        {0.004f, 2, "0", "0"},             {0.25f, 2, "0.25", ".25"},
        {-0.25f, 2, "-0.25", "-.25"},      {10.5f, 1, "10.5", "10.5"},
        {1234567.0f, 0, "1234567", "1234567"},
        {3e12f, 2, "3000000053248", "3000000053248"}, // past a 32-bit integer part
        {NAN, 3, "0", "0"},                {INFINITY, 3, "0", "0"},
    };
    for (const Case &c : cases) {
        char buffer[32];
        const int n = FormatCompactDecimal(buffer, c.value, c.places);
        EXPECT_STREQ(buffer, c.text) << c.value;
        EXPECT_EQ(n, int(std::strlen(c.text)));
        EXPECT_EQ(CompactDecimal(c.value, c.places), QString::fromLatin1(c.text));
        const int m = OmitLeadingZero(buffer, n);
        EXPECT_STREQ(buffer, c.withoutLeadingZero) << c.value;
        EXPECT_EQ(m, int(std::strlen(c.withoutLeadingZero)));
    }
}
