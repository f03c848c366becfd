/*
 * Checks the float-to-text formatter on fixed cases, then against a printf-based reference on
 * generated values. Both tests follow one sequence: format into a buffer, compare text and
 * returned length, then drop the zero before the decimal point in that same buffer and compare
 * again. The order matters because the second call edits the text the first one wrote.
 */
#include "core/base/CompactDecimal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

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
        // Edits the buffer in place, so the full text has to be checked before this call. A lone
        // "0" stays as it is.
        const int m = OmitLeadingZero(buffer, n);
        EXPECT_STREQ(buffer, c.withoutLeadingZero) << c.value;
        EXPECT_EQ(m, int(std::strlen(c.withoutLeadingZero)));
    }
}

namespace {

// The plain printf form the formatter must match byte for byte.
int ReferenceFormat(char *out, float value, int places)
{
    places = std::min(std::max(places, 0), 9);
    // Below this bound the cast to long long is defined and negating the result cannot overflow.
    // NaN, infinities and larger values print as "0".
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18f) {
        std::strcpy(out, "0");
        return 1;
    }
    long long scale = static_cast<long long>(std::trunc(std::pow(10.0, places)));
    const long long whole = static_cast<long long>(value);
    // A truncated float converts back exactly, so this subtraction adds no rounding error.
    const float fraction = std::fabs(value - float(whole));
    long long q = static_cast<long long>(std::round(double(scale) * double(fraction)));
    unsigned long long magnitude = static_cast<unsigned long long>(whole < 0 ? -whole : whole);
    // The fraction rounded up to a whole unit: 0.9996 at 3 places gives q = 1000, which carries
    // into "1".
    if (q == scale) {
        q = 0;
        ++magnitude;
    }
    // The sign is taken from value because whole is 0 for inputs such as -0.25.
    int n = std::snprintf(out, 32, "%s%llu", value < 0.0f ? "-" : "", magnitude);
    if (places != 0 && q != 0) {
        out[n++] = '.';
        // Writes the highest digit first and stops when nothing is left, which drops trailing
        // zeros: 0.25 at 3 places has q = 250 and writes 2, then 5.
        for (int left = places; left > 0 && q != 0; --left) {
            scale /= 10;
            const long long digit = q / scale;
            q -= digit * scale;
            out[n++] = char('0' + digit);
        }
        out[n] = '\0';
    }
    return n;
}

} // namespace

TEST(CompactDecimal, SameBytesAsPrintfOnGeneratedValues)
{
    std::mt19937 random(26);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-12, 19);
    std::uniform_int_distribution<unsigned> bits;
    std::vector<float> values = {0.0f, -0.0f, 0.5f, -0.5f, 9.2e18f, -9.19e18f, 1e-45f, -1e-45f,
                                 float(1LL << 62), 0.0001f, -0.0001f, 999999.9f};
    for (int i = 0; i < 100000; ++i) {
        values.push_back(float(mantissa(random) * std::pow(10.0, exponent(random))));
        // Halfway and near-halfway values at every number of places.
        const int p = i % 10;
        // With p = 1, a floor of 12 gives 12.5 / 10 = 1.25, a tie at one place.
        values.push_back(float((std::floor(mantissa(random) * 1e5) + 0.5) / std::pow(10.0, p)));
        // Any bit pattern, NaNs and infinities included.
        const unsigned u = bits(random);
        float f;
        std::memcpy(&f, &u, sizeof f);
        values.push_back(f);
    }
    int compared = 0;
    for (const float v : values) {
        // -1 and 10 fall outside the reference's 0 to 9 clamp, so the formatter must clamp alike.
        for (int places = -1; places <= 10; ++places) {
            char expected[32], actual[32];
            const int m = ReferenceFormat(expected, v, places);
            const int n = FormatCompactDecimal(actual, v, places);
            ASSERT_EQ(n, m) << v << " " << places;
            ASSERT_STREQ(actual, expected) << v << " " << places;
            ASSERT_EQ(OmitLeadingZero(actual, n), OmitLeadingZero(expected, m));
            ASSERT_STREQ(actual, expected);
            ++compared;
        }
    }
    // 300,012 values at 12 settings make 3,600,144 comparisons; the bound catches a loop that was
    // cut short.
    EXPECT_GT(compared, 3000000);
    for (int places = -3; places <= 12; ++places)
        EXPECT_EQ(DecimalScale(places), std::pow(10.0, places)) << places;
}
